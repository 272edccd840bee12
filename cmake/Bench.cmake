# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks: the note hold engine against the raw copy of a block's bytes, the linear floor of
# reading and rewriting every event, and the literal reference model; and one block through the
# built Tarnel.vst3 in JUCE's VST3 host against the processor in process. Measured side by side
# in one run; run with tools/bench.sh.

add_executable(tarnel_bench
    bench/BenchMain.cpp
    bench/BenchTraffic.cpp
    bench/InsertBench.cpp
    bench/InstanceCostBench.cpp
    bench/NoteHoldBench.cpp
    bench/RatioReporter.cpp)
target_include_directories(tarnel_bench PRIVATE "${PROJECT_SOURCE_DIR}/bench")
target_link_libraries(tarnel_bench PRIVATE Tarnel tarnel_hosting benchmark::benchmark)
