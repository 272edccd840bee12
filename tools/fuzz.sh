#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang-19 into build-fuzz/ and runs each for a bounded time.
#
#   tools/fuzz.sh [seconds]      seconds per target, default 60
#
# A target is run over its seed corpus (tests/fuzz/corpus/<name>, read only), the inputs it
# found before (build-fuzz/corpus/<name>) and the inputs that once crashed it
# (tests/fuzz/regressions/<name>, replayed first). A crash, leak, sanitizer report or failed
# check stops the run; the input is left in build-fuzz/artifacts/ to be kept as a regression.
# The runs get a 1 MB stack, as a Windows host's threads have, so input nested deep enough to
# exhaust such a stack crashes here too.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"

source tools/ccache-env.sh

build=build-fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
      -DTARNEL_SANITIZER=fuzz -DTARNEL_BUILD_TESTS=OFF -DTARNEL_BUILD_BENCH=OFF

names=()
for dir in tests/fuzz/corpus/*/; do
    names+=("$(basename "$dir")")
done

cmake --build "$build" --target "${names[@]/#/tarnel_fuzz_}"

symbolizer="$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true)"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1${symbolizer:+:external_symbolizer_path=$symbolizer}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tools/sanitizers/ubsan.supp"

mkdir -p "$build/artifacts"
summary=()
broken=0
found=0

for name in "${names[@]}"; do
    binary="$build/tarnel_fuzz_$name"
    corpus="$build/corpus/$name"
    regressions="tests/fuzz/regressions/$name"
    log="$build/fuzz-$name.log"
    mkdir -p "$corpus"

    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        echo "== $name: replaying $(ls "$regressions" | wc -l) regression inputs"
        ( ulimit -s 1024 && exec "$binary" "$regressions"/* ) >"$log" 2>&1 || {
            tail -40 "$log"
            echo "== $name: a kept regression input FAILED again (log: $log)"
            summary+=("$name: regression FAILED")
            broken=1
            continue
        }
    fi

    echo "== $name: fuzzing for $seconds s"
    extra=()
    [ -d "$regressions" ] && extra+=("$regressions")
    (
        ulimit -s 1024
        exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 \
                       -artifact_prefix="$build/artifacts/$name-" \
                       "$corpus" "tests/fuzz/corpus/$name" "${extra[@]}"
    ) >>"$log" 2>&1 || {
        grep -v '^#[0-9]' "$log" | tail -40
        echo "== $name: found a failing input (log: $log)"
        summary+=("$name: new finding")
        found=1
        continue
    }

    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    summary+=("$name: $runs executions in $seconds s, corpus $(ls "$corpus" | wc -l) inputs")
    echo "== $name: $runs executions"
done

printf '%s\n' "${summary[@]}"
[ "$broken" = 0 ] || exit 1
[ "$found" = 0 ] || exit 3
