#!/usr/bin/env bash
# fuzz-ci.sh over tiny libFuzzer targets built in a temporary folder (clang,
# as for the real targets), with stand-ins for cmake and dpkg-query so that
# nothing of the project is built and no package manager runs:
#   replay_crash  aborts on its saved input;
#   replay_leak   leaks on its saved input;
#   fuzz_crash    crashes on the first input the fuzzer makes;
#   broken        not a fuzzer: exits 3 at once, leaving no finding;
#   clean         never fails.
# Every fault fails the script naming its target, the input it failed on
# stays in the build folder's findings/ and never in the checkout, and a
# run of the clean target alone passes.
#   fuzz_ci_test.sh PROJECT_SOURCE_DIR
# Exits 77 (skipped) where clang cannot build a libFuzzer target.
set -uo pipefail
source_dir=${1:?project source folder}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build="$work/build"
regressions="$work/regressions"
fake="$work/bin"
mkdir -p "$build/fuzz" "$fake" "$regressions/replay_crash" "$regressions/replay_leak" "$regressions/clean"

cat >"$work/target.cpp" <<'SOURCE'
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool marked = size == 4 && std::memcmp(data, MARK, 4) == 0;
#if defined(CRASH_ON_MARK)
  if (marked) std::abort();
#elif defined(LEAK_ON_MARK)
  if (marked) {
    char* volatile lost = static_cast<char*>(std::malloc(64));
    lost[0] = 1;
  }
#elif defined(CRASH_ON_ANY_INPUT)
  if (size > 0) std::abort();
#endif
  (void)marked;
  return 0;
}
SOURCE
build_target() {
  clang++ -g -fsanitize=fuzzer,address,undefined -DMARK='"SAVE"' "$2" "$work/target.cpp" \
    -o "$build/fuzz/$1" >"$work/compile.log" 2>&1
}
if ! build_target clean -DNOTHING; then
  echo "clang++ cannot build a libFuzzer target here; skipped:"
  cat "$work/compile.log"
  exit 77
fi
build_target replay_crash -DCRASH_ON_MARK || { cat "$work/compile.log"; exit 1; }
build_target replay_leak -DLEAK_ON_MARK || { cat "$work/compile.log"; exit 1; }
build_target fuzz_crash -DCRASH_ON_ANY_INPUT || { cat "$work/compile.log"; exit 1; }
printf '#!/bin/sh\nexit 3\n' >"$build/fuzz/broken"
chmod +x "$build/fuzz/broken"

# Each target with a saved input that passes; the replay targets also with
# the one that fails.
for target in replay_crash replay_leak clean; do
  printf 'fine' >"$regressions/$target/fine"
done
printf 'SAVE' >"$regressions/replay_crash/save"
printf 'SAVE' >"$regressions/replay_leak/save"
saved_sha1=$(printf 'SAVE' | sha1sum | cut -d' ' -f1)

cat >"$fake/cmake" <<'FAKE'
#!/bin/sh
exit 0
FAKE
cat >"$fake/dpkg-query" <<'FAKE'
#!/bin/sh
printf 'install ok installed'
FAKE
chmod +x "$fake"/*

# run TARGETS: fuzz-ci.sh over the targets, one job at a time (nproc follows
# OMP_NUM_THREADS), so that the script also waits for jobs before the last.
run() {
  status=0
  PATH="$fake:$PATH" OMP_NUM_THREADS=1 FUZZ_SECONDS=2 RIDGEL_DATA_DIR="$work/no-data" \
    FUZZ_BUILD_DIR="$build" FUZZ_REGRESSIONS_DIR="$regressions" FUZZ_TARGETS="$1" \
    bash "$source_dir/scripts/fuzz-ci.sh" >"$work/out" 2>&1 || status=$?
  out=$(cat "$work/out")
}

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
said() { grep -q -- "$1" <<<"$out"; }

run "replay_crash replay_leak fuzz_crash broken clean"
[ "$status" -eq 1 ] || fail "faults: exited $status, expected 1"
said "fuzz-ci: replay_crash found a fault: $build/findings/replay_crash-crash-$saved_sha1 $" ||
  fail "the crash of a saved input is not named with its input in findings/"
said "fuzz-ci: replay_leak found a fault: $build/findings/replay_leak-leak-$saved_sha1 $" ||
  fail "the leak of a saved input is not named with its input in findings/"
said "fuzz-ci: fuzz_crash found a fault: $build/findings/fuzz_crash-crash-" ||
  fail "the crash found while fuzzing is not named"
said "fuzz-ci: broken failed with exit status 3" || fail "a job that failed without a finding is not named"
said "replay_crash: fuzzing" && fail "replay_crash fuzzed after its saved input crashed"
said "== clean: fuzzing for 2s" || fail "clean did not fuzz"
said "clean found\|clean failed" && fail "clean counted as failed"
said "fuzz-ci: 1 passed, 4 failed, 0 not built" || fail "faults: wrong closing line"
for artifact in crash leak; do
  [ -e "$source_dir/$artifact-$saved_sha1" ] && fail "$artifact-$saved_sha1 left in the checkout"
done
faults_out=$out

run "clean"
[ "$status" -eq 0 ] || fail "clean alone: exited $status"
said "fuzz-ci: 1 passed, 0 failed, 0 not built" || fail "clean alone: wrong closing line"

run "clean no_such_fuzz"
[ "$status" -eq 2 ] || fail "a misspelt target: exited $status, expected 2"
said "fuzz-ci: no fuzz target no_such_fuzz" || fail "a misspelt target is not named"

if [ "$failures" -ne 0 ]; then
  echo "--- fuzz-ci.sh over the faulty targets said:"; echo "$faults_out"
  echo "--- fuzz-ci.sh over the clean target said:"; echo "$out"
fi
echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ "$failures" -eq 0 ]
