# The test fixtures that the tests, the benchmarks and the tools share: MIDI block building and
# printing, the literal reference model of the note hold algorithm, and the local stand-in of
# the maker's web service.
add_library(tarnel_fixtures STATIC
    tests/support/MidiBlock.cpp
    tests/support/ReferenceNoteHold.cpp)
target_include_directories(tarnel_fixtures PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(tarnel_fixtures PUBLIC tarnel_shared)

# The stand-in speaks POSIX sockets; the Windows build runs only the host-level tests.
if(WIN32)
    return()
endif()

target_sources(tarnel_fixtures PRIVATE tests/support/MakerServiceStandIn.cpp)

# The stand-in, run by hand for development.
add_executable(tarnel_standin tools/standin/RunStandIn.cpp)
target_link_libraries(tarnel_standin PRIVATE tarnel_fixtures)
