#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The arm64 build's products: the VST3 bundle lays its binary out in Contents/aarch64-linux, the
# LV2 bundle holds its binary and descriptions, every binary is arm64 and the arm64 dynamic
# loader, run under qemu, finds every library it needs; then Debian's arm64 lv2ls and lv2info,
# under qemu, read the LV2 with the same checks as the x86-64 one (tests/host/lv2).
# Usage: check-bundles-arm64.sh QEMU Tarnel.vst3 Tarnel.lv2 STANDALONE URI check-lv2info.sh LILV_UTILS
set -euo pipefail

qemu="${1:?usage: check-bundles-arm64.sh QEMU Tarnel.vst3 Tarnel.lv2 standalone URI check-lv2info.sh lilv-utils}"
vst3="$2"
lv2="$3"
standalone="$4"
uri="$5"
lv2_check="$6"
lilv_utils="$7"
loader=/lib/ld-linux-aarch64.so.1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

echo "== Bundles"
files="$(cd "$vst3" && find . -type f | LC_ALL=C sort)"
echo "$files"
[ "$files" = "./Contents/Resources/NOTICES.txt
./Contents/aarch64-linux/Tarnel.so" ] || fail "Tarnel.vst3 is not laid out for aarch64-linux"
files="$(cd "$lv2" && find . -type f | LC_ALL=C sort)"
echo "$files"
[ "$files" = "./NOTICES.txt
./dsp.ttl
./libTarnel.so
./manifest.ttl
./ui.ttl" ] || fail "Tarnel.lv2 holds other files than expected"

echo "== Binaries and their libraries"
for binary in "$vst3/Contents/aarch64-linux/Tarnel.so" "$lv2/libTarnel.so" "$standalone"; do
    readelf -h "$binary" | grep -q "Machine:.*AArch64" || fail "$binary is not an arm64 binary"
    "$qemu" "$loader" --list "$binary" > "$work/libs" 2>&1 || { cat "$work/libs" >&2; fail "the arm64 loader cannot list $binary"; }
    if grep -q "not found" "$work/libs"; then
        cat "$work/libs" >&2
        fail "$binary misses libraries"
    fi
    echo "$(basename "$binary"): AArch64, $(wc -l < "$work/libs") libraries found"
done

echo "== Debian's arm64 lv2ls and lv2info under qemu"
"$(dirname "$0")/lv2-tools-under-qemu.sh" "$work/bin" "$qemu" "$lilv_utils"
PATH="$work/bin:$PATH" "$lv2_check" "$lv2" "$uri"
