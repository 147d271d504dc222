#!/bin/sh
# Checks the package as a Debian packager would: the desktop entry and the AppStream metainfo
# validate, the manual page formats without a warning, and the .deb, built from a Release tree in
# build-deb/ with Debian's build flags, holds what it must and passes lintian with no error and
# no warning that is not overridden with its reason.
set -eu
cd "$(dirname "$0")/.."

app_id=example.tanxishuwu.Fangxia
desktop=packaging/$app_id.desktop
metainfo=packaging/$app_id.metainfo.xml
manpage=packaging/fangxia.1
sizes="16 22 24 32 48 64 128 256"

fail() {
    echo "check-packaging: $*" >&2
    exit 1
}

# desktop-file-validate exits 0 on warnings and hints; any remark counts here.
remarks=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop entry invalid: $remarks"
[ -z "$remarks" ] || fail "desktop entry: $remarks"
echo "desktop entry: valid"

# Errors and warnings fail; every info or pedantic note left must be explained in the file.
notes=$(appstreamcli validate --pedantic --no-net "$metainfo") || fail "metainfo: $notes"
echo "$notes"
for tag in $(echo "$notes" | sed -n 's/^[IP]: [^ ]* \([a-z0-9-]*\) .*/\1/p'); do
    grep -q "^ *$tag: " "$metainfo" || fail "metainfo: the note $tag is not explained in the file"
done

# groff's own device (PostScript) and the terminal's, as man formats it: no warning in either.
for device in ps utf8; do
    warnings=$(groff -ww -z -k -T$device -man "$manpage" 2>&1)
    [ -z "$warnings" ] || fail "manual page ($device): $warnings"
done
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "manual page: $warnings"
LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat man -l "$manpage"

# The flags Debian's own packages are built with, as debhelper passes them to CMake.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake --preset deb "-DCMAKE_CXX_FLAGS=$CPPFLAGS $CXXFLAGS" "-DCMAKE_EXE_LINKER_FLAGS=$LDFLAGS" >/dev/null
cmake --build --preset deb
rm -f build-deb/fangxia_*.deb
(cd build-deb && cpack -G DEB >/dev/null)
set -- build-deb/fangxia_*.deb
if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    fail "cpack made no single .deb in build-deb/"
fi
deb=$1

dpkg-deb -c "$deb"
dpkg-deb -f "$deb" Package Version Section Priority Maintainer Depends Recommends

version=$(dpkg-deb -f "$deb" Version)
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$version" = "$release" ] || fail "package version $version is not the metainfo release $release"
release_date=$(sed -n 's/.*<release version="[^"]*" date="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
grep -q "^\.TH FANGXIA 1 $release_date \"fangxia ${version%.*}\" " "$manpage" ||
    fail "the manual page's header does not name version ${version%.*} of $release_date"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends does not come from the binary"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6printsupport6' || fail "Depends lacks the print module's Qt"
dpkg-deb -f "$deb" Depends | grep -q 'qt6-translations-l10n' || fail "Depends lacks Qt's translations"
dpkg-deb -f "$deb" Recommends | grep -qx 'fonts-noto-cjk' || fail "Recommends lacks fonts-noto-cjk"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
share=$root/usr/share
doc=$share/doc/fangxia

file -b "$root/usr/bin/fangxia" | grep -q '^ELF .* executable' || fail "no executable usr/bin/fangxia"
[ -x "$root/usr/bin/fangxia" ] || fail "usr/bin/fangxia is not executable"
reader=$root/usr/libexec/fangxia/fangxia-reader
file -b "$reader" | grep -q '^ELF .* executable' || fail "no executable usr/libexec/fangxia/fangxia-reader"
[ -x "$reader" ] || fail "usr/libexec/fangxia/fangxia-reader is not executable"
find "$root/usr/lib" -path '*/fangxia/fangxia-print.so' | grep -q . || fail "no print module in usr/lib"
# The reader starts fast because it is linked with nothing that draws.
if readelf -d "$reader" | grep -q 'libQt6\(Gui\|Widgets\)'; then
    fail "the reader is linked with Qt's Gui or Widgets"
fi
# Only the reader reads outside files: the window's program starts without libmdb.
if readelf -d "$root/usr/bin/fangxia" | grep -q 'libmdb'; then
    fail "the program is linked with libmdb"
fi
cmp -s "$desktop" "$share/applications/$app_id.desktop" || fail "desktop entry not installed"
cmp -s "$metainfo" "$share/metainfo/$app_id.metainfo.xml" || fail "metainfo not installed"
# The entry must start what the package installs, with the file it is asked to open, and name
# an icon it installs.
grep -qx 'Exec=fangxia %f' "$desktop" || fail "desktop entry does not start fangxia with a file"
grep -qx "Icon=$app_id" "$desktop" || fail "desktop entry does not name the icon $app_id"
for size in $sizes; do
    icon=$share/icons/hicolor/${size}x$size/apps/$app_id.png
    file -b "$icon" 2>/dev/null | grep -q "^PNG image data, $size x $size," ||
        fail "no ${size}x$size PNG icon in the package"
done
file -b "$share/icons/hicolor/scalable/apps/$app_id.svg" 2>/dev/null | grep -q '^SVG' ||
    fail "no scalable SVG icon in the package"
gunzip -c "$share/man/man1/fangxia.1.gz" | cmp -s - "$manpage" || fail "manual page not installed"
cmp -s packaging/copyright "$doc/copyright" || fail "copyright file not installed"
[ "$(dpkg-parsechangelog -l "$doc/changelog.gz" -S Version)" = "$version" ] ||
    fail "the changelog's latest entry is not version $version"
echo "package: $deb has the binary, the entry, the metainfo, every icon, the manual page," \
    "the copyright file and the changelog"

# Every tag down to the infos, and the overridden ones with their reasons; an error or a warning
# that is not overridden fails.
status=0
tags=$(lintian --fail-on error,warning --display-info --show-overrides "$deb" 2>&1) || status=$?
echo "lintian:"
echo "$tags" | grep -v '^running with root privileges' || echo "(no tags)"
[ "$status" -eq 0 ] || fail "lintian: errors or warnings in $deb"
echo "lintian: no errors, and no warnings that are not overridden"
