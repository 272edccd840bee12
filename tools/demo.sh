#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main job: installs what is missing, builds Tarnel, installs it into the user's folders
# (Tarnel.vst3 into ~/.vst3, Tarnel.lv2 into ~/.lv2, the Standalone app into ~/.local) and plays
# a looping clip through the installed plug-in, drawing it into build/loopdemo.png.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh
tools/build.sh
cmake --install build
build/tarnel_loopdemo "$HOME/.vst3/Tarnel.vst3" --picture build/loopdemo.png
