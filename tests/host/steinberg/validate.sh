#!/usr/bin/env bash
# Steinberg's VST3 validator, a checker that shares no code with JUCE, run on the built Linux
# Tarnel.vst3: the standard tests, then the extensive ones. The validator is built from the SDK
# archive in ../shared/hosts into build-hosts/ (about two minutes once; kept afterwards) and
# never enters the product.
set -euo pipefail
cd "$(dirname "$0")/../../.."

archive="${TARNEL_HOSTS_DIR:-../shared/hosts}/vst3sdk-3.7.14.tar.xz"
bundle="build/Tarnel_artefacts/Release/VST3/Tarnel.vst3"
folder="build-hosts"
validator="$folder/sdk-build/bin/Release/validator"

[ -d "$bundle" ] || { echo "no $bundle: build first (tools/build.sh)"; exit 1; }
[ -f "$archive" ] || { echo "no $archive"; exit 1; }

if [ ! -x "$validator" ]; then
    rm -rf "$folder/vst3sdk" "$folder/sdk-build"
    mkdir -p "$folder"
    tar -C "$folder" -xJf "$archive"
    cmake -S "$folder/vst3sdk" -B "$folder/sdk-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=ON \
        -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_RUN_VST_VALIDATOR=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF > /dev/null
    ninja -C "$folder/sdk-build" validator > /dev/null
fi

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
