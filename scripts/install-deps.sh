#!/usr/bin/env bash
# Installs, through apt-get, only the Debian packages numkit's build and tests need and this
# machine lacks. Safe to run again: with everything present it does nothing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libsdl2-dev
  xvfb xauth libx11-dev libxtst-dev
  python3-numpy python3-mpmath libopenblas0-pthread
  python3-pyte locales tmux
  clang libclang-rt-14-dev
  dpkg-dev groff man-db desktop-file-utils
)
# numkit.exe and its tests under wine (WINDOWS=0 leaves them out).
if [ "${WINDOWS:-1}" != 0 ]; then
  packages+=(g++-mingw-w64-x86-64-posix wine wine64)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
