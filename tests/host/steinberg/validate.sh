#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Steinberg's VST3 validator, a checker that shares no code with JUCE, run on the built Linux
# Tarnel.vst3: the standard tests, then the extensive ones. The validator is built from the SDK
# archive in ../shared/hosts into build-hosts/ (build-sdk-tool.sh; about two minutes once, kept
# afterwards) and never enters the product.
set -euo pipefail
cd "$(dirname "$0")/../../.."

bundle="build/Tarnel_artefacts/Release/VST3/Tarnel.vst3"
folder="build-hosts"

[ -d "$bundle" ] || { echo "no $bundle: build first (tools/build.sh)"; exit 1; }
validator="$(tests/host/steinberg/build-sdk-tool.sh validator)"

# The plug-in writes its settings under HOME: a fresh one, never the user's.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

for mode in standard extensive; do
    flag=()
    [ "$mode" = extensive ] && flag=(-e)
    log="$folder/validator-$mode.log"

    if ! HOME="$home" "$validator" "${flag[@]}" "$bundle" > "$log" 2>&1; then
        grep -B4 "\[Failed\]" "$log" || tail -20 "$log"
        echo "validator ($mode): FAILED, see $log"
        exit 1
    fi

    echo "validator ($mode): $(grep -o '[0-9]* tests passed, [0-9]* tests failed' "$log")"
done
