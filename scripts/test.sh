#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test.
#   scripts/test.sh                      release build with debug info, whole suite
#   scripts/test.sh --sanitize address   ASan+UBSan build, whole suite
#   scripts/test.sh --sanitize thread    TSan build, the concurrency tests
set -euo pipefail
# A relative RIDGEL_DATA_DIR is taken from the folder the script was started
# in, once: the tests and tools run in folders of their own.
if [ -n "${RIDGEL_DATA_DIR:-}" ]; then
  RIDGEL_DATA_DIR=$(realpath -m -- "$RIDGEL_DATA_DIR")
  export RIDGEL_DATA_DIR
fi
cd "$(dirname "$0")/.."

sanitize=""
if [ "${1:-}" = "--sanitize" ]; then
  sanitize="${2:?address or thread}"
fi

bash scripts/install-deps.sh

jobs=$(nproc)
build="build"
ctest_args=(--output-on-failure -j "$jobs" --timeout 900)
case "$sanitize" in
  "") ;;
  address)
    build="build-asan"
    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    ;;
  thread)
    build="build-tsan"
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
    ctest_args+=(-L concurrency)
    ;;
  *) echo "unknown sanitizer: $sanitize" >&2; exit 2 ;;
esac

build_type=RelWithDebInfo
[ -n "$sanitize" ] && build_type=Debug
# A sanitizer build gets optimisation so the suite stays fast.
extra_flags=()
[ -n "$sanitize" ] && extra_flags=(-DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1")

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$build_type" -DRIDGEL_SANITIZE="$sanitize" "${extra_flags[@]}"
cmake --build "$build" -j "$jobs"

# The suite's status is the script's; the closing lines say what was skipped.
log="$build/ctest-last-run.log"
status=0
ctest --test-dir "$build" "${ctest_args[@]}" 2>&1 | tee "$log" || status=$?

skipped=$(grep -c ' (Skipped)$' "$log" || true)
disabled=$(grep -c ' (Disabled)$' "$log" || true)
data="${RIDGEL_DATA_DIR:-../shared/data}"
echo
if [ "$skipped" -eq 0 ]; then
  echo "No test skipped."
elif [ ! -d "$data" ] && [ -n "${RIDGEL_DATA_DIR:-}" ]; then
  echo "$skipped tests skipped: FVC data not found at $data (RIDGEL_DATA_DIR)."
elif [ ! -d "$data" ]; then
  echo "$skipped tests skipped: FVC data not found at $data; put it there or set RIDGEL_DATA_DIR."
else
  echo "$skipped tests skipped:"
fi
# Each skipped test with the reason its output gives, which CTest keeps in
# its log file only.
if [ "$skipped" -gt 0 ]; then
  python3 scripts/list-skipped-tests.py "$log" "$build/Testing/Temporary/LastTest.log" || true
fi
if [ "$disabled" -gt 0 ]; then
  echo "$disabled tests disabled in this build (listed above as Disabled)."
fi
exit "$status"
