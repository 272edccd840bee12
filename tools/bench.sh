#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmarks; prints the ratios at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh
tools/build.sh --target tarnel_bench
build/tarnel_bench --benchmark_min_time=0.5 "$@"
