#!/usr/bin/env bash
# Runs a cross-built Windows program under wine and waits until wine has shut
# down, so no wine process outlives the test:
#   run_under_wine.sh [--x-display] PROGRAM.exe
# --x-display runs it inside a virtual X display (Xvfb), for programs that
# make windows. WINEPREFIX comes from the caller; a missing prefix is created
# on the first run.
set -euo pipefail

x_display=0
if [ "${1:-}" = "--x-display" ]; then
  x_display=1
  shift
fi
program=${1:?program to run}

export WINEDEBUG=-all
# No prompts to install Mono or Gecko when a prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ "$x_display" -eq 1 ]; then
  exec xvfb-run -a bash "$0" "$program"
fi

# A new prefix is made first (this takes a while once).
if [ ! -e "${WINEPREFIX:-$HOME/.wine}/system.reg" ]; then
  wineboot --init
  wineserver -w
fi

# A server that stops as soon as the last wine process has ended.
wineserver -p0
status=0
wine "$program" || status=$?
wineserver -w
exit "$status"
