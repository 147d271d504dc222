#!/bin/sh
# Fails when a C++ file in the tree differs from what clang-format makes of it.
set -eu
cd "$(dirname "$0")/.."
for dir in app bench collections fuzz store tests tools ui; do
    [ -d "$dir" ] && find "$dir" -name '*.cpp' -o -name '*.h'
done | sort | xargs clang-format --dry-run --Werror
echo "format check: clean"
