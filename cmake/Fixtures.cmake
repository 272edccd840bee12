# The test fixtures that the tests, the benchmarks and the tools share: MIDI block building and
# printing, the literal reference model of the note hold algorithm, and the local stand-in of
# the maker's web service.
add_library(tarnel_fixtures STATIC
    tests/support/MakerServiceStandIn.cpp
    tests/support/MidiBlock.cpp
    tests/support/ReferenceNoteHold.cpp)
target_include_directories(tarnel_fixtures PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(tarnel_fixtures PUBLIC tarnel_shared)

if(WIN32)
    return()
endif()

# The stand-in, run by hand for development.
add_executable(tarnel_standin tools/standin/RunStandIn.cpp)
target_link_libraries(tarnel_standin PRIVATE tarnel_fixtures)
