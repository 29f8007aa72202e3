#!/usr/bin/env bash
# install-deps.sh run by a user without root (and once as root), against
# stand-ins for id, dpkg, dpkg-query, apt-get and sudo on a PATH that holds
# nothing else but a few plain tools, so that it behaves the same whoever runs
# the test and whatever is installed; without a terminal, as in CI. No real
# package manager is called.
#   - everything installed, no sudo: says so in one line, exits 0 and calls
#     no apt-get;
#   - packages missing, no sudo, or a sudo that wants a password: exits 1
#     naming them, why it cannot install and the command to run;
#   - a package missing, with sudo: installs just that package through sudo;
#   - packages missing, as root: installs them without sudo.
#   install_deps_without_root_test.sh PROJECT_SOURCE_DIR
set -uo pipefail
source_dir=${1:?project source folder}
bash_exe=$(command -v bash)
setsid_exe=$(command -v setsid)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
cases=0
passed=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# stand_ins CASE MISSING SUDO [UID]: makes the stand-in folder $work/CASE/bin:
# every package installed but those in MISSING, the i386 architecture
# enabled, the user UID (default 1000), and SUDO one of: none; allows (runs
# anything); refuses (as sudo does that wants a password it cannot ask for).
stand_ins() {
  local bin=$work/$1/bin uid=${4:-1000}
  mkdir -p "$bin"
  for tool in cat env grep mktemp rm sleep true; do
    ln -s "$(type -P "$tool")" "$bin/$tool"
  done
  cat >"$bin/id" <<FAKE
#!/bin/sh
[ "\$1" = -u ] && echo $uid && exit 0
echo "uid=$uid(dev) gid=$uid(dev)"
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
  case $3 in
    allows)
      cat >"$bin/sudo" <<'FAKE'
#!/bin/sh
echo "sudo $1" >>"${0%/bin/sudo}/calls"
[ "$1" = -n ] && shift
exec "$@"
FAKE
      ;;
    refuses)
      cat >"$bin/sudo" <<'FAKE'
#!/bin/sh
echo "sudo $*" >>"${0%/bin/sudo}/calls"
echo "sudo: a terminal is required to read the password; either use the -S option to read from standard input or configure an askpass helper" >&2
echo "sudo: a password is required" >&2
exit 1
FAKE
      ;;
  esac
  chmod +x "$bin"/*
  touch "$work/$1/calls"
}

# run CASE [ARGS...]: install-deps.sh with the stand-ins alone on PATH, in a
# session of its own (no terminal for sudo to ask on).
run() {
  local name=$1
  shift
  status=0
  PATH="$work/$name/bin" "$setsid_exe" -w "$bash_exe" "$source_dir/scripts/install-deps.sh" "$@" \
    </dev/null >"$work/$name/out" 2>&1 || status=$?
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
  [ "$out" = "install-deps.sh: nothing to install; every package needed is installed" ] ||
    fail "everything installed: did not say so in one line"
}
stand_ins installed "" none
run installed
check installed all_installed
stand_ins installed-windows "" none
run installed-windows --windows
check installed-windows all_installed

# cannot_install CASE REASON: exits 1 naming the packages, the reason and the
# command, having called nothing but sudo's check.
cannot_install() {
  [ "$status" -eq 1 ] || fail "$1: exited $status, expected 1"
  grep -q 'apt-get\|dpkg ' <<<"$calls" && fail "$1: the package manager was called"
  grep -q 'missing: libfftw3-dev libqhull-dev$' <<<"$out" || fail "$1: the packages are not named"
  grep -q "cannot install: not root, and $2" <<<"$out" || fail "$1: no reason given"
  grep -q 'apt-get install --no-install-recommends libfftw3-dev libqhull-dev$' <<<"$out" ||
    fail "$1: no command to install them"
}
stand_ins missing "libfftw3-dev libqhull-dev" none
run missing
check missing cannot_install "missing, no sudo" "sudo is not installed"
stand_ins missing-sudo-refuses "libfftw3-dev libqhull-dev" refuses
run missing-sudo-refuses
check missing-sudo-refuses cannot_install "missing, sudo refuses" "sudo refuses without a password"

missing_with_sudo() {
  [ "$status" -eq 0 ] || fail "missing, with sudo: exited $status"
  grep -q '^apt-get update' <<<"$calls" || fail "missing, with sudo: no apt-get update"
  grep -q '^apt-get install -y -qq --no-install-recommends libfftw3-dev$' <<<"$calls" ||
    fail "missing, with sudo: libfftw3-dev alone not installed"
  [ "$(grep -c '^sudo env$' <<<"$calls")" -eq 2 ] || fail "missing, with sudo: apt-get not run through sudo"
}
stand_ins missing-sudo "libfftw3-dev" allows
run missing-sudo
check missing-sudo missing_with_sudo

missing_as_root() {
  [ "$status" -eq 0 ] || fail "missing, root: exited $status"
  grep -q '^apt-get update' <<<"$calls" || fail "missing, root: no apt-get update"
  grep -q '^apt-get install -y -qq --no-install-recommends libfftw3-dev libqhull-dev$' <<<"$calls" ||
    fail "missing, root: the missing packages not installed"
}
stand_ins missing-root "libfftw3-dev libqhull-dev" none 0
run missing-root
check missing-root missing_as_root

echo "$passed passed, $((cases - passed)) failed"
[ "$failures" -eq 0 ]
