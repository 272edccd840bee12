#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds one program from Steinberg's VST3 SDK for Linux from the archive in ../shared/hosts
# into build-hosts/ (ccache helps; kept afterwards), and prints its path. The SDK is extracted
# once, for every program taken from it; nothing of it enters the product.
#
#     tests/host/steinberg/build-sdk-tool.sh validator|editorhost
#     tests/host/steinberg/build-sdk-tool.sh tarnel_raw_host [asan|tsan]
#
# The SDK's own programs are built in build-hosts/sdk-build; our raw host (tests/host/raw), on
# the SDK's hosting classes, in build-hosts/raw-host, or with a sanitizer in raw-host-asan or
# raw-host-tsan, to load the bundle built with the same sanitizer.
set -euo pipefail
cd "$(dirname "$0")/../../.."

target="$1"
variant="${2:-}"
archive="${TARNEL_HOSTS_DIR:-../shared/hosts}/vst3sdk-3.7.14.tar.xz"
folder="build-hosts"

if [ ! -f "$folder/vst3sdk/CMakeLists.txt" ]; then
    [ -f "$archive" ] || { echo "no $archive" >&2; exit 1; }
    rm -rf "$folder/vst3sdk" "$folder/sdk-build"
    mkdir -p "$folder"
    tar -C "$folder" -xJf "$archive"
fi

if [ "$target" = tarnel_raw_host ]; then
    flags=""
    case "$variant" in
        "") ;;
        asan) flags="-fsanitize=address,undefined -fno-omit-frame-pointer -g1" ;;
        tsan) flags="-fsanitize=thread -fno-omit-frame-pointer -g1" ;;
        *) echo "unknown variant $variant" >&2; exit 2 ;;
    esac

    build="$folder/raw-host${variant:+-$variant}"
    cmake -S tests/host/raw -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache \
        -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
        -DVST3_SDK_SOURCE="$PWD/$folder/vst3sdk" > /dev/null
    ninja -C "$build" tarnel_raw_host > /dev/null
    echo "$build/tarnel_raw_host"
    exit 0
fi

program="$folder/sdk-build/bin/Release/$target"

if [ ! -x "$program" ]; then
    if [ ! -f "$folder/sdk-build/build.ninja" ]; then
        cmake -S "$folder/vst3sdk" -B "$folder/sdk-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
            -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=ON \
            -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_RUN_VST_VALIDATOR=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF > /dev/null
    fi
    ninja -C "$folder/sdk-build" "$target" > /dev/null
fi

echo "$program"
