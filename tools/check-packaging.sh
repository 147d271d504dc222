#!/bin/sh
# Validates the desktop entry and the AppStream metainfo, builds the .deb in build-deb/, and
# fails unless unpacking it gives the binary, the entry, the metainfo and every icon size.
set -eu
cd "$(dirname "$0")/.."

app_id=example.tanxishuwu.Fangxia
desktop=packaging/$app_id.desktop
metainfo=packaging/$app_id.metainfo.xml
sizes="16 22 24 32 48 64 128 256"

fail() {
    echo "check-packaging: $*" >&2
    exit 1
}

# desktop-file-validate exits 0 on warnings and hints; any remark counts here.
remarks=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop entry invalid: $remarks"
[ -z "$remarks" ] || fail "desktop entry: $remarks"
echo "desktop entry: valid"
# Exits non-zero on warnings as well as errors; infos and pedantic notes pass.
appstreamcli validate --no-net "$metainfo"

cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-deb
rm -f build-deb/fangxia_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
set -- build-deb/fangxia_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    fail "cpack made no single .deb in build-deb/"
fi
deb=$1

dpkg-deb -c "$deb"
dpkg-deb -f "$deb" Package Version Section Maintainer Depends Recommends

release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$(dpkg-deb -f "$deb" Version)" = "$release" ] ||
    fail "package version $(dpkg-deb -f "$deb" Version) is not the metainfo release $release"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends does not come from the binary"
dpkg-deb -f "$deb" Recommends | grep -qx 'fonts-noto-cjk' || fail "Recommends lacks fonts-noto-cjk"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
share=$root/usr/share

file -b "$root/usr/bin/fangxia" | grep -q '^ELF .* executable' || fail "no executable usr/bin/fangxia"
[ -x "$root/usr/bin/fangxia" ] || fail "usr/bin/fangxia is not executable"
cmp -s "$desktop" "$share/applications/$app_id.desktop" || fail "desktop entry not installed"
cmp -s "$metainfo" "$share/metainfo/$app_id.metainfo.xml" || fail "metainfo not installed"
# The entry must start what the package installs and name an icon it installs.
grep -qx 'Exec=fangxia' "$desktop" || fail "desktop entry does not start fangxia"
grep -qx "Icon=$app_id" "$desktop" || fail "desktop entry does not name the icon $app_id"
for size in $sizes; do
    icon=$share/icons/hicolor/${size}x$size/apps/$app_id.png
    file -b "$icon" 2>/dev/null | grep -q "^PNG image data, $size x $size," ||
        fail "no ${size}x$size PNG icon in the package"
done
file -b "$share/icons/hicolor/scalable/apps/$app_id.svg" 2>/dev/null | grep -q '^SVG' ||
    fail "no scalable SVG icon in the package"
echo "package: $deb has the binary, the entry, the metainfo and every icon"
