#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installing: `cmake --install` puts everything into the user's own folders. The Debian package
# as a user gets it: CPack makes it from the build; its control data names it and declares the
# libraries it needs; Debian's lintian finds neither errors nor warnings, and the symbols
# stripped from its binaries are kept in the build folder; it holds exactly the bundles, the
# Standalone app, its desktop entry, manual page, copyright file and changelog, in Debian's
# system folders, and each bundle's notices are that copyright file (GPL-3+ for Tarnel's own
# code); dpkg refuses it where a library it needs is missing or too old (libcurl before 7.87,
# no libX11 or libXext); dpkg installs it into a scratch root (never the
# real system), where the host-level tests load the VST3, lv2info reads the LV2 and every binary
# finds its libraries; dpkg removes it without leaving a file behind.
# Usage: check-deb.sh CPackConfig.cmake VERSION tarnel_host_tests check-lv2info.sh LV2_URI
# The arm64 cross build checks its package with TARNEL_DEB_ARCH=arm64 and TARNEL_EMULATOR naming
# qemu, which then runs the host-level tests and the arm64 loader that lists the libraries
# (tests/arm64/check-deb-arm64.sh).
set -euo pipefail

config="${1:?usage: check-deb.sh CPackConfig.cmake VERSION host-tests check-lv2info.sh URI}"
version="$2"
host_tests="$3"
lv2_check="$4"
uri="$5"
arch="${TARNEL_DEB_ARCH:-amd64}"
emulator=()
if [ -n "${TARNEL_EMULATOR:-}" ]; then
    emulator=("$TARNEL_EMULATOR")
fi
case "$arch" in
    amd64) vst3_binary=Contents/x86_64-linux/Tarnel.so ;;
    arm64) vst3_binary=Contents/aarch64-linux/Tarnel.so ;;
    *) echo "no VST3 folder known for $arch" >&2; exit 2 ;;
esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

echo "== cmake --install into a user's home"
home="$work/home"
(cd "$work" && HOME="$home" cmake --install "$(dirname "$config")" > "$work/install.log" 2>&1) \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
installed="$(cd "$home" && find . -type f | LC_ALL=C sort)"
echo "$installed"
[ "$installed" = "./.local/bin/tarnel
./.local/share/applications/tarnel.desktop
./.local/share/doc/tarnel/NOTICES.txt
./.lv2/Tarnel.lv2/NOTICES.txt
./.lv2/Tarnel.lv2/dsp.ttl
./.lv2/Tarnel.lv2/libTarnel.so
./.lv2/Tarnel.lv2/manifest.ttl
./.lv2/Tarnel.lv2/ui.ttl
./.vst3/Tarnel.vst3/Contents/Resources/NOTICES.txt
./.vst3/Tarnel.vst3/$vst3_binary" ] || fail "cmake --install put other files into the home folder"
grep -qx "Exec=$home/.local/bin/tarnel" "$home/.local/share/applications/tarnel.desktop" \
    || fail "the user's desktop entry does not start ~/.local/bin/tarnel"
[ -z "$(ls -A "$work" | grep -vxE 'home|install.log')" ] || fail "cmake --install left files in the folder it ran in"

cpack -G DEB --config "$config" -B "$work/out" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/out/tarnel_${version}_${arch}.deb"
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work/out")"

echo "== Control data"
dpkg-deb -f "$deb" Package Version Architecture Section Depends
[ "$(dpkg-deb -f "$deb" Package)" = tarnel ] || fail "the package is not called tarnel"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "the package is not for $arch"
depends="$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | awk '{ print $1 }')"
# libX11 and libXext: JUCE opens them at run time, where shlibdeps cannot see it.
for library in libc6 libstdc++6 libgcc-s1 libfreetype6 libcurl4 libasound2 libx11-6 libxext6; do
    grep -qxF "$library" <<< "$depends" || fail "the package does not declare $library"
done
dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -qE '^ *libcurl4 \(>= 7\.87' \
    || fail "the package does not ask for libcurl4 7.87 or later (quick exit)"

echo "== Files"
files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | LC_ALL=C sort)"
echo "$files"
expected="./usr/bin/tarnel
./usr/lib/lv2/Tarnel.lv2/NOTICES.txt
./usr/lib/lv2/Tarnel.lv2/dsp.ttl
./usr/lib/lv2/Tarnel.lv2/libTarnel.so
./usr/lib/lv2/Tarnel.lv2/manifest.ttl
./usr/lib/lv2/Tarnel.lv2/ui.ttl
./usr/lib/vst3/Tarnel.vst3/Contents/Resources/NOTICES.txt
./usr/lib/vst3/Tarnel.vst3/$vst3_binary
./usr/share/applications/tarnel.desktop
./usr/share/doc/tarnel/changelog.gz
./usr/share/doc/tarnel/copyright
./usr/share/man/man1/tarnel.1.gz"
[ "$files" = "$expected" ] || fail "the package holds other files than expected"

echo "== The notices"
# The bundles carry the package's copyright file as their notices, the one help's link opens.
dpkg-deb -x "$deb" "$work/unpacked"
for notices in "usr/lib/vst3/Tarnel.vst3/Contents/Resources/NOTICES.txt" "usr/lib/lv2/Tarnel.lv2/NOTICES.txt"; do
    cmp "$work/unpacked/usr/share/doc/tarnel/copyright" "$work/unpacked/$notices" || fail "$notices differs from the copyright file"
done
grep -qx "License: GPL-3+" "$work/unpacked/usr/share/doc/tarnel/copyright" || fail "the copyright file does not license Tarnel under GPL-3+"
grep -q "KELVOR's terms" "$work/unpacked/usr/share/doc/tarnel/copyright" && fail "the copyright file still names KELVOR's terms"

echo "== As Debian's lintian judges it"
# Errors and warnings fail; its notes about policy niceties do not.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1 \
    || { cat "$work/lintian.log" >&2; fail "lintian reports errors or warnings"; }
grep -v "running with root privileges" "$work/lintian.log" || echo "no tags"
for binary in usr/bin/tarnel usr/lib/lv2/Tarnel.lv2/libTarnel.so "usr/lib/vst3/Tarnel.vst3/$vst3_binary"; do
    name="$(basename "$binary")"
    [ -s "$(dirname "$config")/debug-symbols/$name.debug" ] || fail "no symbols kept for $binary"
done

echo "== Installed into a scratch root"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root has none of the libraries the package depends on; the host's are used.
dpkg_root=(dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless)
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    "${dpkg_root[@]}" --add-architecture "$arch"
fi
"${dpkg_root[@]}" -i "$deb" > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg cannot install the package"; }
dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Package} ${Version} ${Status}\n' tarnel | tee "$work/status"
grep -qx "tarnel $version install ok installed" "$work/status" || fail "dpkg does not list tarnel as installed"

grep -qx "Exec=/usr/bin/tarnel" "$root/usr/share/applications/tarnel.desktop" || fail "the desktop entry does not start /usr/bin/tarnel"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$root/usr/share/applications/tarnel.desktop" || fail "the desktop entry is not valid"
fi

# ldd of the build machine cannot read another architecture's binaries; that one's loader can.
libraries() {
    if [ ${#emulator[@]} -gt 0 ]; then
        "${emulator[@]}" /lib/ld-linux-aarch64.so.1 --list "$1"
    else
        ldd "$1"
    fi
}
for binary in "$root/usr/bin/tarnel" "$root/usr/lib/lv2/Tarnel.lv2/libTarnel.so" \
              "$root/usr/lib/vst3/Tarnel.vst3/$vst3_binary"; do
    if libraries "$binary" | grep -q "not found"; then
        libraries "$binary" >&2
        fail "$binary misses libraries"
    fi
done

TARNEL_VST3_BUNDLE="$root/usr/lib/vst3/Tarnel.vst3" "${emulator[@]}" "$host_tests" > "$work/host.log" 2>&1 \
    || { cat "$work/host.log" >&2; fail "the host-level tests fail on the installed VST3"; }
grep -E "^\[  PASSED  \]" "$work/host.log"
"$lv2_check" "$root/usr/lib/lv2/Tarnel.lv2" "$uri" > "$work/lv2.log" 2>&1 \
    || { cat "$work/lv2.log" >&2; fail "lv2info cannot read the installed LV2"; }
tail -n 1 "$work/lv2.log"

echo "== Refused where a library it needs is missing or too old"
# A scratch dpkg database claims each library in Depends at the version given (the build
# machine's own by default); dpkg must refuse to configure the package where one falls short.
stand_ins() { # ROOT [PACKAGE=VERSION|PACKAGE=absent]
    local root="$1" override="${2:-}" name version
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : > "$root/var/lib/dpkg/status"
    for name in $(dpkg-deb -f "$deb" Depends | tr ',' '\n' | awk '{ print $1 }'); do
        version="$(dpkg-query -W -f='${Version}' "$name:$arch" 2> /dev/null || dpkg-query -W -f='${Version}' "$name")"
        [ "${override%%=*}" = "$name" ] && version="${override#*=}"
        [ "$version" = absent ] && continue
        printf 'Package: %s\nStatus: install ok installed\nMaintainer: none\nArchitecture: %s\nMulti-Arch: same\nVersion: %s\nDescription: stand-in\n\n' \
            "$name" "$arch" "$version" >> "$root/var/lib/dpkg/status"
    done
    if [ "$arch" != "$(dpkg --print-architecture)" ]; then
        dpkg --root="$root" --log=/dev/null --add-architecture "$arch"
    fi
}
strict=(dpkg --log=/dev/null --force-script-chrootless --force-unsafe-io)
stand_ins "$work/satisfied"
"${strict[@]}" --root="$work/satisfied" -i "$deb" > "$work/strict.log" 2>&1 \
    || { cat "$work/strict.log" >&2; fail "dpkg refuses the package although every library it names is there"; }
for short in "libcurl4=7.86.0-1" "libx11-6=absent" "libxext6=absent"; do
    stand_ins "$work/short-$short" "$short"
    if "${strict[@]}" --root="$work/short-$short" -i "$deb" > "$work/strict.log" 2>&1; then
        fail "dpkg installs the package with $short"
    fi
    grep -Eq "tarnel(:$arch)? depends on ${short%%=*}" "$work/strict.log" || { cat "$work/strict.log" >&2; fail "dpkg refused for another reason than $short"; }
    echo "refused with $short"
done

echo "== Removed"
"${dpkg_root[@]}" -r tarnel > "$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg cannot remove the package"; }
left="$(find "$root" -path "$root/var" -prune -o -print | sed "s#^$root##" | grep -v '^$' || true)"
[ -z "$left" ] || fail "removing the package leaves: $left"
dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}\n' tarnel 2> /dev/null | grep -q "not-installed" \
    || [ -z "$(dpkg-query --admindir="$root/var/lib/dpkg" -W tarnel 2> /dev/null)" ] || fail "dpkg still lists tarnel"

echo "PASSED: tarnel_${version}_${arch}.deb declares its libraries, installs into /usr/lib/vst3, /usr/lib/lv2, /usr/bin and /usr/share/applications, loads from there and removes cleanly"
