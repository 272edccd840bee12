#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Steinberg's VST3 validator built for Windows, run under Wine on the Windows module
# build-windows/.../Tarnel.vst3: the standard tests, then the extensive ones, so that the
# module is checked as Windows code by Windows code that shares nothing with JUCE. The
# validator is cross-built with MinGW-w64 from the SDK archive in ../shared/hosts into
# build-hosts/ (once; kept afterwards) and never enters the product.
set -euo pipefail
cd "$(dirname "$0")/../../.."

archive="${TARNEL_HOSTS_DIR:-../shared/hosts}/vst3sdk-3.7.14.tar.xz"
bundle="build-windows/Tarnel_artefacts/Release/VST3/Tarnel.vst3"
folder="build-hosts/validator-windows"
build="$folder/build"
validator="$build/bin/validator.exe"

[ -d "$bundle" ] || { echo "no $bundle: build first (tools/build-windows.sh)"; exit 1; }
[ -f "$archive" ] || { echo "no $archive"; exit 1; }

if [ ! -f "$validator" ]; then
    rm -rf "$folder/vst3sdk" "$build"
    mkdir -p "$folder"
    tar -C "$folder" -xJf "$archive"
    cmake -S tests/host/steinberg/windows -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DVST3_SDK_SOURCE="$PWD/$folder/vst3sdk" > "$folder/build.log" 2>&1 \
        && ninja -C "$build" validator >> "$folder/build.log" 2>&1 \
        || { tail -30 "$folder/build.log"; echo "validator for Windows: build FAILED, see $folder/build.log"; exit 1; }
fi

# A Wine prefix of its own, made on first use and kept. The plug-in keeps its settings in the
# prefix's %APPDATA%: removed before each run, so every run starts as a new user would. Wine
# itself may write under HOME: a fresh one, never the user's.
export WINEPREFIX="$PWD/$folder/wine"
rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/KELVOR
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

# Wine sees the Linux file system as drive Z:.
module="Z:$(realpath "$bundle" | tr / '\\')"

for mode in standard extensive; do
    flag=()
    [ "$mode" = extensive ] && flag=(-e)
    log="$folder/validator-$mode.log"

    if ! env -u DISPLAY HOME="$home" tools/wine-run.sh "$validator" "${flag[@]}" "$module" > "$log" 2>&1; then
        grep -B4 "\[Failed\]" "$log" || tail -20 "$log"
        echo "validator for Windows under Wine ($mode): FAILED, see $log"
        exit 1
    fi

    echo "validator for Windows under Wine ($mode): $(grep -o '[0-9]* tests passed, [0-9]* tests failed' "$log")"
done
