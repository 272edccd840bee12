#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The arm64 Debian package checked as the amd64 one is (tests/package/check-deb.sh): control
# data, file list, lintian, installed into a scratch root, where the arm64 host-level tests
# (under qemu) load its VST3 and Debian's arm64 lv2info (under qemu) reads its LV2.
# Usage: check-deb-arm64.sh QEMU LILV_UTILS CPackConfig.cmake VERSION tarnel_host_tests check-lv2info.sh URI
set -euo pipefail

qemu="${1:?usage: check-deb-arm64.sh QEMU LILV_UTILS CPackConfig.cmake VERSION host-tests check-lv2info.sh URI}"
lilv_utils="$2"
shift 2
tools="$(mktemp -d)"
trap 'rm -rf "$tools"' EXIT

"$(dirname "$0")/lv2-tools-under-qemu.sh" "$tools" "$qemu" "$lilv_utils"
PATH="$tools:$PATH" TARNEL_DEB_ARCH=arm64 TARNEL_EMULATOR="$qemu" \
    "$(dirname "$0")/../package/check-deb.sh" "$@"
