#!/usr/bin/env bash
# Share of a core the game costs standing idle in the demo scene, full-screen
# on a 1024x768 Xvfb screen (no GPU: the game scales its frame itself).
#   scripts/idle-cpu.sh [vantrel binary] [display number] [seconds]
#   (PERF=<file> first records a 10 s profile with perf; PERFARGS replaces -g)
# Builds a fresh demo folder with mkdemo, starts Xvfb and the game, enters a
# new game with the mouse (each click given again until the game shows the
# next screen), lets the scene settle, then samples utime+stime from
# /proc/PID/stat. Prints "idle-cpu: N.NN % of a core over S s (load: ...)".
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(realpath "${1:-build/test/src/app/main/vantrel}")"
disp="${2:-77}"
secs="${3:-20}"
mkdemo="${MKDEMO:-build/test/tools/mkdemo/mkdemo}"
work="$(mktemp -d /tmp/idle-cpu.XXXXXX)"
xpid="" gpid=""
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null && wait "$gpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$mkdemo" "$work/demo" >/dev/null
Xvfb ":$disp" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do xdpyinfo -display ":$disp" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=":$disp"
VANTREL_HOME="$work/demo" VANTREL_DEBUG=1 RB_STAT=${RB_STAT:-} SDL_AUDIODRIVER=dummy "$bin" 2>"${ERRFILE:-$work/err.txt}" >/dev/null &
gpid=$!
# A frame point (640x480 frame) on the 1024x768 screen: scale 1.6, no bars.
click_until() {  # fx fy file text
  local x y
  x=$(awk "BEGIN{printf \"%d\", $1*1.6}") y=$(awk "BEGIN{printf \"%d\", $2*1.6}")
  for _ in $(seq 60); do
    grep -q "$4" "$3" 2>/dev/null && return 0
    xdotool mousemove "$x" "$y" mousedown 1; sleep 0.15; xdotool mouseup 1
    for _ in $(seq 10); do grep -q "$4" "$3" 2>/dev/null && return 0; sleep 0.1; done
  done
  echo "idle-cpu: no \"$4\" after clicks at frame ($1,$2)" >&2; exit 1
}
for _ in $(seq 300); do grep -q "JM show" "${ERRFILE:-$work/err.txt}" 2>/dev/null && break; sleep 0.1; done
click_until 320 194 "${ERRFILE:-$work/err.txt}" "JM show 26"
click_until 204 214 "${ERRFILE:-$work/err.txt}" "JM show 156"
click_until 340 312 "$work/demo/BugLog.ini" "BeforeStrategy() End"
xdotool mousemove 1000 700  # off the buttons; the cursor stands still
sleep 5
# PERF=<file> also records where the game's time goes (10 s, call graphs).
if [ -n "${PERF:-}" ]; then perf record ${PERFARGS:--g} -o "$PERF" -p "$gpid" -- sleep 10 >/dev/null 2>&1; fi
hz=$(getconf CLK_TCK)
ticks() { awk '{print $14+$15}' "/proc/$gpid/stat"; }
t0=$(ticks) s0=$(date +%s.%N)
sleep "$secs"
t1=$(ticks) s1=$(date +%s.%N)
kill -0 "$gpid"
awk -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" -v l="$(cut -d' ' -f1-3 /proc/loadavg)" \
  'BEGIN{printf "idle-cpu: %.2f %% of a core over %.1f s (load: %s)\n", 100*t/hz/(b-a), b-a, l}'
