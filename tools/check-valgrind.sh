#!/bin/sh
# One memcheck run of the program's main path (start, search, show, copy, close) offscreen,
# from a Debug build in build-valgrind/ (the valgrind preset). Fails unless the session does its part, memcheck finds
# no error and nothing is definitely lost, and the session leaves nothing in its TMPDIR.
set -eu
cd "$(dirname "$0")/.."
start=$(date +%s)
tmp=$(mktemp -d)
finish() {
    rm -rf "$tmp"
    echo "check-valgrind: $(($(date +%s) - start)) s"
}
trap finish EXIT

fail() {
    echo "check-valgrind: $*" >&2
    exit 1
}

tools/install-missing.sh --build valgrind
cmake --preset valgrind >/dev/null
cmake --build --preset valgrind

log=build-valgrind/memcheck.log
mkdir "$tmp/session" "$tmp/runtime"
chmod 700 "$tmp/runtime"
status=0
TMPDIR="$tmp/session" XDG_RUNTIME_DIR="$tmp/runtime" QT_QPA_PLATFORM=offscreen \
    valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --num-callers=40 --gen-suppressions=all \
    --suppressions=tests/valgrind.supp --log-file="$log" \
    build-valgrind/tests/memcheck/memcheck_session || status=$?

grep -E 'ERROR SUMMARY|definitely lost|no leaks are possible' "$log" || true
[ "$status" -eq 0 ] || fail "the session failed (exit $status); see $log"
grep -q 'ERROR SUMMARY: 0 errors' "$log" || fail "memcheck found errors; see $log"
# With nothing left on the heap at exit memcheck prints no leak summary at all.
grep -qE 'definitely lost: 0 bytes|no leaks are possible' "$log" || fail "memory lost; see $log"
[ -z "$(ls -A "$tmp/session")" ] || fail "the session left files behind: $(ls -A "$tmp/session")"
echo "check-valgrind: 0 errors, 0 bytes definitely lost"
