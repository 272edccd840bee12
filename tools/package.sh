#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes what is shipped, into build/packages/:
#   tarnel_<version>_amd64.deb            the Debian package (CPack; /usr/lib/vst3, /usr/lib/lv2,
#                                         /usr/bin/tarnel and its desktop entry)
#   Tarnel-<version>-linux-x86_64.tar.gz  Tarnel.vst3, Tarnel.lv2 and the Standalone app, to copy
#                                         into ~/.vst3, ~/.lv2 and anywhere
#   tarnel_<version>_arm64.deb            the same two for Linux arm64 (tools/build-arm64.sh)
#   Tarnel-<version>-linux-aarch64.tar.gz
#   Tarnel-<version>-windows-x64-setup.exe  the Windows installer (packaging/windows), signed when
#                                         TARNEL_SIGNING_PFX and TARNEL_SIGNING_PASSWORD supply a
#                                         certificate (packaging/windows/sign.sh)
#   Tarnel-<version>-windows-x64.zip      the Windows module (tools/build-windows.sh)
#   SHA256SUMS                            their SHA-256 sums (sha256sum -c SHA256SUMS)
#   Tarnel-<version>.spdx.json            the bill of materials: every component compiled into
#                                         or linked by these binaries, its version, licence and
#                                         origin (packaging/components.py)
# Each carries the licence (LICENSE, the GPL-3) and the notices (NOTICES.txt).
# --linux-only leaves the Windows build, its installer and its zip out; --linux-x86-64-only
# leaves the arm64 ones out as well (the rebuild that tools/test.sh compares).
set -euo pipefail
cd "$(dirname "$0")/.."

windows=yes
arm64=yes
case "${1:-}" in
    "") ;;
    --linux-only) windows=no ;;
    --linux-x86-64-only) windows=no arm64=no ;;
    *)
        echo "usage: tools/package.sh [--linux-only|--linux-x86-64-only]" >&2
        exit 2
        ;;
esac

version="$(sed -n 's/^project(Tarnel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }

# Every time stamp a release carries (the changelog's date, the bill of materials' creation) is
# the commit's, so that rebuilding the same commit gives the same files.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2> /dev/null || date +%s)"
fi
export SOURCE_DATE_EPOCH

tools/setup-debian.sh
tools/build.sh --target Tarnel_VST3 --target Tarnel_LV2 --target Tarnel_Standalone

out="$PWD/build/packages"
rm -rf "$out"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The Debian package and the tarball of one Linux build: BUILD_FOLDER DEB_ARCH TARBALL_ARCH
# DESCRIPTION.
linux_packages() {
    local build="$1" deb_arch="$2" tar_arch="$3" description="$4"
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack-$deb_arch" > "$work/cpack.log" \
        || { cat "$work/cpack.log" >&2; exit 1; }
    mv "$work/cpack-$deb_arch/tarnel_${version}_${deb_arch}.deb" "$out/"

    local artefacts="$build/Tarnel_artefacts/Release"
    local name="Tarnel-${version}-linux-${tar_arch}"
    mkdir "$work/$name"
    cp -a "$artefacts/VST3/Tarnel.vst3" "$artefacts/LV2/Tarnel.lv2" "$work/$name/"
    cp -a "$artefacts/Standalone/Tarnel" "$work/$name/tarnel"
    cp "$build/notices/NOTICES.txt" "$work/$name/"
    cp LICENSE "$work/$name/LICENSE"
    cat > "$work/$name/INSTALL.txt" << TEXT
Tarnel $version for Linux ($description) by KELVOR

Tarnel is free software under the GNU General Public License, version 3 or later (LICENSE);
NOTICES.txt names what it is made of and their licences.

Copy Tarnel.vst3 into ~/.vst3 and Tarnel.lv2 into ~/.lv2 (create the folders if needed);
hosts find them there. tarnel is the standalone app and runs from anywhere.
On Debian and Ubuntu, tarnel_${version}_${deb_arch}.deb installs all of it for every user instead.
TEXT
    tar -C "$work" --owner=0 --group=0 --numeric-owner --mode=go-w,a+rX --sort=name \
        --mtime="@$SOURCE_DATE_EPOCH" -cf - "$name" \
        | gzip -9n > "$out/$name.tar.gz"
}

# The binaries a Linux build ships, comma-separated: BUILD_FOLDER.
linux_binaries() {
    local artefacts="$1/Tarnel_artefacts/Release"
    printf '%s,' "$artefacts"/VST3/Tarnel.vst3/Contents/*-linux/Tarnel.so "$artefacts/LV2/Tarnel.lv2/libTarnel.so" \
        "$artefacts/Standalone/Tarnel"
}

linux_packages build amd64 x86_64 x86-64

if [ "$arm64" = yes ]; then
    tools/build-arm64.sh --target Tarnel_VST3 --target Tarnel_LV2 --target Tarnel_Standalone
    linux_packages build-arm64 arm64 aarch64 arm64
fi

if [ "$windows" = yes ]; then
    tools/build-windows.sh
    cp "build-windows/Tarnel-${version}-windows-x64.zip" "$out/"
    website="$(sed -n 's/^TARNEL_SERVICE_BASE_URL:[A-Z]*=//p' build-windows/CMakeCache.txt)"
    packaging/windows/make-installer.sh build-windows/Tarnel_artefacts/Release/VST3/Tarnel.vst3 \
        "$version" "$out/Tarnel-${version}-windows-x64-setup.exe" "$website"
fi

# What each build's binaries were made of, as the build machine says.
sbom=("build:$(linux_binaries build)")
[ "$arm64" = no ] || sbom+=("build-arm64:$(linux_binaries build-arm64)")
[ "$windows" = no ] || sbom+=("build-windows:")
python3 packaging/components.py sbom "$out/Tarnel-${version}.spdx.json" "$version" "${sbom[@]}"

(cd "$out" && sha256sum -- *.deb *.tar.gz $(ls *.exe *.zip 2> /dev/null) *.spdx.json > SHA256SUMS)
echo "Packages in $out:"
(cd "$out" && ls -l && cat SHA256SUMS)
