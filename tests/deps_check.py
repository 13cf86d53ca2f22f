#!/usr/bin/env python3
"""What scripts/install-deps.sh would install on a machine that has nothing, for each set.

dpkg-query and apt-get are stood in for on PATH: every package reads as missing, and the
install prints its command instead of running it. `make run` (the run set) must install no
Windows toolchain and nothing only the tests need; the test set must still hold them.
"""
import os
import pathlib
import subprocess
import sys
import tempfile

SCRIPT = pathlib.Path(__file__).resolve().parent.parent / "scripts" / "install-deps.sh"
WINDOWS = {"g++-mingw-w64-x86-64-posix", "wine", "wine64"}
TESTS_ONLY = {"libgtest-dev", "xvfb", "clang", "python3-numpy"}


def would_install(*sets, **env):
    with tempfile.TemporaryDirectory() as fake:
        for name, body in (("dpkg-query", "exit 1"), ("apt-get", 'echo apt-get "$@"'),
                           ("sudo", '"$@"')):
            tool = pathlib.Path(fake, name)
            tool.write_text(f"#!/bin/sh\n{body}\n")
            tool.chmod(0o755)
        run_env = dict(os.environ, PATH=fake + os.pathsep + os.environ["PATH"], **env)
        out = subprocess.run(["bash", str(SCRIPT), *sets], env=run_env, check=True,
                             capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("apt-get install"):
            return {word for word in line.split()[2:] if not word.startswith("-")}
    return set()


faults = []
run = would_install("run")
if not {"cmake", "g++", "make"} <= run:
    faults.append(f"run set lacks the build tools: {sorted(run)}")
if run & (WINDOWS | TESTS_ONLY):
    faults.append(f"run set installs {sorted(run & (WINDOWS | TESTS_ONLY))}")
test = would_install("test")
if not (WINDOWS | TESTS_ONLY) <= test:
    faults.append(f"test set lacks {sorted((WINDOWS | TESTS_ONLY) - test)}")
if would_install("test", WINDOWS="0") & WINDOWS:
    faults.append("WINDOWS=0 still installs the Windows toolchain")
for fault in faults:
    print(fault, file=sys.stderr)
sys.exit(1 if faults else 0)
