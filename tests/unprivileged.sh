#!/bin/sh
# Runs a test executable as the unprivileged user nobody (when started as root), in a
# temporary directory that nobody owns, beside two that nobody may not change: a read-only
# one, and a shared one (like /tmp) holding another user's KV.dll.
set -eu
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
mkdir -m 700 "$dir/home" && chown 65534:65534 "$dir/home"
mkdir -m 755 "$dir/readonly"
mkdir -m 1777 "$dir/shared"
echo "root's own" > "$dir/shared/KV.dll"
chmod 644 "$dir/shared/KV.dll"
cp "$1" "$dir/home/test"
chown 65534:65534 "$dir/home/test"
shift
cd "$dir/home"
# LeakSanitizer's tracer cannot always attach to a process that changed its user (seen in a
# chroot); the same tests run as root check for leaks.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$dir/home" TMPDIR="$dir/home" XDG_RUNTIME_DIR="$dir/home" \
    FANGXIA_TEST_READONLY_DIR="$dir/readonly" FANGXIA_TEST_FOREIGN_DIR="$dir/shared" \
    "$dir/home/test" "$@"
