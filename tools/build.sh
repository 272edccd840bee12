#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds everything (one Release configuration, Ninja) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

source tools/ccache-env.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build "$@"
