#!/usr/bin/env bash
# Installs, through apt-get, only the Debian packages numkit needs for what is asked and this
# machine lacks. Safe to run again: with everything present it does nothing.
#
#   install-deps.sh run      building numkit and running it (`make run`)
#   install-deps.sh windows  the above, and numkit.exe's cross-build (mingw-w64, and wine,
#                            which runs the Windows tests' discovery at build time)
#   install-deps.sh fuzz     the above run set, and clang with libFuzzer
#   install-deps.sh test     everything `make test` runs (the default); WINDOWS=0 leaves out
#                            the Windows set, FUZZ=0 the fuzzer's
set -euo pipefail

# numkit itself: the compiler, the build, SDL2 for the plot window (and Xlib, whose handlers
# keep a lost display from ending numkit), and Boost's header-only big integers for the exact
# results of small orders (numkit.exe takes the same headers).
run=(cmake g++ make pkg-config libsdl2-dev libx11-dev libboost-dev)
windows=(g++-mingw-w64-x86-64-posix wine wine64)
fuzz=(clang libclang-rt-14-dev)
# The suite: GoogleTest, the window's tests on Xvfb (XTEST types into it), the references
# (numpy, mpmath), the terminal emulator and locales of the terminal tests, the package and
# install checks; threadpoolctl names the OpenBLAS kernel numpy ran in the benchmark.
tests=(
  libgtest-dev
  xvfb xauth libxtst-dev
  python3-numpy python3-mpmath libopenblas0-pthread python3-threadpoolctl
  python3-pyte locales tmux
  dpkg-dev groff man-db desktop-file-utils
)

packages=("${run[@]}")
for set in "${@:-test}"; do
  case "$set" in
    run) ;;
    windows) packages+=("${windows[@]}" libgtest-dev) ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    test)
      packages+=("${tests[@]}")
      [ "${WINDOWS:-1}" != 0 ] && packages+=("${windows[@]}")
      [ "${FUZZ:-1}" != 0 ] && packages+=("${fuzz[@]}")
      ;;
    *) echo "install-deps.sh: unknown set '$set' (run, windows, fuzz, test)" >&2; exit 2 ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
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
