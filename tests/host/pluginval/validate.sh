#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tracktion's pluginval at strictness level 10 on the built Linux Tarnel.vst3, under a virtual X
# server so that its editor tests open the window. pluginval is built from the archive in
# ../shared/hosts against the machine's JUCE into build-hosts/ (a few minutes once; kept
# afterwards) and never enters the product.
set -euo pipefail
cd "$(dirname "$0")/../../.."

archive="${TARNEL_HOSTS_DIR:-../shared/hosts}/pluginval-1.0.3.tar.xz"
bundle="build/Tarnel_artefacts/Release/VST3/Tarnel.vst3"
folder="build-hosts"
build="$folder/pluginval-build"
pluginval="$build/pluginval/pluginval_artefacts/Release/pluginval"
log="$folder/pluginval.log"

[ -d "$bundle" ] || { echo "no $bundle: build first (tools/build.sh)"; exit 1; }
[ -f "$archive" ] || { echo "no $archive"; exit 1; }

if [ ! -x "$pluginval" ]; then
    rm -rf "$folder/pluginval-1.0.3" "$build"
    mkdir -p "$folder"
    tar -C "$folder" -xJf "$archive"
    cmake -S tests/host/pluginval -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DPLUGINVAL_SOURCE="$PWD/$folder/pluginval-1.0.3" > "$folder/pluginval-build.log" 2>&1 \
        && ninja -C "$build" pluginval >> "$folder/pluginval-build.log" 2>&1 \
        || { tail -30 "$folder/pluginval-build.log"; echo "pluginval: build FAILED, see $folder/pluginval-build.log"; exit 1; }
fi

# The plug-in writes its settings under HOME, and pluginval its own: a fresh one, never the user's.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

# pluginval takes any of its options from the environment too (STRICTNESS_LEVEL, REPEAT, ...):
# only what is given here counts. A fixed seed makes a failure reproducible; the timeout is how
# long a test may go without output before pluginval calls it hung, far above any test's time.
status=0
env -i PATH="$PATH" HOME="$home" LANG=C.UTF-8 \
    xvfb-run -a "$pluginval" --strictness-level 10 --random-seed 0x7a17e1 --timeout-ms 600000 \
        --validate-in-process --validate "$bundle" > "$log" 2>&1 || status=$?

# Each group of tests is logged between "Starting tests in: pluginval / NAME..." and either
# "Completed tests in pluginval / NAME" or "FAILED!!  N tests failed, out of a total of M".
awk '/^Starting tests in: pluginval \/ / { name = $0; sub(/^Starting tests in: pluginval \/ /, "", name); sub(/\.\.\.$/, "", name) }
     /^Completed tests in pluginval \/ / { print "  " name ": passed" }
     /^FAILED!!/ { print "  " name ": FAILED, " $2 " of " $NF " checks" }' "$log"

if [ "$status" -ne 0 ] || grep -q "FAILED" "$log"; then
    grep -B6 "^!!! Test\|^\*\*\* FAILED" "$log" | head -60 || tail -30 "$log"
    echo "pluginval (strictness 10): FAILED (exit $status), see $log"
    exit 1
fi

echo "pluginval (strictness 10): $(grep -c '^Completed tests in pluginval / ' "$log") groups of tests, all passed"
