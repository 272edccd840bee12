#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# JUCE's build helper creates the plug-in to write the LV2 bundle's description. It must write
# the three descriptions and reach for no network on the way: no update check from a build
# machine. Every connection the helper and its threads make is watched with strace; those to an
# X server (a display the helper may look for) are the only ones allowed.
#
#   check-description-offline.sh <juce_lv2_helper> <Tarnel.lv2>
set -euo pipefail

helper="$1"
bundle="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

mkdir -p "$work/home" "$work/Tarnel.lv2"
cp "$bundle/libTarnel.so" "$work/Tarnel.lv2/"

HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    strace -f -qq -e trace=connect -o "$work/connections" "$helper" "$work/Tarnel.lv2/libTarnel.so" \
    > "$work/output" 2>&1 || { cat "$work/output" >&2; fail "the helper failed"; }

for description in manifest.ttl dsp.ttl ui.ttl; do
    [ -s "$work/Tarnel.lv2/$description" ] || fail "the helper wrote no $description"
done

network="$(grep -E 'sa_family=AF_INET6?' "$work/connections" | grep -vE 'htons\(60[0-6][0-9]\)' || true)"
[ -z "$network" ] || { echo "$network" >&2; fail "describing the bundle reached for the network"; }

echo "PASSED: the helper wrote the descriptions and made no network connection"
