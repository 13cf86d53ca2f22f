"""The numpy side of the benchmark: what a user would write instead of numkit.

Each end-to-end job reads the same session file numkit is fed (on standard input, menu keys
included), echoes what it read in numkit's formats, computes the result with numpy and prints
it in numkit's formats. The kernel and I/O jobs time numpy alone.

    numpy_jobs.py det|solve|inverse|product|power|convolution|hurwitz < session.txt
    numpy_jobs.py roots < session.txt
    numpy_jobs.py kernel det|solve|product N REPEATS A.f64 [B.f64]
    numpy_jobs.py io NUMBERS.txt COLUMNS REPEATS

The thread count of OpenBLAS comes from OPENBLAS_NUM_THREADS, set by run_bench.py.
"""
import sys
import time
import warnings

import numpy as np

# Determinants of large random matrices overflow to inf, as numkit prints them too.
warnings.simplefilter("ignore")
out = sys.stdout


def matrix(lines, start, rows):
    return np.loadtxt(lines[start:start + rows], ndmin=2)


def show(a, fmt, sep, end="\n"):
    np.savetxt(out, a, fmt=fmt, delimiter=sep, newline=sep + end)


def det(lines):
    # 1, n, the rows, 0, 0
    n = int(lines[1])
    a = matrix(lines, 2, n)
    out.write("你刚输入的行列式是：\n")
    show(a, "%.2f", "  ")
    out.write("该行列式的值是%f\n" % np.linalg.det(a))


def solve(lines):
    # 3, n, the rows of A, b on one line, 0, 0
    n = int(lines[1])
    a = matrix(lines, 2, n)
    b = np.loadtxt(lines[2 + n:3 + n]).reshape(n, 1)
    out.write("你刚输入的行列式是：\n")
    show(a, "%.2f", "  ")
    out.write("那么增广矩阵是：\n")
    show(np.hstack([a, b]), "%.2f", "  ")
    x = np.linalg.solve(a, b)
    out.write("结果增广矩阵是：\n")
    show(np.hstack([np.eye(n), x]), "%.10f", " ")


def inverse(lines):
    # 7, 3, n, the rows, 0, 0
    n = int(lines[2])
    a = matrix(lines, 3, n)
    out.write("A的逆矩阵是：\n那么增广矩阵是：\n")
    show(np.hstack([a, np.eye(n)]), "%.2f", "  ")
    inv = np.linalg.inv(a)
    out.write("结果增广矩阵是：\n")
    show(np.hstack([np.eye(n), inv]), "%.10f", " ")


def product(lines):
    # 7, 1, "ra ca", "rb cb", the rows of A, the rows of B, 0, 0
    ra, ca = map(int, lines[2].split())
    rb, cb = map(int, lines[3].split())
    a = matrix(lines, 4, ra)
    out.write("你刚输入的A矩阵是：\n")
    show(a, "%.3f", "  ")
    b = matrix(lines, 4 + ra, rb)
    out.write("你刚输入的B矩阵是：\n")
    show(b, "%.3f", "  ")
    out.write("AxB矩阵结果是di=：\n")
    show(a @ b, "%f", "  ")


def power(lines):
    # 7, 2, n, the rows, p, 0, 0
    n = int(lines[2])
    a = matrix(lines, 3, n)
    p = int(lines[3 + n])
    out.write("你刚输入的A矩阵是：\n")
    show(a, "%.3f", "  ")
    q = a.copy()
    for k in range(1, p):
        out.write("第%d次相乘后：\n" % k)
        q = a @ q
        out.write("AxB矩阵结果是di=：\n")
        show(q, "%f", "  ")
    out.write("最终结果是：\n")
    show(q, "%.3f", "  ")


def convolution(lines):
    # 8, 1, M, x, N, h, L, 0 (closes the plot), N (no other L), 0, 0
    m = int(lines[2])
    x = np.loadtxt(lines[3:4], ndmin=1)
    n = int(lines[4])
    h = np.loadtxt(lines[5:6], ndmin=1)
    size = int(lines[6])
    out.write("\t序列1是:x(n)={" + "".join("%.2f," % v for v in x) + "}\n")
    out.write("\t序列2是:h(n)={" + "".join("%.2f," % v for v in h) + "}\n")
    xt = np.zeros(size)
    xt[:m] = x
    ht = np.zeros((size, 1))
    ht[:n, 0] = h
    r = np.arange(size)
    c = xt[(r[:, None] - r[None, :]) % size]
    out.write("\n\t卷积矩阵是：\n\t")
    show(c, "%.2f", "  ", "\n\t")
    out.write("\n卷积矩阵是：\n\t")
    show(ht, "%.2f", "  ", "\n\t")
    out.write("AxB矩阵结果是di=：\n")
    show(c @ ht, "%f", "  ")


def hurwitz(lines):
    # 5, n, the n + 1 coefficients on one line, 0, 0
    n = int(lines[1])
    a = np.loadtxt(lines[2:3], ndmin=1)
    i = np.arange(n)[:, None]
    j = np.arange(n)[None, :]
    idx = 2 * j + 1 - i
    h = np.where((idx >= 0) & (idx <= n), a[np.clip(idx, 0, n)], 0.0)
    out.write("霍尔维兹矩阵是：\n")
    show(h, "%.2f", "  ")
    d = [a[1]] + [np.linalg.det(h[:k, :k]) for k in range(2, n + 1)]
    out.write("".join("D%d=%.2f  " % (k + 1, v) for k, v in enumerate(d)))
    stable = all(v > 0 for v in d)
    out.write("\n该系统是稳定的\n" if stable else
              "\n因为Dn不全为正，存在位于右半平面的根，所以该系统不稳定\n")


def roots(lines):
    # 2, n, the n + 1 coefficients on one line, two Enters, 0
    n = int(lines[1])
    c = np.loadtxt(lines[2:3], ndmin=1)
    out.write("请依次输入%d个方程的系数" % (n + 1))
    r = np.roots(c)
    for z in sorted(r[r.imag == 0].real):
        out.write("实数解是:%0.4f\n" % z)
    for z in sorted(r[r.imag > 0], key=lambda z: (z.real, z.imag)):
        out.write("\n X1=%.4f-%.4fi  X2=%.4f+%.4fi" % (z.real, z.imag, z.real, z.imag))
    out.write("\n")


def kernel(args):
    name, n, repeats = args[0], int(args[1]), int(args[2])
    a = np.fromfile(args[3]).reshape(n, n)
    b = np.fromfile(args[4]).reshape(n, n) if len(args) > 4 else None
    if name == "det":
        run = lambda: np.linalg.slogdet(a)
    elif name == "solve":
        rhs = b[:, :1].copy()
        run = lambda: np.linalg.solve(a, rhs)
    elif name == "product":
        run = lambda: a @ b
    else:
        sys.exit("unknown kernel " + name)
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    print(" ".join("%.6f" % t for t in times))


class Drop:
    def write(self, text):
        pass


def io(args):
    path, cols, repeats = args[0], int(args[1]), int(args[2])
    data = open(path, "rb").read()
    stages = {"parse": [], "format_2": [], "format_10": [], "format_lf": []}
    count = 0
    for _ in range(repeats):
        start = time.perf_counter()
        a = np.loadtxt(data.split(b"\n"), ndmin=2)
        stages["parse"].append(time.perf_counter() - start)
        count = a.size
        for name, fmt, sep in (("format_2", "%.2f", "  "), ("format_10", "%.10f", " "),
                               ("format_lf", "%f", "  ")):
            start = time.perf_counter()
            np.savetxt(Drop(), a, fmt=fmt, delimiter=sep, newline=sep + "\n")
            stages[name].append(time.perf_counter() - start)
    for name, t in stages.items():
        print(name, count, " ".join("%.6f" % x for x in t))


def main():
    job = sys.argv[1]
    if job == "kernel":
        return kernel(sys.argv[2:])
    if job == "io":
        return io(sys.argv[2:])
    lines = sys.stdin.buffer.read().split(b"\n")
    if job == "roots":
        return roots(lines)
    {"det": det, "solve": solve, "inverse": inverse, "product": product, "power": power,
     "convolution": convolution, "hurwitz": hurwitz}[job](lines)


if __name__ == "__main__":
    main()
