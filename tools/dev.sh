#!/bin/sh
# Set-up on Debian 12: installs what is missing, builds, then starts the program or runs every test.
#   tools/dev.sh run    build and start 蘅芜方匣
#   tools/dev.sh test   build and run every test and check
set -eu
cd "$(dirname "$0")/.."

test_packages="clang-format desktop-file-utils appstream dpkg-dev file valgrind lintian groff-base man-db python3-pefile poppler-utils"

build() {
    cmake --preset dev
    cmake --build --preset dev
}

case "${1:-}" in
run)
    tools/install-missing.sh --build
    build
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "No display to show the window on: start it from a desktop session, or try: xvfb-run -a tools/dev.sh run" >&2
        exit 1
    fi
    exec build/app/fangxia
    ;;
test)
    # shellcheck disable=SC2086
    tools/install-missing.sh --build $test_packages
    # First: a format fault shows in seconds, not after the long build.
    tools/check-format.sh
    build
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
