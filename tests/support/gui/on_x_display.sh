#!/bin/bash
# Runs a widget test on an X display of its own: Xvfb (1280x800, local socket only, no TCP), with
# the openbox window manager unless the first argument is --bare. Windows then meet what they meet
# on an installer's desktop: a window manager that places, stacks and reparents them, real key and
# pointer events (xdotool), and X's own idea of where each window is (xwininfo).
#   on_x_display.sh [--bare] TEST-PROGRAM [ARGS...]
set -eu
manager=openbox
if [ "${1:-}" = "--bare" ]; then
    manager=
    shift
fi

# Under AddressSanitizer: the X keyboard library copies its key names with strndup from buffers
# that are not NUL-terminated (legal: strndup stops at the length), which strict_string_checks
# reports; the later setting wins.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"

work=$(mktemp -d)
xvfb_pid=
wm_pid=
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# wait_until NAME PID LOG COMMAND...: waits up to 10 s for COMMAND to succeed while PID runs.
wait_until() {
    local name=$1 pid=$2 log=$3 tries=0
    shift 3
    until "$@"; do
        tries=$((tries + 1))
        if [ $tries -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
            echo "on_x_display: $name did not start" >&2
            cat "$log" >&2
            exit 1
        fi
        sleep 0.1
    done
}

# Xvfb picks a free display number and writes it to descriptor 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_until Xvfb "$xvfb_pid" "$work/xvfb.log" test -s "$work/display"
DISPLAY=:$(tr -d '\n' <"$work/display")
export DISPLAY

if [ -n "$manager" ]; then
    HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    # Ready once it announces itself on the root window.
    wait_until openbox "$wm_pid" "$work/openbox.log" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
    export QUILLMARK_TEST_WINDOW_MANAGER=openbox
fi

export QT_QPA_PLATFORM=xcb
"$@"
