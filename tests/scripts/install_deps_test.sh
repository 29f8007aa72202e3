#!/usr/bin/env bash
# install-deps.sh against a stand-in package manager: apt-get fails twice on a
# held lock, with the message in the caller's language (German here) unless it
# runs in the C locale, then succeeds. The script must recognise the lock,
# wait, and install what dpkg-query reports missing. No real package manager
# is called.
#   install_deps_test.sh PROJECT_SOURCE_DIR
set -uo pipefail
source_dir=${1:?project source folder}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fake="$work/bin"
mkdir -p "$fake"

# Every package is reported as not installed.
cat >"$fake/dpkg-query" <<'FAKE'
#!/bin/sh
exit 1
FAKE

# sudo as a pass-through, for a run that is not root.
cat >"$fake/sudo" <<'FAKE'
#!/bin/sh
[ "$1" = -n ] && shift
exec "$@"
FAKE

cat >"$fake/apt-get" <<'FAKE'
#!/bin/sh
calls="$FAKE_APT_STATE/calls"
n=$(cat "$calls" 2>/dev/null || echo 0)
echo $((n + 1)) >"$calls"
echo "LC_ALL=${LC_ALL:-} $*" >>"$FAKE_APT_STATE/log"
if [ "$n" -lt 2 ]; then
  if [ "${LC_ALL:-}" = C ]; then
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  else
    echo "E: Sperre /var/lib/apt/lists/lock konnte nicht erlangt werden. Sie wird von Prozess 4242 (apt-get) gehalten." >&2
  fi
  exit 100
fi
exit 0
FAKE
chmod +x "$fake"/*

mkdir -p "$work/state"
out="$work/out"
status=0
FAKE_APT_STATE="$work/state" PATH="$fake:$PATH" LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 LANGUAGE=de \
  bash "$source_dir/scripts/install-deps.sh" >"$out" 2>&1 || status=$?

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

[ "$status" -eq 0 ] || fail "install-deps.sh exited $status"
grep -q 'waiting up to' "$out" || fail "no word of the wait on a held lock"
grep -q '^LC_ALL=C update' "$work/state/log" || fail "apt-get update not run in the C locale"
grep -q '^LC_ALL=C install .*libfftw3-dev' "$work/state/log" || fail "the missing packages were not installed"
grep -v '^LC_ALL=C ' "$work/state/log" && fail "apt-get run outside the C locale"
[ "$(cat "$work/state/calls")" -eq 4 ] || fail "apt-get called $(cat "$work/state/calls") times, expected 4"

if [ "$failures" -ne 0 ]; then
  echo "--- install-deps.sh said:"; cat "$out"
  echo "--- apt-get calls:"; cat "$work/state/log"
fi
echo "$((failures == 0 ? 1 : 0)) passed, $((failures == 0 ? 0 : 1)) failed"
[ "$failures" -eq 0 ]
