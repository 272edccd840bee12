# The test fixtures that the tests, the benchmarks and the tools share: MIDI block building and
# printing, and the literal reference model of the note hold algorithm.
add_library(tarnel_fixtures STATIC
    tests/support/MidiBlock.cpp
    tests/support/ReferenceNoteHold.cpp)
target_include_directories(tarnel_fixtures PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(tarnel_fixtures PUBLIC tarnel_shared)
