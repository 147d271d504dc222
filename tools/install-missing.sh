#!/bin/sh
# Installs those of the named Debian packages that are not installed yet, without questions;
# as root directly, otherwise through sudo. --build stands for what building the program needs;
# --tests for that and what building and running the tests adds: Qt SQL's SQLite driver (some
# tests make their files with it), pefile (a second reader of the program fixtures), the cross
# compilers that remake those fixtures and poppler's tools, which read back the PDFs.
#   tools/install-missing.sh [--build|--tests] [PACKAGE...]
set -eu
if [ "${1:-}" = --tests ]; then
    shift
    set -- --build libqt6sql6-sqlite python3-pefile gcc-mingw-w64-x86-64 gcc-mingw-w64-i686 \
        poppler-utils "$@"
fi
if [ "${1:-}" = --build ]; then
    shift
    set -- cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libsqlite3-dev libgl-dev \
        mdbtools-dev pkg-config unicode-data libbz2-dev \
        qt6-translations-l10n fonts-noto-cjk "$@"
fi
missing=""
for package in "$@"; do
    if ! dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null | grep -q '^ii'; then
        missing="$missing $package"
    fi
done
[ -n "$missing" ] || exit 0
as_root=""
[ "$(id -u)" -eq 0 ] || as_root="sudo"
echo "Installing:$missing"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
