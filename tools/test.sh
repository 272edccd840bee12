#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite: the Linux build's
# tests, then the Windows x64 module cross-built and checked under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh
tools/build.sh
ctest --test-dir build --output-on-failure

tools/build-windows.sh
ctest --test-dir build-windows --output-on-failure
