#!/usr/bin/env bash
# CI fuzzing: builds the libFuzzer targets (clang, ASan+UBSan) in
# build-fuzz/, replays every saved regression input, then runs every target
# for a short fixed time from its seeds (its regression inputs, the test
# fixtures and the peer templates of the data folder when present: as for
# the tests, $RIDGEL_DATA_DIR, else ../shared/data).
#   scripts/fuzz-ci.sh                 FUZZ_SECONDS per target (default 15)
#   FUZZ_SECONDS=600 scripts/fuzz-ci.sh
# Other folders and targets (the script's tests use these):
#   FUZZ_BUILD_DIR        the build folder (default build-fuzz); its fuzz/
#                         folder holds the target binaries
#   FUZZ_TARGETS          the targets to run, separated by spaces (default:
#                         every fuzz/*_fuzz.cpp)
#   FUZZ_REGRESSIONS_DIR  the saved regression inputs, one folder a target
#                         (default fuzz/regressions)
# A fault fails the script once every target has run, naming the target: a
# crash, leak or time-out in the replay of a saved input or in the fuzzing
# run. Its input is left in the build folder's findings/ (where findings of
# earlier runs stay, and do not count again), never in the checkout.
set -euo pipefail
# A relative RIDGEL_DATA_DIR or folder above is taken from the folder the
# script was started in, once: the tests and tools run in folders of their own.
if [ -n "${RIDGEL_DATA_DIR:-}" ]; then
  RIDGEL_DATA_DIR=$(realpath -m -- "$RIDGEL_DATA_DIR")
  export RIDGEL_DATA_DIR
fi
build="build-fuzz"
regressions_dir="fuzz/regressions"
[ -n "${FUZZ_BUILD_DIR:-}" ] && build=$(realpath -m -- "$FUZZ_BUILD_DIR")
[ -n "${FUZZ_REGRESSIONS_DIR:-}" ] && regressions_dir=$(realpath -m -- "$FUZZ_REGRESSIONS_DIR")
cd "$(dirname "$0")/.."

seconds="${FUZZ_SECONDS:-15}"
jobs=$(nproc)

bash scripts/install-deps.sh

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIDGEL_FUZZ=ON
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

targets="${FUZZ_TARGETS:-$(cd fuzz && ls *_fuzz.cpp | sed 's/\.cpp$//')}"
data="${RIDGEL_DATA_DIR:-../shared/data}/peer-templates"
if [ -d "$data" ]; then
  echo "fuzz-ci: template seeds from $data"
else
  echo "fuzz-ci: no peer templates at $data (RIDGEL_DATA_DIR); the template targets start from their other seeds"
fi
findings="$build/findings"
work="$build/fuzz-corpus"
rm -rf "$work"
mkdir -p "$findings" "$work"

seeds_of() {
  case "$1" in
    template_*|graph_layout_fuzz|second_stage_fuzz)
      [ -d "$data" ] && find "$data" -type f ! -name '*.json' | head -n 200 ;;
    bmp_reader_fuzz|scrambled_image_fuzz|image_format_fuzz)
      find tests/frontend/capture/data -name '*.bmp' ;;
  esac
  # Targets without fixtures keep their starting inputs in fuzz/seeds/.
  [ -d "fuzz/seeds/$1" ] && find "fuzz/seeds/$1" -type f
  return 0
}

# Each target fuzzes in a process of its own, up to one a core at a time;
# its lines are printed together, in the targets' order, once all are done.
# A saved input that fails in the replay ends the target's job (its status
# fails the script) before it fuzzes: fuzzing would stop at once on that input.
fuzz_target() {
  local target="$1" binary="$build/fuzz/$1"
  local regressions="$regressions_dir/$target" corpus="$work/$target"
  local replay="$work/$target.replay" status=0
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    echo "== $target: replaying $(ls "$regressions" | wc -l) regression inputs"
    "$binary" -runs=0 -timeout=25 -rss_limit_mb=2048 -artifact_prefix="$findings/$target-" \
      "$regressions" >"$replay" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
      cat "$replay"
      echo "== $target: a regression input failed (exit status $status); not fuzzed"
      return "$status"
    fi
    tail -n 1 "$replay"
  fi
  mkdir -p "$corpus"
  seeds_of "$target" | while read -r seed; do
    cp "$seed" "$corpus/$(basename "$(dirname "$seed")")_$(basename "$seed")"
  done
  [ -d "$regressions" ] && cp -r "$regressions/." "$corpus/"
  echo "== $target: fuzzing for ${seconds}s from $(ls "$corpus" | wc -l) seeds"
  "$binary" -max_len=65536 -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/$target-" "$corpus" >"$work/$target.fuzz" 2>&1 || status=$?
  grep -E '^(Done|stat::)' "$work/$target.fuzz" || true
  return "$status"
}

# The exit status of every target's job, by its process id.
declare -A job_status=()
wait_for_one_job() {
  local pid status=0
  wait -n -p pid || status=$?
  job_status[$pid]=$status
}

skipped=0
ran=()
pids=()
for target in $targets; do
  if [ ! -x "$build/fuzz/$target" ]; then
    # A target named on purpose must be there; of the default list, only
    # java_arguments_fuzz may be missing (it needs a JDK).
    if [ -n "${FUZZ_TARGETS:-}" ] && [ ! -e "fuzz/$target.cpp" ] && [ ! -e "$build/fuzz/$target" ]; then
      echo "fuzz-ci: no fuzz target $target" >&2
      exit 2
    fi
    echo "== $target: not built here (java_arguments_fuzz needs a JDK)"
    skipped=$((skipped + 1))
    continue
  fi
  # Findings of an earlier run stay where they are; only what this run
  # writes (new, or an earlier one found again) counts.
  touch "$work/$target.started"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait_for_one_job; done
  fuzz_target "$target" >"$work/$target.log" 2>&1 &
  ran+=("$target")
  pids+=("$!")
done
failed=0
for i in "${!ran[@]}"; do
  target=${ran[$i]}
  pid=${pids[$i]}
  if [ -z "${job_status[$pid]+set}" ]; then
    status=0
    wait "$pid" || status=$?
    job_status[$pid]=$status
  fi
  cat "$work/$target.log"
  # A slow unit (over 10 s, under the time-out) is a note, not a fault: on a
  # busy machine any input may take that long.
  found=$(find "$findings" -name "$target-*" ! -name "$target-slow-unit-*" -newer "$work/$target.started" | tr '\n' ' ')
  slow=$(find "$findings" -name "$target-slow-unit-*" -newer "$work/$target.started" | tr '\n' ' ')
  [ -z "$slow" ] || echo "fuzz-ci: $target ran slowly on: $slow"
  if [ -n "$found" ]; then
    echo "fuzz-ci: $target found a fault: $found" >&2
    failed=$((failed + 1))
  elif [ "${job_status[$pid]}" -ne 0 ]; then
    echo "fuzz-ci: $target failed with exit status ${job_status[$pid]}" >&2
    failed=$((failed + 1))
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz-ci: $((${#ran[@]} - failed)) passed, $failed failed, $skipped not built"
  exit 1
fi
echo "fuzz-ci: every target ran ${seconds}s without a finding"
echo "fuzz-ci: ${#ran[@]} passed, 0 failed, $skipped not built"
