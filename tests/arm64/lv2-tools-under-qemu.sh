#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes lv2ls and lv2info into FOLDER: each runs Debian's arm64 build of that tool (unpacked by
# tools/setup-debian.sh --arm64) under qemu, so scripts that call them by name read arm64 LV2
# bundles as an arm64 machine would.
# Usage: lv2-tools-under-qemu.sh FOLDER QEMU LILV_UTILS
set -euo pipefail

folder="${1:?usage: lv2-tools-under-qemu.sh FOLDER QEMU LILV_UTILS}"
qemu="$2"
lilv_utils="$3"

mkdir -p "$folder"
for tool in lv2ls lv2info; do
    binary="$lilv_utils/usr/bin/$tool"
    if ! readelf -h "$binary" 2> /dev/null | grep -q "Machine:.*AArch64"; then
        echo "FAILED: $binary is not an arm64 $tool (tools/setup-debian.sh --arm64 unpacks it)" >&2
        exit 1
    fi
    printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$qemu" "$binary" > "$folder/$tool"
    chmod +x "$folder/$tool"
done
