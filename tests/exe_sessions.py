#!/usr/bin/python3
"""numkit.exe under wine against the Linux numkit: the same answers give the same text.

Run inside scripts/wine-session.sh (make test-windows does), which prepares the wine prefix:
    exe_sessions.py --exe build-windows/numkit.exe --linux build/numkit [TestClass ...]
The exe writes "\\r\\n" where Linux writes "\\n" and, when the ANSI code page is 936, GBK where
Linux writes UTF-8; apart from that every byte must be the same.
"""
import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from tmux_window import TmuxWindow

EXE = LINUX = WINE = CRASH_EXE = None

FAREWELL = "亲!再见了"
MENU_PROMPT = "请输入前面数字,选择相关功能："

# One session per screen, each leaving numkit through the farewell.
SESSIONS = {
    "determinant": "1\n3\n2 0 1\n1 3 2\n1 1 1\n0\n0\n",
    "roots": "2\n3\n1 -6 11 -6\n\n2\n2\n1 2 5\n\n0\n",
    "linear_system": "3\n2\n2 1 5\n1 3 10\n0\n0\n",
    "routh_and_about": "4\n9\n0\n",
    "hurwitz": "5\n3\n1 6 11 6\n4\n1 1 1 1 1\n0\n0\n",
    "least_squares": "6\n1\n4\n1 2 3 4\n2 3 5 4\n0\n0\n",
    "matrix_product": "7\n1\n2 2\n2 3\n1 2 3 4\n5 6 7 8 9 10\n0 0\n0\n0\n",
    "matrix_power": "7\n2\n2\n1 1 0 1\n3\n0\n0\n0\n",
    "inverse": "7\n3\n2\n4 7 2 6\n3\n1 2 3 2 4 6 1 1 1\n0\n0\n0\n",
    "a_inverse_b": "7\n4\n2\n2 1 1 1\n2\n3 0 4 1\n0\n0\n0\n",
    "full_convolution": "8\n1\n3\n1 2 3\n2\n1 1\n4\n0\nY\n3\n0\nn\n0\n0\n",
    "segmented_demonstration": "8\n2\nY\n8\n8\n1 1 1 1 1 1 1 1\n" + "0\n" * 6 + "0\n0\n",
    "segmented_typed": "8\n2\nn\n6\n1 2 3 4 5 6\n2\n3\n1 -1 2\n" + "0\n" * 4 + "0\n0\n",
    # Text that is not a number, ints out of range, negative and huge sizes, NaN and inf.
    # Sizes beyond the memory budget (a quarter of physical memory) are refused before anything
    # is allocated.
    "bad_input": "x\n1\nabc\n-2\n99999999999\n200000\n2\n1 nan\ninf -inf\n0\n"
                 "6\n1\n3\n1 1 1\n2 2 2\n0\n"
                 "7\n1\n100000000 100000000\n2 2\n2 2\n1 2 3 4\n1e400 -1e400 0x10 1e-400\n0 0\n0\n0\n",
}

# Sessions whose text has no plot in it (the console picture is braille in UTF-8, dots in GBK).
PLOTLESS = [n for n in SESSIONS if "convolution" not in n and "segmented" not in n]


def run(argv, data, env_extra=None, stdin_file=None, stdout=subprocess.PIPE):
    env = dict(os.environ)
    env.update(env_extra or {})
    if stdin_file is not None:
        with open(stdin_file, "rb") as f:
            return subprocess.run(argv, stdin=f, stdout=stdout, stderr=subprocess.PIPE,
                                  env=env, timeout=120)
    return subprocess.run(argv, input=data, stdout=stdout, stderr=subprocess.PIPE, env=env,
                          timeout=120)


def run_linux(data):
    r = run([LINUX], data)
    assert r.returncode == 0, r
    return r.stdout.decode("utf-8")


def run_exe(data, env_extra=None, stdin_file=None):
    return run([WINE, EXE], data, env_extra, stdin_file)


def windows_text(test, raw, charset="utf-8"):
    """The exe's bytes as Linux text: every line end must be "\\r\\n"."""
    test.assertNotRegex(raw, rb"(?<!\r)\n", "a line end without \\r")
    return raw.decode(charset).replace("\r\n", "\n")


class Sessions(unittest.TestCase):
    def test_every_screen_prints_the_linux_text(self):
        for name, answers in SESSIONS.items():
            with self.subTest(name):
                data = answers.encode()
                expected = run_linux(data)
                self.assertIn(FAREWELL, expected, "the session should end with the farewell")
                r = run_exe(data)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stderr, b"")
                self.assertEqual(windows_text(self, r.stdout), expected)

    def test_answers_from_a_file(self):
        # A file is read with ReadFile like a pipe, to its end.
        with tempfile.NamedTemporaryFile(suffix=".txt", delete=False) as f:
            f.write(SESSIONS["determinant"].encode())
        try:
            r = run_exe(None, stdin_file=f.name)
            self.assertEqual(windows_text(self, r.stdout), run_linux(SESSIONS["determinant"].encode()))
        finally:
            os.unlink(f.name)

    def test_version_and_help(self):
        for arg in ("--version", "--help"):
            with self.subTest(arg):
                linux = subprocess.run([LINUX, arg], capture_output=True).stdout.decode()
                r = run([WINE, EXE, arg], b"")
                self.assertEqual(windows_text(self, r.stdout), linux)


class AnswerFiles(unittest.TestCase):
    def test_crlf_answers_read_as_lf(self):
        for name in ("determinant", "full_convolution", "segmented_typed", "bad_input"):
            with self.subTest(name):
                lf = SESSIONS[name].encode()
                with tempfile.NamedTemporaryFile(suffix=".txt", delete=False) as f:
                    f.write(lf.replace(b"\n", b"\r\n"))
                try:
                    r = run_exe(None, stdin_file=f.name)
                finally:
                    os.unlink(f.name)
                self.assertEqual(r.returncode, 0)
                self.assertEqual(windows_text(self, r.stdout), run_linux(lf))

    def test_end_of_input_mid_session(self):
        # Cut inside a number's line, inside a matrix, at a pause, at a plot, without a line end.
        for answers in ("1\n3\n2 0", "1\n3\n2 0 1\n1 3 2\n", "7\n2\n2\n1 1 0 1\n3\n",
                        "8\n1\n3\n1 2 3\n2\n1 1\n4\n", "3\n2\n2 1 5\n1 3 10", "2\n"):
            with self.subTest(answers):
                data = answers.encode()
                expected = run_linux(data)
                self.assertNotIn(FAREWELL, expected)
                r = run_exe(data)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(windows_text(self, r.stdout), expected)
                # The same through a CRLF file.
                r = run_exe(data.replace(b"\n", b"\r\n"))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(windows_text(self, r.stdout), expected)


class Gbk(unittest.TestCase):
    """With the ANSI code page 936 (wine takes it from a Chinese locale), text is GBK."""
    ENV = {"LC_ALL": "zh_CN.GBK"}

    def test_output_is_gbk(self):
        for name in PLOTLESS:
            with self.subTest(name):
                data = SESSIONS[name].encode()
                r = run_exe(data, self.ENV)
                self.assertEqual(r.returncode, 0)
                self.assertEqual(windows_text(self, r.stdout, "gbk"), run_linux(data))

    def test_gbk_answers(self):
        # Chinese typed where a number is expected is refused as on Linux, in either charset.
        answers = "1\n二\n2\n1 2 三 3 4\n0\n0\n"
        expected = run_linux(answers.encode())
        self.assertEqual(expected.count("这不是一个数"), 2)
        r = run_exe(answers.encode("gbk"), self.ENV)
        self.assertEqual(windows_text(self, r.stdout, "gbk"), expected)

    def test_a_character_split_by_a_read(self):
        # The answers come from a file in reads of 64 KiB: the first puts 二's first byte last.
        pad = 65536 - 1 - len(b"1\n")
        answers = "1\n" + " " * pad + "二\n2\n1 2\n3 4\n0\n0\n"
        encoded = answers.encode("gbk")
        self.assertEqual(encoded[65535:65537], "二".encode("gbk"))
        with tempfile.NamedTemporaryFile(suffix=".txt", delete=False) as f:
            f.write(encoded)
        try:
            r = run_exe(None, self.ENV, stdin_file=f.name)
        finally:
            os.unlink(f.name)
        expected = run_linux(answers.encode())
        self.assertEqual(expected.count("这不是一个数"), 1)
        self.assertEqual(windows_text(self, r.stdout, "gbk"), expected)

    def test_plots_in_gbk_are_drawn_in_ascii(self):
        r = run_exe(SESSIONS["full_convolution"].encode(), self.ENV)
        text = windows_text(self, r.stdout, "gbk")
        self.assertIn(":", text)
        self.assertNotRegex(text, "[\u2800-\u28ff]")


class Failures(unittest.TestCase):
    def test_a_full_disk_is_a_write_error(self):
        with open("/dev/full", "wb") as full:
            r = run([WINE, EXE], SESSIONS["determinant"].encode(), stdout=full)
        self.assertEqual(r.returncode, 1)
        self.assertTrue(r.stderr.startswith(b"numkit: write error: "), r.stderr)

    def test_a_closed_pipe_ends_quietly(self):
        p = subprocess.Popen([WINE, EXE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        p.stdout.read(10)
        p.stdout.close()
        _, err = p.communicate(SESSIONS["determinant"].encode() * 50, timeout=60)
        self.assertEqual(err, b"")
        self.assertNotEqual(p.returncode, 0)


def visible_text(raw):
    """What a pty shows, as text: wine's escapes, carriage returns and white space dropped."""
    text = raw.decode("utf-8", "replace")
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", "", text)
    return re.sub(r"\s+", "", text)


def interleaves(shown, printed, typed):
    """Whether `shown` is `printed` with the echoed `typed` characters put in somewhere."""
    n, m = len(printed), len(typed)
    if len(shown) != n + m:
        return False
    reach = [[False] * (m + 1) for _ in range(n + 1)]
    reach[0][0] = True
    for i in range(n + 1):
        for j in range(m + 1):
            if not reach[i][j]:
                continue
            k = i + j
            if k == len(shown):
                continue
            if i < n and printed[i] == shown[k]:
                reach[i + 1][j] = True
            if j < m and typed[j] == shown[k]:
                reach[i][j + 1] = True
    return reach[n][m]


class PtySession:
    def __init__(self, env_extra=None, argv=None):
        env = dict(os.environ)
        env.update(env_extra or {})
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execve(WINE, argv or [WINE, EXE], env)
        self.raw = b""

    def pump(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            r, _, _ = select.select([self.fd], [], [], 0.05)
            if r:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    return
                if not data:
                    return
                self.raw += data

    def wait_for(self, text, seconds=30, count=1):
        end = time.time() + seconds
        while time.time() < end:
            if visible_text(self.raw).count(text) >= count:
                return True
            self.pump(0.05)
        return False

    def type(self, keys):
        os.write(self.fd, keys.encode())

    def wait_for_raw_mode(self, seconds=30):
        """wine takes the terminal into raw mode when the console first reads; keys typed
        before that are cooked by the terminal itself (Enter as ^J)."""
        end = time.time() + seconds
        while time.time() < end:
            if not termios.tcgetattr(self.fd)[3] & termios.ICANON:
                return True
            self.pump(0.05)
        return False

    def finish(self, seconds=30):
        end = time.time() + seconds
        while time.time() < end:
            self.pump(0.1)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.pump(0.1)
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        return None


class Console(unittest.TestCase):
    """Under a pseudo-terminal wine gives numkit a real console: cooked lines, a one-key pause,
    colours and clears through the console API. wine repaints what the console holds, so the
    text is compared, not the bytes."""

    def test_a_typed_session_shows_the_linux_text(self):
        lines = ["1", "2", "1 2", "3 4", "0", "0"]
        s = PtySession()
        self.assertTrue(s.wait_for(visible_text(MENU_PROMPT.encode())), s.raw[-400:])
        self.assertTrue(s.wait_for_raw_mode())
        for line in lines[:4]:
            s.type(line + "\r")
        self.assertTrue(s.wait_for("请按任意键继续"), s.raw[-400:])
        s.pump(0.3)
        s.type("x")  # the pause takes one key, not echoed
        self.assertTrue(s.wait_for("请按任意键继续...输入0退出"), s.raw[-400:])
        s.type("0\r")
        self.assertTrue(s.wait_for("按任意键结束请按任意键继续"), s.raw[-400:])
        s.pump(0.3)
        s.type(" ")
        menu = visible_text(MENU_PROMPT.encode())
        self.assertTrue(s.wait_for(menu, count=2), s.raw[-400:])
        s.type("0\r")
        status = s.finish()
        self.assertEqual(status, 0)
        # Bright white on purple for the whole session.
        self.assertIn(b"\x1b[97m\x1b[45m", s.raw)
        printed = run_linux(("\n".join(lines) + "\n").encode())
        self.assertIn(FAREWELL, printed)
        self.assertTrue(interleaves(visible_text(s.raw), re.sub(r"\s+", "", printed),
                                    "".join(lines).replace(" ", "")),
                        f"shown: {visible_text(s.raw)}\nprinted: {printed}")

    def test_ctrl_c_ends_numkit_as_windows_programs_end(self):
        s = PtySession()
        self.assertTrue(s.wait_for(visible_text(MENU_PROMPT.encode())))
        self.assertTrue(s.wait_for_raw_mode())
        s.type("1\r")
        self.assertTrue(s.wait_for("请输入行列式的阶数"))
        before = len(s.raw)
        s.type("\x03")
        status = s.finish()
        # The cursor is put on a fresh line.
        self.assertIn(b"\n", s.raw[before:])
        # STATUS_CONTROL_C_EXIT (0xC000013A); wine hands Linux its low byte.
        self.assertEqual(status, 0x3A)

    def test_ctrl_c_after_a_row_starts_the_screen_again(self):
        s = PtySession()
        self.assertTrue(s.wait_for(visible_text(MENU_PROMPT.encode())))
        self.assertTrue(s.wait_for_raw_mode())
        s.type("1\r")
        self.assertTrue(s.wait_for("请输入行列式的阶数"))
        s.type("2\r")
        self.assertTrue(s.wait_for("请输入行列式："))
        s.type("1 2\r")
        s.pump(0.5)
        s.type("\x03")
        self.assertTrue(s.wait_for("已取消。"), visible_text(s.raw))
        self.assertTrue(s.wait_for("请输入行列式的阶数", count=2), visible_text(s.raw))
        s.type("2\r")
        self.assertTrue(s.wait_for("请输入行列式：", count=2))
        s.type("2 0 0 3\r")  # with the 1 2 kept: -4
        self.assertTrue(s.wait_for("6.000000"), visible_text(s.raw))
        s.type(" ")
        self.assertTrue(s.wait_for("请输入行列式的阶数", count=3))
        s.pump(0.3)
        s.type("\x03")  # nothing typed since the screen was shown: numkit ends
        self.assertEqual(s.finish(), 0x3A)


class ConsoleOutput(unittest.TestCase):
    """Answers from a pipe, output to a console: the colours, but no clears, no waits and no
    pauses, so a script run in a console window reads through at once."""

    def test_scripted_into_a_console(self):
        answers = SESSIONS["determinant"].encode()
        master, slave = pty.openpty()
        start = time.monotonic()
        p = subprocess.Popen([WINE, EXE], stdin=subprocess.PIPE, stdout=slave, stderr=slave)
        os.close(slave)
        p.stdin.write(answers)
        p.stdin.close()
        raw = b""
        while True:
            r, _, _ = select.select([master], [], [], 0.2)
            if r:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    break
                if not data:
                    break
                raw += data
            elif p.poll() is not None:
                break
        self.assertEqual(p.wait(timeout=60), 0)
        os.close(master)
        # The introduction and the farewell alone would wait 9 s.
        self.assertLess(time.monotonic() - start, 5, "a scripted run waited")
        self.assertIn(b"\x1b[97m\x1b[45m", raw)
        self.assertEqual(visible_text(raw), re.sub(r"\s+", "", run_linux(answers)))


def long_polynomial(degree):
    """Coefficients in thousandths, from a fixed generator: roots that take seconds."""
    x, coefficients = 12345, []
    for _ in range(degree + 1):
        x = (x * 6364136223846793005 + 1442695040888963407) % 2 ** 64
        milli = (x >> 33) % 2001 - 1000
        coefficients.append("%s%d.%03d" % ("-" if milli < 0 else "", abs(milli) // 1000,
                                          abs(milli) % 1000))
    return " ".join(coefficients)


class ConsoleStatus(unittest.TestCase):
    """The status line of a long computation, the roots printed while it is shown: the
    console's cells read back through what wine draws on a pseudo-terminal of 100 x 40
    (python3-pyte), and in tmux, which rewraps its rows when the window is resized."""
    DEGREE = 400

    def roots_session(self):
        try:
            import pyte
        except ImportError:
            self.skipTest("python3-pyte is not installed")
        s = PtySession()
        fcntl.ioctl(s.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 100, 0, 0))
        self.assertTrue(s.wait_for(visible_text(MENU_PROMPT.encode())), s.raw[-400:])
        self.assertTrue(s.wait_for_raw_mode())
        coefficients = long_polynomial(self.DEGREE)
        s.type("2\r")
        self.assertTrue(s.wait_for("请输入方程的最高次数"))
        s.type("%d\r" % self.DEGREE)
        self.assertTrue(s.wait_for("个方程的系数"))
        for at in range(0, len(coefficients), 1024):
            s.type(coefficients[at:at + 1024])
            s.pump(0.02)
        s.type("\r")
        self.assertTrue(s.wait_for("正在求方程的根"), "no status line")
        # The roots, then numkit waits for Enter: nothing more comes.
        self.assertTrue(s.wait_for("X1=", 120), s.raw[-400:])
        deadline = time.time() + 120
        while time.time() < deadline:
            had = len(s.raw)
            s.pump(2)
            if len(s.raw) == had:
                break
        screen = pyte.Screen(100, 40)
        stream = pyte.Stream(screen)
        stream.feed(s.raw.decode("utf-8", "replace"))
        os.kill(s.pid, signal.SIGKILL)
        s.finish()
        answers = "2\n%d\n%s\n" % (self.DEGREE, coefficients)
        return [row.rstrip() for row in screen.display], run_linux(answers.encode())

    def test_the_status_line_blanks_no_output(self):
        rows, printed = self.roots_session()
        shown = [i for i, row in enumerate(rows) if "X1=" in row or "实数解" in row]
        self.assertTrue(shown, rows)
        # What the console holds, from its top row to the last root, is the text Linux prints.
        block = "\n".join(rows[:shown[-1] + 1])
        self.assertIn(block, "\n".join(line.rstrip() for line in printed.split("\n")),
                      "\n".join(rows))

    # Widths a tmux window takes in turn while the status line is shown, each held a second (0:
    # a storm, the next at once). wine's console keeps the size the terminal had when numkit.exe
    # started (GetConsoleScreenBufferInfo says so after a resize, and no WINDOW_BUFFER_SIZE_EVENT
    # comes), so a terminal narrowed below the status line's text wraps what the console takes
    # for one row, and nothing drawn through it can know: the widths stay wider than the text.
    RESIZES = [(120, 1.0), (60, 1.0)] + [(w, 0) for w in (50, 90, 55, 120)] + [(70, 1.0)]

    def test_nothing_left_after_resizes_in_a_terminal_that_rewraps(self):
        """The roots of degree 1500 (seconds to find) at 80 x 24 in tmux, the window resized
        while the status line shows: no status text on the screen or in the scrollback, every
        root printed as Linux prints it."""
        if not shutil.which("tmux"):
            self.skipTest("tmux is not installed")
        degree = 1500
        coefficients = long_polynomial(degree)
        printed = run_linux(("2\n%d\n%s\n" % (degree, coefficients)).encode())
        first = min(printed.find(mark) for mark in ("实数解", " X1=") if mark in printed)
        roots = [line.rstrip() for line in printed[first:].split("\n") if line.strip()]
        t = TmuxWindow("env LC_ALL=C.UTF-8 %s %s" % (WINE, EXE), 80, 24)
        try:
            self.assertTrue(t.shows("选择相关功能", 30), t.screen())
            t.type("2")
            self.assertTrue(t.shows("请输入方程的最高次数", 30), t.screen())
            t.type(str(degree))
            self.assertTrue(t.shows("个方程的系数", 30), t.screen())
            t.type(coefficients)
            self.assertTrue(t.shows("已用 1 秒", 60), t.screen())
            for cols, hold in self.RESIZES:
                t.resize(cols)
                time.sleep(hold)
            self.assertTrue(t.shows("正在求", 5), "no longer computing: " + t.screen())
            # The roots, then numkit waits for Enter (a last root blanked is never shown).
            t.shows(roots[-1], 60)
            time.sleep(0.3)
            shown = t.text()
        finally:
            t.close()
        left = [row for row in shown.split("\n") if "正在求" in row or "已用" in row]
        self.assertEqual(left, [], "status text left behind")
        rows = [row.rstrip() for row in shown.split("\n") if row.strip()]
        self.assertIn(roots[0], rows, shown[-2000:])
        at = rows.index(roots[0])
        self.assertEqual(rows[at:at + len(roots)], roots, shown[-2000:])


class Resources(unittest.TestCase):
    def test_the_exe_carries_the_icon_and_the_version(self):
        root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        with open(os.path.join(root, "res", "numkit.ico"), "rb") as f:
            ico = f.read()
        with open(EXE, "rb") as f:
            exe = f.read()
        self.assertIn(ico[22:], exe, "icon 101")
        version = subprocess.run([LINUX, "--version"], capture_output=True).stdout.split()[1]
        self.assertIn(version.decode().encode("utf-16-le"), exe, "the version resource")


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


class Crash(unittest.TestCase):
    """numkit ended by an exception nothing catches or by a crash, in a console it shares with
    the commands after it: the console's colours are put back before it ends."""

    def attributes_around(self, how):
        crash = windows_path(CRASH_EXE)
        probe = f"{crash} --attributes"
        s = PtySession({"NUMKIT_CRASH": how},
                       [WINE, "cmd", "/c", f"{probe} & {crash} & {probe}"])
        status = s.finish(60)
        self.assertEqual(status, 0, s.raw[-400:])  # cmd's, from the last command
        shown = visible_text(s.raw)
        self.assertIn(visible_text(MENU_PROMPT.encode()), shown)
        return re.findall(r"attributes=([0-9A-F]{2})", shown), s.raw

    def test_colours_put_back(self):
        for how in ["throw", "segv"]:
            with self.subTest(how=how):
                found, raw = self.attributes_around(how)
                # wine repaints what the console holds: the first probe's line may come again.
                self.assertGreaterEqual(len(found), 2, raw[-400:])
                self.assertIn(b"\x1b[97m\x1b[45m", raw)  # numkit had its colours on
                self.assertEqual(found[-1], found[0])


def main():
    global EXE, LINUX, WINE, CRASH_EXE
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--linux", required=True)
    parser.add_argument("--crash-exe")
    args, rest = parser.parse_known_args()
    EXE, LINUX = os.path.abspath(args.exe), os.path.abspath(args.linux)
    CRASH_EXE = args.crash_exe and os.path.abspath(args.crash_exe)
    WINE = os.environ.get("NUMKIT_WINE", "/usr/lib/wine/wine64")
    if "WINEPREFIX" not in os.environ:
        sys.exit("run this inside scripts/wine-session.sh (make test-windows)")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
