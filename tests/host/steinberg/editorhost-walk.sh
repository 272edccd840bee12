#!/usr/bin/env bash
# Steinberg's reference host, editorhost (a plain X11 window around the plug-in's view, no JUCE
# code), opening the built Linux Tarnel.vst3 on a virtual X server of its own with openbox as its
# window manager, every input through the X server: the welcome on a fresh account, help, a size
# from the UI-size menu, the host's frame corner and the editor's own; after each, the host's
# window, the editor drawn in it and the stored scale agree, and the controls answer clicks
# (editorhost_walk.py). Screenshots in build/screenshots/editorhost-*.png.
#
# editorhost is built from the SDK archive in ../shared/hosts into build-hosts/ (seconds once
# the validator's build is there; kept afterwards) and never enters the product.
set -euo pipefail
cd "$(dirname "$0")/../../.."

archive="${TARNEL_HOSTS_DIR:-../shared/hosts}/vst3sdk-3.7.14.tar.xz"
bundle="build/Tarnel_artefacts/Release/VST3/Tarnel.vst3"
folder="build-hosts"
editorhost="$folder/sdk-build/bin/Release/editorhost"

[ -d "$bundle" ] || { echo "no $bundle: build first (tools/build.sh)"; exit 1; }

for tool in Xvfb openbox xdotool xwininfo xprop import convert python3; do
    command -v "$tool" > /dev/null || { echo "no $tool: run tools/setup-debian.sh"; exit 1; }
done

if [ ! -x "$editorhost" ]; then
    # The same configuration as the validator's (validate.sh), so either builds on the other's.
    if [ ! -f "$folder/sdk-build/build.ninja" ]; then
        [ -f "$archive" ] || { echo "no $archive"; exit 1; }
        rm -rf "$folder/vst3sdk" "$folder/sdk-build"
        mkdir -p "$folder"
        tar -C "$folder" -xJf "$archive"
        cmake -S "$folder/vst3sdk" -B "$folder/sdk-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
            -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=ON \
            -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF -DSMTG_RUN_VST_VALIDATOR=OFF -DSMTG_CREATE_PLUGIN_LINK=OFF > /dev/null
    fi
    ninja -C "$folder/sdk-build" editorhost > /dev/null
fi

exec python3 tests/host/steinberg/editorhost_walk.py "$editorhost" "$bundle" build/screenshots "$folder/editorhost-walk.log"
