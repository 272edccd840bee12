#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs the benchmarks; prints the tables of ratios at the end.
# The insert benchmarks load the built Tarnel.vst3. Repetitions run interleaved in random order and
# the tables take their medians, so other work on the machine skews the ratios little. Arguments go
# to Google Benchmark and override these defaults, e.g. --benchmark_filter=engine.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh
tools/build.sh --target tarnel_bench
build/tarnel_bench --benchmark_min_time=0.2 --benchmark_repetitions=9 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
