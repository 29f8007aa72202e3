#!/usr/bin/env bash
# The demo: installs what the build needs, builds the library and its tools
# in release, makes synthetic fingerprints (several impressions of several
# fingers) and runs extraction, verification and identification on them
# through the C API. When the FVC2002 DB1_B set is found (../shared/data or
# $RIDGEL_DATA_DIR), a short evaluation on it follows.
#   bash scripts/demo.sh
set -euo pipefail
# A relative RIDGEL_DATA_DIR is taken from the folder the script was started
# in, once: the tests and tools run in folders of their own.
if [ -n "${RIDGEL_DATA_DIR:-}" ]; then
  RIDGEL_DATA_DIR=$(realpath -m -- "$RIDGEL_DATA_DIR")
  export RIDGEL_DATA_DIR
fi
cd "$(dirname "$0")/.."

build=build-demo
work="$build/demo-data"
jobs=$(nproc)

echo "== Installing the build dependencies =="
bash scripts/install-deps.sh

echo "== Building (release) =="
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRIDGEL_BUILD_TESTS=OFF -DRIDGEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
echo "built $build/libridgeljava.so and the tools in $build/tools"

echo
echo "== Making synthetic fingerprints =="
rm -rf "$work"
"$build/tools/ridgel-synth" "$work/synthetic" --fingers 4 --impressions 4 --seed 1 --size 300x400

echo
# Exits non-zero (and so ends the demo) on any unexpected error.
"$build/tools/ridgel-demo" "$work/synthetic"

data="${RIDGEL_DATA_DIR:-../shared/data}"
db1="$data/fvc2002/DB1_B"
if [ -d "$db1" ]; then
  echo
  echo "== Evaluation on FVC2002 DB1_B (FVC protocol) =="
  "$build/tools/ridgel-eval" extract "$db1" "$work/db1_b" | sed -n '/^summary/,$p'
  "$build/tools/ridgel-eval" match "$work/db1_b" --protocol fvc
else
  echo
  echo "(FVC2002 DB1_B not found at $db1: evaluation on real fingerprints skipped)"
fi
