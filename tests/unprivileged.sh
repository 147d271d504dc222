#!/bin/sh
# Runs a test executable as an ordinary user, the victim (when started as root), in a temporary
# directory of the victim's own, beside a read-only one and beside shared directories like /tmp
# (sticky, world-writable) in which another ordinary user has planted what the program once
# tripped over: a file, a link to one of the victim's files, a FIFO and a hot journal at
# $TMPDIR/KV.dll, and leftover-like directories of the planter's own; and, where the victim may
# name an output, a link to a victim's file, a dangling link into the victim's folder, a link into
# a folder of the planter's that anyone may write, and a file of the planter's that anyone may
# write.
set -eu
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
victim=65534
planter=65533
as() {
    user=$1
    shift
    setpriv --reuid="$user" --regid="$user" --clear-groups "$@"
}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
mkdir -m 700 "$dir/home" "$dir/victim"
mkdir -m 755 "$dir/readonly"
mkdir -m 1777 "$dir/planted"
for kind in file link fifo journal leftovers outputs; do
    mkdir -m 1777 "$dir/planted/$kind"
done
# The victim's own things that a planted link points at.
echo "the victim's" > "$dir/victim/precious"
mkdir -m 700 "$dir/victim/fangxia-Vict1m"
echo "the victim's" > "$dir/victim/fangxia-Vict1m/KV.dll"
chown -R $victim:$victim "$dir/home" "$dir/victim"

cp "${FANGXIA_PLANT_HOT_JOURNAL:?the path of plant_hot_journal}" "$dir/plant"
chmod 755 "$dir/plant"
as $planter sh -eu -c '
    planted=$1 victim=$2
    umask 022
    echo "another user'\''s" > "$planted/file/KV.dll"
    ln -s "$victim/precious" "$planted/link/KV.dll"
    mkfifo -m 666 "$planted/fifo/KV.dll"
    "$3" "$planted/journal"
    mkdir -m 700 "$planted/leftovers/fangxia-0ther5"
    echo "left by another user" > "$planted/leftovers/fangxia-0ther5/KV.dll"
    ln -s "$victim/fangxia-Vict1m" "$planted/leftovers/fangxia-L1nked"
    out=$planted/outputs
    ln -s "$victim/precious" "$out/link.tsv"
    ln -s "$victim/profile" "$out/dangling.tsv"
    mkdir -m 777 "$out/theirs" && chmod 777 "$out/theirs"
    ln -s "$out/theirs/taken" "$out/into-theirs.tsv"
    echo "another user'\''s" > "$out/file.tsv" && chmod 666 "$out/file.tsv"
' sh "$dir/planted" "$dir/victim" "$dir/plant"

cp "$1" "$dir/home/test"
chown $victim:$victim "$dir/home/test"
# The program that the test runs as the victim, with its reader where it looks for it: the build
# tree may lie where the victim cannot enter, such as under /root.
if [ -n "${FANGXIA_RUN_PROGRAM:-}" ]; then
    mkdir -p "$dir/home/app" "$dir/home/libexec/fangxia"
    cp "$FANGXIA_RUN_PROGRAM" "$dir/home/app/fangxia"
    cp "${FANGXIA_RUN_READER:?the reader beside FANGXIA_RUN_PROGRAM}" "$dir/home/libexec/fangxia/"
    FANGXIA_RUN_PROGRAM=$dir/home/app/fangxia
fi
shift
cd "$dir/home"
# LeakSanitizer's tracer cannot always attach to a process that changed its user (seen in a
# chroot); the same tests run as root check for leaks.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
fi
as $victim env HOME="$dir/home" TMPDIR="$dir/home" XDG_RUNTIME_DIR="$dir/home" \
    FANGXIA_TEST_READONLY_DIR="$dir/readonly" FANGXIA_TEST_PLANTED_DIR="$dir/planted" \
    FANGXIA_TEST_VICTIM_DIR="$dir/victim" FANGXIA_RUN_PROGRAM="${FANGXIA_RUN_PROGRAM:-}" \
    "$dir/home/test" "$@"
