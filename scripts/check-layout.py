#!/usr/bin/env python3
"""The floors of the source tree (floors.txt), checked from the code's own includes.

A file may include only from its own floor or the floors below it, and only platform/<system>/
may include a system header (anything in angle brackets that is not the C++ standard library).
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent


def read_floors(path):
    """{folder: floor}, {floor: the floors it stands on, below them too} and the systems'
    folders."""
    folders, below, systems = {}, {}, set()
    for line in path.read_text(encoding="utf-8").splitlines():
        if not line[:1].isalpha():
            continue
        name, dirs, under = (field.split() for field in line.split("|"))
        name = name[0]
        for d in dirs:
            # @SYSTEM@: each system's folder belongs to the floor, whichever this build takes.
            for real in ([p.relative_to(ROOT).as_posix() for p in ROOT.glob(d.replace("@SYSTEM@", "*"))
                          if p.is_dir()] if "@SYSTEM@" in d else [d]):
                folders[real] = name
                if "@SYSTEM@" in d:
                    systems.add(real)
        below[name] = {name}.union(*(below[b] for b in under))
    return folders, below, systems


FOLDERS, BELOW, SYSTEM_FOLDERS = read_floors(ROOT / "floors.txt")


def floor_of(rel_dir):
    """The floor of a folder: the longest folder of floors.txt it is in."""
    parts = rel_dir.split("/")
    for n in range(len(parts), 0, -1):
        if "/".join(parts[:n]) in FOLDERS:
            return FOLDERS["/".join(parts[:n])]
    return None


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
    top = floor_of(rel.parent.as_posix())
    if top is None:
        continue
    system_folder = any(rel.as_posix().startswith(d + "/") for d in SYSTEM_FOLDERS)
    for kind, name in include.findall(path.read_text(encoding="utf-8")):
        if kind == "<":
            if name not in STANDARD and not system_folder:
                faults.append(f"{rel}: system header <{name}> outside platform/<system>/")
            continue
        target = floor_of(name.rsplit("/", 1)[0]) if "/" in name else top
        if target is not None and target not in BELOW[top]:
            faults.append(f"{rel}: includes {name}, from {target}, not a floor below {top}")

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
