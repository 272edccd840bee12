# SPDX-License-Identifier: GPL-3.0-or-later
# Command-line tools that look at the built plug-in the way a host does, and the maker's
# service stand-in run by hand.

if(WIN32)
    return()
endif()

add_executable(tarnel_loopdemo tools/loopdemo/LoopDemo.cpp tools/loopdemo/PianoRoll.cpp)
target_link_libraries(tarnel_loopdemo PRIVATE tarnel_hosting)

# Pictures of the window at 50, 100 and 200 %, drawn headless.
add_executable(tarnel_render tools/render/RenderEditor.cpp)
target_link_libraries(tarnel_render PRIVATE Tarnel)

# The stand-in, run by hand for development.
add_executable(tarnel_standin tools/standin/RunStandIn.cpp)
target_link_libraries(tarnel_standin PRIVATE tarnel_fixtures)

# Standard MIDI Files through the note hold engine, looped as a DAW plays a clip. The timing,
# checking and looping live in a library the tests link too.
add_library(tarnel_midifile_lib STATIC
    tools/midifile/MidiFileChecker.cpp
    tools/midifile/MidiFileLoop.cpp
    tools/midifile/MidiFileTiming.cpp)
target_include_directories(tarnel_midifile_lib PUBLIC "${PROJECT_SOURCE_DIR}/tools/midifile")
target_link_libraries(tarnel_midifile_lib PUBLIC Tarnel)

add_executable(tarnel_midifile tools/midifile/MidiFileTool.cpp)
target_link_libraries(tarnel_midifile PRIVATE tarnel_midifile_lib)
