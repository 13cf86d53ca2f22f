#!/usr/bin/python3
"""The README's accuracy figures, measured again: numkit run scripted against numpy and mpmath.

  /usr/bin/python3 scripts/measure-accuracy.py [build/numkit]

Needs python3-numpy and python3-mpmath. Takes about a minute; prints one line per figure.
"""
import math
import os
import random
import re
import subprocess
import sys

import mpmath as mp
import numpy as np

NUMKIT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build", "numkit")
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
mp.mp.dps = 60
# Plots go to the terminal's picture, not a window.
ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}


def numkit(answers):
    return subprocess.run([NUMKIT], input=answers.encode(), stdout=subprocess.PIPE, env=ENV,
                          check=True).stdout.decode("utf-8", "replace")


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
    print(f"(s+1)^n: first infinite minor at degree {first_inf[0]} (D{first_inf[1]}); first "
          f"'unstable' at degree {first_wrong[0]} (D{first_wrong[1]} ... D{first_wrong[2]} not positive)")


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


for part in (no_pivoting, hilbert, newton, least_squares, hurwitz, convolution):
    part()
