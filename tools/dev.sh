#!/bin/sh
# Set-up on Debian 12: installs what is missing, builds, then starts the program or runs every test.
#   tools/dev.sh run    build and start 蘅芜方匣
#   tools/dev.sh test   build and run every test and check
set -eu
cd "$(dirname "$0")/.."

# The checks' own tools, beside what the tests need (install-missing.sh --tests).
check_packages="clang-format desktop-file-utils appstream dpkg-dev file valgrind lintian groff-base man-db"
# The accessibility checks: a display, a window manager, the AT-SPI bus, Orca and keys typed.
check_packages="$check_packages xvfb openbox x11-utils dbus at-spi2-core orca xdotool xclip"

case "${1:-}" in
run)
    tools/install-missing.sh --build
    cmake --preset dev
    # The program and its reader only: the tests are the test command's.
    cmake --build --preset dev --target fangxia fangxia-reader
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display to show the window on: start it from a desktop session, or try: xvfb-run -a tools/dev.sh run" >&2
        exit 1
    fi
    exec build/app/fangxia
    ;;
test)
    # shellcheck disable=SC2086
    tools/install-missing.sh --tests $check_packages
    # First: a format fault shows in seconds, not after the long build.
    tools/check-format.sh
    cmake --preset dev
    cmake --build --preset dev
    tools/check-sanitizers.sh
    tools/fuzz.sh 60
    tools/check-valgrind.sh
    tools/bench.sh --quick
    tools/check-packaging.sh
    # Last, so that its summary closes the run.
    ctest --preset dev
    ;;
*)
    echo "usage: tools/dev.sh run|test" >&2
    exit 2
    ;;
esac
