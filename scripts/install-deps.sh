#!/usr/bin/env bash
# Installs every Debian package needed to build and test the project.
#   scripts/install-deps.sh             the Linux library, its tests and tools
#                                       (clang and its runtimes: the fuzz targets)
#   scripts/install-deps.sh --windows   also the mingw-w64 cross compilers, wine
#                                       (32- and 64-bit) and Xvfb for the
#                                       Windows DLLs under windows/
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

windows=0
case "${1:-}" in
  "") ;;
  --windows) windows=1 ;;
  *) echo "usage: install-deps.sh [--windows]" >&2; exit 2 ;;
esac

packages=(
  cmake g++ make pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libqhull-dev libusb-dev libssl-dev
  default-jdk-headless
  binutils
  python3
  clang libclang-rt-14-dev
)

if [ "$windows" -eq 1 ]; then
  # The win32 thread model needs no winpthread DLL beside the cross-built DLLs.
  packages+=(
    g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 binutils-mingw-w64
    wine wine64 wine32:i386
    xvfb xauth
  )
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif command -v sudo >/dev/null 2>&1; then
  sudo_cmd=(sudo)
else
  echo "install-deps.sh: run as root or install sudo" >&2
  exit 1
fi

need_update=0
# wine32 runs the 32-bit DLLs and comes from the i386 architecture.
if [ "$windows" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ "$need_update" -eq 0 ]; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
