#!/bin/sh
# Builds the asan preset (g++, AddressSanitizer and UndefinedBehaviorSanitizer) in build-asan/
# and runs the whole test suite in it; any leak, bad access or undefined behaviour fails a test.
set -eu
cd "$(dirname "$0")/.."
start=$(date +%s)
elapsed() { echo "check-sanitizers: $(($(date +%s) - start)) s"; }
trap elapsed EXIT

tools/install-missing.sh --tests
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
