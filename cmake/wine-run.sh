#!/usr/bin/env bash
# Runs a Windows program under wine for the build (the demo disc) and the tests (ctest):
# wine-run.sh [--session] WINEPREFIX PROGRAM [ARGS...]. The prefix is the build folder's own; wine's
# diagnostics are off and the Mono and Gecko installers are not offered (console programs need neither).
#
# The first run starts a wine server that stays 60 s after its last program (so that later runs start in
# well under a second) and boots the prefix with its output sent nowhere: wine's background services,
# started by a program itself, would inherit its standard output and error, and whoever reads those
# (ninja, ctest) would wait for the services to end. `wineserver -k` with the same WINEPREFIX ends it.
#
# --session ends the wine server (and every program of the prefix) when the program ends: for window
# tests, whose wine desktop belongs to the X display of their own run.
set -euo pipefail
session=no
if [ "$1" = --session ]; then
  session=yes
  shift
fi
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
{
  flock 8
  # Exits at once with a failure status when a server already runs for this prefix.
  if wineserver -p60 </dev/null >/dev/null 2>&1 8>&-; then
    wine wineboot.exe </dev/null >/dev/null 2>&1 8>&- || true
  fi
} 8>"$WINEPREFIX/.wine-run.lock"
if [ "$session" = no ]; then
  exec wine "$@"
fi
status=0
wine "$@" || status=$?
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
exit "$status"
