#!/usr/bin/python3
"""numkit at a terminal as a person sees it: the real binary on a pseudo-terminal, its output
fed to a terminal emulator (pyte), the keys typed into it, the terminal's mode read back after
every way of leaving.

Usage: terminal_screen.py NUMKIT_BINARY CASE   (exit 77: this machine cannot run the case)
       terminal_screen.py --list   the cases, one a line, "preload" after those that need
                                   CTest's preloaded crash shim (tests/CMakeLists.txt reads it)
"""
import codecs
import fcntl
import os
import resource
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

from tmux_window import TmuxWindow

try:
    import pyte
    from pyte import modes as pyte_modes
    from wcwidth import wcwidth
except ImportError:
    pyte = None  # main() skips every case; --list still answers

BINARY = sys.argv[1]
GUARD = 60  # seconds: a hang guard, far longer than any case takes

MENU_PROMPT = "选择相关功能："
ORDER_PROMPT = "请输入行列式的阶数: "
ENTRIES_PROMPT = "请输入行列式："
CANCELLED = "已取消。"
VALUE = "该行列式的值是"
PAUSE_TEXT = "请按任意键继续. . ."
COLOURS = b"\x1b[0;97;45m"
RESET = b"\x1b[0m"
LEFT, RIGHT, UP, DOWN = "\x1b[D", "\x1b[C", "\x1b[A", "\x1b[B"


class Failure(Exception):
    pass


def check(cond, what, session=None):
    if not cond:
        if session is not None:
            what += "\n--- screen ---\n" + "\n".join(session.lines()) + "\n--- output tail ---\n"
            what += repr(session.raw[-600:])
        raise Failure(what)


def same_mode(a, b):
    return a[:4] == b[:4] and a[6][termios.VMIN] == b[6][termios.VMIN] and \
        a[6][termios.VTIME] == b[6][termios.VTIME]


def is_raw(mode):
    return not (mode[3] & termios.ICANON) and not (mode[3] & termios.ECHO)


class WrappingScreen(pyte.Screen if pyte else object):
    """pyte cuts a wide character that does not fit in a row's last column; xterm and tmux
    put it at the start of the next row, that column left empty. So does this screen."""

    def draw(self, data):
        for char in data:
            if self.cursor.x == self.columns - 1 and pyte_modes.DECAWM in self.mode and \
                    wcwidth(char) == 2:
                self.cursor.x = self.columns
            super().draw(char)


def columns_of(text):
    return sum(max(wcwidth(c), 0) for c in text)


class Session:
    """numkit on a fresh pseudo-terminal. job_control: a small shell of the test's own stands
    between, so Ctrl-Z stops numkit as it would under a shell (and `fg` resumes it)."""

    def __init__(self, cols=80, rows=24, env=None, encoding="utf-8", stdin_data=None,
                 job_control=False, args=(), emulate=True):
        self.encoding = encoding
        self.emulate = emulate
        self.decoder = codecs.getincrementaldecoder(encoding)(errors="replace")
        self.screen = WrappingScreen(cols, rows)
        self.stream = pyte.Stream(self.screen)
        self.raw = b""
        self.mark = 0
        self.status = None
        self.master, self.slave = os.openpty()
        self.resize(cols, rows)
        self.before = termios.tcgetattr(self.slave)
        environment = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm")
        environment.pop("DISPLAY", None)
        environment.pop("WAYLAND_DISPLAY", None)
        environment.update(env or {})
        stdin_file = None
        if stdin_data is not None:
            stdin_file = tempfile.TemporaryFile()
            stdin_file.write(stdin_data)
            stdin_file.seek(0)
        self.control = None
        if job_control:
            to_test_r, to_test_w = os.pipe()
            to_shell_r, to_shell_w = os.pipe()
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                if stdin_file is not None:
                    os.dup2(stdin_file.fileno(), 0)
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                if job_control:
                    os.close(to_test_r)
                    os.close(to_shell_w)
                    self._shell(environment, to_test_w, to_shell_r, args)
                os.execve(BINARY, [BINARY, *args], environment)
            finally:
                os._exit(127)
        if job_control:
            os.close(to_test_w)
            os.close(to_shell_r)
            self.control = (os.fdopen(to_test_r, "rb", 0), to_shell_w)

    @staticmethod
    def _shell(environment, report, orders, args):
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        job = os.fork()
        if job == 0:
            os.setpgid(0, 0)
            os.tcsetpgrp(0, os.getpgrp())
            signal.signal(signal.SIGTTOU, signal.SIG_DFL)
            os.execve(BINARY, [BINARY, *args], environment)
        os.setpgid(job, job)
        while True:
            _, status = os.waitpid(job, os.WUNTRACED)
            if os.WIFSTOPPED(status):
                os.tcsetpgrp(0, os.getpgrp())
                os.write(report, b"stopped\n")
                if os.read(orders, 16) != b"fg\n":
                    os._exit(1)
                os.tcsetpgrp(0, job)
                os.killpg(job, signal.SIGCONT)
                continue
            os.write(report, b"ended %d\n" % status)
            os._exit(0)

    def resize(self, cols, rows):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        if hasattr(self, "screen") and (cols, rows) != (self.screen.columns, self.screen.lines):
            self.screen.resize(rows, cols)

    def read_some(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return False
        if not data:
            return False
        self.raw += data
        if self.emulate:
            self.stream.feed(self.decoder.decode(data))
        return True

    def expect(self, text):
        """Waits for text (str) in the output after what the last expect consumed."""
        needle = text.encode(self.encoding)
        deadline = time.monotonic() + GUARD
        while True:
            at = self.raw.find(needle, self.mark)
            if at >= 0:
                self.mark = at + len(needle)
                return
            check(time.monotonic() < deadline and not self.ended(), "never shown: " + text, self)
            self.read_some(0.1)

    def settle(self, quiet=0.3):
        """Reads until nothing more arrives for a moment."""
        while self.read_some(quiet):
            pass

    def type(self, keys):
        data = keys.encode(self.encoding) if isinstance(keys, str) else keys
        # Never blocked in a write while numkit is blocked writing its echo to us.
        flags = fcntl.fcntl(self.master, fcntl.F_GETFL)
        fcntl.fcntl(self.master, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        try:
            while data:
                _, ready, _ = select.select([], [self.master], [], 0.1)
                if ready:
                    try:
                        data = data[os.write(self.master, data[:4096]):]
                    except BlockingIOError:
                        pass
                self.read_some(0)
        finally:
            fcntl.fcntl(self.master, fcntl.F_SETFL, flags)

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = status
                while self.read_some(0.05):
                    pass
        return self.status is not None

    def finish(self):
        deadline = time.monotonic() + GUARD
        while not self.ended():
            if time.monotonic() > deadline:
                os.kill(self.pid, signal.SIGKILL)
                raise Failure("numkit did not end\n" + "\n".join(self.lines()))
            self.read_some(0.05)
        check(b"\x1b[3J" not in self.raw, "the scrollback was cleared (ESC[3J)")
        return self.status

    def mode(self):
        return termios.tcgetattr(self.slave)

    def wait_for_mode(self, pred, what):
        deadline = time.monotonic() + GUARD
        while not pred(self.mode()):
            check(time.monotonic() < deadline, what, self)
            self.read_some(0.01)

    def shell_report(self):
        line = b""
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([self.control[0]], [], [], 0.05)
            self.read_some(0)
            if ready:
                chunk = self.control[0].read(1)
                check(chunk, "the test's shell went away", self)
                line += chunk
        return line.decode().strip()

    def lines(self):
        return [line.rstrip() for line in self.screen.display]

    def cursor_line(self):
        return self.screen.display[self.screen.cursor.y].rstrip()

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
        os.close(self.master)
        os.close(self.slave)

    def expect_restored(self, status_check):
        check(status_check(self.status), "ended with status %r" % self.status, self)
        check(same_mode(self.mode(), self.before), "the terminal's mode was not restored", self)
        check(self.raw.rfind(RESET) > self.raw.rfind(COLOURS), "the colours were not reset", self)


def exited(code):
    return lambda s: os.WIFEXITED(s) and os.WEXITSTATUS(s) == code


def killed_by(sig):
    return lambda s: os.WIFSIGNALED(s) and os.WTERMSIG(s) == sig


def to_order_prompt(s):
    s.expect(MENU_PROMPT)
    s.type("1\n")
    s.expect(ORDER_PROMPT)


def value_shown(s, value):
    """The determinant's value, then its pause; a key goes on to the next order."""
    s.expect(VALUE + value)
    s.expect(PAUSE_TEXT)
    s.type(" ")


# --- the cases -----------------------------------------------------------------------------

def case_editing_changes_what_is_computed(s):
    to_order_prompt(s)
    # "2" typed as "3", Backspace, "2"; the entries typed out of order and mended with the
    # arrows, Home, End, Delete and the Ctrl keys: the determinant is of what the line shows.
    s.type("3\x7f2\n")
    s.expect(ENTRIES_PROMPT)
    s.type("2 3 9" + LEFT + "\x1b[3~" + "5")        # "2 3 5"
    s.type("\x1b[H" + "1 ")                          # Home: "1 2 3 5"
    s.settle()
    check(s.cursor_line() == "1 2 3 5", "the line shows %r" % s.cursor_line(), s)
    check(s.screen.cursor.x == 2, "the cursor is not after the inserted text", s)
    s.type("\n")
    value_shown(s, "-1.000000")
    s.expect(ORDER_PROMPT)
    s.type("2\n")
    s.expect(ENTRIES_PROMPT)
    # Ctrl-A, Ctrl-K (all gone), then Ctrl-W and Ctrl-U on words typed after.
    s.type("7 7\x01\x0b" + "4 4 9\x17" + "3 1" + "\x1bOH" + "\x1b[4~")   # "4 4 3 1"
    s.type("\n")
    value_shown(s, "-8.000000")
    s.expect(ORDER_PROMPT)
    s.type("0\n")
    s.expect(PAUSE_TEXT)
    s.type("\x04")  # the pause's key
    s.expect(MENU_PROMPT)
    s.type("\x04")  # end of input on an empty line
    s.finish()
    s.expect_restored(exited(0))


def case_up_recalls_an_earlier_answer(s):
    to_order_prompt(s)
    s.type("2\n")
    s.expect(ENTRIES_PROMPT)
    s.type("1 2 3 4\n")
    value_shown(s, "-2.000000")
    s.expect(ORDER_PROMPT)
    # Up: "1 2 3 4", Up: "2".
    s.type(UP + UP)
    s.settle()
    check(s.cursor_line().endswith(ORDER_PROMPT + "2"), "Up Up shows %r" % s.cursor_line(), s)
    s.type("\n")
    s.expect(ENTRIES_PROMPT)
    # Earlier lines, newest first: "2", "1 2 3 4", "2", "1".
    s.type("9" + UP + UP + UP + DOWN)
    s.settle()
    check(s.cursor_line() == "1 2 3 4", "Down shows %r" % s.cursor_line(), s)
    s.type(DOWN + DOWN)
    s.settle()
    check(s.cursor_line() == "9", "the line being typed came back as %r" % s.cursor_line(), s)
    s.type("\x7f" + UP + UP + LEFT + "0\n")  # "1 2 3 04": the recalled line edited
    value_shown(s, "-2.000000")
    s.type("\x03")
    s.finish()
    s.expect_restored(killed_by(signal.SIGINT))


def backspace_case(encoding, env):
    def run(s):
        to_order_prompt(s)
        column = s.screen.cursor.x
        s.type("数")
        s.settle()
        check(s.screen.cursor.x == column + 2, "a Chinese character is not two columns", s)
        s.type("\x7f")
        s.settle()
        check(s.screen.cursor.x == column, "Backspace did not take the whole character", s)
        check(s.cursor_line().endswith(ORDER_PROMPT.rstrip()), "left on the line: %r" %
              s.cursor_line(), s)
        # Had a byte of it stayed, "2" would not read as a number.
        s.type("2\n")
        s.expect(ENTRIES_PROMPT)
        s.type("\x04")
        s.finish()
        s.expect_restored(exited(0))
    return run, encoding, env


def gbk_locale():
    """A GBK locale, made for the test when the machine has none."""
    if "zh_CN.gbk" in subprocess.run(["locale", "-a"], capture_output=True,
                                     text=True).stdout.lower().split():
        return {"LC_ALL": "zh_CN.GBK"}
    if not shutil.which("localedef") or not os.path.exists("/usr/share/i18n/locales/zh_CN"):
        return None
    folder = os.path.join(tempfile.gettempdir(), "numkit-test-locales-%d" % os.getuid())
    if not os.path.isdir(os.path.join(folder, "zh_CN.GBK")):
        os.makedirs(folder, exist_ok=True)
        r = subprocess.run(["localedef", "-i", "zh_CN", "-f", "GBK",
                            os.path.join(folder, "zh_CN.GBK")], capture_output=True)
        if not os.path.isdir(os.path.join(folder, "zh_CN.GBK")):
            return None
    return {"LOCPATH": folder, "LC_ALL": "zh_CN.GBK"}


def case_resize_lays_the_line_out_again(s):
    to_order_prompt(s)
    s.type("4\n")
    s.expect(ENTRIES_PROMPT)
    s.settle()
    s.resize(24, 24)
    time.sleep(0.2)
    s.settle()
    # 31 characters on a 24-column terminal: two rows; Home goes back to the first.
    s.type("1 0 0 0 0 2 0 0 0 0 3 0 0 0 0 4")
    s.settle()
    row = s.screen.cursor.y
    check(s.screen.display[row - 1].rstrip() == "1 0 0 0 0 2 0 0 0 0 3 0" and
          s.screen.display[row].rstrip() == "0 0 0 4", "wrapped as %r" % s.lines()[row - 1:row + 1], s)
    s.type("\x1b[1~-")
    s.settle()
    check(s.screen.display[row - 1].rstrip() == "-1 0 0 0 0 2 0 0 0 0 3 0" and
          s.screen.display[row].rstrip() == " 0 0 0 4", "after Home: %r" % s.lines()[row - 1:row + 1], s)
    s.type("\n")
    value_shown(s, "-24.000000")
    s.type("\x04")
    s.finish()
    s.expect_restored(exited(0))


def case_ctrl_z_restores_and_fg_takes_the_terminal_back(s):
    to_order_prompt(s)
    s.wait_for_mode(is_raw, "the line editor is not in raw mode")
    s.type("3" + LEFT + "2")  # "23", the cursor before the 3
    s.settle()
    s.type("\x1a")
    check(s.shell_report() == "stopped", "Ctrl-Z did not stop numkit", s)
    s.settle()
    check(same_mode(s.mode(), s.before), "the mode was not restored before stopping", s)
    check(s.raw.rfind(RESET) > s.raw.rfind(COLOURS), "the colours stayed on while stopped", s)
    check(s.screen.cursor.x == 0, "the shell does not start on a fresh line", s)
    stopped_at = len(s.raw)
    os.write(s.control[1], b"fg\n")
    s.wait_for_mode(is_raw, "fg did not bring back the raw mode")
    s.settle()
    check(s.raw.find(COLOURS, stopped_at) >= 0, "fg did not bring back the colours", s)
    check(s.cursor_line() == "23", "the line being typed was not shown again: %r" %
          s.cursor_line(), s)
    check(s.screen.cursor.x == 1, "the cursor is not where it was in the line", s)
    s.type("\x05\x7f\n")  # End, Backspace: "2"
    s.expect(ENTRIES_PROMPT)
    s.type("\x1c")  # Ctrl-\
    check(s.shell_report().startswith("ended"), "Ctrl-\\ did not end numkit", s)
    s.status = os.waitpid(s.pid, 0)[1]  # the shell, which ended with 0 after numkit
    s.settle()
    check(same_mode(s.mode(), s.before), "Ctrl-\\ left the mode changed", s)
    check(s.raw.rfind(RESET) > s.raw.rfind(COLOURS), "Ctrl-\\ left the colours on", s)


def case_ctrl_backslash_restores_and_ends_by_sigquit(s):
    to_order_prompt(s)
    s.settle()
    row, column = s.screen.cursor.y, s.screen.cursor.x
    # A line over two rows, the cursor back on the first: the shell starts under the second.
    s.type("1" * 100 + "\x1b[H")
    s.settle()
    check(s.screen.cursor.y == row, "Home did not go back to the first row", s)
    s.type("\x1c")
    s.finish()
    s.expect_restored(killed_by(signal.SIGQUIT))
    check(s.screen.cursor.x == 0 and s.screen.cursor.y == row + 2,
          "the shell would not start on a fresh line under the typed one", s)
    check(s.screen.display[row + 1].rstrip() == "1" * (100 - (80 - column)),
          "the typed line's second row was overwritten", s)


def case_sigterm_ends_numkit_while_output_is_stopped(s):
    to_order_prompt(s)
    s.settle()
    termios.tcflow(s.slave, termios.TCOOFF)  # Ctrl-S
    # The line editor echoes what is typed; with the output stopped the echo soon blocks.
    fcntl.fcntl(s.master, fcntl.F_SETFL, os.O_NONBLOCK)
    keys = b"1" * 200000
    deadline = time.monotonic() + 3
    while keys and time.monotonic() < deadline:
        try:
            keys = keys[os.write(s.master, keys[:4096]):]
        except BlockingIOError:
            time.sleep(0.01)
    time.sleep(0.3)
    os.kill(s.pid, signal.SIGTERM)
    deadline = time.monotonic() + 10
    while not s.ended() and time.monotonic() < deadline:
        time.sleep(0.05)
    ended = s.ended()
    termios.tcflow(s.slave, termios.TCOON)
    check(ended, "SIGTERM did not end numkit while the output was stopped")
    s.finish()
    check(killed_by(signal.SIGTERM)(s.status), "status %r" % s.status)
    check(same_mode(s.mode(), s.before), "the mode was not restored")


def case_end_of_input_leaves_the_cursor_on_a_fresh_line(s):
    to_order_prompt(s)
    s.type("2\n")
    s.expect(ENTRIES_PROMPT)
    s.type("1 2" + LEFT + LEFT)
    s.type("\x1b[F\x15\x04")  # End, Ctrl-U: empty, Ctrl-D: end
    s.finish()
    s.expect_restored(exited(0))
    check(s.screen.cursor.x == 0, "the shell would start mid-line", s)


def case_scripted_input_at_a_terminal_takes_no_wait(s):
    # The introduction, the menu, item 4, item 9's pause and the farewell wait about 11 s at a
    # terminal; none of it with the answers from a file. The pause takes no line: "0" after it
    # is the menu's key.
    started = time.monotonic()
    s.finish()
    took = time.monotonic() - started
    check(exited(0)(s.status), "status %r" % s.status, s)
    check(took < 5, "a run with its answers from a file waited (%.1f s)" % took, s)
    check(s.raw.startswith(COLOURS), "the colours were not set", s)
    check(b"\x1b[2J" not in s.raw, "the screen was cleared", s)
    check((PAUSE_TEXT + "\r\n").encode() in s.raw, "no pause text on a line of its own", s)
    check("亲!再见了".encode() in s.raw, "the 0 after the pause was not the menu's key", s)
    check(s.raw.endswith(RESET) or s.raw.rstrip(b"\r\n").endswith(RESET), "colours left on", s)
    check(s.screen.cursor.x == 0, "ends mid-line", s)


def case_end_of_input_mid_line_from_a_file(s):
    s.finish()
    s.expect_restored(exited(0))
    check(s.screen.cursor.x == 0, "the shell would start mid-line", s)


def case_typed_ahead_lines_are_taken_one_at_a_time(s):
    # A whole session typed (pasted) while the introduction still runs: every line is taken
    # as typed at its own prompt, the pause takes its key from what is typed ahead.
    s.expect("欢迎使用本程序哦")
    s.type("1\r2\r1 2\r\n3 4\rp0\rx9\r")
    s.expect(VALUE + "-2.000000")
    s.expect(PAUSE_TEXT)  # takes the "p"
    s.expect(ORDER_PROMPT)
    s.expect(PAUSE_TEXT)  # after the 0, takes the "x"
    s.expect(MENU_PROMPT)
    s.expect(PAUSE_TEXT)  # item 9's: waits for a key
    s.settle()
    check(s.cursor_line().startswith(PAUSE_TEXT), "the pause did not wait", s)
    s.type("q")
    s.expect(MENU_PROMPT)
    s.type("\x04")
    s.finish()
    s.expect_restored(exited(0))


def ignored_signal_case(sig):
    """`nohup numkit < answers > out &`: a signal the parent ignored stays ignored."""
    def run():
        def ignore():
            signal.signal(sig, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        p = subprocess.Popen([BINARY], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             preexec_fn=ignore, env=dict(os.environ, LC_ALL="C.UTF-8"))
        out = b""
        deadline = time.monotonic() + GUARD
        while MENU_PROMPT.encode() not in out and time.monotonic() < deadline:
            ready, _, _ = select.select([p.stdout], [], [], 0.1)
            if ready:
                chunk = os.read(p.stdout.fileno(), 65536)
                if not chunk:
                    break
                out += chunk
        check(MENU_PROMPT.encode() in out, "no menu: %r" % out[-300:])
        p.send_signal(sig)
        time.sleep(0.2)
        rest, _ = p.communicate(b"0\n", timeout=GUARD)
        check(p.returncode == 0, "signal %d ended numkit: status %r" % (sig, p.returncode))
        check("亲!再见了".encode() in rest, "no farewell after the signal")
    return run


def case_ctrl_z_where_no_shell_can_resume(s):
    # Started as the terminal's own program (setsid, no shell): the system drops the stop.
    s.expect(MENU_PROMPT)
    s.wait_for_mode(is_raw, "the line editor is not in raw mode")
    s.type("\x1a")
    s.settle()
    check(is_raw(s.mode()), "the dropped stop left the terminal in the shell's mode", s)
    s.type("12" + LEFT + "3")
    s.settle()
    check(s.cursor_line() == "132", "the line after a dropped Ctrl-Z shows %r" % s.cursor_line(), s)
    check(b"12\x1b[D3" not in s.raw, "the terminal echoed the keys itself", s)
    s.type("\x05\x15\x04")  # End, Ctrl-U, Ctrl-D: the end
    s.finish()
    s.expect_restored(exited(0))


def cell_before(screen, y, x):
    """The character drawn before cell (y, x), across row ends and a wide character's stub."""
    while True:
        x -= 1
        if x < 0:
            y, x = y - 1, screen.columns - 1
        if y < 0:
            return None
        data = screen.buffer[y][x].data
        if data not in ("", " "):
            return data, y, x


def case_prompt_column_follows_the_wrap():
    """The main menu's prompt wrapped by the terminal at many widths (a wide character that
    does not fit at a row's end, tabs on a terminal narrower than a tab stop): the line edited
    after it is drawn right after its last character."""
    gbk = gbk_locale()
    widths = [(cols, "utf-8", {}) for cols in (5, 7, 12, 40, 59, 60, 61, 71, 72, 80)]
    if gbk is not None:
        widths += [(cols, "gbk", gbk) for cols in (40, 59, 71)]
    sessions = [(cols, enc, Session(cols=cols, rows=30, encoding=enc, env=env))
                for cols, enc, env in widths]
    try:
        for cols, enc, s in sessions:
            what = "%d columns, %s: " % (cols, enc)
            s.expect(MENU_PROMPT)
            s.wait_for_mode(is_raw, what + "the line editor is not in raw mode")
            s.type("123" + LEFT + "\x7f")
            s.settle()
            y, x = s.screen.cursor.y, s.screen.cursor.x
            check(s.screen.buffer[y][x].data == "3", what + "the cursor is not on the 3", s)
            one = cell_before(s.screen, y, x)
            check(one is not None and one[0] == "1", what + "no 1 before the cursor", s)
            colon = cell_before(s.screen, one[1], one[2])
            check(colon is not None and colon[0] == MENU_PROMPT[-1],
                  what + "the line is not drawn right after the prompt", s)
            check(cell_before(s.screen, colon[1], colon[2])[0] == MENU_PROMPT[-2],
                  what + "the prompt was overwritten", s)
            s.type("\x05\x15\x04")
            s.finish()
            s.expect_restored(exited(0))
    finally:
        for _, _, s in sessions:
            s.close()


def case_a_line_taller_than_the_screen(s):
    """A 30 x 30 determinant typed on the order's line: 46 rows on a screen of 24. Home and
    an edit at the line's start: the start comes back on screen with the prompt; End takes
    the screen back to the line's end; Enter computes the edited line."""
    to_order_prompt(s)
    s.settle()
    prompt_line = s.cursor_line()
    prompt_line += " " * (s.screen.cursor.x - columns_of(prompt_line))  # the prompt's last space
    entries = ["1.0" if i % 31 == 0 else "0.0" for i in range(900)]
    s.type("30 " + " ".join(entries))
    s.settle()
    s.type("\x1b[H" + RIGHT * 3 + "2")
    s.settle()
    edited = "30 2" + " ".join(entries)
    check(s.screen.cursor.y == 0, "the line's start is not on the screen's top row", s)
    width = s.screen.columns
    first = width - columns_of(prompt_line)
    check(s.lines()[0] == prompt_line + edited[:first],
          "the top row shows %r" % s.lines()[0], s)
    check(s.screen.cursor.x == columns_of(prompt_line) + 4, "the cursor is not after the 2", s)
    for row in range(1, s.screen.lines):
        at = first + (row - 1) * width
        check(s.lines()[row] == edited[at:at + width].rstrip(), "row %d shows %r" %
              (row, s.lines()[row]), s)
    # End: the line's last row back at the screen's bottom, the cursor after it.
    tail = edited[first + ((len(edited) - first - 1) // width) * width:]
    s.type("\x1b[F")
    s.settle()
    check(s.screen.cursor.y == s.screen.lines - 1 and s.cursor_line() == tail,
          "after End the cursor's row shows %r" % s.cursor_line(), s)
    check(s.screen.cursor.x == columns_of(tail), "End did not put the cursor after the line", s)
    s.type("\r")
    s.expect(VALUE + "21.000000")
    s.expect(PAUSE_TEXT)
    s.type(" \x04")
    s.finish()
    s.expect_restored(exited(0))


def case_dumb_terminal_gets_plain_text(s):
    """TERM=dumb (an editor's shell buffer): no escape sequence at all, the terminal's own
    line editing; the pauses still take one key."""
    s.expect(MENU_PROMPT)
    check(not is_raw(s.mode()), "a dumb terminal was put in raw mode", s)
    s.type("1\n")
    s.expect(ORDER_PROMPT)
    s.type("2\n")
    s.expect(ENTRIES_PROMPT)
    s.type("1 2 3 4\n")
    value_shown(s, "-2.000000")
    s.expect(ORDER_PROMPT)
    s.type("\x04")
    s.finish()
    check(exited(0)(s.status), "status %r" % s.status, s)
    check(same_mode(s.mode(), s.before), "the terminal's mode was not restored", s)
    check(b"\x1b" not in s.raw, "escape sequences on a dumb terminal: %r" %
          s.raw[s.raw.find(b"\x1b"):][:40], s)


def abandon_a_row_then_type_another_matrix(s, raw):
    """At the determinant's order prompt: one row of a 2 x 2 matrix, Ctrl-C, then a whole
    other matrix, whose value shows that nothing of the abandoned row was kept."""
    s.type("2\n")
    s.expect(ENTRIES_PROMPT)
    s.type("1 2\n")
    s.settle()
    s.type("\x03")
    s.expect(CANCELLED)
    s.expect(ORDER_PROMPT)
    if raw:
        s.wait_for_mode(is_raw, "the line editor is not in raw mode after the cancel")
    s.type("2\n")
    s.expect(ENTRIES_PROMPT)
    s.type("2 0 0 3\n")  # with the 1 2 kept: [[1 2] [2 0]], -4
    value_shown(s, "6.000000")
    s.expect(ORDER_PROMPT)


def case_ctrl_c_abandons_what_is_typed_in_a_screen(s):
    """Ctrl-C after some rows of a matrix, or in a half-typed line, says "已取消。" and starts
    the screen again; nothing typed before it reaches the next matrix. At the screen's
    prompt with nothing typed it ends numkit as before."""
    to_order_prompt(s)
    abandon_a_row_then_type_another_matrix(s, raw=True)
    # A line half typed at the first prompt: dropped, not taken by the next read.
    s.type("3")
    s.settle()
    s.type("\x03")
    s.expect(CANCELLED)
    s.expect(ORDER_PROMPT)
    s.type("2\n")
    s.expect(ENTRIES_PROMPT)
    s.type("1 2 3 4\n")
    value_shown(s, "-2.000000")
    s.expect(ORDER_PROMPT)
    s.settle()
    s.type("\x03")  # nothing typed since the screen was shown
    s.finish()
    s.expect_restored(killed_by(signal.SIGINT))


def case_second_ctrl_c_within_a_second_ends(s):
    """Ctrl-C twice at once in a half-typed line: the second ends numkit."""
    to_order_prompt(s)
    s.type("12")
    s.settle()
    s.type("\x03")
    s.expect(CANCELLED)
    s.type("\x03")
    s.finish()
    s.expect_restored(killed_by(signal.SIGINT))


def case_ctrl_c_at_the_menu_ends(s):
    """At the main menu, with a line half typed, Ctrl-C ends numkit."""
    s.expect(MENU_PROMPT)
    s.settle()
    s.type("1")
    s.settle()
    s.type("\x03")
    s.finish()
    s.expect_restored(killed_by(signal.SIGINT))
    check(CANCELLED.encode() not in s.raw, "the menu said it was cancelled", s)


def case_ctrl_c_on_a_dumb_terminal_abandons_the_rows(s):
    """The terminal's own line editing: Ctrl-C after a row abandons the matrix too."""
    s.expect(MENU_PROMPT)
    s.type("1\n")
    s.expect(ORDER_PROMPT)
    abandon_a_row_then_type_another_matrix(s, raw=False)
    s.type("\x04")
    s.finish()
    check(exited(0)(s.status), "status %r" % s.status, s)


def case_no_color_keeps_the_default_colours(s):
    s.expect(MENU_PROMPT)
    s.wait_for_mode(is_raw, "the line editor is not in raw mode")
    s.type("\x04")
    s.finish()
    check(exited(0)(s.status), "status %r" % s.status, s)
    check(COLOURS not in s.raw and RESET not in s.raw, "colours with NO_COLOR set", s)
    check(b"\x1b[2J" in s.raw, "NO_COLOR took the clear away too", s)
    check(same_mode(s.mode(), s.before), "the terminal's mode was not restored", s)


def long_polynomial(degree):
    x, coefficients = 12345, []
    for _ in range(degree + 1):
        x = (x * 6364136223846793005 + 1442695040888963407) % 2 ** 64
        milli = (x >> 33) % 2001 - 1000
        coefficients.append("%s%d.%03d" % ("-" if milli < 0 else "", abs(milli) // 1000,
                                          abs(milli) % 1000))
    return "%d\r" % degree, " ".join(coefficients) + "\r"


ROOTS_STATUS = "正在求方程的根…"
# Roots that take seconds to find (about 9 s here; degree 1500 takes under 3 s), so a test has
# time to act while the status line shows; the tests cancel them.
LONG_DEGREE = 6000


def case_time_stopped_is_not_counted(s):
    """Ctrl-Z while the roots of a long polynomial are computed, 4 s stopped, fg: the time taken
    goes on from where it was."""
    s.expect(MENU_PROMPT)
    s.type("2\r")
    s.expect("请输入方程的最高次数:")
    degree, coefficients = long_polynomial(LONG_DEGREE)
    s.type(degree)
    s.expect("个方程的系数")
    s.type(coefficients)
    s.expect(ROOTS_STATUS + " ")
    s.expect("已用 1 秒")
    s.type("\x1a")
    check(s.shell_report() == "stopped", "Ctrl-Z did not stop numkit", s)
    time.sleep(4)
    stopped_at = len(s.raw)
    os.write(s.control[1], b"fg\n")
    deadline = time.monotonic() + GUARD
    while "已用 ".encode() not in s.raw[stopped_at:]:
        check(time.monotonic() < deadline, "no status line after fg", s)
        s.read_some(0.1)
    s.read_some(0.1)
    after = s.raw[stopped_at:].decode("utf-8", "replace")
    taken = int(after[after.find("已用 ") + 3:].split(" ")[0])
    check(taken <= 3, "after 1 s computing and 4 s stopped the status line says %d s" % taken, s)
    s.type("\x03")  # cancels the computation
    s.expect("已取消。")
    s.expect("请输入方程的最高次数:")
    s.type("\x1c")
    check(s.shell_report().startswith("ended"), "Ctrl-\\ did not end numkit", s)
    s.status = os.waitpid(s.pid, 0)[1]


def case_a_megabyte_line_is_edited_at_once(s):
    """A pasted line of 1 MB without a space: Backspace rewrites only its end, Ctrl-W takes it
    all in one pass. Done in a second or so; a redraw of the whole line per key, or a word
    found again for every character, takes minutes."""
    to_order_prompt(s)
    s.wait_for_mode(is_raw, "the line editor is not in raw mode")
    numbers, size = [], 0
    while size < 1 << 20:
        numbers.append(str(len(numbers) % 1000))
        size += len(numbers[-1]) + 1
    line = ",".join(numbers)
    s.type(line)
    deadline = time.monotonic() + GUARD
    # The echo, where the editor wraps the rows itself.
    while not s.raw[-200:].replace(b"\r", b"").replace(b"\n", b"").endswith(line[-50:].encode()):
        check(time.monotonic() < deadline, "the line was not echoed", s)
        s.read_some(0.1)
    s.settle()
    before = len(s.raw)
    s.type("\x7f" * 10)
    s.settle()
    written = len(s.raw) - before
    check(written < 2000, "ten Backspaces wrote %d bytes" % written, s)
    started = time.monotonic()
    s.type("\x17" + "2\r")  # Ctrl-W, then an order: the line is "2"
    s.expect(ENTRIES_PROMPT)
    took = time.monotonic() - started
    check(took < 20, "Ctrl-W on a megabyte took %.1f s" % took, s)
    check(len(s.raw) - before - written < 20000, "Ctrl-W wrote the line again", s)
    s.type("\x04")
    s.finish()
    s.expect_restored(exited(0))


class Tmux(TmuxWindow):
    """numkit in a tmux window of its own."""

    def __init__(self, cols, rows):
        super().__init__("env LC_ALL=C.UTF-8 TERM=tmux-256color %s" % BINARY, cols, rows)

    def expect(self, text):
        check(self.shows(text, GUARD), "never shown: %s\n%s" % (text, self.screen()))


# Widths the window takes in turn while the status line of a long computation is shown, each
# held a moment (0: a storm, the next at once).
STATUS_RESIZES = {
    "narrowed": [(30, 1.0)],
    "narrowed twice": [(60, 1.0), (30, 1.0)],
    "narrowed and widened again": [(30, 1.0), (80, 1.0)],
    "narrower than the status text": [(12, 1.0)],
    "a resize storm": [(w, 0) for w in (30, 50, 25, 70, 20, 40, 28, 33, 30)] + [(30, 1.0)],
}


def case_status_line_leaves_nothing_after_a_rewrap():
    """The roots of a long polynomial at 80 columns, the window resized while the status line shows,
    then Ctrl-C: no status text on the screen or in the scrollback."""
    if not shutil.which("tmux"):
        print("tmux is not installed")
        sys.exit(77)
    degree, coefficients = long_polynomial(LONG_DEGREE)
    for name, widths in STATUS_RESIZES.items():
        t = Tmux(80, 24)
        try:
            t.expect(MENU_PROMPT)
            t.type("2")
            t.expect("请输入方程的最高次数:")
            t.type(degree.rstrip("\r"))
            t.expect("个方程的系数")
            t.type(coefficients.rstrip("\r"))
            t.expect("已用 1 秒")
            for cols, hold in widths:
                t.resize(cols)
                time.sleep(hold)
            t.expect(ROOTS_STATUS[:3])  # still computing, the line drawn again at the new width
            t.type("\x03", enter=False)
            t.expect("已取消。")
            time.sleep(0.3)
            shown = t.text()
            check(ROOTS_STATUS[:4] not in shown and "已用" not in shown,
                  "%s: status text left behind:\n%s" % (name, shown[-1500:]))
        finally:
            t.close()


def crash_case(how, status_check):
    """numkit ended at the order's prompt, the line editor in raw mode and the colours on, by
    an exception nothing catches or by a crash: the terminal as it was found."""
    def run(s):
        to_order_prompt(s)
        s.wait_for_mode(is_raw, "the line editor is not in raw mode")
        s.type("12\a")
        s.finish()
        s.expect_restored(status_check)
    shim = os.environ.get("NUMKIT_CRASH_SHIM")
    return run, {"env": {"LD_PRELOAD": shim or "", "NUMKIT_CRASH": how}, "needs": shim}


CASES = {
    "EditingChangesWhatIsComputed": (case_editing_changes_what_is_computed, {}),
    "UpRecallsAnEarlierAnswer": (case_up_recalls_an_earlier_answer, {}),
    "BackspaceTakesAWholeCharacterUtf8": (backspace_case("utf-8", {}), {}),
    "BackspaceTakesAWholeCharacterGbk": (backspace_case("gbk", "gbk"), {}),
    "ResizeLaysTheLineOutAgain": (case_resize_lays_the_line_out_again, {}),
    "CtrlZRestoresAndFgTakesTheTerminalBack": (
        case_ctrl_z_restores_and_fg_takes_the_terminal_back, {"job_control": True}),
    "CtrlBackslashRestoresAndEndsBySigquit": (case_ctrl_backslash_restores_and_ends_by_sigquit, {}),
    "SigtermEndsNumkitWhileOutputIsStopped": (case_sigterm_ends_numkit_while_output_is_stopped, {}),
    "EndOfInputLeavesTheCursorOnAFreshLine": (case_end_of_input_leaves_the_cursor_on_a_fresh_line, {}),
    "ScriptedInputAtATerminalTakesNoWait": (
        case_scripted_input_at_a_terminal_takes_no_wait, {"stdin_data": b"4\n9\n0\n"}),
    "EndOfInputMidLineFromAFile": (
        case_end_of_input_mid_line_from_a_file, {"stdin_data": b"1\n2\n1 2 3"}),
    "TypedAheadLinesAreTakenOneAtATime": (case_typed_ahead_lines_are_taken_one_at_a_time, {}),
    "IgnoredSighupStaysIgnored": (ignored_signal_case(signal.SIGHUP), None),
    "IgnoredSigintStaysIgnored": (ignored_signal_case(signal.SIGINT), None),
    "IgnoredSigquitStaysIgnored": (ignored_signal_case(signal.SIGQUIT), None),
    "CtrlZWhereNoShellCanResume": (case_ctrl_z_where_no_shell_can_resume, {}),
    "PromptColumnFollowsTheWrap": (case_prompt_column_follows_the_wrap, None),
    "ALineTallerThanTheScreen": (case_a_line_taller_than_the_screen, {}),
    "DumbTerminalGetsPlainText": (case_dumb_terminal_gets_plain_text, {"env": {"TERM": "dumb"}}),
    "CtrlCAbandonsWhatIsTypedInAScreen": (case_ctrl_c_abandons_what_is_typed_in_a_screen, {}),
    "SecondCtrlCWithinASecondEnds": (case_second_ctrl_c_within_a_second_ends, {}),
    "CtrlCAtTheMenuEnds": (case_ctrl_c_at_the_menu_ends, {}),
    "CtrlCOnADumbTerminalAbandonsTheRows": (
        case_ctrl_c_on_a_dumb_terminal_abandons_the_rows, {"env": {"TERM": "dumb"}}),
    "NoColorKeepsTheDefaultColours": (case_no_color_keeps_the_default_colours,
                                      {"env": {"NO_COLOR": "1"}}),
    "TimeStoppedIsNotCounted": (case_time_stopped_is_not_counted, {"job_control": True}),
    "AMegabyteLineIsEditedAtOnce": (case_a_megabyte_line_is_edited_at_once, {"emulate": False}),
    "StatusLineLeavesNothingAfterARewrap": (case_status_line_leaves_nothing_after_a_rewrap, None),
    "UncaughtExceptionRestoresTheTerminal": crash_case("throw", killed_by(signal.SIGABRT)),
    "CrashRestoresTheTerminal": crash_case("segv", killed_by(signal.SIGSEGV)),
}


def main():
    if sys.argv[1] == "--list":
        for name, (_, options) in CASES.items():
            print(name + (" preload" if options and "needs" in options else ""))
        return
    if pyte is None:
        print("python3-pyte is not installed")
        sys.exit(77)
    name = sys.argv[2]
    run, options = CASES[name]
    if options is None:  # no terminal
        try:
            run()
        except Failure as e:
            print("FAILED:", e)
            sys.exit(1)
        print("passed")
        return
    options = dict(options)
    if "needs" in options and not options.pop("needs"):
        print("this case runs from CTest, which builds what it preloads")
        sys.exit(77)
    if isinstance(run, tuple):
        run, encoding, env = run
        if env == "gbk":
            env = gbk_locale()
            if env is None:
                print("no GBK locale and no way to make one (localedef, Debian's locales)")
                sys.exit(77)
        options.update(encoding=encoding, env=env)
    s = Session(**options)
    try:
        run(s)
    except Failure as e:
        print("FAILED:", e)
        sys.exit(1)
    finally:
        s.close()
    print("passed")


if __name__ == "__main__":
    main()
