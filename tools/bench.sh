#!/bin/sh
# Builds the benchmarks in Release in build-bench/ (the bench preset) and prints their table.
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
cmake --preset bench >/dev/null
cmake --build --preset bench
exec build-bench/bench/fangxia_bench "$@"
