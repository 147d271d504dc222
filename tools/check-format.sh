#!/bin/sh
# Fails when a C++ file in the tree differs from what clang-format makes of it.
set -eu
cd "$(dirname "$0")/.."
find app bench store tests tools ui -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run --Werror
echo "format check: clean"
