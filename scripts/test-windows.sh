#!/usr/bin/env bash
# Cross-builds the Windows DLLs under windows/ with mingw-w64, each in a build
# tree of its own, and runs their tests under wine (the window tests inside
# Xvfb).
#   scripts/test-windows.sh               installs the cross tools, builds, tests
#   scripts/test-windows.sh --no-install  uses what is installed; skips when a
#                                         cross tool is missing
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
  "") bash scripts/install-deps.sh --windows ;;
  --no-install) ;;
  *) echo "usage: test-windows.sh [--no-install]" >&2; exit 2 ;;
esac

for tool in i686-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++-win32 wine wineserver xvfb-run; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "test-windows.sh: $tool not found; the Windows DLLs are not built or tested (skipped)"
    exit 0
  fi
done

root=build-windows
jobs=$(nproc)
# One wine prefix for both trees: a 64-bit prefix runs the 32-bit tests too.
prefix=$PWD/$root/wineprefix

build_and_test() {
  local dll=$1 toolchain=$2
  cmake -S "windows/$dll" -B "$root/$dll" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/cmake/$toolchain" -DRIDGEL_WINEPREFIX="$prefix"
  cmake --build "$root/$dll" -j "$jobs"
  ctest --test-dir "$root/$dll" --output-on-failure
}

build_and_test scanner_bridge mingw-i686.cmake
build_and_test about_box mingw-x86_64.cmake
