#!/usr/bin/env bash
# Cross-builds the Windows DLLs under windows/ with mingw-w64, each in a build
# tree of its own, checks their export and import tables with objdump, and
# runs their tests under wine (the window tests inside Xvfb).
#   scripts/test-windows.sh               installs the cross tools, builds, tests
#   scripts/test-windows.sh --no-install  uses what is installed; skips when a
#                                         cross tool is missing
# The 64-bit DLL's tests run under wine's 64-bit loader alone. The 32-bit
# DLL's tests under wine need a host that runs 32-bit programs: on a host
# without a 32-bit wine, or whose kernel refuses 32-bit programs (no 32-bit
# emulation: a small 32-bit program fails with "Exec format error"), they are
# skipped with the reason, and everything else runs. Any other failure of
# that small program (a timeout, a broken wine prefix, a wrong output) fails
# the script. RIDGEL_WINDOWS_NO_32BIT=1 takes the skipping path on any host.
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
# (one line: the exit status and the first line of its output).
run_probe() {
  local loader=$1 exe=$2 output status=0
  output=$(timeout 600 bash windows/testing/run_under_wine.sh "$loader" "$exe" 2>&1) || status=$?
  if [ "$status" -eq 0 ] && grep -qx 'probe ran' <<<"${output//$'\r'/}"; then
    return 0
  fi
  wineserver -k 2>/dev/null || true
  case "$status" in
    0) status="exit status 0 without the expected output" ;;
    124) status="no answer within 600 s" ;;
    *) status="exit status $status" ;;
  esac
  echo "$status: $(grep -m1 . <<<"$output" || echo "it printed nothing")"
  return 1
}

# The 32-bit wine Debian installs (install-deps.sh --windows); without it
# the wine command falls back to the 64-bit loader, which runs no 32-bit
# program.
wine32_package=wine32:i386
have_wine32() {
  dpkg-query -W -f='${Status}' "$wine32_package" 2>/dev/null | grep -q 'install ok installed'
}

# The kernel's answer to a 32-bit program when it has no 32-bit emulation
# (ENOEXEC), as the shell that started it reports it.
kernel_refused() {
  case "$1" in
    *"Exec format error"* | *"cannot execute binary file"*) return 0 ;;
  esac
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
elif ! have_wine32; then
  run32=0
  why="this host cannot run 32-bit programs: no 32-bit wine is installed ($wine32_package)"
elif ! why=$(run_probe "$(loader_of scanner_bridge)" "$probe32"); then
  if ! kernel_refused "$why"; then
    echo "test-windows.sh: wine's 32-bit loader ($(loader_of scanner_bridge)) does not run a" \
      "32-bit program, on a host that has a 32-bit wine and whose kernel did not refuse it: $why" >&2
    exit 1
  fi
  run32=0
  why="this host cannot run 32-bit programs: the kernel refuses them, it has no 32-bit emulation ($why)"
fi

if [ "$run32" -eq 1 ]; then
  ctest --test-dir "$root/scanner_bridge" --output-on-failure
else
  echo "test-windows.sh: the 32-bit scanner bridge's tests under wine are skipped: $why"
  ctest --test-dir "$root/scanner_bridge" --output-on-failure -LE '^wine$'
fi
status=0
ctest --test-dir "$root/about_box" --output-on-failure || status=$?
# The skip is said again last, where the run's closing lines are read.
if [ "$run32" -eq 0 ]; then
  echo
  echo "test-windows.sh: the 32-bit scanner bridge's tests under wine were skipped: $why"
fi
exit "$status"
