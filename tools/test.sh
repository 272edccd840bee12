#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the formatting, then installs what is missing, builds everything and runs the whole test
# suite: the Linux build's tests, the same suites under AddressSanitizer and ThreadSanitizer, the
# fuzz targets, the Windows x64 module cross-built and checked under Wine with its installer, the
# Linux arm64 build cross-built and checked under qemu, then the packages, and the Linux x86-64
# ones made again in another folder without the compiler cache, which must be the same bytes.
#
# Every step runs and reports even when an earlier one failed; the summary at the end lists
# them all, and the exit status is 1 when any failed. Each step's output is also kept in
# build-logs/, and after the summary come the lines that say why a failed step failed: a CI page
# often shows only the end of a run.
set -uo pipefail
cd "$(dirname "$0")/.."

logs=build-logs
rm -rf "$logs"
mkdir -p "$logs"

results=()
failed_logs=()
failed=0

step() {
    local name="$1"
    shift
    local started=$SECONDS
    local log
    log="$logs/$(printf '%02d' "$((${#results[@]} + 1))")-$(tr -c 'A-Za-z0-9\n' - <<< "$name").log"
    echo "=== $name"

    # Into a file, shown as it grows: a pipe would also wait for any daemon a step leaves behind
    # holding its end (wineserver, say).
    "$@" > "$log" 2>&1 &
    local pid=$!
    tail -n +1 -f -s 0.2 --pid="$pid" "$log" &
    local shown=$!
    local status=0
    wait "$pid" || status=$?
    wait "$shown"

    local outcome=passed
    if [ "$status" -ne 0 ]; then
        outcome=FAILED
        failed=1
        failed_logs+=("$name|$log")
    fi
    results+=("$(printf '%-32s %6s s  %s' "$name" "$((SECONDS - started))" "$outcome")")
}

# GoogleTest's and CTest's failure lines with the lines before them (where the expectation and
# its values are printed), then the step's last lines; at most about a hundred lines a step.
why_failed() {
    local name="${1%%|*}" log="${1#*|}"
    echo
    echo "=== why \"$name\" failed (all of it: $log)"
    grep -n -B6 -E '^\[  FAILED  \]|\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception|Failure$|: error:|[Ee]rror:|FAILED:' "$log" \
        | grep -v -E '^[0-9]+-\[ (RUN|      OK) ' | head -80
    echo "--- its last lines"
    tail -n 20 "$log"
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

# Everything shipped, made as a release is made, its sums checked, and its bill of materials
# compared with what the packages hold.
packages() {
    local version
    version="$(sed -n 's/^project(Tarnel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
    tools/package.sh || return
    (cd build/packages && sha256sum -c SHA256SUMS) || return
    diff <(awk '{ print $2 }' build/packages/SHA256SUMS | LC_ALL=C sort) - << NAMES || return
Tarnel-$version-linux-aarch64.tar.gz
Tarnel-$version-linux-x86_64.tar.gz
Tarnel-$version-windows-x64-setup.exe
Tarnel-$version-windows-x64.zip
Tarnel-$version.spdx.json
tarnel_${version}_amd64.deb
tarnel_${version}_arm64.deb
NAMES
    tests/package/check-sbom.py build/packages
}

# Formatting first, and alone: a tree that is not formatted stops here, with its files named,
# before half an hour of building (tools/format.sh formats it).
command -v clang-format > /dev/null || tools/setup-debian.sh
echo "=== formatting"
tools/format.sh --check || exit 1

step "install what is missing" tools/setup-debian.sh --windows --arm64
step "Linux build" tools/build.sh
step "Linux tests" ctest --test-dir build --output-on-failure
step "Steinberg's VST3 validator" tests/host/steinberg/validate.sh
step "raw VST3 host" tests/host/raw/run.sh
step "Steinberg's editorhost" tests/host/steinberg/editorhost-walk.sh
step "pluginval" tests/host/pluginval/validate.sh
step "AddressSanitizer" tools/sanitize.sh asan
step "ThreadSanitizer" tools/sanitize.sh tsan
step "fuzzing" fuzz
step "Windows build" tools/build-windows.sh
step "Steinberg's validator under Wine" tests/host/steinberg/validate-windows.sh
step "Windows tests under Wine" ctest --test-dir build-windows --output-on-failure -LE installer
step "Windows installer under Wine" ctest --test-dir build-windows --output-on-failure -L installer
step "arm64 build" tools/build-arm64.sh
step "arm64 tests under qemu" ctest --test-dir build-arm64 --output-on-failure
step "packages and their sums" packages
step "rebuilt elsewhere, same bytes" tools/check-reproducible.sh

echo
echo "=== summary"
printf '%-32s %8s  %s\n' step time outcome
printf '%s\n' "${results[@]}"
printf '%-32s %6s s\n' total "$SECONDS"
for failure in "${failed_logs[@]}"; do
    why_failed "$failure"
done
exit "$failed"
