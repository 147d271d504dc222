#!/bin/sh
# Builds the libFuzzer targets of fuzz/ with clang-14 in build-fuzz/ (the fuzz preset) and runs each from its
# committed corpus for a bounded time, all at once; fails on any crash, leak or broken invariant.
#   tools/fuzz.sh [seconds-per-target]    (default 60)
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
case $seconds in
'' | *[!0-9]*)
    echo "usage: tools/fuzz.sh [seconds-per-target]" >&2
    exit 2
    ;;
esac
start=$(date +%s)
elapsed() { echo "fuzz: $(($(date +%s) - start)) s"; }
trap elapsed EXIT

targets="fuzz_recipetext fuzz_collectionsource fuzz_search fuzz_jetdecode fuzz_peresource"
tools/install-missing.sh --build clang-14 libclang-rt-14-dev
cmake --preset fuzz >/dev/null
# The targets alone: the rest of the tree has its own runs, and a sanitized shared module (the
# print module) cannot link with clang, which gives only executables the sanitizers' runtime.
# shellcheck disable=SC2086
cmake --build --preset fuzz --target $targets

# New inputs go to build-fuzz/run/; the committed corpus is only read.
run=$PWD/build-fuzz/run
rm -rf "$run"
for target in $targets; do
    mkdir -p "$run/$target/corpus" "$run/$target/tmp"
    # A search keyword is a line; the other inputs may be whole files.
    max_len=4096
    [ "$target" = fuzz_search ] && max_len=300
    (
        status=0
        TMPDIR="$run/$target/tmp" build-fuzz/fuzz/"$target" -max_total_time="$seconds" \
            -max_len="$max_len" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$run/$target/" "$run/$target/corpus" "fuzz/corpus/$target" \
            >"$run/$target/log" 2>&1 || status=$?
        echo "$status" >"$run/$target/status"
    ) &
done
wait

failed=""
for target in $targets; do
    status=$(cat "$run/$target/status")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/$target/log")
    if [ "$status" -eq 0 ]; then
        echo "$target: ${runs:-?} inputs, no failure"
        continue
    fi
    failed="$failed $target"
    echo "$target: FAILED (exit $status)" >&2
    grep -A6 -E 'invariant broken|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' \
        "$run/$target/log" | head -n 40 >&2 || true
    for artifact in "$run/$target"/crash-* "$run/$target"/leak-* "$run/$target"/timeout-* \
        "$run/$target"/oom-*; do
        if [ -f "$artifact" ]; then
            echo "reproduce: build-fuzz/fuzz/$target $artifact" >&2
        fi
    done
done
if [ -n "$failed" ]; then
    echo "fuzz: failed:$failed (logs in $run/)" >&2
    exit 1
fi
