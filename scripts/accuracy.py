#!/usr/bin/python3
"""How many numbers numkit prints wrong, how many of those it warns about, and how many numpy
gets wrong on the same jobs: the determinant, linear-system, inverse, A⁻¹B, least-squares and
Hurwitz screens, run scripted on sets made here, against the truth at 80 digits (mpmath).

  /usr/bin/python3 scripts/accuracy.py [--numkit build/numkit] [--seed 20] [--examples N]
  /usr/bin/python3 scripts/accuracy.py --self-test
  /usr/bin/python3 scripts/accuracy.py --figures [--numkit build/numkit]

--figures measures instead the README's figures of where the methods lose digits and where they
are exact (a tiny pivot, Hilbert systems, Newton's roots, the Norris fit, (s+1)^n, integer
convolutions): numkit scripted against numpy and mpmath at 60 digits, one line per figure.

A measurement, not a test: it exits 0 whatever it finds (2 only if numkit cannot be run);
--self-test checks the rule below and the parsers on hand cases and exits 1 on a fault.
Needs python3-numpy and python3-mpmath; takes a minute or two.

Right and wrong.  The truth is the exact value of the numbers as typed, i.e. of the doubles
they read as (every number is typed as the shortest text that reads back as its double).  A
printed number P is right when
  |P - T| <= tol + |T| * 2^-52,
  tol = half a unit of P's last printed digit, where P shows at most 15 significant digits
        of T (DBL_DIG: what a double is sure to hold); otherwise half a unit of T's ninth
        significant digit (the decimals lie beyond a double's precision).
The |T| * 2^-52 spares a result that is the double nearest T but rounds across a printing
boundary, where T lies within half a unit of the double nearest it.  A value below half a
unit of the last digit is right as 0.000000 (or -0.000000), as the format gives it; T = 0
takes the decimal rule.  inf and nan are right only where no value exists (a vertical or
undefined fit); a finite number there is wrong.
A screen's message that the matrix is singular counts as one printed item: right when the
typed matrix is exactly singular (exact rational arithmetic), wrong otherwise; numbers printed
for an exactly singular system or inverse are each wrong (there is no such number).  numpy
is judged the same way on its double result formatted as numkit prints that field
(np.linalg.det, solve, inv; polyfit and corrcoef; det of the Hurwitz minors), with its
LinAlgError as the singular message.
A job is warned when its output holds a line starting with "警告：".

The sets (fixed seed).  Matrices, each run through all four linear-algebra screens (b and B
random integers, B of 1 to 3 columns): plain integer matrices of order 3-8 (entries -9..9);
one small pivot, +-1e-6 ... 1e-16, at each pivot position of each order 3-8, the matrix
otherwise well conditioned (first, inside; the last pivot small makes the matrix nearly
singular); graded (rows, columns or both times 10^(g i)); scaled by 1e-300 ... 1e300;
Hilbert, rounded and as exact integers, orders 3-13; Lotkin, Pascal, Frank, Kahan, Vandermonde,
the 2^(n-1) growth matrix and decimal grids (singular as decimals, not as doubles); exactly
singular ones (rank n-1 and n-2, integer grids, magic squares).  Lines: plain small integers,
random lines, x near 1e5 ... 1e9, every x the same, every y the same.  Hurwitz: (s+1)^n with
its coefficients as doubles, n = 1 ... 80.  Determinants only, of order 72, 80 and 100:
diagonally dominant integer matrices, the same with rows scaled to |det| 1e2 ... 1e8,
integers with 40 added on the diagonal, and those with a small first pivot.
Also counted: "left ≠ I", entries of the printed left block that do not read as the identity
(not in the other columns); "eq. differs", fits whose equation line does not repeat b and a.
numpy runs with its LAPACK/BLAS as installed; at these orders the kernel does not change a
count that matters.
"""
import argparse
import fractions
import math
import os
import random
import re
import subprocess
import sys
import warnings

import mpmath as mp
import numpy as np

# numpy's overflow and rank warnings are part of what is measured, not news.
warnings.simplefilter("ignore")
np.seterr(all="ignore")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
mp.mp.dps = 80
WARNING = re.compile(r"(?m)^警告：")
NUM = r"[-+]?(?:nan|inf|\d+(?:\.\d*)?(?:[eE][-+]?\d+)?)"
TOKEN = re.compile(NUM)
ROW = re.compile(rf"^\s*{NUM}(?:\s+{NUM})*\s*$")
SINGULAR_TEXT = "逆矩阵不存在"
# The plot screens are not run, but no window either way.
ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


# ---------------------------------------------------------------------------- the rule

def last_digit_unit(token):
    """The value of one unit in the last printed digit of a decimal token, as a Fraction."""
    t = token.lstrip("+-")
    mantissa, _, exponent = t.lower().partition("e")
    decimals = len(mantissa.partition(".")[2]) - int(exponent or 0)
    return fractions.Fraction(1, 10 ** decimals) if decimals >= 0 else fractions.Fraction(10 ** -decimals)


def exact(t):
    """A truth as a Fraction: a Fraction, int, decimal text or mpf (its binary value, exactly)."""
    if isinstance(t, fractions.Fraction):
        return t
    if isinstance(t, (int, str)):
        return fractions.Fraction(t)
    if isinstance(t, float):
        return fractions.Fraction(t)
    man, exp = mp.mpf(t).man_exp
    man = int(man)
    return fractions.Fraction(man * 2 ** exp) if exp >= 0 else fractions.Fraction(man, 2 ** -exp)


def decade(t):
    """floor(log10 |t|) for a Fraction t != 0, exact at powers of ten."""
    t = abs(t)
    e = len(str(t.numerator)) - len(str(t.denominator))
    while fractions.Fraction(10) ** e > t:
        e -= 1
    while fractions.Fraction(10) ** (e + 1) <= t:
        e += 1
    return e


def judge(token, truth):
    """Whether the printed token is right for the truth (exact, or None where no value
    exists), by numkit's own rule (console/printed_digits.h, linalg/check/exact_verdict.h):
    the correctly rounded value at its decimals, either neighbour on an exact tie, a sign
    before nothing but zeros no digit; where those decimals lie beyond a double's precision
    (|T| > 2^52 units of the last decimal), within half a unit of T's ninth significant digit."""
    word = token.lstrip("+-").lower()
    if word in ("nan", "inf"):
        return truth is None
    if truth is None:
        return False
    t = exact(truth)
    p = fractions.Fraction(token)
    unit = last_digit_unit(token)
    scaled = t / unit
    low = scaled.numerator // scaled.denominator
    rest = scaled - low
    shown = p / unit
    if rest == fractions.Fraction(1, 2):
        if shown in (low, low + 1):
            return True
    elif shown == (low + 1 if rest > fractions.Fraction(1, 2) else low):
        return True
    if t != 0 and abs(t) > unit * 2 ** 52:
        return abs(p - t) <= fractions.Fraction(10) ** (decade(t) - 8) / 2
    return False


class Item:
    """One printed result: whether it is right, what was printed, what is true."""
    __slots__ = ("ok", "printed", "truth")

    def __init__(self, ok, printed, truth):
        self.ok, self.printed, self.truth = ok, printed, truth

    def __bool__(self):
        return self.ok


def check(tokens, truths):
    return [Item(judge(tok, t), tok, t) for tok, t in zip(tokens, truths)]


def self_test():
    cases = [
        # token, truth, right
        ("-5.000000", -5, True), ("-0.000000", -5, False), ("-4.999999", -5, False),
        ("-0.000000", 0, True), ("0.000000", 0, True), ("0.000000", "1.65e-7", True),
        ("0.000000", "5e-7", True), ("0.000001", "5e-7", True), ("0.000001", "1.65e-7", False),
        ("0.000000", "5.000001e-7", False),
        ("-0.2000000165", "-0.2", False), ("-0.2000000000", "-0.2", True),
        ("-0.3963496198", "-0.4", False), ("0.6000000000", "0.6", True),
        ("1.0000", "0.99995", True), ("0.9999", "0.99995", True), ("0.9999", "0.999950001", False),
        ("1.1134", "0.99", False), ("1.0000", "0.99999999", True),
        # Below 2^52 units of the last decimal: every digit, correctly rounded.
        ("123456789.123456", "123456789.1234562", True),
        ("123456789.123457", "123456789.1234562", False),
        ("1234567890.000000", "1234567890.5", False), ("1234567890.500000", "1234567890.5", True),
        # Exact ties: either neighbour.
        ("-8322.257812", "-8322.2578125", True), ("-8322.257813", "-8322.2578125", True),
        ("-8322.257811", "-8322.2578125", False), ("0.1234567890", "0.12345678905", True),
        ("0.1234567891", "0.12345678905", True), ("0.1234567891", "0.123456789050001", True),
        ("0.1234567890", "0.123456789050001", False),
        # Beyond: half a unit of the ninth significant digit.
        ("12345678900.000000", "12345678905", True), ("12345678950.000000", "12345678905", True),
        ("12345679000.000000", "12345678905", False),
        ("123456789012345678.000000", "123456789412345678", True),
        ("123456790012345678.000000", "123456789012345678", False),
        ("1" + "0" * 200 + ".0000000000", "1e200", True),
        ("1" + "0" * 200 + ".0000000000", "1.00000001e200", False),
        # Non-finite: right only where no value exists.
        ("inf", "1e400", False), ("-nan", None, True), ("nan", None, True), ("inf", None, True),
        ("1.2345", None, False), ("-nan", 0, False),
        # Other spellings of a number.
        ("1.5e+300", "1.5e300", True), ("1.5e+300", "1.6e300", False), ("12", "12.4", True),
        ("12", "12.6", False),
    ]
    faults = [(tok, tr, want) for tok, tr, want in cases
              if judge(tok, None if tr is None else exact(str(tr))) != want]
    # The correctly rounded text of random exact values is right, its neighbours are not
    # (where the decimals are within a double's precision and the value is no tie).
    rng = random.Random(1)
    import decimal
    decimal.getcontext().prec = 400
    for _ in range(4000):
        decimals = rng.choice((2, 4, 6, 10))
        t = fractions.Fraction(rng.randint(-10 ** 18, 10 ** 18), 10 ** rng.randint(0, 30))
        q = decimal.Decimal(t.numerator) / decimal.Decimal(t.denominator)
        tok = str(q.quantize(decimal.Decimal(1).scaleb(-decimals), rounding=decimal.ROUND_HALF_EVEN))
        if not judge(tok, t):
            faults.append((tok, str(t), True))
        unit = fractions.Fraction(1, 10 ** decimals)
        if abs(t) < unit * 2 ** 52 and (t / unit).denominator != 2:
            for step in (-1, 1):
                other = str(decimal.Decimal(tok) + step * decimal.Decimal(1).scaleb(-decimals))
                if judge(other, t):
                    faults.append((other, str(t), False))
    # The parsers on numkit's own lines.
    det = parse_det("该行列式的值是-0.000000\n请按任意键继续. . .\n")
    ls = parse_fit("所以a=-137500001.0250  b=1.3750  r=1.1134\n\ty=1.3750x+-137500001.0250请按")
    gj = parse_gauss_jordan("结果增广矩阵是：\n1.0000000000 0.0000000000 -0.2000000165 \n"
                            "-0.0000000000 1.0000000000 0.8000000000 \n请按任意键继续. . .\n", 2, 1)
    hw = parse_hurwitz("D1=6.00  D2=60.00  D3=360.00  \n该系统是稳定的\n", 3)
    parsed = [det == ["-0.000000"], ls == (["-137500001.0250", "1.3750", "1.1134"], True),
              gj == ("numbers", ["-0.2000000165", "0.8000000000"],
                     ["1.0000000000", "0.0000000000", "-0.0000000000", "1.0000000000"]),
              parse_gauss_jordan("该矩阵的行列式值为0(秩小于矩阵的阶数)，所以系数矩阵的逆矩阵不存在！", 2, 1)
              == ("singular", [], []),
              hw == (["6.00", "60.00", "360.00"], True)]
    for f in faults:
        print("rule fault:", f)
    for i, ok in enumerate(parsed):
        if not ok:
            print("parser fault: case", i)
    good = not faults and all(parsed)
    print(f"self-test: {len(cases)} hand cases, 4000 exact values and their neighbours, {len(parsed)} parses: "
          + ("all right" if good else "FAULTS"))
    return good


# ---------------------------------------------------------------------------- exact help

def text_of(v):
    """How a number is typed: a text as it stands, an integer in full, a double as the
    shortest text that reads back as it (so 0.1 is typed, and judged, as 0.1)."""
    if isinstance(v, str):
        return v
    if isinstance(v, int):
        return str(v)
    return repr(float(v))


def typed(values):
    return " ".join(text_of(v) for v in values)


def as_typed(v):
    """The number as typed, exactly: the decimal text's own value, not its double's."""
    return fractions.Fraction(text_of(v))


def integer_rows(a):
    """Each row as typed times the least common multiple of its denominators; that product."""
    rows, scale = [], 1
    for r in a:
        fr = [as_typed(v) for v in r]
        d = math.lcm(*(f.denominator for f in fr))
        rows.append([int(f * d) for f in fr])
        scale *= d
    return rows, scale


def bareiss(rows):
    """The determinant of an integer matrix (Bareiss's elimination, every division exact)."""
    m, n, sign, prev = [r[:] for r in rows], len(rows), 1, 1
    for k in range(n - 1):
        if m[k][k] == 0:
            p = next((i for i in range(k + 1, n) if m[i][k] != 0), None)
            if p is None:
                return 0
            m[k], m[p], sign = m[p], m[k], -sign
        for i in range(k + 1, n):
            mik = m[i][k]
            row_i, row_k = m[i], m[k]
            for j in range(k + 1, n):
                row_i[j] = (row_i[j] * m[k][k] - mik * row_k[j]) // prev
        prev = m[k][k]
    return sign * m[n - 1][n - 1]


PRIMES = []


def primes_below_2_31(count):
    while len(PRIMES) < count:
        c = (PRIMES[-1] if PRIMES else 2 ** 31) - 1
        while any(c % q == 0 for q in range(2, int(c ** 0.5) + 1)):
            c -= 1
        PRIMES.append(c)
    return PRIMES[:count]


def modular_det(rows):
    """The determinant of a large integer matrix: modulo primes below 2^31 (numpy, int64), as
    many as Hadamard's bound needs, then the Chinese remainder theorem."""
    n = len(rows)
    bits = sum(math.log2(max(1, math.isqrt(sum(v * v for v in r)) + 1)) for r in rows) + 2
    primes = primes_below_2_31(int(bits // 30) + 2)
    obj = np.array(rows, dtype=object)
    value, modulus = 0, 1
    for p in primes:
        m = (obj % p).astype(np.int64)
        det = 1
        for k in range(n):
            piv = next((i for i in range(k, n) if m[i, k] != 0), None)
            if piv is None:
                det = 0
                break
            if piv != k:
                m[[k, piv]] = m[[piv, k]]
                det = -det
            det = det * int(m[k, k]) % p
            inv = pow(int(m[k, k]), p - 2, p)
            f = m[k + 1:, k] * inv % p
            m[k + 1:, k:] = (m[k + 1:, k:] - (f[:, None] * m[k, k:][None, :]) % p) % p
        det %= p
        # Garner's step: value = value + modulus * t, t = (det - value) / modulus mod p
        t = (det - value) * pow(modulus, -1, p) % p
        value += modulus * t
        modulus *= p
    return value - modulus if value > modulus // 2 else value


def exact_det(a):
    """The determinant of the matrix as typed, a Fraction."""
    rows, scale = integer_rows(a)
    d = bareiss(rows) if len(rows) <= 40 else modular_det(rows)
    return fractions.Fraction(d, scale)


def exactly_singular(a):
    return exact_det(a) == 0


def exact_inverse(a):
    """The inverse of the matrix as typed (Fractions, Gauss-Jordan), or None where singular."""
    n = len(a)
    m = [[as_typed(v) for v in r] + [fractions.Fraction(int(i == k)) for k in range(n)]
         for i, r in enumerate(a)]
    for k in range(n):
        p = next((i for i in range(k, n) if m[i][k] != 0), None)
        if p is None:
            return None
        m[k], m[p] = m[p], m[k]
        piv = m[k][k]
        m[k] = [v / piv for v in m[k]]
        for i in range(n):
            if i != k and m[i][k] != 0:
                f = m[i][k]
                m[i] = [u - f * w for u, w in zip(m[i], m[k])]
    return [r[n:] for r in m]


def leading_minors(h):
    """Exact leading principal minors of an integer matrix (Bareiss without exchanges)."""
    n = len(h)
    m, prev, out = [r[:] for r in h], 1, []
    for k in range(n):
        out.append(m[k][k])
        if m[k][k] == 0:    # not met on the sets here; the rest by Fractions, one by one
            for j in range(k + 1, n):
                out.append(fraction_det([r[:j + 1] for r in h[:j + 1]]))
            return out
        for i in range(k + 1, n):
            for j in range(k + 1, n):
                m[i][j] = (m[i][j] * m[k][k] - m[i][k] * m[k][j]) // prev
        prev = m[k][k]
    return out


def fraction_det(a):
    m, n, det = [[fractions.Fraction(v) for v in r] for r in a], len(a), fractions.Fraction(1)
    for k in range(n):
        p = next((i for i in range(k, n) if m[i][k] != 0), None)
        if p is None:
            return 0
        if p != k:
            m[k], m[p], det = m[p], m[k], -det
        det *= m[k][k]
        for i in range(k + 1, n):
            f = m[i][k] / m[k][k]
            for j in range(k, n):
                m[i][j] -= f * m[k][j]
    return det


# ---------------------------------------------------------------------------- the sets

def rand_int_matrix(rng, n, lo=-9, hi=9):
    return [[rng.randint(lo, hi) for _ in range(n)] for _ in range(n)]


def regular_int_matrix(rng, n):
    while True:
        a = rand_int_matrix(rng, n)
        if not exactly_singular(a):
            return a


def small_pivot(rng, n, k, eps):
    """An integer matrix whose pivot k (no row exchanges) is eps: row k's first k entries are
    a combination of the rows above, which is 0 in column k, and its entry (k, k) is eps."""
    while True:
        a = rand_int_matrix(rng, n)
        if k > 0:
            c = [rng.randint(-2, 2) for _ in range(k)]
            j = rng.randrange(k)
            c[j] = rng.choice((-1, 1))
            for col in range(k):
                a[k][col] = sum(c[i] * a[i][col] for i in range(k))
            rest = sum(c[i] * a[i][k] for i in range(k) if i != j)
            a[j][k] = -rest * c[j]     # c[j] = ±1, so the combination in column k is 0
        a[k][k] = eps
        clean = [r[:] for r in a]
        clean[k][k] = 0
        if k == n - 1:
            if not exactly_singular(a):
                return a
        elif not exactly_singular(clean) and np.linalg.cond(np.array(clean, float)) < 1e4:
            return a


def matrix_kinds(rng):
    """(kind, [matrices]) for the four linear-algebra screens."""
    kinds = []
    kinds.append(("plain", [regular_int_matrix(rng, rng.randint(3, 8)) for _ in range(200)]))
    first, inside, last = [], [], []
    for n in range(3, 9):
        for k in range(n):
            for p in range(6, 17):
                eps = rng.choice((-1, 1)) * 10.0 ** -p
                (first if k == 0 else last if k == n - 1 else inside).append(small_pivot(rng, n, k, eps))
    kinds += [("pivot first", first), ("pivot inside", inside), ("pivot last", last)]
    graded = []
    for _ in range(90):
        n = rng.randint(3, 8)
        m = regular_int_matrix(rng, n)
        g = rng.choice((-4, -3, -2, -1, 1, 2, 3, 4))
        how = rng.choice(("rows", "columns", "both"))
        s = lambda i, j: 10.0 ** (g * ((i if how != "columns" else 0) + (j if how != "rows" else 0)))
        graded.append([[m[i][j] * s(i, j) for j in range(n)] for i in range(n)])
    kinds.append(("graded", graded))
    scaled = [[[1e-200, 0], [0, 1e-200]], [[1e200, 0], [0, 1e200]]]
    for p in (-300, -200, -100, -50, -20, 20, 50, 100, 150, 200, 300):
        for _ in range(6):
            n = rng.randint(2, 8)
            m = regular_int_matrix(rng, n)
            s = 10.0 ** p
            scaled.append([[v * s for v in r] for r in m])
    kinds.append(("scaled", scaled))
    hilbert = [[[1 / (i + j + 1) for j in range(n)] for i in range(n)] for n in range(3, 14)]
    for n in range(3, 14):   # the same matrix times the lcm of its denominators: exact integers
        l = math.lcm(*range(1, 2 * n))
        hilbert.append([[l // (i + j + 1) for j in range(n)] for i in range(n)])
    kinds.append(("hilbert", hilbert))
    classic = []
    for n in range(3, 13):
        classic.append([[1.0 if i == 0 else 1 / (i + j + 1) for j in range(n)] for i in range(n)])  # Lotkin
        classic.append([[math.comb(i + j, i) for j in range(n)] for i in range(n)])                   # Pascal
        classic.append([[n - max(i, j) + (1 if j >= i else 0) if j >= i - 1 else 0
                         for j in range(n)] for i in range(n)])                                      # Frank
        t = 1.2
        sn, cs = math.sin(t), math.cos(t)
        classic.append([[sn ** i * (1 if i == j else -cs if j > i else 0) for j in range(n)]
                        for i in range(n)])                                                          # Kahan
        classic.append([[1 if i == j or j == n - 1 else -1 if j < i else 0 for j in range(n)]
                        for i in range(n)])                                                          # growth 2^(n-1)
    for n in range(3, 11):
        classic.append([[float(i + 1) ** j for j in range(n)] for i in range(n)])                    # Vandermonde
    for n in range(3, 9):   # decimal grids, singular as decimals, not quite as doubles
        classic.append([[(i * n + j + 1) / 10 for j in range(n)] for i in range(n)])
    kinds.append(("classic", [a for a in classic if not exactly_singular(a)]))
    singular = []
    for _ in range(40):
        n = rng.randint(3, 8)
        a = rand_int_matrix(rng, n)
        r = rng.randrange(n)
        others = [i for i in range(n) if i != r]
        i, j = rng.sample(others, 2) if n > 2 else (others[0], others[0])
        c1, c2 = rng.randint(-2, 2), rng.randint(-2, 2)
        a[r] = [c1 * a[i][k] + c2 * a[j][k] for k in range(n)]
        if rng.random() < 0.5:   # or a column
            a = [list(col) for col in zip(*a)]
        singular.append(a)
    for _ in range(15):
        n = rng.randint(4, 8)
        b = [[rng.randint(-5, 5) for _ in range(n - 2)] for _ in range(n)]
        c = [[rng.randint(-3, 3) for _ in range(n)] for _ in range(n - 2)]
        singular.append([[sum(b[i][k] * c[k][j] for k in range(n - 2)) for j in range(n)] for i in range(n)])
    for n in range(3, 9):
        singular.append([[i * n + j + 1 for j in range(n)] for i in range(n)])
    singular.append([[16, 3, 2, 13], [5, 10, 11, 8], [9, 6, 7, 12], [4, 15, 14, 1]])
    # Magic squares of order 8 (doubly even construction) have rank 3.
    singular.append([[8 * i + j + 1 if (i % 4 in (0, 3)) == (j % 4 in (0, 3)) else 64 - 8 * i - j
                      for j in range(8)] for i in range(8)])
    kinds.append(("singular", [a for a in singular if exactly_singular(a)]))
    return kinds + decimal_kinds(rng)


def large_determinants(rng, count):
    """Determinant jobs of order 72, 80 and 100, beyond the small orders' double-double check:
    diagonally dominant integer matrices (huge determinants, nine significant digits); the same
    with their rows scaled by powers of two to |det| 1e2 ... 1e8 (printed with all six decimals);
    integers -9..9 with 40 added on the diagonal (not dominant); and those with a00 = 1e-14."""
    jobs = []
    names = ("large dominant", "large dominant, |det| 1e2-1e8", "large +40 diagonal",
             "large small pivot")
    for t in range(count):
        n, kind = (72, 80, 100)[t % 3], t % 4
        a = rand_int_matrix(rng, n)
        for i in range(n):
            if kind < 2:
                a[i][i] = rng.choice((-1, 1)) * rng.randint(10 * n, 12 * n)
            else:
                a[i][i] += 40
        if kind == 1:
            bits = int(mp.log(abs(mp.mpf(exact_det(a).numerator)), 2)) - int(rng.uniform(7, 27))
            # typed as the exact decimals of the scaled doubles (a few decimals each)
            a = [[exact_text(math.ldexp(v, -(bits // n + (i < bits % n)))) for v in r]
                 for i, r in enumerate(a)]
        if kind == 3:
            a[0][0] = 1e-14
        det = exact_det(a)
        rows = "\n".join(typed(r) for r in a)
        j = Job(names[kind], f"{n}\n{rows}\n")
        j.judge = lambda chunk, det=det: parse_det(chunk) and check(parse_det(chunk), [det])
        j.numpy = check(["%.6f" % np.linalg.det(doubles(a))], [det])
        jobs.append(j)
    return jobs


def decimal_kinds(rng):
    """Decimal-typed matrices (0.1-style entries), ties and answers near 1e4 ... 1e7."""
    kinds = []
    dec = lambda k, places: f"{k / 10 ** places:.{places}f}"
    singular = []
    for n in range(3, 9):   # 0.1 x [[1, 2, 3], [4, 5, 6], [7, 8, 9]] and its like
        singular.append([[dec(i * n + j + 1, 1) for j in range(n)] for i in range(n)])
    for _ in range(30):     # random rank-deficient decimals
        n = rng.randint(3, 7)
        places = rng.choice((1, 2))
        a = rand_int_matrix(rng, n)
        r = rng.randrange(n)
        i, j = rng.sample([k for k in range(n) if k != r], 2)
        c1, c2 = rng.randint(-2, 2), rng.randint(-2, 2)
        a[r] = [c1 * a[i][k] + c2 * a[j][k] for k in range(n)]
        if rng.random() < 0.5:
            a = [list(col) for col in zip(*a)]
        singular.append([[dec(v, places) for v in row] for row in a])
    kinds.append(("decimal, singular as typed", singular))
    regular = []
    for _ in range(60):     # plain decimal sessions: entries with one or two decimals
        n = rng.randint(3, 8)
        places = rng.choice((1, 2))
        regular.append([[dec(v, places) for v in row] for row in regular_int_matrix(rng, n)])
    for _ in range(40):     # quarters, as students' sessions have them
        n = rng.randint(3, 6)
        regular.append([[dec(25 * rng.randint(-40, 40), 2) for _ in range(n)] for _ in range(n)])
    kinds.append(("decimal, regular", [a for a in regular if not exactly_singular(a)]))
    ties = []
    while len(ties) < 30:   # quarters and eighths whose determinant is q/128, q odd: ends in 5
        n = rng.randint(3, 5)
        a = [[rng.randint(-40, 40) / 8 for _ in range(n)] for _ in range(n)]
        d = exact_det(a)
        if d.denominator == 128:
            ties.append(a)
    for _ in range(20):     # solutions that are exact ties at the tenth decimal: x = odd / 2048
        n = rng.randint(2, 6)
        a = regular_int_matrix(rng, n)
        x = [[fractions.Fraction(2 * rng.randint(-5000, 5000) + 1, 2048) for _ in range(3)] for _ in range(n)]
        b = [[exact_text(float(sum(a[i][k] * x[k][c] for k in range(n)))) for c in range(3)] for i in range(n)]
        ties.append({"a": a, "b": [[r[0]] for r in b], "B": b})
    kinds.append(("ties", ties))
    big = []
    big.append({"a": [[1, 0, 0], [0, 1, 0], [0, 0, 1]], "b": [["123456.789"], ["234567.891"], ["345678.912"]],
                "B": [["123456.789"], ["234567.891"], ["345678.912"]]})
    big.append({"a": [["1e-5", 0], [0, 1]]})
    big.append({"a": [["5e-7", 0], [0, 1]]})
    for _ in range(40):     # well conditioned, answers near 1e4 ... 1e7 (three decimals)
        n = rng.randint(3, 8)
        a = regular_int_matrix(rng, n)
        for i in range(n):
            a[i][i] = rng.choice((-1, 1)) * rng.randint(10 * n, 12 * n)
        m = rng.randint(1, 3)
        x = [[fractions.Fraction(rng.randint(10 ** 7, 10 ** 10) * rng.choice((-1, 1)), 1000)
              for _ in range(m)] for _ in range(n)]
        b = [[fractions_decimal(sum(a[i][k] * x[k][c] for k in range(n))) for c in range(m)]
             for i in range(n)]
        big.append({"a": a, "b": [[r[0]] for r in b], "B": b})
    for _ in range(30):     # D M with M unimodular: inverses near 1e4 ... 1e7
        n = rng.randint(2, 6)
        m = unimodular(rng, n, 2)
        scale = [10 ** -rng.randint(2, 6) for _ in range(n)]
        big.append({"a": [[f"{m[i][k]}e{int(round(math.log10(scale[i])))}" for k in range(n)] for i in range(n)]})
    kinds.append(("answers 1e4–1e7", big))
    return kinds


def fractions_decimal(x):
    """A Fraction with a power-of-ten denominator, as its decimal text."""
    d = 0
    while (x * 10 ** d).denominator != 1:
        d += 1
    v = x * 10 ** d
    sign = "-" if v < 0 else ""
    digits = str(abs(v.numerator)).rjust(d + 1, "0")
    return sign + (digits[:-d] + "." + digits[-d:] if d else digits)


def unimodular(rng, n, band):
    """An integer matrix of determinant ±1 with an integer inverse of small entries: a row
    permutation of unit bidiagonal factors L U (entries -1, 0, 1)."""
    l = [[1 if i == k else (rng.choice((-1, 0, 1)) if i == k + 1 else 0) for k in range(n)] for i in range(n)]
    u = [[1 if i == k else (rng.choice((-1, 0, 1)) if k == i + 1 else 0) for k in range(n)] for i in range(n)]
    lu = [[sum(l[i][j] * u[j][k] for j in range(n)) for k in range(n)] for i in range(n)]
    perm = list(range(n))
    rng.shuffle(perm)
    return [lu[p] for p in perm]


def large_kinds(rng, count):
    """Orders 65 ... 200, A = P L U E (unit bidiagonal L and U of entries -1, 0, 1, a row
    permutation P, E the identity but for an ill-conditioned 2 x 2 block [[k, k+1], [k-1, k]]
    on two columns, det 1): A⁻¹ = E⁻¹ U⁻¹ L⁻¹ P⁻¹ exactly, in integers. B of 17 to 24 columns,
    X = A⁻¹B chosen: a column and its negative, a column twice, so that the errors of the
    stated X cancel in any sign vector that agrees (or differs) on those columns; half typed
    in tenths (A / 10, B / 10, the same X)."""
    kinds = {"order 65–200": [], "order 65–200, tenths": []}
    orders = (65, 80, 100, 128, 150, 200)
    for t in range(count):
        n = orders[t % len(orders)]
        tenths = t % 2 == 1
        k = rng.choice((10 ** 3, 10 ** 4))
        L = np.eye(n, dtype=np.int64)
        U = np.eye(n, dtype=np.int64)
        for i in range(n - 1):
            L[i + 1, i] = rng.choice((-1, 0, 1))
            U[i, i + 1] = rng.choice((-1, 0, 1))
        perm = list(range(n))
        rng.shuffle(perm)
        P = np.eye(n, dtype=np.int64)[perm]
        j1, j2 = sorted(rng.sample(range(n), 2))
        E = np.eye(n, dtype=np.int64)
        E[j1, j1], E[j1, j2], E[j2, j1], E[j2, j2] = k, k + 1, k - 1, k
        Einv = np.eye(n, dtype=np.int64)
        Einv[j1, j1], Einv[j1, j2], Einv[j2, j1], Einv[j2, j2] = k, -(k + 1), -(k - 1), k
        A = P @ L @ U @ E
        Linv = np.round(np.linalg.inv(L.astype(float))).astype(np.int64)
        Uinv = np.round(np.linalg.inv(U.astype(float))).astype(np.int64)
        Ainv = Einv @ Uinv @ Linv @ P.T
        assert (A @ Ainv == np.eye(n, dtype=np.int64)).all()
        m = rng.randint(17, 24)
        cols = []
        while len(cols) < m:
            x = [rng.randint(-10 ** 7, 10 ** 7) for _ in range(n)]
            cols += [x, [-v for v in x], x][: m - len(cols)]
        rng.shuffle(cols)
        X = np.array(cols, dtype=object).T
        B = A.astype(object) @ X
        if tenths:
            a = [[fractions_decimal(fractions.Fraction(int(v), 10)) for v in r] for r in A]
            bt = [[fractions_decimal(fractions.Fraction(int(v), 10)) for v in r] for r in B]
            inv = [[fractions.Fraction(10 * int(v)) for v in r] for r in Ainv]
        else:
            a = [[int(v) for v in r] for r in A]
            bt = [[int(v) for v in r] for r in B]
            inv = [[fractions.Fraction(int(v)) for v in r] for r in Ainv]
        kinds["order 65–200, tenths" if tenths else "order 65–200"].append(
            {"a": a, "b": [[r[0]] for r in bt], "B": bt, "inv": inv,
             "x": [[fractions.Fraction(int(v))] for v in X[:, 0]],
             "X": [[fractions.Fraction(int(v)) for v in r] for r in X]})
    return list(kinds.items())


def exact_text(x):
    """The exact decimal of a double, as a text."""
    import decimal
    return format(decimal.Decimal(x), "f")


def doubles(a):
    """The matrix as numpy reads it: each typed text's nearest double."""
    return np.array([[float(text_of(v)) for v in r] for r in a], float)


class MatrixTruth:
    """The exact determinant, inverse and A⁻¹B of a matrix as typed."""
    def __init__(self, a, inverse=None, det=None):
        self.a = a
        self.inv = inverse if inverse is not None else exact_inverse(a)
        self.singular = self.inv is None
        self.det = det if det is not None else (fractions.Fraction(0) if self.singular else exact_det(a))

    def solve(self, b):
        """A⁻¹B for the n x m list of rows b, or None when A is singular."""
        if self.singular:
            return None
        n, m = len(self.a), len(b[0])
        bb = [[as_typed(v) for v in r] for r in b]
        return [[sum(self.inv[i][k] * bb[k][j] for k in range(n)) for j in range(m)]
                for i in range(n)]


# ---------------------------------------------------------------------------- the screens

def parse_det(chunk):
    m = re.search(rf"该行列式的值是\s*({NUM})", chunk)
    return [m.group(1)] if m else None


def parse_gauss_jordan(chunk, n, m):
    """('numbers', right block row by row, left block) or ('singular', [], []) or None."""
    head = chunk.find("结果增广矩阵是")
    if head < 0:
        return ("singular", [], []) if SINGULAR_TEXT in chunk else None
    rows = [l for l in chunk[head:].split("\n")[1:] if ROW.match(l)][:n]
    tokens = [TOKEN.findall(l) for l in rows]
    if len(rows) < n or any(len(t) != n + m for t in tokens):
        return None
    return ("numbers", [v for t in tokens for v in t[n:]], [v for t in tokens for v in t[:n]])


def parse_fit(chunk):
    """([a, b, r], whether the equation line repeats b and a), or None."""
    m = re.search(rf"a=({NUM})\s+b=({NUM})\s+r=({NUM})", chunk)
    if not m:
        return None
    eq = re.search(rf"y=({NUM})x\+({NUM})", chunk[m.end():])
    return [m.group(1), m.group(2), m.group(3)], bool(eq) and eq.groups() == (m.group(2), m.group(1))


def parse_hurwitz(chunk, n):
    minors = dict((int(k), v) for k, v in re.findall(rf"D(\d+)=({NUM})", chunk))
    if sorted(minors) != list(range(1, n + 1)):
        return None
    if "该系统是稳定的" in chunk:
        stable = True
    elif "不稳定" in chunk:
        stable = False
    else:
        return None
    return [minors[k] for k in range(1, n + 1)], stable


def judge_linear(result, truth):
    """Right/wrong per printed item: truth is the list of values, or None for singular."""
    kind, numbers, _ = result
    if kind == "singular":
        return [Item(truth is None, "singular", "singular" if truth is None else "regular")]
    if truth is None:
        return [Item(False, tok, "singular") for tok in numbers]
    return check(numbers, truth)


def numpy_linear(fn, decimals):
    try:
        with np.errstate(all="ignore"):
            v = np.asarray(fn(), float).ravel()
    except np.linalg.LinAlgError:
        return ("singular", [], [])
    return ("numbers", [f"%.{decimals}f" % x for x in v], [])


class Job:
    def __init__(self, kind, answers, marker_count=1):
        self.kind, self.answers = kind, answers
        self.items = []          # (right, warned) per printed number
        self.numpy_items = []
        self.warned = False
        self.parsed = False
        self.extra = 0           # left block not the identity / equation line not repeating
        self.stated = None       # the stated digits' items, from the build without the checks
        self.marker_count = marker_count


def linear_jobs(kinds, rng):
    """Jobs for the determinant, linear-system, inverse and A⁻¹B screens."""
    jobs = {s: [] for s in ("determinant", "linear system", "inverse", "A⁻¹B")}
    for kind, mats in kinds:
        for case in mats:
            case = case if isinstance(case, dict) else {"a": case}
            a = case["a"]
            t = MatrixTruth(a, case.get("inv"), case.get("det"))
            n = len(a)
            rows = "\n".join(typed(r) for r in a)
            arr = doubles(a)
            j = Job(kind, f"{n}\n{rows}\n")
            j.judge = lambda chunk, t=t: parse_det(chunk) and check(parse_det(chunk), [t.det])
            j.numpy = check(["%.6f" % np.linalg.det(arr)], [t.det])
            jobs["determinant"].append(j)

            b = case.get("b") or [[rng.randint(-9, 9)] for _ in range(n)]
            j = Job(kind, f"{n}\n{rows}\n{typed(v[0] for v in b)}\n")
            jobs["linear system"].append(gauss_job(j, case.get("x") or t.solve(b), n, 1,
                                                   lambda arr=arr, b=b: np.linalg.solve(arr, doubles(b))))

            j = Job(kind, f"3\n{n}\n{rows}\n")
            truth = None if t.singular else [t.inv[i][k] for i in range(n) for k in range(n)]
            jobs["inverse"].append(gauss_job(j, truth, n, n, lambda arr=arr: np.linalg.inv(arr), flat=True))

            m = rng.randint(1, 3)
            bm = case.get("B") or [[rng.randint(-9, 9) for _ in range(m)] for _ in range(n)]
            m = len(bm[0])
            j = Job(kind, f"4\n{n}\n{rows}\n{m}\n" + "\n".join(typed(r) for r in bm) + "\n")
            jobs["A⁻¹B"].append(gauss_job(j, case.get("X") or t.solve(bm), n, m,
                                          lambda arr=arr, bm=bm: np.linalg.solve(arr, doubles(bm))))
    return jobs


def gauss_job(j, truth, n, m, numpy_fn, flat=False):
    if truth is not None and not flat:
        truth = [v for r in truth for v in r]

    def judge_chunk(chunk):
        r = parse_gauss_jordan(chunk, n, m)
        if r is None:
            return None
        if r[0] == "numbers":
            ident = [mp.mpf(1) if i == k else mp.mpf(0) for i in range(n) for k in range(n)]
            j.extra = sum(not judge(tok, v) for tok, v in zip(r[2], ident))
        return judge_linear(r, truth)

    j.judge = judge_chunk
    j.numpy = judge_linear(numpy_linear(numpy_fn, 10), truth)
    return j


def fit_truth(x, y):
    """a, b and r of the data as typed: a and b exact, r to 80 digits; None where none exists."""
    X, Y = [as_typed(v) for v in x], [as_typed(v) for v in y]
    if all(v == X[0] for v in X):
        return None, None, None
    n = len(X)
    mx, my = sum(X) / n, sum(Y) / n
    sxx = sum((v - mx) ** 2 for v in X)
    sxy = sum((u - mx) * (v - my) for u, v in zip(X, Y))
    syy = sum((v - my) ** 2 for v in Y)
    b = sxy / sxx
    r = None
    if syy != 0:
        r2 = sxy * sxy / (sxx * syy)
        r = exact(mp.sqrt(mp.mpf(r2.numerator) / r2.denominator))
        r = r if sxy >= 0 else -r
    return my - b * mx, b, r


def fit_numpy(x, y):
    with warnings.catch_warnings(), np.errstate(all="ignore"):
        warnings.simplefilter("ignore")
        try:
            b, a = np.polyfit(np.array(x), np.array(y), 1)
        except Exception:   # all x equal: LAPACK refuses the scaled columns
            a = b = math.nan
        r = np.corrcoef(np.array(x), np.array(y))[0, 1]
    return ["%.4f" % a, "%.4f" % b, "%.4f" % r]


def fit_jobs(rng):
    sets = []
    for _ in range(100):
        n = rng.randint(3, 20)
        x = rng.sample(range(-20, 21), n)
        sets.append(("plain", x, [rng.randint(-20, 20) for _ in range(n)]))
    for _ in range(100):
        n = rng.randint(3, 100)
        a, b, s = rng.uniform(-10, 10), rng.uniform(-10, 10), 10 ** rng.uniform(-2, 1)
        x = [rng.uniform(-100, 100) for _ in range(n)]
        sets.append(("random lines", x, [a + b * v + rng.gauss(0, s) for v in x]))
    for p in range(5, 10):
        for _ in range(40):
            n = rng.randint(3, 20)
            x0 = rng.randint(1, 9) * 10 ** p + rng.randint(0, 999)
            step = rng.choice((1, 0.5, 0.1, 2.5))
            off = sorted(rng.sample(range(0, 60), n))
            a, b = rng.uniform(-10, 10), rng.uniform(-3, 3)
            y = [round(a + b * o * step + rng.gauss(0, 0.5), 1) for o in off]
            sets.append((f"x ≈ 1e{p}", [x0 + o * step for o in off], y))
    for _ in range(30):
        n = rng.randint(2, 20)
        c = rng.choice((0, 1, 0.1, 0.7, 3.7, -2.5, 1e5 + 0.1, 1e8 + 1, 123.456))
        sets.append(("every x the same", [c] * n, [round(rng.uniform(-10, 10), 2) for _ in range(n)]))
    for _ in range(20):
        n = rng.randint(2, 20)
        c = rng.choice((0.1, 0.7, 3, 1e5 + 0.1))
        sets.append(("every y the same", sorted(rng.sample(range(-30, 30), n)), [c] * n))
    # The edges of the double range: x near 1e154 (the raw sums overflow), spread over
    # 1e-300 ... 1e300, near 1e-160 (the sums below the normal range).
    for _ in range(10):
        n = rng.randint(3, 12)
        off = sorted(rng.sample(range(1, 90), n))
        sets.append(("x ≈ 1e154", [f"{o / 10 + 1:.1f}e154" for o in off],
                     [rng.randint(-20, 20) for _ in range(n)]))
        sets.append(("x ≈ 1e-160", [f"{o}e-160" for o in off], [rng.randint(-20, 20) for _ in range(n)]))
        ex = sorted(rng.sample(range(-300, 301, 50), n if n <= 13 else 13))
        sets.append(("x over 1e-300…1e300", [f"{rng.randint(1, 9)}e{e}" for e in ex],
                     [rng.randint(-20, 20) for _ in ex]))
    jobs = []
    for kind, x, y in sets:
        x = [v if isinstance(v, str) else float(v) for v in x]
        y = [v if isinstance(v, str) else float(v) for v in y]
        j = Job(kind, f"6\n1\n{len(x)}\n{typed(x)}\n{typed(y)}\n")
        truth = fit_truth(x, y)

        def judge_chunk(chunk, j=j, truth=truth):
            r = parse_fit(chunk)
            if r is None:
                return None
            j.extra = 0 if r[1] else 1
            return check(r[0], truth)

        j.judge = judge_chunk
        j.numpy = check(fit_numpy([float(text_of(v)) for v in x], [float(text_of(v)) for v in y]), truth)
        jobs.append(j)
    return jobs


def parse_rows(text, rows, cols):
    """The first `rows` lines of text that are rows of `cols` numbers, or None."""
    got = []
    for line in text.split("\n"):
        if len(got) == rows * cols:
            break
        if ROW.match(line):
            t = TOKEN.findall(line)
            if len(t) != cols:
                return None
            got += t
        elif got:
            return None
    return got if len(got) == rows * cols else None


def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(len(b))) for j in range(len(b[0]))] for i in range(len(a))]


def product_sets(rng):
    """(kind, A, B) typed texts: the edges ([1e16 1 -1e16] [1 1 1]^T, 1e200 1e200), plain
    integers and short decimals, terms that cancel, 17-digit doubles, ties at the sixth
    decimal, overflows."""
    sets = [("edges", [["1e16", "1", "-1e16"]], [["1"], ["1"], ["1"]]),
            ("edges", [["1e200"]], [["1e200"]]), ("edges", [["-1e200", "1e200"]], [["1e200"], ["1e200"]]),
            ("edges", [["1e-200"]], [["1e-200"]]), ("edges", [["0.1", "0.2"]], [["0.1"], ["0.2"]])]
    size = lambda: rng.randint(1, 5)
    for t in range(200):
        ra, ca, cb = size(), size(), size()
        kind = ("plain integers", "short decimals", "terms that cancel", "17-digit doubles",
                "ties at the 6th decimal")[t % 5]
        def entry(side):
            if kind == "plain integers":
                return str(rng.randint(-9, 9))
            if kind == "short decimals":
                return f"{rng.randint(-999, 999) / 100:.2f}"
            if kind == "terms that cancel":
                return rng.choice(("1e16", "-1e16", "1e17", "-1e17", "3", "0.5", "-7"))
            if kind == "17-digit doubles":
                return "%.17g" % (rng.uniform(-1, 1) * 1000)
            return f"{rng.randint(-9, 9)}.5" if side == "a" else f"0.00000{rng.randint(1, 9)}"
        a = [[entry("a") for _ in range(ca)] for _ in range(ra)]
        b = [[entry("b") for _ in range(cb)] for _ in range(ca)]
        sets.append((kind, a, b))
    for _ in range(10):
        sets.append(("overflows", [[f"{rng.randint(1, 9)}e{rng.randint(155, 300)}" for _ in range(2)]],
                     [[f"{rng.randint(1, 9)}e{rng.randint(155, 300)}"] for _ in range(2)]))
    return sets


def product_jobs(rng):
    jobs = []
    for kind, a, b in product_sets(rng):
        ra, ca, cb = len(a), len(b), len(b[0])
        exact_ab = [v for r in mat_mul([[as_typed(v) for v in r] for r in a],
                                       [[as_typed(v) for v in r] for r in b]) for v in r]
        truth = exact_ab
        rows = "\n".join(typed(r) for r in a) + "\n" + "\n".join(typed(r) for r in b)
        j = Job(kind, f"1\n{ra} {ca}\n{ca} {cb}\n{rows}\n")

        def judge_chunk(chunk, ra=ra, cb=cb, truth=truth):
            at = chunk.find("AxB矩阵结果是di=：\n")
            got = at >= 0 and parse_rows(chunk[at:].split("\n", 1)[1], ra, cb)
            return check(got, truth) if got else None

        j.judge = judge_chunk
        with np.errstate(all="ignore"):
            theirs = doubles(a) @ doubles(b)
        j.numpy = check(["%.6f" % v for v in theirs.ravel()], truth)
        jobs.append(j)
    return jobs


def power_sets(rng):
    """(kind, A, k): 1.3^80 (each step line is A^k), decimal 2 x 2 and 3 x 3 powers, integer
    ones, overflows."""
    sets = [("1.3^80", [["1.3"]], 80), ("edges", [["1e100", "0"], ["0", "1e100"]], 4),
            ("edges", [["1.1", "0.2"], ["0.3", "0.9"]], 40), ("edges", [["0.1"]], 30)]
    for _ in range(30):
        n = rng.randint(2, 3)
        sets.append(("decimals", [[f"{rng.randint(-15, 15) / 10:.1f}" for _ in range(n)] for _ in range(n)],
                     rng.randint(2, 25)))
    for _ in range(20):
        n = rng.randint(2, 4)
        sets.append(("integers", [[str(rng.randint(-3, 3)) for _ in range(n)] for _ in range(n)],
                     rng.randint(2, 12)))
    for _ in range(10):
        sets.append(("overflows", [[f"{rng.randint(1, 9)}e{rng.randint(60, 150)}"]], rng.randint(3, 6)))
    return sets


def power_jobs(rng):
    jobs = []
    for kind, a, k in power_sets(rng):
        n = len(a)
        A = [[as_typed(v) for v in r] for r in a]
        powers, p = [], A
        for _ in range(k - 1):
            p = mat_mul(A, p)
            powers.append([v for r in p for v in r])
        j = Job(kind, f"2\n{n}\n" + "\n".join(typed(r) for r in a) + f"\n{k}\n")

        def judge_chunk(chunk, n=n, k=k, powers=powers):
            items = []
            for step in range(1, k):
                head = f"第{step}次相乘后：\nAxB矩阵结果是di=：\n"
                at = chunk.find(head)
                got = at >= 0 and parse_rows(chunk[at + len(head):], n, n)
                if not got:
                    return None
                items += check(got, powers[step - 1])
            at = chunk.find("最终结果是：\n")
            got = at >= 0 and parse_rows(chunk[at + len("最终结果是：\n"):], n, n)
            return items + check(got, powers[-1]) if got else None

        j.judge = judge_chunk
        d = doubles(a)
        theirs, q = [], d
        with np.errstate(all="ignore"):
            for _ in range(k - 1):
                q = d @ q
                theirs += check(["%.6f" % v for v in q.ravel()], powers[len(theirs) // (n * n)])
        j.numpy = theirs + check(["%.3f" % v for v in q.ravel()], powers[-1])
        jobs.append(j)
    return jobs


def verdict(stable):
    return "stable" if stable else "unstable"


def poly_mul(*factors):
    out = [1]
    for f in factors:
        out = [sum(out[i] * f[k - i] for i in range(len(out)) if 0 <= k - i < len(f))
               for k in range(len(out) + len(f) - 1)]
    return out


def right_half_plane(a):
    """Whether the polynomial (integer coefficients, highest first) has a root with Re > 0."""
    # Small integer polynomials, their real parts 0 or far from it (multiple roots on the
    # axis come out within 1e-7 of it in double precision).
    return any(r.real > 1e-6 for r in np.roots(np.array(a, float)))


def hurwitz_sets(max_degree):
    """(kind, integer coefficients highest first): (s + 1)^n, its coefficients typed as the
    doubles they read as (from degree 57 the binomials round), and polynomials with a zero
    minor and none negative (s^2 + 4, factors s^2 + c with real roots beside them, s^4 + 1)."""
    sets = []
    for n in range(1, max_degree + 1):
        lo = (n - 1) // 20 * 20 + 1
        sets.append((f"(s+1)^n, degree {lo}–{lo + 19}", [int(float(math.comb(n, k))) for k in range(n + 1)]))
    zero = [[1, 0, 4], [1, 0, 1], [1, 0, -1], [1, 0, 0, 0, 1], poly_mul([1, 1], [1, 0, 4]),
            poly_mul([1, 2], [1, 0, 1]), poly_mul([1, 0, 1], [1, 0, 4]), poly_mul([1, 1], [1, 1], [1, 0, 9]),
            poly_mul([1, 3], [1, 0, 2], [1, 5]), poly_mul([1, 0, 1], [1, 0, 1]), poly_mul([1, 1], [1, 0, -4]),
            poly_mul([1, 2], [1, 3], [1, 0, 16], [1, 1]), poly_mul([1, -1], [1, 0, 1]), [1, 0, 0], [1, 1, 0]]
    sets += [("zero minors", z) for z in zero]
    return sets


def hurwitz_jobs(max_degree):
    jobs = []
    for kind, a in hurwitz_sets(max_degree):
        n = len(a) - 1
        h = [[a[2 * j + 1 - i] if 0 <= 2 * j + 1 - i <= n else 0 for j in range(n)] for i in range(n)]
        truth = [fractions.Fraction(v) for v in leading_minors(h)]
        stable = all(v > 0 for v in truth)
        rhp = right_half_plane(a) if kind == "zero minors" else not stable
        j = Job(kind, f"{n}\n{typed(a)}\n")

        def judge_chunk(chunk, n=n, truth=truth, stable=stable, rhp=rhp):
            r = parse_hurwitz(chunk, n)
            if r is None:
                return None
            claims_rhp = "右半平面" in chunk
            ok = r[1] == stable and (rhp or not claims_rhp)
            said = verdict(r[1]) + (", roots in the right half-plane" if claims_rhp else "")
            return check(r[0], truth) + [Item(ok, said, verdict(stable))]

        j.judge = judge_chunk
        harr = np.array(h, float)
        with np.errstate(all="ignore"):
            d = [float(a[1])] + [np.linalg.det(harr[:k, :k]) for k in range(2, n + 1)]
        ok = all(v > 0 for v in d)
        j.numpy = check(["%.2f" % v for v in d], truth) + [Item(ok == stable, verdict(ok), verdict(stable))]
        jobs.append(j)
    return jobs


# Per screen: the text before the jobs, the text after them, what each job's output starts
# with, and how many jobs go to one run of numkit.
SCREENS = {
    "determinant": ("1\n", "0\n0\n", "输入0退出，请输入行列式的阶数"),
    "linear system": ("3\n", "0\n0\n", "输入0退出，请输入方程的元数"),
    "inverse": ("7\n", "0\n0\n", "请输入A矩阵的阶数"),
    "A⁻¹B": ("7\n", "0\n0\n", "请输入A矩阵的阶数"),
    "product": ("7\n", "0\n0\n", "本程序只重点研究矩阵"),
    "power": ("7\n", "0\n0\n", "请输入 A方阵的阶数"),
    "least squares": ("", "0\n", "请输入坐标点数"),
    "Hurwitz": ("5\n", "0\n0\n", "请输入方程的最高次数"),
}
BATCH = 150


def outputs(binary, screen, jobs):
    """Each job's output from one binary, in runs of BATCH jobs; and what failed."""
    before, after, marker = SCREENS[screen]
    failures, chunks = [], []
    for start in range(0, len(jobs), BATCH):
        batch = jobs[start:start + BATCH]
        answers = before + "".join(j.answers for j in batch) + after
        p = subprocess.run([binary], input=answers.encode(), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=ENV, timeout=1800)
        if p.returncode != 0:
            failures.append(f"{screen}: {binary} exited with {p.returncode}: "
                            f"{p.stderr.decode('utf-8', 'replace').strip()[:200]}")
        got = p.stdout.decode("utf-8", "replace").split(marker)[1:]
        chunks += got[:len(batch)] + [""] * (len(batch) - len(got))
    return chunks, failures


def run_screen(numkit, screen, jobs, stated=None):
    """numkit's output judged; with stated (a build of the stated methods without the checks),
    the stated digits judged too, to tell a false warning from a true one."""
    chunks, failures = outputs(numkit, screen, jobs)
    for j, chunk in zip(jobs, chunks):
        j.warned = bool(WARNING.search(chunk))
        j.midline_warning = "警告：" in chunk and not j.warned
        items = j.judge(chunk)
        if items is None:
            continue
        j.parsed = True
        j.items = items
    if stated:
        chunks, more = outputs(stated, screen, jobs)
        failures += more
        for j, chunk in zip(jobs, chunks):
            extra, j.extra = j.extra, 0
            items = j.judge(chunk)
            # The stated left block's entries that do not read as I (the equation line that
            # does not repeat b and a) are printed numbers too, and as wrong.
            j.stated = None if items is None else items + [Item(False, "left block", "I")] * j.extra
            j.extra = extra
    return failures


# ---------------------------------------------------------------------------- the tables

COLUMNS = ["jobs", "numbers", "wrong", "wrong unwarned", "jobs warned", "falsely warned",
           "stated wrong", "numpy wrong"]


def falsely_warned(j):
    """A warning where the stated digits were all right, and every result printed exists
    (where none exists, a line or an r, the warning is what must be said)."""
    return (j.warned and j.stated is not None and all(j.stated)
            and all(i.truth is not None for i in j.items))


def tally(jobs):
    row = dict.fromkeys(COLUMNS + ["unparsed", "extra", "stated unread"], 0)
    for j in jobs:
        row["jobs"] += 1
        row["numpy wrong"] += sum(not ok for ok in j.numpy)
        if j.stated is None:
            row["stated unread"] += 1
        else:
            row["stated wrong"] += sum(not ok for ok in j.stated)
        if not j.parsed:
            row["unparsed"] += 1
            continue
        wrong = sum(not ok for ok in j.items)
        row["numbers"] += len(j.items)
        row["wrong"] += wrong
        row["extra"] += j.extra
        if j.warned:
            row["jobs warned"] += 1
            row["falsely warned"] += falsely_warned(j)
        else:
            row["wrong unwarned"] += wrong
    return row


def print_table(screen, jobs, extra_name):
    kinds = list(dict.fromkeys(j.kind for j in jobs))
    cols = COLUMNS + (["unparsed"] if any(not j.parsed for j in jobs) else []) + ([extra_name] if extra_name else [])
    width = max(len(k) for k in kinds + ["all"]) + 2
    print(f"\n{screen}")
    print(" " * width + "".join(f"{c:>{max(len(c), 6) + 2}}" for c in cols))
    rows = [(k, tally([j for j in jobs if j.kind == k])) for k in kinds] + [("all", tally(jobs))]
    for k, row in rows:
        row[extra_name] = row["extra"]
        print(f"{k:<{width}}" + "".join(f"{row[c]:>{max(len(c), 6) + 2}}" for c in cols))
    return dict(rows)


def show_examples(screen, jobs, count):
    """Every wrong, unwarned job and every falsely warned one (up to count of each), with the
    answers that make it."""
    shown = {"wrong, unwarned": 0, "falsely warned": 0}
    for j in jobs:
        if not j.parsed:
            continue
        if not j.warned and not all(j.items):
            what = "wrong, unwarned"
        elif falsely_warned(j):
            what = "falsely warned"
        else:
            continue
        if shown[what] >= count:
            continue
        shown[what] += 1
        bad = [i for i in j.items if not i]
        detail = ""
        if bad:
            t = bad[0].truth
            t = float(t) if isinstance(t, fractions.Fraction) else t
            detail = f"{len(bad)} of {len(j.items)} wrong, e.g. {bad[0].printed} for {t!r}; "
        answers = j.answers.strip()
        print(f"  {what} ({j.kind}): {detail}answers {answers[:300]!r}"
              + (f" … ({len(answers)} characters)" if len(answers) > 300 else ""))


# ---------------------------------------------------------------------------- the figures
# The README's figures of the methods (--figures): each case run once, numkit beside numpy and
# mpmath at 60 digits.

FIGURES_NUMKIT = None
# Plots go to the terminal's picture, not a window.
FIGURES_ENV = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}


def numkit(answers):
    return subprocess.run([FIGURES_NUMKIT], input=answers.encode(), stdout=subprocess.PIPE,
                          env=FIGURES_ENV, check=True).stdout.decode("utf-8", "replace")


def numbers(values):
    return " ".join(repr(float(v)) for v in values)


def solver(a, b):
    """x from the linear-system screen (the last column of the reduced augmented matrix)."""
    n = len(a)
    out = numkit(f"3\n{n}\n{numbers(v for r in a for v in r)}\n{numbers(b)}\n0\n0\n")
    rows = out.split("结果增广矩阵是：\n")[1].split("\n")[:n]
    return [float(r.split()[-1]) for r in rows]


def digits(x, exact):
    err = max(abs(mp.mpf(x[i]) - exact[i]) for i in range(len(x))) / max(abs(v) for v in exact)
    return float(-mp.log10(err)) if err else math.inf


def no_pivoting():
    a = [[1e-17, 1, 1], [1, 1, 1], [1, 1, 2]]
    det = re.findall(r"值是(\S+)", numkit(f"1\n3\n{numbers(v for r in a for v in r)}\n0\n0\n"))[0]
    print(f"determinant (1e-17 1 1; 1 1 1; 1 1 2): numkit {det}, numpy {np.linalg.det(np.array(a))!r}")
    for eps in (1e-17, 1e-10):
        a, b = [[eps, 1], [1, 1]], [1, 2]
        exact = mp.lu_solve(mp.matrix(a), mp.matrix(b))
        print(f"solve ({eps} 1; 1 1) x = (1 2): numkit {solver(a, b)}, "
              f"numpy {list(np.linalg.solve(np.array(a), np.array(b)))}, exact {[mp.nstr(v, 12) for v in exact]}")
    h4 = [[1 / (i + j + 1) for j in range(4)] for i in range(4)]
    det = re.findall(r"值是(\S+)", numkit(f"1\n4\n{numbers(v for r in h4 for v in r)}\n0\n0\n"))[0]
    print(f"determinant of the 4 x 4 Hilbert matrix: numkit {det}, numpy {np.linalg.det(np.array(h4)):.3g}")


def hilbert():
    for n in (4, 6, 8, 10, 12):
        h = [[1 / (i + j + 1) for j in range(n)] for i in range(n)]
        b = [float(sum(mp.mpf(1) / (i + j + 1) for j in range(n))) for i in range(n)]
        exact = mp.lu_solve(mp.matrix(h), mp.matrix(b))
        print(f"Hilbert {n:2}: condition {np.linalg.cond(np.array(h)):.1e}, correct digits numkit "
              f"{digits(solver(h, b), exact):.1f}, numpy {digits(list(np.linalg.solve(np.array(h), np.array(b))), exact):.1f}"
              "  (numkit prints 10 decimals)")


def newton():
    for c in ("1 -6 11 -6", "1e-8 -6e-8 11e-8 -6e-8"):
        out = numkit(f"2\n3\n{c}\n\n\n0\n")
        roots = re.findall(r"实数解是:(\S+)|(X1=.*)", out)
        print(f"roots of {c}: " + "; ".join(r[0] or r[1].strip() for r in roots))


def least_squares():
    pts = [tuple(map(float, l.split())) for l in open(os.path.join(ROOT, "tests/data/norris.txt"))
           if l.strip() and not l.startswith("#")]
    x, y = [p[0] for p in pts], [p[1] for p in pts]
    fit = lambda x, y: re.findall(r"所以(.*)", numkit(f"6\n1\n{len(x)}\n{numbers(x)}\n{numbers(y)}\n0\n"))[0]
    print(f"Norris: numkit {fit(x, y)}; certified a=-0.262323073774029 b=1.00211681802045 "
          "r=0.999996872936961")
    # The fit's sums in its own order, in double precision, against the certified values.
    n = len(x)
    sx, sy = sum(x), sum(y)
    mx, my = sx / n, sy / n
    sxy = sum(x[i] * y[i] for i in range(n))
    sxx = sum(v * v for v in x)
    lxy, lxx = sxy - (n * mx) * my, sxx - (n * mx) * mx
    b = lxy / lxx
    a = my - b * mx
    lyy = sum(v * v for v in y) - (n * my) * my
    r = lxy / math.sqrt(lxx * lyy)
    lre = lambda v, c: float(-mp.log10(abs((mp.mpf(v) - mp.mpf(c)) / mp.mpf(c))))
    print(f"  the same sums in double: digits a {lre(a, '-0.262323073774029'):.1f}, "
          f"b {lre(b, '1.00211681802045'):.1f}, r {lre(r, mp.sqrt(mp.mpf('0.999993745883712'))):.1f}")
    for count in (5, 4):
        x = [1e8 + i for i in range(1, count + 1)]
        y = [float(i) for i in range(1, count + 1)]
        slope, intercept = np.polyfit(x, y, 1)
        print(f"x = 1e8 + 1..{count}, y = 1..{count}: numkit {fit(x, y)}; numpy polyfit b={slope:.4f} "
              f"a={intercept:.4f} r={np.corrcoef(x, y)[0, 1]:.4f}")


def hurwitz():
    first_inf = first_wrong = None
    for n in range(2, 65):
        a = [math.comb(n, k) for k in range(n + 1)]  # (s + 1)^n, stable
        out = numkit(f"5\n{n}\n{numbers(a)}\n0\n0\n")
        minors = re.findall(r"D(\d+)=(\S+)", re.search(r"(D1=.*)\n", out).group(1))
        if first_inf is None and any(v in ("inf", "-inf") or "nan" in v for _, v in minors):
            first_inf = (n, next(k for k, v in minors if not math.isfinite(float(v))))
        if first_wrong is None and "该系统是稳定的" not in out:
            bad = [k for k, v in minors if not float(v) > 0]
            first_wrong = (n, bad[0], bad[-1])
    inf = f"at degree {first_inf[0]} (D{first_inf[1]})" if first_inf else "none to degree 64"
    wrong = (f"at degree {first_wrong[0]} (D{first_wrong[1]} ... D{first_wrong[2]} not positive)"
             if first_wrong else "none to degree 64")
    print(f"(s+1)^n: first infinite minor {inf}; first 'unstable' {wrong}")


def convolution():
    random.seed(1)
    for bound in (10**7, 10**8):
        x = [random.randint(-bound, bound) for _ in range(500)]
        h = [random.randint(-bound, bound) for _ in range(500)]
        out = numkit(f"8\n1\n500\n{' '.join(map(str, x))}\n500\n{' '.join(map(str, h))}\n999\n0\nN\n0\n0\n")
        rows = out.split("AxB矩阵结果是di=：\n")[1].split("\n")[:999]
        got = [int(float(r.split()[0])) for r in rows]
        exact = [sum(x[k] * h[m - k] for k in range(max(0, m - 499), min(m, 499) + 1)) for m in range(999)]
        theirs = np.convolve(np.array(x, float), np.array(h, float))
        print(f"500 x 500 integers up to {bound:.0e} (|y| up to {max(map(abs, exact)):.2e}): "
              f"numkit wrong in {sum(g != e for g, e in zip(got, exact))} of 999, "
              f"numpy in {sum(int(t) != e for t, e in zip(theirs, exact))}")
    for k in (94906265, 94906267):
        out = numkit(f"8\n1\n1\n{k}\n1\n{k}\n1\n0\nN\n0\n0\n")
        print(f"{k} x {k} = {k * k}: numkit {out.split('AxB矩阵结果是di=：')[1].split()[0]}")


def figures(numkit_path):
    global FIGURES_NUMKIT
    FIGURES_NUMKIT = numkit_path
    mp.mp.dps = 60
    for part in (no_pivoting, hilbert, newton, least_squares, hurwitz, convolution):
        part()
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--numkit", default=os.path.join(ROOT, "build", "numkit"))
    ap.add_argument("--stated", metavar="PATH",
                    help="a build of numkit before its result checks (the stated methods' own "
                         "digits), to count false warnings; make accuracy builds one")
    ap.add_argument("--seed", type=int, default=20)
    ap.add_argument("--hurwitz-degree", type=int, default=80,
                    help="(s+1)^n for n = 1 … this (default 80)")
    ap.add_argument("--examples", type=int, default=3, metavar="N",
                    help="show the answers of up to N wrong, unwarned and N falsely warned jobs "
                         "per screen (default 3)")
    ap.add_argument("--large-dets", type=int, default=48, metavar="N",
                    help="determinants of order 72 ... 100 (default 48)")
    ap.add_argument("--large-orders", type=int, default=8, metavar="N",
                    help="matrices of order 65 ... 200 through the determinant, solver, inverse "
                         "and A⁻¹B screens, built to cancel in fixed sign vectors (default 8)")
    ap.add_argument("--markdown", metavar="FILE", help="also write the tables as markdown")
    ap.add_argument("--dump", metavar="DIR",
                    help="write the answers of every wrong, unwarned and every falsely warned job "
                         "to DIR, one file each (the screen's menu keys first, as piped to numkit)")
    ap.add_argument("--self-test", action="store_true", help="check the comparison rule and the parsers")
    ap.add_argument("--figures", action="store_true",
                    help="measure the README's figures of the methods instead of the counts")
    args = ap.parse_args()
    if args.self_test:
        return 0 if self_test() else 1
    if args.figures:
        if not os.access(args.numkit, os.X_OK):
            print(f"accuracy: cannot run {args.numkit} (make build first, or --numkit PATH)")
            return 2
        return figures(args.numkit)
    for path in [args.numkit] + ([args.stated] if args.stated else []):
        if not os.access(path, os.X_OK):
            print(f"accuracy: cannot run {path} (make build first, or --numkit / --stated PATH)")
            return 2

    rng = random.Random(args.seed)
    jobs = linear_jobs(matrix_kinds(rng), rng)
    large = linear_jobs(large_kinds(random.Random(args.seed + 65), args.large_orders), rng)
    for screen, js in large.items():
        jobs[screen] += js
    jobs["determinant"] += large_determinants(random.Random(args.seed + 64), args.large_dets)
    jobs["product"] = product_jobs(random.Random(args.seed + 1))
    jobs["power"] = power_jobs(random.Random(args.seed + 2))
    jobs["least squares"] = fit_jobs(rng)
    if args.hurwitz_degree > 0:
        jobs["Hurwitz"] = hurwitz_jobs(args.hurwitz_degree)

    print(f"numkit {args.numkit}; stated methods {args.stated or '(not given: no false warnings counted)'}; "
          f"numpy {np.__version__} (its LAPACK/BLAS as installed), mpmath {mp.__version__} at "
          f"{mp.mp.dps} digits (r only; the rest exact); seed {args.seed}")
    print("numbers: numbers printed as results (a singular message, a verdict, count as one); "
          "wrong / wrong unwarned: of those; jobs warned: jobs with a 警告： line; falsely warned: "
          "of those, the jobs whose stated digits were all right; stated wrong: the stated methods' "
          "wrong numbers; numpy wrong: numpy's on the same jobs.")
    failures, summary = [], {}
    extras = {"linear system": "left ≠ I", "inverse": "left ≠ I", "A⁻¹B": "left ≠ I",
              "least squares": "eq. differs"}
    for screen, js in jobs.items():
        failures += run_screen(args.numkit, screen, js, args.stated)
        summary[screen] = print_table(screen, js, extras.get(screen))
        if args.examples:
            show_examples(screen, js, args.examples)
        if args.dump:
            dump(args.dump, screen, js)

    print("\nsummary")
    for screen, rows in summary.items():
        t = rows["all"]
        print(f"  {screen:<14} wrong {t['wrong']:>5} of {t['numbers']:>6}, unwarned {t['wrong unwarned']:>3}, "
              f"jobs warned {t['jobs warned']:>4}, falsely {t['falsely warned'] if args.stated else '–':>3}, "
              f"stated wrong {t['stated wrong'] if args.stated else '–':>5}, numpy wrong {t['numpy wrong']:>5}")
    if args.markdown:
        write_markdown(args.markdown, summary, bool(args.stated))
    unparsed = sum(not j.parsed for js in jobs.values() for j in js)
    unread = sum(j.stated is None for js in jobs.values() for j in js) if args.stated else 0
    midline = sum(getattr(j, "midline_warning", False) for js in jobs.values() for j in js)
    if unparsed:
        print(f"  {unparsed} jobs whose output could not be read (counted in no column but jobs)")
    if unread:
        print(f"  {unread} jobs whose stated output could not be read (not counted as falsely warned)")
    if midline:
        print(f"  {midline} jobs with 警告： inside a line, not at its start (not counted as warned)")
    for f in failures:
        print("  " + f)
    return 0


def dump(folder, screen, jobs):
    os.makedirs(folder, exist_ok=True)
    before, after, _ = SCREENS[screen]
    for i, j in enumerate(jobs):
        what = ("wrong-unwarned" if j.parsed and not j.warned and not all(j.items) else
                "falsely-warned" if j.parsed and falsely_warned(j) else None)
        if what:
            name = re.sub(r"[^A-Za-z0-9]+", "-", f"{screen}-{j.kind}-{i}-{what}").strip("-")
            with open(os.path.join(folder, name + ".txt"), "w") as f:
                f.write(before + j.answers + after)


def write_markdown(path, summary, stated):
    cols = ["numbers", "wrong", "wrong unwarned", "jobs warned", "falsely warned", "numpy wrong"]
    with open(path, "w") as f:
        for screen, rows in summary.items():
            f.write(f"\n**{screen}**\n\n| kind | jobs | " + " | ".join(cols) + " |\n|---|" + "---:|" * (len(cols) + 1) + "\n")
            for kind, row in rows.items():
                cells = [f"{row[c]:,}" if c != "falsely warned" or stated else "–" for c in cols]
                name = f"**{kind}**" if kind == "all" else kind
                f.write(f"| {name} | {row['jobs']:,} | " + " | ".join(cells) + " |\n")


if __name__ == "__main__":
    sys.exit(main())
