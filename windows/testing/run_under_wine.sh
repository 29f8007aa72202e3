#!/usr/bin/env bash
# Runs a cross-built Windows program under wine and waits until wine has shut
# down, so no wine process outlives the test:
#   run_under_wine.sh [--x-display] LOADER PROGRAM.exe
# LOADER is the wine loader that starts the program (and creates a missing
# prefix): wine's 64-bit loader for a 64-bit program, so that nothing goes
# through the 32-bit one. --x-display runs it inside a virtual X display
# (Xvfb), for programs that make windows. WINEPREFIX comes from the caller; a
# missing prefix is created on the first run.
set -euo pipefail

x_display=0
if [ "${1:-}" = "--x-display" ]; then
  x_display=1
  shift
fi
loader=${1:?wine loader}
program=${2:?program to run}

export WINEDEBUG=-all
# No prompts to install Mono or Gecko when a prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ "$x_display" -eq 1 ]; then
  exec xvfb-run -a bash "$0" "$loader" "$program"
fi

# A new prefix is made first (this takes a while once).
if [ ! -e "${WINEPREFIX:-$HOME/.wine}/system.reg" ]; then
  "$loader" wineboot --init
  wineserver -w
fi

# A server that stops as soon as the last wine process has ended.
wineserver -p0
status=0
"$loader" "$program" || status=$?
if [ "$status" -eq 126 ] || [ "$status" -eq 127 ]; then
  # The loader did not start (a 32-bit one on a kernel that runs no 32-bit
  # programs, or none at all): no wine process ever came, and the server
  # would wait for one for ever.
  wineserver -k || true
else
  wineserver -w
fi
exit "$status"
