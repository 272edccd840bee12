#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The everyday loop: builds the unit suites (the product's, the kit's and the tools') into build/
# and runs them side by side. Arguments go to ctest, e.g. -R kit. The whole suite is
# tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/ccache-env.sh

if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi

cmake --build build --target tarnel_plugin_tests tarnel_kit_tests tarnel_tool_tests
ctest --test-dir build -L unit -j 3 --output-on-failure "$@"
