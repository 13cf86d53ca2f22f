#!/usr/bin/env python3
"""numkit installed as a Linux program, checked on the real build.

  install_check.py CHECK --build DIR --source DIR --version X.Y.Z --cmake CMAKE --cpack CPACK
                   --sdl2 ON|OFF

CHECK is one of:
  InstallTree    cmake --install with DESTDIR and with --prefix: exactly the files numkit
                 installs, the installed binary runs, the icon is the window's icon
  ManPage        the man pages, English and Chinese, render with every groff warning on and
                 none printed, through groff and man -l; their versions are the build's; they
                 have the same sections, options, statuses and variables; their example answer
                 file (the same in both) does what the pages say
  DesktopEntry   desktop-file-validate has nothing to say; the entry runs numkit in a terminal
  DebianPackage  cpack's .deb: name, fields, Depends covering every library the binary needs,
                 contents; installed with dpkg into a throw-away root, it runs and removes
                 cleanly
"""
import argparse
import os
import pathlib
import re
import struct
import subprocess
import sys
import tempfile
import unicodedata
import zlib

# Everything numkit installs, relative to the prefix.
INSTALLED = {
    "bin/numkit",
    "share/man/man1/numkit.1",
    "share/man/zh_CN/man1/numkit.1",
    "share/applications/numkit.desktop",
    "share/icons/hicolor/128x128/apps/numkit.png",
    "share/doc/numkit/README.md",
    "share/doc/numkit/LICENSE",
    "share/doc/numkit/docs/plot.png",
    "share/doc/numkit/docs/accuracy.md",
    "share/doc/numkit/docs/benchmarks.md",
}

faults = []


def check(condition, message):
    if not condition:
        faults.append(message)
    return condition


def run(args, **kw):
    kw.setdefault("stdout", subprocess.PIPE)
    kw.setdefault("stderr", subprocess.PIPE)
    return subprocess.run(args, **kw)


def files_under(root):
    return {str(p.relative_to(root)) for p in pathlib.Path(root).rglob("*") if not p.is_dir()}


def check_version_output(binary, version):
    r = run([binary, "--version"], stdin=subprocess.DEVNULL)
    check(r.returncode == 0, f"{binary} --version: status {r.returncode}")
    check(r.stdout.decode() == f"numkit {version}\n",
          f"{binary} --version printed {r.stdout!r}, not 'numkit {version}'")


def png_pixels(data):
    """Width, height and 0xRRGGBB pixels of an indexed, non-interlaced PNG (every CRC checked)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, chunks = 8, []
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind}"
        chunks.append((kind, body))
        pos += 12 + length
    assert chunks[0][0] == b"IHDR" and chunks[-1][0] == b"IEND"
    width, height, bits, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    assert colour_type == 3 and interlace == 0, "expected an indexed, non-interlaced PNG"
    plte = next(b for k, b in chunks if k == b"PLTE")
    palette = [plte[i] << 16 | plte[i + 1] << 8 | plte[i + 2] for i in range(0, len(plte), 3)]
    raw = zlib.decompress(b"".join(b for k, b in chunks if k == b"IDAT"))
    row_bytes = (width * bits + 7) // 8
    pixels = []
    for y in range(height):
        row = raw[y * (row_bytes + 1):(y + 1) * (row_bytes + 1)]
        assert row[0] == 0, "expected unfiltered rows"
        for x in range(width):
            bit = x * bits
            index = row[1 + bit // 8] >> (8 - bits - bit % 8) & ((1 << bits) - 1)
            pixels.append(palette[index])
    return width, height, pixels


def bmp_pixels(data):
    """Width, height and 0xRRGGBB pixels (top row first) of a bottom-up 24-bit BMP."""
    offset, = struct.unpack("<I", data[10:14])
    width, height = struct.unpack("<ii", data[18:26])
    row = (width * 3 + 3) // 4 * 4
    pixels = []
    for y in range(height - 1, -1, -1):
        for x in range(width):
            b, g, r = data[offset + y * row + 3 * x:offset + y * row + 3 * x + 3]
            pixels.append(r << 16 | g << 8 | b)
    return width, height, pixels


def install_tree(a):
    src = pathlib.Path(a.source)
    with tempfile.TemporaryDirectory(prefix="numkit-install-") as tmp:
        # A staged install, as packagers do it.
        stage = pathlib.Path(tmp, "stage")
        r = run([a.cmake, "--install", a.build, "--prefix", "/usr"],
                env=dict(os.environ, DESTDIR=str(stage)))
        check(r.returncode == 0, f"cmake --install with DESTDIR failed: {r.stderr.decode()}")
        usr = stage / "usr"
        check(files_under(usr) == INSTALLED,
              f"DESTDIR install: {sorted(files_under(usr) ^ INSTALLED)} differ from the list")
        check(not (files_under(stage) - {"usr/" + f for f in INSTALLED}),
              "DESTDIR install put files outside the prefix")
        check(os.access(usr / "bin/numkit", os.X_OK), "bin/numkit is not executable")
        check_version_output(str(usr / "bin/numkit"), a.version)
        for name in ("README.md", "LICENSE"):
            check((usr / "share/doc/numkit" / name).read_bytes() == (src / name).read_bytes(),
                  f"share/doc/numkit/{name} is not the source's {name}")
        # man picks the page by the reader's language (-L: this machine may lack the locale).
        for language, built in (("C", "numkit.1"), ("zh_CN.UTF-8", "numkit.zh_CN.1")):
            r = run(["man", "-L", language, "-w", "numkit"],
                    env=dict(os.environ, MANPATH=str(usr / "share/man")))
            found = pathlib.Path(r.stdout.decode().strip())
            check(r.returncode == 0 and found.is_file()
                  and found.read_bytes() == pathlib.Path(a.build, built).read_bytes(),
                  f"man -L {language} -w numkit finds {found}, not the built {built}")

        # Straight into a prefix of the user's choice.
        opt = pathlib.Path(tmp, "opt", "numkit")
        r = run([a.cmake, "--install", a.build, "--prefix", str(opt)],
                env={k: v for k, v in os.environ.items() if k != "DESTDIR"})
        check(r.returncode == 0, f"cmake --install --prefix failed: {r.stderr.decode()}")
        check(files_under(opt) == INSTALLED,
              f"--prefix install: {sorted(files_under(opt) ^ INSTALLED)} differ from the list")

        # The desktop's icon shows what the plot window's icon shows.
        w, h, png = png_pixels((usr / "share/icons/hicolor/128x128/apps/numkit.png").read_bytes())
        check((w, h) == (128, 128), f"the icon is {w} x {h}, not 128 x 128")
        bw, bh, bmp = bmp_pixels((src / "res/numkit.bmp").read_bytes())
        check((bw, bh) == (w, h) and png == bmp, "the PNG icon's pixels are not res/numkit.bmp's")

    licence = (src / "LICENSE").read_text()
    check(licence.startswith("MIT License") and "Copyright (c) 2026 the numkit developers" in licence,
          "LICENSE is not the MIT licence of the numkit developers")
    check(re.search(r"MIT licen[cs]e.*LICENSE|LICENSE.*MIT licen[cs]e",
                    (src / "README.md").read_text(), re.S | re.I),
          "the README does not name the MIT licence and LICENSE")


def section(text, name):
    """The lines of a rendered man page's section, up to the next heading."""
    m = re.search(rf"^{re.escape(name)}\n(.*?)(?=^\S|\Z)", text, re.M | re.S)
    return m.group(1) if m else ""


# Each page's headings in order, the English ones and their translations.
MAN_PAGES = {
    "numkit.1": ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "SCRIPTED USE",
                 "LONG COMPUTATIONS", "EXIT STATUS", "ENVIRONMENT", "FILES", "BUGS", "COPYRIGHT"],
    "numkit.zh_CN.1": ["名称", "概要", "描述", "选项", "脚本用法", "长时间的计算", "退出状态",
                       "环境变量", "文件", "缺陷", "版权"],
}


def man_page(a):
    answer_files = set()
    for name, headings in MAN_PAGES.items():
        page = pathlib.Path(a.build, name)
        source = page.read_text()
        check("@" not in source.replace("\\(at", ""), f"a placeholder is left in {name}")
        th = next((l for l in source.splitlines() if l.startswith(".TH ")), "")
        check(f'"numkit {a.version}"' in th, f"{name}'s version is not {a.version}: {th}")

        # Chinese has no glyphs on groff's default (PostScript) device: the terminal's only.
        # -k: preconv reads the page's coding line, as man does.
        chinese = name != "numkit.1"
        for device in ([["-Tutf8"]] if chinese else [[], ["-Tutf8"]]):
            r = run(["groff", "-k", "-man", "-ww", "-z", *device, str(page)])
            check(r.returncode == 0 and not r.stderr,
                  f"groff -man -ww -z {' '.join(device)} {name}: {r.stderr.decode()}")

        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
        r = run(["man", "--warnings=w", "-l", str(page)], env=env)
        check(r.returncode == 0 and not r.stderr,
              f"man -l {name}: status {r.returncode}, {r.stderr.decode()}")
        text = r.stdout.decode()
        shown = re.findall(r"^(\S.*)$", text, re.M)[1:-1]  # within the header and footer
        check(shown == headings, f"{name} shows the sections {shown}")
        (_, _, _, options, scripted, _, statuses, environment, _, bugs, _) = headings
        wide = max((sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in l)
                    for l in text.splitlines()), default=0)
        check(wide <= 80, f"{name} renders a line {wide} columns wide in 80")
        tags = r"^ {7}(-[-A-Za-z]+(?:, -[-A-Za-z]+)*)$"  # not a line of text that starts so
        options = re.findall(tags, section(text, options), re.M)
        check(options == ["-h, --help", "-V, --version"], f"{name}'s options: {options}")
        statuses = re.findall(r"^ {7}(\S+)", section(text, statuses), re.M)
        check(statuses == ["0", "1", "2", "128+n"], f"{name}'s exit statuses: {statuses}")
        variables = " ".join(re.findall(r"^ {7}(\S.*)$", section(text, environment), re.M))
        for var in ("LC_ALL", "LC_CTYPE", "LANG", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            check(var in variables.replace(",", " ").split(), f"{name}'s environment lacks {var}")
        check("Accuracy" in section(text, bugs) and "README" in section(text, bugs),
              f"{name}'s bugs do not point to the README's Accuracy section")

        # The example answer file does what the page says it does.
        example = source.split(f'.SH "{scripted}"' if " " in scripted else f".SH {scripted}\n")[1]
        answers = example.split(".nf\n")[1].split(".fi\n")[0]
        answer_files.add(answers)
        r = run([os.path.join(a.build, "numkit")], input=answers.encode())
        out = r.stdout.decode("utf-8", "replace")
        check(r.returncode == 0, f"{name}'s example answer file ends with status {r.returncode}")
        check("该行列式的值是-2.000000" in out and "\\-2.000000" in example,
              f"{name}'s example's determinant is not -2.000000")
        check("所以a=1.0000  b=2.0000  r=1.0000\n\ty=2.0000x+1.0000" in out
              and "a=1.0000 b=2.0000" in example and "y=2.0000x+1.0000" in example,
              f"{name}'s example's fit is not a=1.0000 b=2.0000 r=1.0000")
        check("亲!再见了" in out, f"{name}'s example does not end numkit from the main menu")
    check(len(answer_files) == 1, "the pages' example answer files differ")


def desktop_entry(a):
    entry = pathlib.Path(a.source, "res/numkit.desktop")
    r = run(["desktop-file-validate", str(entry)])
    check(r.returncode == 0 and not r.stdout and not r.stderr,
          f"desktop-file-validate: {(r.stdout + r.stderr).decode()}")
    keys = dict(l.split("=", 1) for l in entry.read_text().splitlines() if "=" in l)
    for key, value in (("Type", "Application"), ("Exec", "numkit"), ("Icon", "numkit"),
                       ("Terminal", "true")):
        check(keys.get(key) == value, f"{key}={keys.get(key)}, not {value}")


def package_names(depends):
    return {alt.split()[0] for dep in depends.split(",") for alt in dep.split("|")}


def owning_package(path):
    """The Debian package that holds a library, its /usr and merged forms both tried."""
    real = os.path.realpath(path)
    candidates = {path, real}
    for p in list(candidates):
        candidates.add(p[4:] if p.startswith("/usr/") else "/usr" + p)
    for p in candidates:
        r = run(["dpkg-query", "-S", p])
        if r.returncode == 0:
            return r.stdout.decode().split(":")[0]
    return None


def debian_package(a):
    arch = run(["dpkg", "--print-architecture"]).stdout.decode().strip()
    with tempfile.TemporaryDirectory(prefix="numkit-deb-") as tmp:
        r = run([a.cpack, "-G", "DEB", "--config", os.path.join(a.build, "CPackConfig.cmake"),
                 "-B", tmp], cwd=a.build)
        if not check(r.returncode == 0, f"cpack failed: {(r.stdout + r.stderr).decode()}"):
            return
        deb = pathlib.Path(tmp, f"numkit_{a.version}_{arch}.deb")
        if not check(deb.exists(), f"no {deb.name}; cpack made {os.listdir(tmp)}"):
            return

        r = run(["dpkg-deb", "--info", str(deb)])
        check(r.returncode == 0, f"dpkg-deb --info: {r.stderr.decode()}")
        fields = dict(re.findall(r"^ (\S+): (.*)$", r.stdout.decode(), re.M))
        for key, value in (("Package", "numkit"), ("Version", a.version), ("Architecture", arch)):
            check(fields.get(key) == value, f"{key}: {fields.get(key)}, not {value}")
        depends = fields.get("Depends", "")
        check(re.search(r"libc6 \(>= [\d.]+\)", depends), f"Depends has no versioned libc6: {depends}")
        if a.sdl2 == "ON":
            check(re.search(r"libsdl2-[\d.-]+ \(>= [\d.]+\)", depends),
                  f"Depends has no versioned libsdl2: {depends}")

        r = run(["dpkg-deb", "--contents", str(deb)])
        lines = r.stdout.decode().splitlines()
        files = {l.split()[-1][len("./usr/"):] for l in lines if not l.startswith("d")}
        check(files == INSTALLED, f"the package holds {sorted(files ^ INSTALLED)} apart from the list")
        check(all(l.split()[1] == "root/root" for l in lines), "a packaged file is not root's")

        # The packaged binary, unpacked.
        unpacked = pathlib.Path(tmp, "x")
        run(["dpkg-deb", "-x", str(deb), str(unpacked)], check=True)
        binary = unpacked / "usr/bin/numkit"
        check_version_output(str(binary), a.version)

        # Every library it needs comes from a package Depends names, so apt on a clean Debian
        # brings them all.
        needed = re.findall(r"NEEDED\s+(\S+)", run(["objdump", "-p", str(binary)]).stdout.decode())
        check(needed, "objdump -p shows no library the binary needs")
        paths = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", str(binary)]).stdout.decode(), re.M))
        named = package_names(depends)
        for lib in needed:
            path = paths.get(lib, "")
            owner = owning_package(path)
            check(owner in named, f"{lib} ({path}) comes from {owner}, which Depends does not name")

        # Installed by dpkg into an empty root (its libraries then come from this machine).
        root = pathlib.Path(tmp, "root")
        for d in ("info", "updates", "triggers"):
            (root / "var/lib/dpkg" / d).mkdir(parents=True)
        for f in ("status", "available"):
            (root / "var/lib/dpkg" / f).touch()
        dpkg = ["dpkg", f"--root={root}", "--log=/dev/null", "--force-not-root"]
        r = run(dpkg + ["--force-depends", "-i", str(deb)])
        check(r.returncode == 0, f"dpkg -i: {(r.stdout + r.stderr).decode()}")
        status = run(dpkg[:2] + ["-s", "numkit"]).stdout.decode()
        check("Status: install ok installed" in status, f"dpkg -s after the install: {status}")
        check(files_under(root / "usr") == INSTALLED, "dpkg -i installed another set of files")
        check_version_output(str(root / "usr/bin/numkit"), a.version)
        r = run(dpkg + ["-r", "numkit"])
        check(r.returncode == 0 and not (root / "usr").exists(),
              f"dpkg -r left {sorted(files_under(root / 'usr')) if (root / 'usr').exists() else ''}")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("check", choices=["InstallTree", "ManPage", "DesktopEntry", "DebianPackage"])
    for opt in ("build", "source", "version", "cmake", "cpack", "sdl2"):
        p.add_argument("--" + opt, required=True)
    a = p.parse_args()
    {"InstallTree": install_tree, "ManPage": man_page, "DesktopEntry": desktop_entry,
     "DebianPackage": debian_package}[a.check](a)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
