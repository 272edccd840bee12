# Benchmarks: the note hold engine against a plain copy of the events (the floor) and against
# the literal reference model, measured side by side in one run. Run with tools/bench.sh.

add_executable(tarnel_bench bench/NoteHoldBench.cpp)
target_link_libraries(tarnel_bench PRIVATE tarnel_fixtures benchmark::benchmark)
