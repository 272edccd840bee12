#!/usr/bin/env bash
# Configures and builds everything (one Release configuration, Ninja) into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

# JUCE stamps __DATE__/__TIME__ into its objects; forgive them so ccache can help rebuilds.
# Paths inside the checkout are hashed relative to it, so other clones share the cache.
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build "$@"
