#!/bin/sh
# Runs a test executable as the unprivileged user nobody (when started as root), in a
# temporary directory that nobody owns.
set -eu
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chown 65534:65534 "$dir"
cp "$1" "$dir/test"
chown 65534:65534 "$dir/test"
shift
cd "$dir"
setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$dir" TMPDIR="$dir" XDG_RUNTIME_DIR="$dir" "$dir/test" "$@"
