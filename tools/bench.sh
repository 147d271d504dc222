#!/bin/sh
# Builds the benchmarks in Release in build-bench/ and prints their table.
#   tools/bench.sh           every figure the median of 7 runs
#   tools/bench.sh --quick   every figure once: shows that the benchmarks still run (for CI)
set -eu
cd "$(dirname "$0")/.."
case "${1:-}" in
"" | --quick) ;;
*)
    echo "usage: tools/bench.sh [--quick]" >&2
    exit 2
    ;;
esac
tools/install-missing.sh --build
cmake -S bench -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench --target fangxia_bench
exec build-bench/fangxia_bench "$@"
