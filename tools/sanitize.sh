#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the test suites with a sanitizer into a folder of its own and runs them; any report
# fails the run.
#
#   tools/sanitize.sh asan   AddressSanitizer + UndefinedBehaviorSanitizer (GCC), leaks checked:
#                            the plug-in and kit suites, the window tests and the fault soak
#                            (build-asan/)
#   tools/sanitize.sh tsan   ThreadSanitizer (GCC): the threaded suites only (build-tsan/)
#
# Both also build the VST3 bundle with the same sanitizer and run the raw VST3 host, built with
# it too, over it (tests/host/raw: its rows, then process() racing setActive()); the
# AddressSanitizer build also runs the LV2 host's rows and teardown rounds over its own LV2
# bundle (tests/host/lv2). Not run here: the other host-level tests (they load the plain build's
# bundle into the instrumented process, which the sanitizers' runtimes cannot check), the
# allocation-counting test (it replaces malloc, as AddressSanitizer does) and the
# RealtimeSanitizer test (a runtime of its own).
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-}"
case "$kind" in
    asan|tsan) ;;
    *) echo "usage: $0 asan|tsan" >&2; exit 2 ;;
esac

source tools/ccache-env.sh

build="build-$kind"
suppressions="$PWD/tools/sanitizers"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNEL_SANITIZER="$kind" \
      -DTARNEL_BUILD_BENCH=OFF

symbolizer="$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)"

# Runs one test binary; the sanitizers' reports go to stderr and end the process with a failure.
run() {
    local started=$SECONDS
    echo "== $kind: $*"
    "$@"
    echo "== $kind: $1 took $((SECONDS - started)) s"
}

# Runs the tests that a gtest filter names, after checking that each of its patterns names one
# at least: a suite renamed would otherwise drop out of the run without a word.
run_filtered() {
    local binary="$1" filter="$2" pattern patterns
    IFS=: read -ra patterns <<< "$filter"

    for pattern in "${patterns[@]}"; do
        if ! "$binary" --gtest_list_tests --gtest_filter="$pattern" | grep -q '^  '; then
            echo "== $kind: no test of $binary matches $pattern"
            return 1
        fi
    done

    run "$binary" --gtest_filter="$filter"
}

if [ "$kind" = asan ]; then
    cmake --build "$build" --target tarnel_plugin_tests tarnel_kit_tests tarnel_window_tests tarnel_soak Tarnel_VST3 \
        Tarnel_LV2 tarnel_lv2_raw_host

    export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1:symbolize=1${symbolizer:+:external_symbolizer_path=$symbolizer}"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$suppressions/ubsan.supp"
    export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"

    run "$build/tarnel_kit_tests"
    run "$build/tarnel_plugin_tests"
    run xvfb-run -a "$build/tarnel_kit_tests" --gtest_filter='*OnScreen*'
    run xvfb-run -a "$build/tarnel_plugin_tests" --gtest_filter='*OnScreen*'
    run xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tarnel_window_tests"

    # On a 1 MB stack for every thread, as a Windows host gives, with the deeply nested bodies
    # and states of the soak. Instrumented code runs several times slower: the 50 ms stall
    # limit is held by the plain build's run (ctest); here only a hang would fail.
    run bash -c 'ulimit -s 1024 && exec "$0" "$@"' "$build/tarnel_soak" --tarnel-max-stall-ms=5000
    run tests/host/raw/run.sh asan

    # The LV2 bundle built here, through lilv: the rows, then instances freed on the host's
    # thread while the framework's message thread runs their timers, many times.
    lv2="$build/Tarnel_artefacts/Release/LV2/Tarnel.lv2"
    run "$build/tarnel_lv2_raw_host" "$lv2"
    run "$build/tarnel_lv2_raw_host" "$lv2" --teardown 24
else
    cmake --build "$build" --target tarnel_plugin_tests tarnel_kit_tests tarnel_soak Tarnel_VST3

    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp${symbolizer:+:external_symbolizer_path=$symbolizer}"

    # The threaded parts: the settings store with several threads and processes, its writer,
    # telemetry, the update checker, the support client and its dialog, the window's remembered
    # size and its delayed writes, the processor's and editor's teardown with services under
    # way, and the fault soak with several instances at once.
    run_filtered "$build/tarnel_kit_tests" 'AbortableRequest*:SettingsStore*:SettingsWriter*:TelemetryClient*:UpdateChecker*:SupportRequestClient*:SupportDialog*:EditorScale*'
    run_filtered "$build/tarnel_plugin_tests" 'ProcessorServices*:ProcessorLifecycle*:ProcessorEditor*:EditorTest*'
    run "$build/tarnel_soak" --tarnel-max-stall-ms=5000
    run tests/host/raw/run.sh tsan
fi
