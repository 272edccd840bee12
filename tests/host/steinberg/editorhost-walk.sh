#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Steinberg's reference host, editorhost (a plain X11 window around the plug-in's view, no JUCE
# code), opening the built Linux Tarnel.vst3 on a virtual X server of its own with openbox as its
# window manager, every input through the X server: the welcome on a fresh account, help, a size
# from the UI-size menu, the host's frame corner and the editor's own; after each, the host's
# window, the editor drawn in it and its scale agree, only the user's own choices are stored, and
# the controls answer clicks (editorhost_walk.py). Screenshots in build/screenshots/editorhost-*.png.
#
# editorhost is built from the SDK archive in ../shared/hosts into build-hosts/ (build-sdk-tool.sh;
# seconds once the validator's build is there, kept afterwards) and never enters the product.
set -euo pipefail
cd "$(dirname "$0")/../../.."

bundle="build/Tarnel_artefacts/Release/VST3/Tarnel.vst3"
folder="build-hosts"

[ -d "$bundle" ] || { echo "no $bundle: build first (tools/build.sh)"; exit 1; }

for tool in Xvfb openbox xdotool xwininfo xprop import convert python3; do
    command -v "$tool" > /dev/null || { echo "no $tool: run tools/setup-debian.sh"; exit 1; }
done

editorhost="$(tests/host/steinberg/build-sdk-tool.sh editorhost)"

exec python3 tests/host/steinberg/editorhost_walk.py "$editorhost" "$bundle" build/screenshots "$folder/editorhost-walk.log"
