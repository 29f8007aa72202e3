#!/usr/bin/env bash
# Cross-builds the Windows DLLs under windows/ with mingw-w64, each in a build
# tree of its own, checks their export and import tables with objdump, and
# runs their tests under wine (the window tests inside Xvfb).
#   scripts/test-windows.sh               installs the cross tools, builds, tests
#   scripts/test-windows.sh --no-install  uses what is installed; skips when a
#                                         cross tool is missing
# The 64-bit DLL's tests run under wine's 64-bit loader alone. The 32-bit
# DLL's tests under wine need a host that runs 32-bit programs: where a small
# 32-bit program does not run (a kernel without 32-bit emulation, or no
# 32-bit wine), they are skipped with the reason, and everything else runs.
# RIDGEL_WINDOWS_NO_32BIT=1 takes that path on any host.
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
export WINEPREFIX=$PWD/$root/wineprefix

build() {
  local dll=$1 toolchain=$2
  cmake -S "windows/$dll" -B "$root/$dll" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/windows/cmake/$toolchain" -DRIDGEL_WINEPREFIX="$WINEPREFIX"
  cmake --build "$root/$dll" -j "$jobs"
}

# The loader a build tree's tests run under, as its configuration found it.
loader_of() {
  sed -n 's/^RIDGEL_WINE_LOADER:FILEPATH=//p' "$root/$1/CMakeCache.txt"
}

# A small console program built with a cross compiler, to find out what the
# host runs: make_probe COMPILER PROGRAM.exe
make_probe() {
  mkdir -p "$(dirname "$2")"
  printf '#include <cstdio>\nint main() { std::puts("probe ran"); return 0; }\n' |
    "$1" -x c++ - -static-libgcc -static-libstdc++ -o "$2"
}

# Runs a probe under a wine loader; succeeds when it ran, else prints why not
# (one line).
run_probe() {
  local loader=$1 exe=$2 output
  if output=$(timeout 600 bash windows/testing/run_under_wine.sh "$loader" "$exe" 2>&1) &&
     grep -qx 'probe ran' <<<"${output//$'\r'/}"; then
    return 0
  fi
  wineserver -k 2>/dev/null || true
  output=$(grep -m1 . <<<"$output" || echo "it printed nothing")
  case "$output" in
    *"Exec format error"*) output="$output; the kernel runs no 32-bit programs" ;;
  esac
  echo "$output"
  return 1
}

build scanner_bridge mingw-i686.cmake
build about_box mingw-x86_64.cmake

probe64=$root/probe/probe64.exe
probe32=$root/probe/probe32.exe
make_probe x86_64-w64-mingw32-g++-win32 "$probe64"
make_probe i686-w64-mingw32-g++-win32 "$probe32"

loader64=$(loader_of about_box)
if ! why=$(run_probe "$loader64" "$probe64"); then
  echo "test-windows.sh: wine's 64-bit loader ($loader64) does not run a 64-bit program: $why" >&2
  exit 1
fi

run32=1
if [ "${RIDGEL_WINDOWS_NO_32BIT:-0}" = 1 ]; then
  run32=0
  why="RIDGEL_WINDOWS_NO_32BIT=1 treats this host as one without 32-bit execution"
elif ! why=$(run_probe "$(loader_of scanner_bridge)" "$probe32"); then
  run32=0
  why="this host cannot run 32-bit programs ($why)"
fi

if [ "$run32" -eq 1 ]; then
  ctest --test-dir "$root/scanner_bridge" --output-on-failure
else
  echo "test-windows.sh: the 32-bit scanner bridge's tests under wine are skipped: $why"
  ctest --test-dir "$root/scanner_bridge" --output-on-failure -LE '^wine$'
fi
ctest --test-dir "$root/about_box" --output-on-failure
