#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libraries that JUCE needs and Debian has no MinGW package of (libpng, libjpeg-turbo),
# statically for Windows x64, from Debian's own source packages, into the prefix given.
# zlib comes from libz-mingw-w64-dev. Does nothing when the prefix is already complete.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
prefix="$(realpath -m "${1:?usage: setup-windows-deps.sh PREFIX}")"
stamp="$prefix/.complete"

# sources.txt names the Debian sources the libraries were built from (the bill of materials
# reads it); a prefix made before it was written, or before the builds were reproducible (the
# stamp says so), is made again.
if grep -qsx reproducible "$stamp" && [ -f "$prefix/sources.txt" ]; then
    exit 0
fi

work="$prefix.work"
rm -rf "$prefix" "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.list.d" "$work/src"

# apt-get source needs deb-src entries. They live in a private configuration here: the machine's
# own apt setup is left as it is.
for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" > "$work/apt/sources.list.d/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$work/apt/sources.list"
else
    : > "$work/apt/sources.list"
fi

apt_private=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "APT::Sandbox::User=$(id -un)"
)
apt-get "${apt_private[@]}" -q update

# A source that a mirror lacks in its newest (security) version is taken from the release.
fetch_source() {
    (cd "$work/src" && { apt-get "${apt_private[@]}" -q source "$1" || apt-get "${apt_private[@]}" -q source "$1/bookworm"; })
}
fetch_source libpng1.6
fetch_source libjpeg-turbo

# SOURCE VERSION TARBALL SHA-256 of each upstream tarball, as fetched.
mkdir -p "$prefix"
for dsc in "$work"/src/*.dsc; do
    source="$(sed -n 's/^Source: //p' "$dsc")"
    version="$(sed -n 's/^Version: //p' "$dsc")"
    tarball="$(sed -n '/^Checksums-Sha256:/,/^[^ ]/ s/^ [0-9a-f]* [0-9]* \(.*\.orig\.tar\.[a-z0-9]*\)$/\1/p' "$dsc")"
    [ -f "$work/src/$tarball" ] || { echo "no upstream tarball for $source in $dsc" >&2; exit 1; }
    echo "$source $version $tarball $(sha256sum "$work/src/$tarball" | cut -d ' ' -f 1)"
done | sort > "$prefix/sources.txt"

# The work folder is mapped out of the objects, so that every clone builds the same bytes.
cross=(
    -G Ninja
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW64.cmake"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$work=."
)

# libjpeg-turbo names the day it was built in its messages; as in Debian's own build, that is
# the day of the source's last changelog entry, whenever this runs.
SOURCE_DATE_EPOCH="$(dpkg-parsechangelog -l "$(echo "$work"/src/libjpeg-turbo-*/debian/changelog)" -S Timestamp)" \
    cmake -S "$work"/src/libjpeg-turbo-*/ -B "$work/build-jpeg" "${cross[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
cmake --build "$work/build-jpeg"
cmake --install "$work/build-jpeg"

# JUCE's JPEG loader includes the library's private jpegint.h (JPEG_INTERNALS), and includes
# jpeglib.h inside a namespace of its own after <windows.h> has brought in <rpcndr.h>: the
# Windows jconfig.h would then skip its boolean typedef, which that namespace needs.
cp "$work"/src/libjpeg-turbo-*/jpegint.h "$prefix/include/"
sed -i 's/^#ifndef __RPCNDR_H__.*/#if 1  \/* always, see tools\/setup-windows-deps.sh *\//' "$prefix/include/jconfig.h"
grep -q '^#if 1 ' "$prefix/include/jconfig.h"

cmake -S "$work"/src/libpng1.6-*/ -B "$work/build-png" "${cross[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON
cmake --build "$work/build-png"
cmake --install "$work/build-png"

rm -rf "$work"
echo reproducible > "$stamp"
