#!/usr/bin/env bash
# Runs a command on a private Xvfb display whose number the server picks itself (-displayfd), so
# parallel test runs never race for a display. Sound goes to SDL's disk driver unless the caller
# chose otherwise. Usage: window_xvfb.sh COMMAND [ARGS...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "window_xvfb.sh: Xvfb is not installed (scripts/setup installs it)" >&2; exit 1; }
fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fdfile" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$fdfile"' EXIT
for _ in $(seq 1 200); do
  [ -s "$fdfile" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "window_xvfb.sh: Xvfb failed to start" >&2; exit 1; }
  sleep 0.05
done
display=$(head -n1 "$fdfile")
[ -n "$display" ] || { echo "window_xvfb.sh: Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$display"
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk}
export SDL_DISKAUDIOFILE=${SDL_DISKAUDIOFILE:-/dev/null}
status=0
"$@" || status=$?
exit "$status"
