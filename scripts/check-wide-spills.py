#!/usr/bin/env python3
"""Fails on an aligned 256- or 512-bit move to or from the stack in the given objects.

64-bit Windows only promises 16-byte stack alignment, and mingw-w64's GCC does not realign
the stack for wider vectors: a vmovapd of a ymm or zmm register to an rsp- or rbp-relative
slot faults whenever the slot lands off a 32- or 64-byte boundary.

    check-wide-spills.py OBJDUMP FILE...   (objects or static libraries)
"""
import re
import subprocess
import sys

ALIGNED = re.compile(r"\bv?mov(ap[sd]|dqa(32|64)?|ntp[sd]|ntdq)\b")
WIDE = re.compile(r"%[yz]mm\d+")
STACK = re.compile(r"\(%r[sb]p[,)]")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    objdump, files = sys.argv[1], sys.argv[2:]
    found = []
    for path in files:
        out = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-C", path],
                             capture_output=True, text=True, check=True).stdout
        function = "?"
        for line in out.splitlines():
            if line.endswith(">:"):
                function = line.split("<", 1)[-1][:-2]
                continue
            code = line.split("\t", 1)[-1]
            if ALIGNED.search(code) and WIDE.search(code) and STACK.search(code):
                found.append("%s: %s: %s" % (path, function, code.strip()))
    for f in found:
        print(f)
    if found:
        sys.exit("%d aligned wide moves to the stack" % len(found))
    print("no aligned 256- or 512-bit moves to the stack in %d files" % len(files))


if __name__ == "__main__":
    main()
