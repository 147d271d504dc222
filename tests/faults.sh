#!/bin/sh
# Runs a test executable with the fixtures that only root can make, each in a private mount
# namespace: a disk that fills up (a tiny tmpfs) and a read-only directory (a read-only bind
# mount). Where the machine refuses them the test runs without, and those rows skip.
set -eu
if [ "$(id -u)" -ne 0 ] || ! unshare --mount --propagation private true 2>/dev/null; then
    exec "$@"
fi
exec unshare --mount --propagation private sh -eu -c '
    dir=$(mktemp -d)
    trap "umount \"\$dir/full\" \"\$dir/readonly\" 2>/dev/null || true; rm -rf \"\$dir\"" EXIT
    mkdir "$dir/full" "$dir/readonly"
    if mount -t tmpfs -o size=64k tmpfs "$dir/full"; then
        export FANGXIA_TEST_FULL_DIR="$dir/full"
    fi
    if mount --bind "$dir/readonly" "$dir/readonly" && mount -o remount,bind,ro "$dir/readonly"; then
        export FANGXIA_TEST_READONLY_DIR="$dir/readonly"
    fi
    "$@"
' sh "$@"
