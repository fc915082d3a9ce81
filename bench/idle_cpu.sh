#!/usr/bin/env bash
# The running program's idle CPU: starts the Release build of the emulator on
# its built-in image on a virtual X server, lets it settle, and reads the
# process's user and system time from /proc over a span of seconds.
#   bench/idle_cpu.sh <emulator binary> [screen|panel] [seconds]
# "panel" shows the whole front panel (the first screenshot step switches to
# it); "screen" keeps the screen alone, as the program starts.
set -euo pipefail
binary="$(realpath "$1")"
mode="${2:-screen}"
span="${3:-60}"
settle=10
work="$(mktemp -d)"

# The server picks a free display number and writes it out.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
    [ -n "${emu_pid:-}" ] && kill "$emu_pid" 2>/dev/null && wait "$emu_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(head -1 "$work/display")"

env=(DISPLAY="$display" QT_QPA_PLATFORM=xcb)
# The screenshot steps run in the first seconds, well before the span.
[ "$mode" = panel ] && env+=(EMU_SCREENSHOT="$work/shot" EMU_SCREENSHOT_DELAY_MS=500)
(cd "$work" && exec env "${env[@]}" "$binary") >"$work/out.log" 2>&1 &
emu_pid=$!

ticks() { awk '{ print $14 + $15 }' "/proc/$emu_pid/stat"; }
sleep "$settle"
start="$(ticks)"
sleep "$span"
end="$(ticks)"
hz="$(getconf CLK_TCK)"
awk -v d="$((end - start))" -v hz="$hz" -v s="$span" -v m="$mode" \
    'BEGIN { printf "idle CPU (%s, %d s): %.2f %% of one core (%d ticks of 1/%d s)\n", m, s, 100 * d / (hz * s), d, hz }'
