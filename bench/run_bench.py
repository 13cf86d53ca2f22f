"""numkit against numpy, side by side: `make bench` (or `make bench QUICK=1`).

Four tables, each a median of several runs, numkit and numpy runs taking turns on the same
inputs so that a busy machine slows both alike:

  end to end  numkit fed a scripted session (main menu, the screen, back out, exit), output to
              /dev/null, against numpy_jobs.py reading the same file, echoing it in the same
              formats, computing and printing the result;
  kernels     the elimination and product kernels alone against numpy/OpenBLAS slogdet,
              solve and @, with one thread and with every core;
  checks      what the determinant's and the solver's checks add to their kernels on plain
              input (diagonally dominant), one thread and every core;
  number I/O  numbers read ("%lf") and printed ("%.2f", "%.10f", "%lf") per second.

With --sweep, a fourth table times the kernels (one thread) at a few block and tile sizes
around the ones the rule chose for this processor, and says which was fastest. The last
table times the roots screen against numpy.roots (one thread) at degree 100, 300 and 1000.

Ratios are numkit's time over numpy's: below 1 numkit is faster. The run ends with one line
per job timed against numpy, saying whether numkit is ahead or behind and by what ratio, so that
a regression shows at a glance.
"""
import argparse
import os
import platform
import statistics
import subprocess
import sys
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
JOBS = os.path.join(HERE, "numpy_jobs.py")
PYTHON = "/usr/bin/python3"
FAREWELL = "\t\t感谢使用numkit\n"


# --- Inputs --------------------------------------------------------------------------------

def rows_text(a, fmt="%.4f"):
    line = " ".join([fmt] * a.shape[1]) + "\n"
    return "".join(line % tuple(r) for r in a)


def session_text(job, n, rng):
    """The typed answers for one job."""
    a = rng.uniform(-10, 10, (n, n))
    if job == "det":
        return "1\n%d\n%s0\n0\n" % (n, rows_text(a))
    if job == "solve":
        b = rng.uniform(-10, 10, (1, n))
        return "3\n%d\n%s%s0\n0\n" % (n, rows_text(a), rows_text(b))
    if job == "inverse":
        return "7\n3\n%d\n%s0\n0\n" % (n, rows_text(a))
    if job == "product":
        b = rng.uniform(-10, 10, (n, n))
        return ("7\n1\n%d %d\n%d %d\n%s%s0\n0\n" % (n, n, n, n, rows_text(a), rows_text(b)))
    if job == "power":
        a = rng.uniform(-1, 1, (n, n))
        return "7\n2\n%d\n%s5\n0\n0\n" % (n, rows_text(a))
    if job == "convolution":
        # L = M + N - 1: the linear convolution.
        m = n * 3 // 5
        k = n - m + 1
        x = rng.uniform(-10, 10, (1, m))
        h = rng.uniform(-10, 10, (1, k))
        return ("8\n1\n%d\n%s%d\n%s%d\n0\nN\n0\n0\n" % (m, rows_text(x), k, rows_text(h), n))
    if job == "hurwitz":
        c = rng.uniform(0.5, 2.0, (1, n + 1))
        return "5\n%d\n%s0\n0\n" % (n, rows_text(c))
    raise ValueError(job)


def write_once(path, make):
    if not os.path.exists(path):
        tmp = path + ".tmp"
        make(tmp)
        os.replace(tmp, path)
    return path


# --- Timing --------------------------------------------------------------------------------

def timed(cmd, stdin_path=None, env=None):
    with open(stdin_path or os.devnull, "rb") as inp:
        start = time.perf_counter()
        r = subprocess.run(cmd, stdin=inp, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                           env=env)
        elapsed = time.perf_counter() - start
    if r.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), r.stderr.decode(errors="replace")))
    return elapsed


def output_of(cmd, stdin_path, env=None):
    with open(stdin_path, "rb") as inp:
        r = subprocess.run(cmd, stdin=inp, capture_output=True, env=env)
    if r.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), r.stderr.decode(errors="replace")))
    return r.stdout.decode("utf-8", errors="replace")


def times_of(cmd, env=None):
    """Runs a bench program that prints its own run times; returns them."""
    r = subprocess.run(cmd, capture_output=True, text=True, env=env)
    if r.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), r.stderr))
    return r.stdout


def numkit_env():
    env = dict(os.environ)
    # The plot is drawn in the console (no window), as in a script run without a display.
    for var in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(var, None)
    return env


# The environment pins OpenBLAS to an older kernel (for the tests' sake); numpy's runs here
# leave the choice to OpenBLAS, as a user's numpy makes it for this processor.
OPENBLAS_PINS = ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE")


def numpy_env(threads=None):
    env = dict(os.environ)
    for var in OPENBLAS_PINS:
        env.pop(var, None)
    if threads:
        env["OPENBLAS_NUM_THREADS"] = str(threads)
    else:
        env.pop("OPENBLAS_NUM_THREADS", None)
    return env


# What threadpoolctl says of the OpenBLAS numpy loaded: its kernel ("architecture") and
# threads, asked inside a process with numpy's environment after a product has run.
OPENBLAS_INFO = """import json
import numpy as np
a = np.ones((64, 64)); a @ a
try:
    from threadpoolctl import threadpool_info
except ImportError:
    print(json.dumps(None))
else:
    print(json.dumps([i for i in threadpool_info() if i.get("internal_api") == "openblas"]))
"""


def openblas_core():
    """The kernel OpenBLAS ran for numpy's runs, and its threads (threadpoolctl; without it,
    OpenBLAS's verbose start-up names the kernel)."""
    import json
    r = subprocess.run([PYTHON, "-c", OPENBLAS_INFO], capture_output=True, text=True,
                       env=numpy_env())
    try:
        info = json.loads(r.stdout)
    except ValueError:
        info = None
    if info:
        return ", ".join("%s, %s threads (threadpoolctl)" % (i.get("architecture", "?"),
                                                           i.get("num_threads", "?"))
                         for i in info)
    env = numpy_env(1)
    env["OPENBLAS_VERBOSE"] = "2"
    r = subprocess.run([PYTHON, "-c", "import numpy as np; a = np.ones((64, 64)); a @ a"],
                       capture_output=True, text=True, env=env)
    for line in (r.stdout + r.stderr).splitlines():
        if line.startswith("Core:"):
            return line.partition(":")[2].strip()
    return "not reported"


# Every job timed against numpy, for the closing lines: (what, numkit/numpy time).
VERDICTS = []


def verdict(what, ratio):
    VERDICTS.append((what, ratio))


def verdict_lines():
    """One line per job: ahead of numpy (less of its time) or behind, with the ratio."""
    width = max(len(w) for w, _ in VERDICTS)
    lines = []
    for what, ratio in VERDICTS:
        side = "ahead " if ratio <= 1 else "behind"
        lines.append("%s  %s  %.2f x numpy's time" % (what.ljust(width), side, ratio))
    return lines


def fmt_s(s):
    return "%.3f" % s if s >= 0.1 else "%.4f" % s


# --- The three tables ------------------------------------------------------------------------

E2E = [
    ("determinant", "det", 500), ("determinant", "det", 1000), ("determinant", "det", 2000),
    ("linear system", "solve", 1000), ("inverse", "inverse", 500),
    ("product", "product", 500), ("power, p = 5", "power", 500),
    ("circular convolution", "convolution", 1000), ("Hurwitz test", "hurwitz", 200),
]


# What numkit's output of each job must contain.
MARKERS = {"det": "该行列式的值是", "solve": "结果增广矩阵是", "inverse": "结果增广矩阵是",
           "product": "AxB矩阵结果是di=", "power": "最终结果是", "convolution": "AxB矩阵结果是di="}


def end_to_end(numkit, work, repeats, report):
    report("## End to end: scripted session, output to /dev/null\n")
    report("| job | size | numkit s | numpy s | numkit/numpy |")
    report("|---|---:|---:|---:|---:|")
    env = numkit_env()
    for title, job, n in E2E:
        path = os.path.join(work, "session-%s-%d.txt" % (job, n))

        def make(tmp):
            text = session_text(job, n, np.random.default_rng(n))
            with open(tmp, "w") as f:
                f.write(text)
        write_once(path, make)
        marker = MARKERS[job] if job != "hurwitz" else "D%d=" % n
        # The session must reach the screen through the main menu, compute, and leave
        # numkit through the menu again.
        shown = output_of([numkit], path, env)
        if marker not in shown or not shown.endswith(FAREWELL):
            sys.exit("the %s session did not run as intended (see %s)" % (job, path))
        output_of([PYTHON, JOBS, job], path, numpy_env())
        nk, npy = [], []
        for _ in range(repeats):
            nk.append(timed([numkit], path, env))
            npy.append(timed([PYTHON, JOBS, job], path, numpy_env()))
        a, b = statistics.median(nk), statistics.median(npy)
        report("| %s | %d | %s | %s | %.2f |" % (title, n, fmt_s(a), fmt_s(b), a / b))
        verdict("end to end: %s, %d" % (title, n), a / b)
    report("")


# The roots screen: coefficients uniform in [-1, 1], so most roots are complex and Newton's
# iteration runs its full count of steps before each pair is taken out.
ROOT_DEGREES = [100, 300, 1000]

# numpy.roots alone, in a process of its own with numpy's environment: the median of a few
# calls, in seconds.
ROOTS_ALONE = """import sys, time
import numpy as np
c = np.loadtxt(sys.stdin.read().split("\\n")[2:3], ndmin=1)
t = []
for _ in range(3):
    s = time.perf_counter(); np.roots(c); t.append(time.perf_counter() - s)
print(sorted(t)[1])
"""


def roots_numpy_env():
    # One thread, and OpenBLAS's own choice of kernel for this processor (the environment
    # pins another for the tests).
    env = numpy_env(1)
    for var in ("OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE"):
        env.pop(var, None)
    return env


def polynomial_roots(numkit, work, repeats, report, pin=None):
    report("## Polynomial roots: scripted session, output to /dev/null\n")
    report("numkit's roots screen (one root at a time, polished and checked, the roots found "
           "together where a check fails) against `numpy.roots` (eigenvalues of the companion "
           "matrix, one thread), coefficients uniform in [-1, 1]. Whole processes side by "
           "side; the last column is `numpy.roots` alone, within its process.\n")
    report("| degree | numkit s | numpy s | numkit/numpy | numpy.roots alone s |")
    report("|---:|---:|---:|---:|---:|")
    env = numkit_env()
    npy_env = roots_numpy_env()
    for n in ROOT_DEGREES:
        path = os.path.join(work, "session-roots-uniform-%d.txt" % n)

        def make(tmp):
            c = np.random.default_rng(2100 + n).uniform(-1, 1, n + 1)
            with open(tmp, "w") as f:
                f.write("2\n%d\n%s\n\n0\n" % (n, " ".join(repr(float(v)) for v in c)))
        write_once(path, make)
        shown = output_of([numkit], path, env)
        if "解是" not in shown and "X1=" not in shown or not shown.endswith(FAREWELL):
            sys.exit("the roots session did not run as intended (see %s)" % path)
        nk, npy = [], []
        for _ in range(repeats if n < 1000 else max(3, repeats - 2)):
            nk.append(timed(pinned([numkit], 1, pin), path, env))
            npy.append(timed(pinned([PYTHON, JOBS, "roots"], 1, pin), path, npy_env))
        alone = float(output_of(pinned([PYTHON, "-c", ROOTS_ALONE], 1, pin), path, npy_env))
        a, b = statistics.median(nk), statistics.median(npy)
        report("| %d | %s | %s | %.2f | %s |" % (n, fmt_s(a), fmt_s(b), a / b, fmt_s(alone)))
        verdict("roots: degree %d, one thread" % n, a / b)
    report("")


def flops(kernel, n, side):
    n = float(n)
    if kernel == "product":
        return 2 * n ** 3
    if kernel == "det":
        return 2 * n ** 3 / 3
    # solve: numkit's Gauss-Jordan on [A | b] updates every column of every row for every
    # pivot, forward and backward: 2 n^2 (n + 1). LAPACK's LU and two triangular solves:
    # 2/3 n^3 + 2 n^2.
    return 2 * n * n * (n + 1) if side == "numkit" else 2 * n ** 3 / 3 + 2 * n * n


def pinned(cmd, threads, pin):
    """One-thread runs go on the given CPU when asked, so both sides share one core."""
    return (["taskset", "-c", str(pin)] + cmd) if pin is not None and threads == 1 else cmd


def kernel_info(bench):
    """What numkit_kernel_bench says of the processor and the sizes it chose."""
    info = {}
    for line in times_of([bench, "info"]).splitlines():
        key, _, value = line.partition(":")
        info[key.strip()] = value.strip()
    return info


def kib(text):
    b = int(text)
    return "%d KiB" % (b >> 10) if b < (4 << 20) else "%d MiB" % (b >> 20)


KERNEL_NAMES = {"512": "AVX-512, 512-bit", "256": "AVX2, 256-bit", "128": "portable, SSE2"}


def describe(info):
    return ("%s (%s, family %s, model %s; 256-bit pipes: %s; AVX2 %s, FMA %s, AVX-512F %s); "
            "caches L1d %s, L2 %s, L3 %s%s; %s usable CPUs; numkit's row kernels: %s; "
            "the roots' powers %s lanes side by side" % (
                info["cpu"], info["vendor"], info["family"], info["model"],
                "yes" if info["wide_pipes"] == "1" else "no",
                "yes" if info["avx2"] == "1" else "no", "yes" if info.get("fma") == "1" else "no",
                "yes" if info["avx512f"] == "1" else "no",
                kib(info["l1d"]), kib(info["l2"]), kib(info["l3"]),
                " shared by %s" % info["l3_sharing"] if info.get("l3_sharing", "0") != "0" else "",
                info["usable_cpus"],
                KERNEL_NAMES.get(info["kernel_bits"], info["kernel_bits"] + "-bit"),
                info.get("power_lanes", "?")))


SIZE_KEYS = ("tile_rows", "product_depth", "run_bytes", "product_columns", "block", "chunk")


def chosen(info):
    return ", ".join("%s %s" % (k, info[k]) for k in SIZE_KEYS)


def sweep(bench, work, info, pin, report):
    """A few sizes around the rule's, each timed alone (one thread), variants taking turns."""
    n = 1000
    rng = np.random.default_rng(1000 + n)
    fa = write_once(os.path.join(work, "a-%d.f64" % n),
                    lambda t: rng.uniform(-1, 1, (n, n)).tofile(t))
    fb = write_once(os.path.join(work, "b-%d.f64" % n),
                    lambda t: rng.uniform(-1, 1, (n, n)).tofile(t))
    l2 = int(info["l2"]) or (512 << 10)
    tries = [
        ("product", "tile_rows", [4, 6]),
        ("product", "product_depth", [128, 192, 256, 384, 512]),
        ("product", "run_bytes", [l2 // 4, l2 // 2, l2]),
        ("det", "block", [32, 48, 64, 96, 128]),
        ("det", "chunk", [64, 128, 256]),
        ("det", "tile_rows", [4, 6]),
    ]
    report("## Sweep: order %d, one thread\n" % n)
    report("| kernel | size | value | numkit s | |")
    report("|---|---|---:|---:|---|")
    for kernel, key, values in tries:
        times = {v: [] for v in values}
        for _ in range(5):
            for v in values:
                cmd = [bench, kernel, str(n), "1", "3", fa, fb, "%s=%d" % (key, v)]
                times[v] += map(float, times_of(pinned(cmd, 1, pin)).split())
        med = {v: statistics.median(t) for v, t in times.items()}
        best = min(med, key=med.get)
        rule = int(info[key])
        for v in values:
            notes = []
            if v == rule:
                notes.append("the rule's")
            if v == best:
                notes.append("fastest")
            report("| %s | %s | %d | %s | %s |" % (kernel, key, v, fmt_s(med[v]),
                                                   ", ".join(notes)))
        if rule not in values:
            report("| %s | %s | %d | | the rule's (not timed) |" % (kernel, key, rule))
    report("")


def kernels(bench, work, orders, repeats, report, pin=None):
    cores = os.cpu_count() or 1
    report("## Kernels alone (GFLOP/s; each side counts its own operations)\n")
    report("numkit: `determinant_by_elimination`, the solver's Gauss-Jordan reduction of "
           "[A | b] without printing, `matrix_product`'s product; numpy: `slogdet`, "
           "`solve`, `@`.\n")
    report("| kernel | order | threads | numkit s | numpy s | numkit GFLOP/s | "
           "numpy GFLOP/s | numkit/numpy time |")
    report("|---|---:|---:|---:|---:|---:|---:|---:|")
    names = {"det": "determinant / slogdet", "solve": "solver / solve",
             "product": "product / @"}
    for n in orders:
        rng = np.random.default_rng(1000 + n)
        fa = write_once(os.path.join(work, "a-%d.f64" % n),
                        lambda t: rng.uniform(-1, 1, (n, n)).tofile(t))
        fb = write_once(os.path.join(work, "b-%d.f64" % n),
                        lambda t: rng.uniform(-1, 1, (n, n)).tofile(t))
        # Several short turns each, so a burst of load elsewhere does not fall on one side.
        turns, reps = (3, max(2, repeats - 2)) if n < 4000 else (2, 2)
        for threads in (1, cores):
            for kernel in ("det", "solve", "product"):
                nk, npy = [], []
                for _ in range(turns):
                    nk += map(float, times_of(pinned(
                        [bench, kernel, str(n), str(threads), str(reps), fa, fb],
                        threads, pin)).split())
                    npy += map(float, times_of(pinned(
                        [PYTHON, JOBS, "kernel", kernel, str(n), str(reps), fa, fb],
                        threads, pin), numpy_env(threads)).split())
                a, b = statistics.median(nk), statistics.median(npy)
                report("| %s | %d | %d | %s | %s | %.1f | %.1f | %.2f |" % (
                    names[kernel], n, threads, fmt_s(a), fmt_s(b),
                    flops(kernel, n, "numkit") / a / 1e9, flops(kernel, n, "numpy") / b / 1e9,
                    a / b))
                verdict("kernel: %s, %d, %d thread%s" % (names[kernel], n, threads,
                                                       "" if threads == 1 else "s"), a / b)
    report("")


def checks(bench, work, repeats, report, pin=None):
    """What the determinant's and the solver's checks add to their kernels where the input is
    plain (no small pivot: diagonally dominant), the checked and the bare kernel taking turns."""
    cores = os.cpu_count() or 1
    report("## The checks' cost on plain input\n")
    report("`det-checked` and `solve-checked` (the kept copy and the check of the result, "
           "linalg/check/checks.h) against the bare kernels, on A uniform in (-1, 1) plus n I.\n")
    report("| kernel | order | threads | bare s | checked s | checked/bare time |")
    report("|---|---:|---:|---:|---:|---:|")
    for n in (500, 1000, 2000):
        rng = np.random.default_rng(3000 + n)
        fa = write_once(os.path.join(work, "plain-%d.f64" % n),
                        lambda t: (rng.uniform(-1, 1, (n, n)) + n * np.eye(n)).tofile(t))
        fb = write_once(os.path.join(work, "plain-b-%d.f64" % n),
                        lambda t: rng.uniform(-1, 1, (n, n)).tofile(t))
        for threads in (1, cores):
            for kernel in ("det", "solve"):
                bare, checked = [], []
                for _ in range(3):
                    for name, into in ((kernel, bare), (kernel + "-checked", checked)):
                        into += map(float, times_of(pinned(
                            [bench, name, str(n), str(threads), str(max(2, repeats - 2)), fa, fb],
                            threads, pin)).split())
                a, b = statistics.median(bare), statistics.median(checked)
                report("| %s | %d | %d | %s | %s | %.2f |" % (kernel, n, threads, fmt_s(a),
                                                             fmt_s(b), b / a))
    report("")


def number_io(bench, work, repeats, report):
    report("## Number input and output (millions of numbers per second)\n")
    cols = 1000
    path = write_once(os.path.join(work, "numbers.txt"), lambda t: open(t, "w").write(
        rows_text(np.random.default_rng(7).uniform(-1000, 1000, (1000, cols)), "%.6f")))
    nk = {}
    npy = {}
    for _ in range(2):
        for line in times_of([bench, path, str(cols), str(repeats)]).splitlines():
            name, count, *t = line.split()
            nk.setdefault(name, []).extend(float(x) for x in t)
        for line in times_of([PYTHON, JOBS, "io", path, str(cols), str(repeats)],
                             numpy_env()).splitlines():
            name, count, *t = line.split()
            npy.setdefault(name, []).extend(float(x) for x in t)
    count = cols * 1000
    report("| stage | numkit M/s | numpy M/s | numkit/numpy time |")
    report("|---|---:|---:|---:|")
    titles = {"parse": 'read "%lf" (numpy: loadtxt)', "format_2": 'print "%.2f  "',
              "format_10": 'print "%.10f "', "format_lf": 'print "%lf  "'}
    for name in ("parse", "format_2", "format_10", "format_lf"):
        a, b = statistics.median(nk[name]), statistics.median(npy[name])
        report("| %s | %.1f | %.1f | %.2f |" % (titles[name], count / a / 1e6, count / b / 1e6,
                                                a / b))
        verdict("number I/O: %s" % titles[name], a / b)
    report("")


# --- numkit.exe under wine ----------------------------------------------------------------

def windows_determinant(linux_bench, windows_bench, work, repeats, report):
    """The determinant of order 1000 by the Linux and the Windows build of the kernel bench,
    taking turns; the Windows one runs under wine (inside scripts/wine-session.sh)."""
    n = 1000
    wine = os.environ.get("NUMKIT_WINE", "/usr/lib/wine/wine64")
    rng = np.random.default_rng(1000 + n)
    fa = write_once(os.path.join(work, "a-%d.f64" % n),
                    lambda t: rng.uniform(-1, 1, (n, n)).tofile(t))
    cores = os.cpu_count() or 1
    report("## numkit.exe under wine (determinant of order 1000)\n")
    report("`determinant_by_elimination` built by mingw-w64 and run under wine %s, against the "
           "Linux build on the same matrix, taking turns; medians of %d runs." % (
               subprocess.run([wine, "--version"], capture_output=True, text=True).stdout.strip(),
               6 * repeats) + "\n")
    report("| threads | Linux s | wine s | wine/Linux time |")
    report("|---:|---:|---:|---:|")
    for threads in (1, cores):
        lin, win = [], []
        for _ in range(6):
            lin += map(float, times_of([linux_bench, "det", str(n), str(threads), str(repeats), fa]).split())
            win += map(float, times_of([wine, windows_bench, "det", str(n), str(threads),
                                        str(repeats), "Z:" + fa]).split())
        a, b = statistics.median(lin), statistics.median(win)
        report("| %d | %s | %s | %.2f |" % (threads, fmt_s(a), fmt_s(b), b / a))
    report("")


def machine():
    """The processor as /proc/cpuinfo names it, with its family and model."""
    info = {}
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                key, _, value = line.partition(":")
                key = key.strip()
                if key in ("model name", "cpu family", "model") and key not in info:
                    info[key] = value.strip()
                if not line.strip() and info:
                    break
    except OSError:
        pass
    name = info.get("model name", "unknown processor")
    if "cpu family" in info and "model" in info:
        name += " (family %s, model %s)" % (info["cpu family"], info["model"])
    return name


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default="build", help="the Release build directory")
    p.add_argument("--quick", action="store_true", help="fewer runs, no order 4000")
    p.add_argument("--windows", help="also time the Windows build in this folder under wine")
    p.add_argument("--only", choices=["e2e", "kernels", "checks", "io", "sweep", "windows",
                                       "roots"],
                   action="append",
                   help="run only these tables (may be repeated)")
    p.add_argument("--out", help="also write the tables to this file")
    p.add_argument("--sweep", action="store_true",
                   help="also time the kernels at a few block and tile sizes")
    p.add_argument("--pin", type=int, metavar="CPU",
                   help="run the one-thread kernels of both sides on this CPU (taskset)")
    args = p.parse_args()

    build = os.path.abspath(args.build)
    numkit = os.path.join(build, "numkit")
    kernel_bench = os.path.join(build, "bench", "numkit_kernel_bench")
    io_bench = os.path.join(build, "bench", "numkit_io_bench")
    work = os.path.join(build, "bench-work")
    os.makedirs(work, exist_ok=True)
    repeats = 3 if args.quick else 5
    orders = [500, 1000, 2000] + ([] if args.quick else [4000])
    only = set(args.only or ["e2e", "kernels", "checks", "io", "windows", "roots"])

    lines = []

    def report(text):
        print(text, flush=True)
        lines.append(text)

    load = os.getloadavg()
    report("# numkit against numpy\n")
    report("Machine: %s, %d cores (%s); numpy %s with OpenBLAS (its own kernel for this "
           "processor, %s%s). Medians of %d runs per side (kernels: of 4 to 9), numkit and "
           "numpy taking turns in one run; load average at the start %.1f." % (
               machine(), os.cpu_count() or 1, platform.machine(), np.__version__,
               openblas_core(), "; the environment's " + ", ".join(
                   v for v in OPENBLAS_PINS if v in os.environ) + " left out of numpy's runs"
               if any(v in os.environ for v in OPENBLAS_PINS) else "", repeats, load[0]))
    report("")
    sweep_too = args.sweep or "sweep" in only
    info = kernel_info(kernel_bench) if "kernels" in only or sweep_too else None
    if info:
        report("Processor as numkit reads it: %s." % describe(info))
        report("")
        report("Kernel sizes chosen for it: %s." % chosen(info))
        report("")
    t0 = time.time()
    if "e2e" in only:
        end_to_end(numkit, work, repeats, report)
    if "kernels" in only:
        kernels(kernel_bench, work, orders, repeats, report, args.pin)
    if "checks" in only:
        checks(kernel_bench, work, repeats, report, args.pin)
    if "io" in only:
        number_io(io_bench, work, repeats, report)
    if sweep_too:
        sweep(kernel_bench, work, info, args.pin, report)
    if "windows" in only and args.windows:
        windows_determinant(kernel_bench, os.path.join(os.path.abspath(args.windows), "bench",
                                                       "numkit_kernel_bench.exe"),
                            work, repeats, report)
    if "roots" in only:
        polynomial_roots(numkit, work, repeats, report, args.pin)
    report("Took %.0f s; load average at the end %.1f." % (time.time() - t0, os.getloadavg()[0]))
    if VERDICTS:
        report("")
        report("## Ahead of numpy or behind (numkit's time over numpy's)\n")
        report("```")
        for line in verdict_lines():
            report(line)
        report("```")
    if args.out:
        with open(args.out, "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
