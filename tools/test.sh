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
# The kept regression inputs must pass. New inputs found in this short run are reported and kept
# in build-fuzz/artifacts but do not fail the run: what a fuzzer finds in 20 s depends on the run.
fuzzed=0
tools/fuzz.sh 20 || fuzzed=$?
case "$fuzzed" in
    0) ;;
    3) echo "fuzzing found new inputs: see build-fuzz/artifacts and build-fuzz/fuzz-*.log" ;;
    *) exit "$fuzzed" ;;
esac

tools/build-windows.sh
ctest --test-dir build-windows --output-on-failure
