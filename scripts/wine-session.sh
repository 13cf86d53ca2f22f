#!/usr/bin/env bash
# Runs a command inside a throw-away wine session: a fresh prefix, its server started and
# the prefix booted first, everything stopped and removed after. Prepared this way, a Windows
# program starts in hundredths of a second; otherwise wine's service processes inherit each
# test's pipes and every test waits seconds for them.
set -euo pipefail

prefix=$(mktemp -d "${TMPDIR:-/tmp}/numkit-wine.XXXXXX")
export WINEPREFIX="$prefix"
export WINEDEBUG=-all                                  # no hints on stderr
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"  # no installer dialogs, no crash dumps
export NUMKIT_WINE=/usr/lib/wine/wine64

cleanup() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT

wineserver -p </dev/null >/dev/null 2>&1
"$NUMKIT_WINE" wineboot -i </dev/null >/dev/null 2>&1
"$@"
