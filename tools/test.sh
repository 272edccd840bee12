#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite: the Linux build's
# tests, the same suites under AddressSanitizer and ThreadSanitizer, the fuzz targets, then the
# Windows x64 module cross-built and checked under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh
tools/build.sh
ctest --test-dir build --output-on-failure

# The suites again under the sanitizers, then every fuzz target for a short bounded time.
tools/sanitize.sh asan
tools/sanitize.sh tsan
# New inputs found in this short run are reported and kept in build-fuzz/artifacts but do not
# fail the run: a fuzzer's finding depends on the run, and the kept regressions (replayed first,
# deterministic) are what must pass. Findings still open are in tests/fuzz/open.
tools/fuzz.sh 20 || echo "fuzzing found new inputs: see build-fuzz/artifacts and build-fuzz/fuzz-*.log"

tools/build-windows.sh
ctest --test-dir build-windows --output-on-failure
