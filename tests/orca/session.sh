#!/bin/sh
# Runs a command in a desktop session of its own, as a screen reader user has one: a virtual
# display (Xvfb) with a window manager (openbox), a D-Bus session and the AT-SPI accessibility
# bus; with --orca LOG also Orca, its speech written to its debug log LOG instead of a sound
# device. Qt programs started by the command talk to the bus (QT_QPA_PLATFORM=xcb,
# QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1). Ends with the command's status; a session that cannot
# be set up fails with a line that says what is missing.
#   tests/orca/session.sh [--orca LOG] COMMAND [ARG...]
set -eu

orca_log=""
if [ "${1:-}" = --orca ]; then
    orca_log=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [--orca LOG] COMMAND [ARG...]" >&2; exit 2; }

fail() {
    echo "accessibility session: $*" >&2
    exit 1
}
need() {
    command -v "$1" >/dev/null 2>&1 || [ -x "$1" ] || fail "$1 is missing (Debian package $2)"
}
need Xvfb xvfb
need openbox openbox
need xprop x11-utils
need xdpyinfo x11-utils
need dbus-run-session dbus
need dbus-send dbus
need pgrep procps
need /usr/libexec/at-spi-bus-launcher at-spi2-core
[ -z "$orca_log" ] || need orca orca

# A home of its own: Orca and the bus keep their settings there, also for root on a fresh CI
# machine, and nothing of the user's own desktop is read or changed.
work=$(mktemp -d "${TMPDIR:-/tmp}/fangxia-a11y-XXXXXX")
xvfb_pid=""
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
mkdir -m 700 "$work/home" "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS WAYLAND_DISPLAY

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(cat "$work/display")"
# The number is written once the server listens; wait until it also answers, or openbox and the
# bus may find no display.
answered=""
for _ in $(seq 50); do
    if xdpyinfo >/dev/null 2>&1; then answered=1; break; fi
    sleep 0.1
done
[ -n "$answered" ] || fail "Xvfb on $DISPLAY does not answer: $(cat "$work/xvfb.log")"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

if [ -n "$orca_log" ]; then
    mkdir "$work/orca"
    # Speech goes nowhere but the log: no speech-dispatcher, no sound, no braille.
    cat >"$work/orca/user-settings.conf" <<'SETTINGS'
{"general": {"speechServerFactory": "", "enableSpeech": true, "enableSound": false,
  "enableBraille": false, "enableEchoByCharacter": false, "enableEchoByWord": false},
 "profiles": {"default": {"profile": ["Default", "default"]}},
 "pronunciations": {}, "keybindings": {}}
SETTINGS
    # The debug log is read while Orca runs: each line is written out as it is logged.
    cat >"$work/orca/orca-customizations.py" <<'CUSTOM'
import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
CUSTOM
    : >"$orca_log"
fi

export FANGXIA_SESSION_WORK="$work" FANGXIA_ORCA_LOG="$orca_log"
status=0
dbus-run-session -- sh -eu -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$FANGXIA_SESSION_WORK/bus.log" 2>&1 &
    pids=$!
    # What the session started ends with it, Orca included: a second Orca refuses to start
    # while one of the same user runs.
    stop() {
        kill $pids 2>/dev/null || true
        wait $pids 2>/dev/null || true
    }
    trap stop EXIT
    up=""
    for _ in $(seq 100); do
        if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1; then up=1; break; fi
        sleep 0.1
    done
    [ -n "$up" ] || { echo "accessibility session: the AT-SPI bus did not start: $(cat "$FANGXIA_SESSION_WORK/bus.log")" >&2; exit 1; }
    openbox >"$FANGXIA_SESSION_WORK/openbox.log" 2>&1 &
    pids="$pids $!"
    # A window shown before the window manager has taken the screen may never be exposed.
    managed=""
    for _ in $(seq 100); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then managed=1; break; fi
        sleep 0.1
    done
    [ -n "$managed" ] || { echo "accessibility session: openbox did not start: $(cat "$FANGXIA_SESSION_WORK/openbox.log")" >&2; exit 1; }
    if [ -n "$FANGXIA_ORCA_LOG" ]; then
        if others=$(pgrep -u "$(id -u)" -x orca); then
            echo "accessibility session: another Orca of this user runs (pid $others), and Orca starts only once per user" >&2
            exit 1
        fi
        orca -u "$FANGXIA_SESSION_WORK/orca" --debug-file "$FANGXIA_ORCA_LOG" \
            >"$FANGXIA_SESSION_WORK/orca.out" 2>&1 &
        orca=$!
        pids="$pids $orca"
        started=""
        for _ in $(seq 200); do
            if grep -q "SPEECH OUTPUT: .Screen reader on" "$FANGXIA_ORCA_LOG"; then started=1; break; fi
            kill -0 $orca 2>/dev/null || break
            sleep 0.1
        done
        [ -n "$started" ] || { echo "accessibility session: Orca did not start (within 20 s): $(tail -5 "$FANGXIA_SESSION_WORK/orca.out")" >&2; exit 1; }
    fi
    "$@"
' session "$@" || status=$?
exit $status
