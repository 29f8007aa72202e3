#!/usr/bin/env bash
# install-deps.sh run by a user without root, against stand-ins for id, dpkg,
# dpkg-query, apt-get and sudo on a PATH that holds nothing else but a few
# plain tools, so that it behaves the same whoever runs the test and whatever
# is installed. No real package manager is called.
#   - everything installed, no sudo: exits 0 and calls no apt-get;
#   - a package missing, no sudo: exits 1 naming it and the command to run;
#   - a package missing, with sudo: installs just that package through sudo.
#   install_deps_without_root_test.sh PROJECT_SOURCE_DIR
set -uo pipefail
source_dir=${1:?project source folder}
bash_exe=$(command -v bash)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
cases=0
passed=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Makes the stand-in folder $work/CASE/bin: every package installed but those
# in MISSING, the i386 architecture enabled, and sudo only when WITH_SUDO=1.
stand_ins() {
  local bin=$work/$1/bin
  mkdir -p "$bin"
  for tool in cat env grep mktemp rm sleep; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
  done
  cat >"$bin/id" <<'FAKE'
#!/bin/sh
[ "$1" = -u ] && echo 1000 && exit 0
echo "uid=1000(dev) gid=1000(dev)"
FAKE
  cat >"$bin/dpkg-query" <<FAKE
#!/bin/sh
# dpkg-query -W -f=FORMAT PACKAGE
for p in $2; do [ "\$3" = "\$p" ] && exit 1; done
printf 'install ok installed'
FAKE
  cat >"$bin/dpkg" <<'FAKE'
#!/bin/sh
[ "$1" = --print-foreign-architectures ] && echo i386 && exit 0
echo "dpkg $*" >>"${0%/bin/dpkg}/calls"
FAKE
  cat >"$bin/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get $*" >>"${0%/bin/apt-get}/calls"
FAKE
  if [ "${3:-0}" -eq 1 ]; then
    cat >"$bin/sudo" <<'FAKE'
#!/bin/sh
echo "sudo $1" >>"${0%/bin/sudo}/calls"
exec "$@"
FAKE
  fi
  chmod +x "$bin"/*
  touch "$work/$1/calls"
}

# run CASE [ARGS...]: install-deps.sh with the stand-ins alone on PATH.
run() {
  local name=$1
  shift
  status=0
  PATH="$work/$name/bin" "$bash_exe" "$source_dir/scripts/install-deps.sh" "$@" \
    >"$work/$name/out" 2>&1 || status=$?
  out=$(cat "$work/$name/out")
  calls=$(cat "$work/$name/calls")
}

check() {
  local name=$1 before=$failures
  shift
  cases=$((cases + 1))
  "$@"
  if [ "$failures" -eq "$before" ]; then
    passed=$((passed + 1))
  else
    echo "--- $name: install-deps.sh said:"; echo "$out"
    echo "--- calls:"; echo "$calls"
  fi
}

all_installed() {
  [ "$status" -eq 0 ] || fail "everything installed: exited $status"
  [ -z "$calls" ] || fail "everything installed: the package manager was called"
  [ -z "$out" ] || fail "everything installed: said something"
}
stand_ins installed "" 0
run installed
check installed all_installed
stand_ins installed-windows "" 0
run installed-windows --windows
check installed-windows all_installed

missing_without_sudo() {
  [ "$status" -eq 1 ] || fail "missing, no sudo: exited $status, expected 1"
  [ -z "$calls" ] || fail "missing, no sudo: the package manager was called"
  grep -q 'missing: libfftw3-dev libqhull-dev$' <<<"$out" || fail "missing, no sudo: the packages are not named"
  grep -q 'apt-get install --no-install-recommends libfftw3-dev libqhull-dev$' <<<"$out" ||
    fail "missing, no sudo: no command to install them"
}
stand_ins missing "libfftw3-dev libqhull-dev" 0
run missing
check missing missing_without_sudo

missing_with_sudo() {
  [ "$status" -eq 0 ] || fail "missing, with sudo: exited $status"
  grep -q '^apt-get update' <<<"$calls" || fail "missing, with sudo: no apt-get update"
  grep -q '^apt-get install -y -qq --no-install-recommends libfftw3-dev$' <<<"$calls" ||
    fail "missing, with sudo: libfftw3-dev alone not installed"
  [ "$(grep -c '^sudo env$' <<<"$calls")" -eq 2 ] || fail "missing, with sudo: apt-get not run through sudo"
}
stand_ins missing-sudo "libfftw3-dev" 1
run missing-sudo
check missing-sudo missing_with_sudo

echo "$passed passed, $((cases - passed)) failed"
[ "$failures" -eq 0 ]
