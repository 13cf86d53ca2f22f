#!/usr/bin/env bash
# Runs a command inside a wine session (scripts/wine-session.sh) that shows its windows on an
# X display of its own: an Xvfb started here and stopped after. wine decides on a display when
# the session starts, so DISPLAY is set before it. Without a window manager wine takes 2 s to
# close a window unless it manages the windows itself (Managed=N): 2-13 ms then.
# Without Xvfb the session has no display and the window tests skip.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
unset DISPLAY WAYLAND_DISPLAY

xvfb=
dir=$(mktemp -d "${TMPDIR:-/tmp}/numkit-xvfb.XXXXXX")
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

if command -v Xvfb >/dev/null 2>&1; then
  # -displayfd: the server picks a free display number and writes it once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" \
    </dev/null >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 200); do
    if grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; then
      export DISPLAY=":$(head -n 1 "$dir/display")"
      break
    fi
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
fi

"$here/wine-session.sh" sh -c '
  "$NUMKIT_WINE" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f \
    </dev/null >/dev/null 2>&1
  "$@"' sh "$@"
