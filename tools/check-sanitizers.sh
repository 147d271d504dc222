#!/bin/sh
# Builds the asan preset (g++, AddressSanitizer and UndefinedBehaviorSanitizer) in build-asan/
# and runs the whole test suite in it; any leak, bad access or undefined behaviour fails a test.
set -eu
cd "$(dirname "$0")/.."
start=$(date +%s)
elapsed() { echo "check-sanitizers: $(($(date +%s) - start)) s"; }
trap elapsed EXIT

tools/install-missing.sh cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools \
    libqt6sql6-sqlite libgl-dev fonts-noto-cjk
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
