#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then cross-builds Tarnel for Linux arm64 (aarch64-linux-gnu) into
# build-arm64/: Tarnel.vst3 (Contents/aarch64-linux), Tarnel.lv2, the Standalone app, the MIDI
# file tool and the test suites that run under qemu (ctest --test-dir build-arm64).
# Arguments go to `cmake --build` (e.g. --target Tarnel_LV2).
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh --arm64

source tools/ccache-env.sh

# The JUCE CMake package of the build machine: cross-compiling, CMake does not look there, and
# JUCE's helper juceaide runs on the build machine anyway.
juce_dir="$(dirname "$(dpkg -L juce-modules-source | grep -m1 '/JUCEConfig.cmake$')")"

# The x86-64 MIDI file tool (tools/build.sh) that the arm64 one must match byte for byte.
cmake -S . -B build-arm64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/AArch64Linux.cmake \
    -DJUCE_DIR="$juce_dir" \
    -DTARNEL_BUILD_BENCH=OFF \
    -DTARNEL_NATIVE_MIDIFILE="$PWD/build/tarnel_midifile"
cmake --build build-arm64 "$@"
