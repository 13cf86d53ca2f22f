"""A program in a tmux window of its own server: a terminal that rewraps what it shows when it
is made narrower or wider, as most do (pyte does not)."""
import os
import shutil
import subprocess
import tempfile
import time


class TmuxWindow:
    def __init__(self, command, cols, rows):
        self.folder = tempfile.mkdtemp(prefix="numkit-tmux-")
        self.socket = os.path.join(self.folder, "socket")
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "n", "-x", str(cols),
                  "-y", str(rows), command)
        self.tmux("set-option", "-g", "remain-on-exit", "on")
        self.tmux("set-option", "-g", "history-limit", "5000")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-u", "-S", self.socket, *args], capture_output=True,
                              text=True, check=True).stdout

    def text(self):
        """The window's screen and its scrollback, the rows the terminal wrapped joined."""
        return self.tmux("capture-pane", "-p", "-J", "-S", "-", "-t", "n")

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "n")

    def shows(self, text, seconds):
        deadline = time.monotonic() + seconds
        while text not in self.screen():
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)
        return True

    def type(self, text, enter=True):
        # Through a paste buffer: a key list that long is more than one tmux command takes.
        with open(os.path.join(self.folder, "keys"), "w") as f:
            f.write(text)
        self.tmux("load-buffer", os.path.join(self.folder, "keys"))
        self.tmux("paste-buffer", "-d", "-t", "n")
        if enter:
            self.tmux("send-keys", "-t", "n", "Enter")

    def resize(self, cols):
        self.tmux("resize-window", "-t", "n", "-x", str(cols))

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], capture_output=True)
        shutil.rmtree(self.folder, ignore_errors=True)
