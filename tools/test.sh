#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite: the Linux build's
# tests, the same suites under AddressSanitizer and ThreadSanitizer, the fuzz targets, then the
# Windows x64 module cross-built and checked under Wine.
#
# Every step runs and reports even when an earlier one failed; the summary at the end lists
# them all, and the exit status is 1 when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."

results=()
failed=0

step() {
    local name="$1"
    shift
    local started=$SECONDS
    echo "=== $name"

    if "$@"; then
        results+=("passed  $name ($((SECONDS - started)) s)")
    else
        results+=("FAILED  $name ($((SECONDS - started)) s)")
        failed=1
    fi
}

# The kept regression inputs must pass. New inputs found in this short run are reported and kept
# in build-fuzz/artifacts but do not fail the run: what a fuzzer finds in 20 s depends on the run.
fuzz() {
    local fuzzed=0
    tools/fuzz.sh 20 || fuzzed=$?

    case "$fuzzed" in
        0) ;;
        3) echo "fuzzing found new inputs: see build-fuzz/artifacts and build-fuzz/fuzz-*.log" ;;
        *) return "$fuzzed" ;;
    esac
}

step "install what is missing" tools/setup-debian.sh --windows
step "Linux build" tools/build.sh
step "Linux tests" ctest --test-dir build --output-on-failure
step "AddressSanitizer" tools/sanitize.sh asan
step "ThreadSanitizer" tools/sanitize.sh tsan
step "fuzzing" fuzz
step "Windows build" tools/build-windows.sh
step "Windows tests under Wine" ctest --test-dir build-windows --output-on-failure

echo
echo "=== summary"
printf '%s\n' "${results[@]}"
exit "$failed"
