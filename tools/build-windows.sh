#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then cross-builds the Windows x64 module with MinGW-w64 into
# build-windows/: Tarnel.vst3 and the zip a user unpacks into their VST3 folder
# (build-windows/Tarnel-<version>-windows-x64.zip), plus the tests that run it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh --windows
tools/setup-windows-deps.sh build-windows/deps

source tools/ccache-env.sh

# The JUCE CMake package of the build machine: cross-compiling, CMake does not look there, and
# JUCE's helper juceaide runs on the build machine anyway.
juce_dir="$(dirname "$(dpkg -L juce-modules-source | grep -m1 '/JUCEConfig.cmake$')")"

cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW64.cmake \
    -DTARNEL_WINDOWS_DEPS="$PWD/build-windows/deps" \
    -DJUCE_DIR="$juce_dir"
cmake --build build-windows "$@"
