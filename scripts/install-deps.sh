#!/usr/bin/env bash
# Installs every Debian package needed to build and test the project.
#   scripts/install-deps.sh             the Linux library, its tests and tools
#                                       (clang and its runtimes: the fuzz targets)
#   scripts/install-deps.sh --windows   also the mingw-w64 cross compilers, wine
#                                       (32- and 64-bit) and Xvfb for the
#                                       Windows DLLs under windows/
# It first asks dpkg what is missing: when nothing is, it says so and exits 0
# at once, also for a user without root or sudo. Only what is missing is
# installed, as root or through sudo. Where it cannot install (not root, and
# sudo absent or refusing), it names what is missing and the command for an
# administrator, and exits 1. When another package manager run holds apt's or
# dpkg's locks, it says so and waits up to 5 minutes for them.
set -euo pipefail

windows=0
case "${1:-}" in
  "") ;;
  --windows) windows=1 ;;
  *) echo "usage: install-deps.sh [--windows]" >&2; exit 2 ;;
esac

packages=(
  cmake g++ make pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libqhull-dev libusb-dev libssl-dev
  default-jdk-headless
  binutils
  python3 strace
  clang libclang-rt-14-dev
)

if [ "$windows" -eq 1 ]; then
  # The win32 thread model needs no winpthread DLL beside the cross-built DLLs.
  packages+=(
    g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 binutils-mingw-w64
    wine wine64 wine32:i386
    xvfb xauth
  )
fi

need_arch=0
# wine32 runs the 32-bit DLLs and comes from the i386 architecture.
if [ "$windows" -eq 1 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_arch=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ "$need_arch" -eq 0 ]; then
  echo "install-deps.sh: nothing to install; every package needed is installed"
  exit 0
fi

# cannot_install REASON: names what is missing and what an administrator runs.
cannot_install() {
  {
    if [ "$need_arch" -eq 1 ]; then
      echo "install-deps.sh: the i386 architecture is not enabled (wine32 needs it)"
    fi
    if [ ${#missing[@]} -gt 0 ]; then
      echo "install-deps.sh: these packages are missing: ${missing[*]}"
    fi
    echo "install-deps.sh: cannot install: $1."
    echo "install-deps.sh: run this script as root or through sudo, or have an administrator run:"
    if [ "$need_arch" -eq 1 ]; then
      echo "  dpkg --add-architecture i386"
    fi
    if [ ${#missing[@]} -gt 0 ]; then
      echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
    else
      echo "  apt-get update"
    fi
  } >&2
  exit 1
}

# sudo is asked first without a password; it may ask for one only where it
# has a terminal to ask on (it reads the password from /dev/tty).
if [ "$(id -u)" -eq 0 ]; then
  sudo_cmd=()
elif ! command -v sudo >/dev/null 2>&1; then
  cannot_install "not root, and sudo is not installed"
elif sudo -n true 2>/dev/null; then
  sudo_cmd=(sudo)
elif (: </dev/tty) 2>/dev/null; then
  sudo true || cannot_install "not root, and sudo refused"
  sudo_cmd=(sudo)
else
  cannot_install "not root, and sudo refuses without a password (sudo -n true failed) and has no terminal to ask for one"
fi

if [ "$need_arch" -eq 1 ]; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi

# Another package manager run (often the system's own update just after
# boot) holds apt's and dpkg's locks for a while. apt-get fails at once on a
# held lock, and its DPkg::Lock::Timeout option covers only dpkg's locks, not
# the package lists lock that "update" takes nor the download cache lock that
# "install" takes; so a run that failed on any lock, before it changed
# anything, is tried again until lock_wait seconds have passed.
lock_wait=300
lock_said=0
lock_deadline=$((SECONDS + lock_wait))
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT

# apt translates its messages: it runs in the C locale, so that the lock
# message looked for below is the one it prints whatever the user's language
# (env passes the locale and the front end through sudo, which resets both).
apt_get() {
  local rc
  while :; do
    rc=0
    "${sudo_cmd[@]}" env LC_ALL=C LANGUAGE= DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" || rc=$?
    if [ "$rc" -ne 0 ] && grep -q 'Could not get lock' "$errors" && [ "$SECONDS" -lt "$lock_deadline" ]; then
      if [ "$lock_said" -eq 0 ]; then
        echo "install-deps.sh: another package manager run holds a lock; waiting up to" \
          "$((lock_wait / 60)) minutes for it to finish ($(grep -m1 'Could not get lock' "$errors"))"
        lock_said=1
      fi
      sleep 3
      continue
    fi
    cat "$errors" >&2
    if [ "$rc" -ne 0 ] && grep -q 'Could not get lock' "$errors"; then
      echo "install-deps.sh: gave up after $((lock_wait / 60)) minutes waiting for another package" \
        "manager run to release its lock; run this script again once it has finished" >&2
    fi
    return "$rc"
  done
}

apt_get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
