#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the raw VST3 host's rows, then process() racing setActive(), then the window's size
# checked at display scales, on a built Tarnel.vst3:
#
#     tests/host/raw/run.sh                 the plain build's bundle (build/)
#     tests/host/raw/run.sh asan|tsan       the bundle built in build-asan/ or build-tsan/, by a
#                                           host built with the same sanitizer
#
# The host is built from the SDK archive in ../shared/hosts (build-sdk-tool.sh). The plug-in
# writes its settings under HOME: a fresh one, never the user's.
set -euo pipefail
cd "$(dirname "$0")/../../.."

variant="${1:-}"
bundle="build${variant:+-$variant}/Tarnel_artefacts/Release/VST3/Tarnel.vst3"
[ -d "$bundle" ] || { echo "no $bundle: build Tarnel_VST3 there first"; exit 1; }

host="$(tests/host/steinberg/build-sdk-tool.sh tarnel_raw_host $variant)"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

suppressions="$PWD/tools/sanitizers"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp"

HOME="$home" "$host" "$bundle"
HOME="$home" "$host" "$bundle" --race
# The plug-in makes its editor for the sizes: a virtual X server stands in for the display.
HOME="$home" xvfb-run -a "$host" "$bundle" --sizes
