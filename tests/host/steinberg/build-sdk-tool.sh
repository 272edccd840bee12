#!/usr/bin/env bash
# Builds one program of Steinberg's VST3 SDK (validator, editorhost) for Linux from the archive
# in ../shared/hosts into build-hosts/sdk-build (ccache helps; kept afterwards), and prints its
# path. The SDK is extracted and configured once, for every program taken from it; nothing of
# it enters the product.
#
#     tests/host/steinberg/build-sdk-tool.sh TARGET
set -euo pipefail
cd "$(dirname "$0")/../../.."

target="$1"
archive="${TARNEL_HOSTS_DIR:-../shared/hosts}/vst3sdk-3.7.14.tar.xz"
folder="build-hosts"
program="$folder/sdk-build/bin/Release/$target"

if [ ! -x "$program" ]; then
    if [ ! -f "$folder/sdk-build/build.ninja" ]; then
        [ -f "$archive" ] || { echo "no $archive" >&2; exit 1; }
        rm -rf "$folder/vst3sdk" "$folder/sdk-build"
        mkdir -p "$folder"
        tar -C "$folder" -xJf "$archive"
        cmake -S "$folder/vst3sdk" -B "$folder/sdk-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
            -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=ON \
            -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_RUN_VST_VALIDATOR=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF > /dev/null
    fi
    ninja -C "$folder/sdk-build" "$target" > /dev/null
fi

echo "$program"
