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
# Significant digits held to the printed decimals; beyond them, nine (--sure-digits).
SURE_DIGITS = 15
WARNING = re.compile(r"(?m)^警告：")
NUM = r"[-+]?(?:nan|inf|\d+(?:\.\d*)?(?:[eE][-+]?\d+)?)"
TOKEN = re.compile(NUM)
ROW = re.compile(rf"^\s*{NUM}(?:\s+{NUM})*\s*$")
SINGULAR_TEXT = "逆矩阵不存在"
# The plot screens are not run, but no window either way.
ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


# ---------------------------------------------------------------------------- the rule

def last_digit_unit(token):
    """The value of one unit in the last printed digit of a decimal token, as an mpf."""
    t = token.lstrip("+-")
    mantissa, _, exponent = t.lower().partition("e")
    decimals = len(mantissa.partition(".")[2])
    return mp.mpf(10) ** (int(exponent or 0) - decimals)


def decade(t):
    """floor(log10 |t|) for t != 0, exact at powers of ten."""
    e = int(mp.floor(mp.log10(abs(t))))
    while mp.mpf(10) ** e > abs(t):
        e -= 1
    while mp.mpf(10) ** (e + 1) <= abs(t):
        e += 1
    return e


def judge(token, truth):
    """Whether the printed token is the truth (an mpf, or None where no value exists)."""
    word = token.lstrip("+-").lower()
    if word in ("nan", "inf"):
        return truth is None
    if truth is None:
        return False
    printed, t = mp.mpf(token), mp.mpf(truth)
    unit = last_digit_unit(token)
    tol = unit / 2
    if t != 0:
        e = decade(t)
        if unit < mp.mpf(10) ** (e + 1 - SURE_DIGITS):   # more digits shown than a double holds
            tol = mp.mpf(10) ** (e - 8) / 2
    return abs(printed - t) <= tol + abs(t) * mp.mpf(2) ** -52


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
        # 15 significant digits: all must be right.
        ("123456789.123456", "123456789.1234562", True),
        ("123456789.123457", "123456789.1234562", False),
        # 16 and more: nine significant digits.
        ("1234567890.000000", "1234567890.5", True), ("1234567893.000000", "1234567890.5", True),
        ("1234567900.000000", "1234567890.5", False),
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
              if judge(tok, None if tr is None else mp.mpf(tr)) != want]
    # The double nearest the truth, printed by C's rules, is right at every magnitude.
    rng = random.Random(1)
    for _ in range(4000):
        decimals = rng.choice((2, 4, 6, 10))
        t = mp.mpf(rng.uniform(-1, 1)) * mp.mpf(10) ** rng.randint(-20, 300) * (1 + mp.mpf(rng.random()) / 10**30)
        tok = f"%.{decimals}f" % float(t)
        if not judge(tok, t):
            faults.append((tok, mp.nstr(t, 25), True))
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
    print(f"self-test: {len(cases)} hand cases, 4000 nearest doubles, {len(parsed)} parses: "
          + ("all right" if good else "FAULTS"))
    return good


# ---------------------------------------------------------------------------- exact help

def typed(values):
    return " ".join(repr(float(v)) for v in values)


def exactly_singular(a):
    """The typed doubles as rationals: each row times a power of two is integer; Bareiss."""
    rows = []
    for r in a:
        fr = [fractions.Fraction(float(v)) for v in r]
        scale = max(f.denominator for f in fr)
        rows.append([int(f * scale) for f in fr])
    m, n, prev = [r[:] for r in rows], len(rows), 1
    for k in range(n - 1):
        if m[k][k] == 0:
            swap = next((i for i in range(k + 1, n) if m[i][k] != 0), None)
            if swap is None:
                return True
            m[k], m[swap] = m[swap], m[k]
        for i in range(k + 1, n):
            for j in range(k + 1, n):
                m[i][j] = (m[i][j] * m[k][k] - m[i][k] * m[k][j]) // prev
        prev = m[k][k]
    return m[n - 1][n - 1] == 0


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
    return kinds


def dyadic_det(a):
    """The exact determinant of a matrix of doubles, as an mpf: each row brought to integers by
    its power of two, then Bareiss's elimination (every division exact)."""
    rows, shift = [], 0
    for r in a:
        fr = [fractions.Fraction(v) for v in r]
        d = max(f.denominator for f in fr)
        rows.append([int(f * d) for f in fr])
        shift += d.bit_length() - 1
    n, sign, prev = len(rows), 1, 1
    for i in range(n - 1):
        if rows[i][i] == 0:
            p = next((j for j in range(i + 1, n) if rows[j][i]), None)
            if p is None:
                return mp.mpf(0)
            rows[i], rows[p], sign = rows[p], rows[i], -sign
        for j in range(i + 1, n):
            for k in range(i + 1, n):
                rows[j][k] = (rows[j][k] * rows[i][i] - rows[j][i] * rows[i][k]) // prev
        prev = rows[i][i]
    return mp.mpf(sign * rows[n - 1][n - 1]) / mp.mpf(2) ** shift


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
            bits = int(mp.log(abs(dyadic_det(a)), 2)) - int(rng.uniform(7, 27))
            a = [[math.ldexp(v, -(bits // n + (i < bits % n))) for v in r] for i, r in enumerate(a)]
        if kind == 3:
            a[0][0] = 1e-14
        det = dyadic_det(a)
        rows = "\n".join(typed(r) for r in a)
        j = Job(names[kind], f"{n}\n{rows}\n")
        j.judge = lambda chunk, det=det: parse_det(chunk) and check(parse_det(chunk), [det])
        j.numpy = check(["%.6f" % np.linalg.det(np.array(a, float))], [det])
        jobs.append(j)
    return jobs


class MatrixTruth:
    def __init__(self, a):
        self.a = a
        self.singular = exactly_singular(a)
        self.det = mp.mpf(0)
        self.inv = None
        if not self.singular:
            m = mp.matrix([[mp.mpf(float(v)) for v in r] for r in a])
            self.det = mp.det(m)
            self.inv = mp.inverse(m)

    def solve(self, b):
        """A⁻¹B for the n x m list of rows b, or None when A is singular."""
        if self.singular:
            return None
        n, m = len(self.a), len(b[0])
        return [[mp.fsum(self.inv[i, k] * mp.mpf(float(b[k][j])) for k in range(n)) for j in range(m)]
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
        self.marker_count = marker_count


def linear_jobs(kinds, rng):
    """Jobs for the determinant, linear-system, inverse and A⁻¹B screens."""
    jobs = {s: [] for s in ("determinant", "linear system", "inverse", "A⁻¹B")}
    for kind, mats in kinds:
        for a in mats:
            t = MatrixTruth(a)
            n = len(a)
            rows = "\n".join(typed(r) for r in a)
            arr = np.array(a, float)
            j = Job(kind, f"{n}\n{rows}\n")
            j.judge = lambda chunk, t=t: parse_det(chunk) and check(parse_det(chunk), [t.det])
            j.numpy = check(["%.6f" % np.linalg.det(arr)], [t.det])
            jobs["determinant"].append(j)

            b = [[rng.randint(-9, 9)] for _ in range(n)]
            j = Job(kind, f"{n}\n{rows}\n{typed(v[0] for v in b)}\n")
            jobs["linear system"].append(gauss_job(j, t.solve(b), n, 1,
                                                   lambda arr=arr, b=b: np.linalg.solve(arr, np.array(b, float))))

            j = Job(kind, f"3\n{n}\n{rows}\n")
            truth = None if t.singular else [t.inv[i, k] for i in range(n) for k in range(n)]
            jobs["inverse"].append(gauss_job(j, truth, n, n, lambda arr=arr: np.linalg.inv(arr), flat=True))

            m = rng.randint(1, 3)
            bm = [[rng.randint(-9, 9) for _ in range(m)] for _ in range(n)]
            j = Job(kind, f"4\n{n}\n{rows}\n{m}\n" + "\n".join(typed(r) for r in bm) + "\n")
            jobs["A⁻¹B"].append(gauss_job(j, t.solve(bm), n, m,
                                          lambda arr=arr, bm=bm: np.linalg.solve(arr, np.array(bm, float))))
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
    if all(v == x[0] for v in x):
        return None, None, None
    n = len(x)
    X, Y = [mp.mpf(v) for v in x], [mp.mpf(v) for v in y]
    mx, my = mp.fsum(X) / n, mp.fsum(Y) / n
    sxx = mp.fsum((v - mx) ** 2 for v in X)
    sxy = mp.fsum((u - mx) * (v - my) for u, v in zip(X, Y))
    syy = mp.fsum((v - my) ** 2 for v in Y)
    b = sxy / sxx
    r = None if all(v == y[0] for v in y) else sxy / mp.sqrt(sxx * syy)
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
    jobs = []
    for kind, x, y in sets:
        x, y = [float(v) for v in x], [float(v) for v in y]
        j = Job(kind, f"6\n1\n{len(x)}\n{typed(x)}\n{typed(y)}\n")
        truth = fit_truth(x, y)

        def judge_chunk(chunk, j=j, truth=truth):
            r = parse_fit(chunk)
            if r is None:
                return None
            j.extra = 0 if r[1] else 1
            return check(r[0], truth)

        j.judge = judge_chunk
        j.numpy = check(fit_numpy(x, y), truth)
        jobs.append(j)
    return jobs


def verdict(stable):
    return "stable" if stable else "unstable"


def hurwitz_jobs(max_degree):
    jobs = []
    for n in range(1, max_degree + 1):
        a = [float(math.comb(n, k)) for k in range(n + 1)]      # (s + 1)^n, as typed
        h = [[int(a[2 * j + 1 - i]) if 0 <= 2 * j + 1 - i <= n else 0 for j in range(n)] for i in range(n)]
        exact = leading_minors(h)
        truth = [mp.mpf(v.numerator) / v.denominator if isinstance(v, fractions.Fraction) else mp.mpf(v)
                 for v in exact]
        stable = all(v > 0 for v in exact)
        lo = (n - 1) // 20 * 20 + 1
        j = Job(f"degree {lo}–{lo + 19}", f"{n}\n{typed(a)}\n")

        def judge_chunk(chunk, n=n, truth=truth, stable=stable):
            r = parse_hurwitz(chunk, n)
            if r is None:
                return None
            return check(r[0], truth) + [Item(r[1] == stable, verdict(r[1]), verdict(stable))]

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
    "least squares": ("", "0\n", "请输入坐标点数"),
    "Hurwitz (s+1)^n": ("5\n", "0\n0\n", "请输入方程的最高次数"),
}
BATCH = 150


def run_screen(numkit, screen, jobs):
    before, after, marker = SCREENS[screen]
    failures = []
    for start in range(0, len(jobs), BATCH):
        batch = jobs[start:start + BATCH]
        answers = before + "".join(j.answers for j in batch) + after
        p = subprocess.run([numkit], input=answers.encode(), stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env=ENV, timeout=1800)
        if p.returncode != 0:
            failures.append(f"{screen}: numkit exited with {p.returncode}: "
                            f"{p.stderr.decode('utf-8', 'replace').strip()[:200]}")
        out = p.stdout.decode("utf-8", "replace")
        chunks = out.split(marker)[1:]
        for j, chunk in zip(batch, chunks):
            j.warned = bool(WARNING.search(chunk))
            j.midline_warning = "警告：" in chunk and not j.warned
            items = j.judge(chunk)
            if items is None:
                continue
            j.parsed = True
            j.items = items
    return failures


# ---------------------------------------------------------------------------- the tables

COLUMNS = ["jobs", "numbers", "wrong", "wrong warned", "wrong unwarned", "warned right",
           "numpy wrong", "jobs warned", "warned all right"]


def tally(jobs):
    row = dict.fromkeys(COLUMNS + ["unparsed", "extra"], 0)
    for j in jobs:
        row["jobs"] += 1
        row["numpy wrong"] += sum(not ok for ok in j.numpy)
        if not j.parsed:
            row["unparsed"] += 1
            continue
        wrong = sum(not ok for ok in j.items)
        row["numbers"] += len(j.items)
        row["wrong"] += wrong
        row["extra"] += j.extra
        if j.warned:
            row["jobs warned"] += 1
            row["warned all right"] += wrong == 0
            row["wrong warned"] += wrong
            row["warned right"] += len(j.items) - wrong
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
    shown = 0
    for j in jobs:
        if shown >= count:
            break
        if j.parsed and not j.warned and not all(j.items):
            bad = [i for i in j.items if not i]
            t = bad[0].truth
            t = mp.nstr(t, 17) if isinstance(t, mp.mpf) else t
            print(f"  {j.kind}: {len(bad)} of {len(j.items)} wrong, e.g. {bad[0].printed} for {t}; "
                  f"answers {j.answers.strip()[:200]!r}")
            shown += 1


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
    global SURE_DIGITS
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--numkit", default=os.path.join(ROOT, "build", "numkit"))
    ap.add_argument("--seed", type=int, default=20)
    ap.add_argument("--hurwitz-degree", type=int, default=80,
                    help="(s+1)^n for n = 1 … this (default 80)")
    ap.add_argument("--examples", type=int, default=0, metavar="N",
                    help="show the answers of N wrong, unwarned jobs per screen")
    ap.add_argument("--sure-digits", type=int, default=SURE_DIGITS, metavar="D",
                    help="significant digits a printed number is held to in full (default 15, "
                         "DBL_DIG); where it shows more, nine")
    ap.add_argument("--large-dets", type=int, default=48, metavar="N",
                    help="determinants of order 72 ... 100 (default 48)")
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
    SURE_DIGITS = args.sure_digits
    if not os.access(args.numkit, os.X_OK):
        print(f"accuracy: cannot run {args.numkit} (make build first, or --numkit PATH)")
        return 2

    rng = random.Random(args.seed)
    jobs = linear_jobs(matrix_kinds(rng), rng)
    jobs["determinant"] += large_determinants(random.Random(args.seed + 64), args.large_dets)
    jobs["least squares"] = fit_jobs(rng)
    if args.hurwitz_degree > 0:
        jobs["Hurwitz (s+1)^n"] = hurwitz_jobs(args.hurwitz_degree)

    print(f"numkit {args.numkit}; numpy {np.__version__} (its LAPACK/BLAS as installed), "
          f"mpmath {mp.__version__} at {mp.mp.dps} digits; seed {args.seed}; up to {SURE_DIGITS} "
          "significant digits held to the printed decimals")
    print("numbers: numbers printed as results (a singular message counts as one); wrong / "
          "wrong warned / wrong unwarned / warned right: of those; numpy wrong: numpy's on the "
          "same jobs; jobs warned: jobs with a 警告： line; warned all right: of those, the jobs with "
          "no wrong number.")
    failures, summary = [], {}
    extras = {"linear system": "left ≠ I", "inverse": "left ≠ I", "A⁻¹B": "left ≠ I",
              "least squares": "eq. differs"}
    for screen, js in jobs.items():
        failures += run_screen(args.numkit, screen, js)
        summary[screen] = print_table(screen, js, extras.get(screen))
        if args.examples:
            show_examples(screen, js, args.examples)

    print("\nsummary")
    for screen, rows in summary.items():
        t = rows["all"]
        plain = rows.get("plain", {}).get("jobs warned", 0)
        print(f"  {screen:<16} wrong {t['wrong']:>5} of {t['numbers']:>6}, unwarned {t['wrong unwarned']:>5}, "
              f"numpy wrong {t['numpy wrong']:>5}" + (f", plain jobs warned {plain} (must be 0)"
                                                       if "plain" in rows else ""))
    hurwitz = jobs.get("Hurwitz (s+1)^n", [])
    if hurwitz:
        degree = lambda j: int(j.answers.split()[0])
        ours = [degree(j) for j in hurwitz if j.parsed and not j.items[-1]]
        theirs = [degree(j) for j in hurwitz if not j.numpy[-1]]
        print(f"  Hurwitz verdict wrong at degrees: numkit {ours or 'none'}, numpy {theirs or 'none'}")
    unparsed = sum(not j.parsed for js in jobs.values() for j in js)
    midline = sum(getattr(j, "midline_warning", False) for js in jobs.values() for j in js)
    if unparsed:
        print(f"  {unparsed} jobs whose output could not be read (counted in no column but jobs)")
    if midline:
        print(f"  {midline} jobs with 警告： inside a line, not at its start (not counted as warned)")
    for f in failures:
        print("  " + f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
