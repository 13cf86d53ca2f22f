#!/usr/bin/env python3
"""The floors of the source tree, checked from the code's own includes.

console/ is the ground; platform/ stands on it; linalg/ and stats/ on both; poly/ and signal/
use linalg/'s matrices; app/ is the top.
A file may include only from its own floor or below, and only platform/<system>/ may include
a system header (anything in angle brackets that is not the C++ standard library).
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FLOORS = {"console": 0, "platform": 1, "linalg": 2, "stats": 2, "poly": 3, "signal": 3, "app": 4}
# The C++ standard library and the compiler's own intrinsics: no system behind them.
STANDARD = set("""
algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
climits clocale cmath complex concepts condition_variable cstdarg cstddef cstdint cstdio cstdlib
cstring ctime cwchar deque exception functional initializer_list iomanip ios iosfwd iostream
iterator limits list map memory mutex new numbers numeric optional ostream queue random ratio
set span sstream stdexcept string string_view system_error thread tuple type_traits typeinfo
unordered_map unordered_set utility variant vector immintrin.h
""".split())
# Header-only libraries that build the same for every system (Boost's big integers).
STANDARD |= {"boost/multiprecision/cpp_int.hpp"}

include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
faults = []
for path in sorted(ROOT.glob("*/**/*")):
    if path.suffix not in (".cpp", ".h") or not path.is_file():
        continue
    rel = path.relative_to(ROOT)
    top = rel.parts[0]
    if top not in FLOORS:
        continue
    system_folder = top == "platform" and len(rel.parts) > 2
    for kind, name in include.findall(path.read_text(encoding="utf-8")):
        if kind == "<":
            if name not in STANDARD and not system_folder:
                faults.append(f"{rel}: system header <{name}> outside platform/<system>/")
            continue
        target = name.split("/")[0]
        if target in FLOORS and FLOORS[target] > FLOORS[top]:
            faults.append(f"{rel}: includes {name}, a floor above its own")

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
