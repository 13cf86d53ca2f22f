#!/usr/bin/python3
"""Writes tests/data/roots_random.txt: random polynomials whose roots are hard to find one at
a time, each with its roots computed at high precision.

    /usr/bin/python3 tests/make_roots_fixtures.py [COUNT [SEED]] > tests/data/roots_random.txt

Degree 3 ... 30; real roots and complex pairs (each with probability 1/2) whose moduli are
spread evenly in log over 1e-2 ... 1e3, pairs at any angle; the product is expanded in
doubles and scaled by a leading coefficient in 0.1 ... 10. The truth is mpmath's polyroots
of exactly those double coefficients (400-bit arithmetic), not the roots the polynomial was
built from. One line per polynomial: the degree, the n+1 coefficients ("%r", highest power
first), "|", then each root's real and imaginary parts ("%.17g").
"""
import math
import random
import sys

import mpmath
from mpmath import mp, mpf


def polynomial(rng):
    n = rng.randint(3, 30)
    factors, k = [], 0
    while k < n:
        mag = 10 ** rng.uniform(-2, 3)
        if n - k >= 2 and rng.random() < 0.5:
            ang = rng.uniform(0.05, math.pi - 0.05)
            factors.append([1.0, -2 * mag * math.cos(ang), mag * mag])
            k += 2
        else:
            factors.append([1.0, -mag if rng.random() < 0.5 else mag])
            k += 1
    p = [1.0]
    for f in factors:
        q = [0.0] * (len(p) + len(f) - 1)
        for i, a in enumerate(p):
            for j, b in enumerate(f):
                q[i + j] += a * b
        p = q
    lead = 10 ** rng.uniform(-1, 1)
    return n, [lead * v for v in p]


def roots(c):
    mp.prec = 400
    return mpmath.polyroots([mpf(x) for x in c], maxsteps=2000, extraprec=1000)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 300
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 14)
    for _ in range(count):
        n, c = polynomial(rng)
        r = roots(c)
        print(n, " ".join(repr(v) for v in c), "|",
              " ".join("%.17g %.17g" % (float(mpmath.re(z)), float(mpmath.im(z))) for z in r))


if __name__ == "__main__":
    main()
