#!/bin/sh
# Takes the README's screenshot, docs/screenshot.png, of the program's window under Xvfb, and
# docs/screenshot@2x.png of the same window on a screen scaled to 200 % (QT_SCALE_FACTOR=2).
#   tools/screenshot.sh            build the dev build and take build/app/fangxia
#   tools/screenshot.sh PROGRAM    take an already built program
set -eu
cd "$(dirname "$0")/.."

tools/install-missing.sh xvfb xauth imagemagick xdotool fonts-noto-cjk qt6-qpa-plugins

if [ $# -gt 0 ]; then
    program=$(realpath "$1")
else
    cmake --preset dev
    cmake --build --preset dev
    program=$PWD/build/app/fangxia
fi
[ -x "$program" ] || { echo "screenshot: no program at $program" >&2; exit 1; }

# A scratch TMPDIR keeps this run's working copy apart from any other running instance's.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p docs

# The window is found by its title, which is UTF-8: xdotool needs a UTF-8 locale to match it.
# Date chunks are left out so an unchanged window gives an unchanged file. The screen has room
# for the window at twice its size.
# shellcheck disable=SC2016 # the inner script expands its own variables
LC_ALL=C.UTF-8 TMPDIR=$scratch PROGRAM=$program xvfb-run -a -s "-screen 0 1600x1400x24" sh -eu -c '
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    for scale in 1 2; do
        shot=docs/screenshot.png
        [ "$scale" = 1 ] || shot=docs/screenshot@${scale}x.png
        QT_SCALE_FACTOR=$scale "$PROGRAM" &
        pid=$!
        trap "kill $pid 2>/dev/null || true" EXIT
        window=$(timeout 30 xdotool search --sync --onlyvisible --name "蘅芜方匣" | head -n 1)
        [ -n "$window" ] || { echo "screenshot: the window did not appear" >&2; exit 1; }
        # Mapped is not yet painted: give the first paint and the grid rows time to land.
        sleep 2
        import -window "$window" -define png:exclude-chunks=date,time -strip "$shot"
        kill $pid
        wait $pid || true
    done
'
for shot in docs/screenshot.png docs/screenshot@2x.png; do
    echo "screenshot: $shot ($(identify -format '%wx%h' "$shot"))"
done
