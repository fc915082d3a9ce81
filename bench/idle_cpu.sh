#!/usr/bin/env bash
# The running program's idle CPU: starts the Release build of the emulator on
# its built-in image on a virtual X server, lets it settle, and reads the
# process's user and system time from /proc over a span of seconds.
#   bench/idle_cpu.sh <emulator binary> [screen|panel] [seconds]
# EMU_IDLE_SETTLE sets the seconds it waits before the span (10).
# "panel" shows the whole front panel (the first screenshot step switches to
# it); "screen" keeps the screen alone, as the program starts.
set -euo pipefail
binary="$(realpath "$1")"
mode="${2:-screen}"
span="${3:-60}"
settle=${EMU_IDLE_SETTLE:-10}
work="$(mktemp -d)"

# Stops whatever this script started, whatever way it ends: normally, on an
# error (set -e), or interrupted. Errors are not fatal in here, so that a
# process already gone cannot keep the server alive. The background jobs of a
# script ignore SIGINT, so they are sent SIGTERM, then SIGKILL.
stop() {
    local pid="$1"
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 30); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}
cleanup() {
    set +e
    trap - EXIT INT TERM HUP
    stop "${pause_pid:-}"
    stop "${emu_pid:-}"
    stop "${xvfb_pid:-}"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The server picks a free display number and writes it out.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
    echo "idle_cpu.sh: the virtual X server did not start" >&2
    exit 1
fi
display=":$(head -1 "$work/display")"

env=(DISPLAY="$display" QT_QPA_PLATFORM=xcb)
# The screenshot steps run in the first seconds, well before the span.
[ "$mode" = panel ] && env+=(EMU_SCREENSHOT="$work/shot" EMU_SCREENSHOT_DELAY_MS=500)
(cd "$work" && exec env "${env[@]}" "$binary") >"$work/out.log" 2>&1 &
emu_pid=$!

# A sleep that a signal cuts short: the traps run at once, not after it.
pause() {
    sleep "$1" &
    pause_pid=$!
    wait "$pause_pid"
    pause_pid=
}
ticks() { awk '{ print $14 + $15 }' "/proc/$emu_pid/stat"; }
pause "$settle"
start="$(ticks)"
pause "$span"
end="$(ticks)"
hz="$(getconf CLK_TCK)"
awk -v d="$((end - start))" -v hz="$hz" -v s="$span" -v m="$mode" \
    'BEGIN { printf "idle CPU (%s, %d s): %.2f %% of one core (%d ticks of 1/%d s)\n", m, s, 100 * d / (hz * s), d, hz }'
