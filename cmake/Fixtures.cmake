# SPDX-License-Identifier: GPL-3.0-or-later
# What the tests, the benchmarks and the tools share (fixtures/): MIDI block building and
# printing, the literal reference model of the note hold algorithm, the real-time traffic
# patterns, the local stand-in of the maker's web service, and loading the built bundle through
# JUCE's VST3 hosting. It depends on JUCE only: nothing here knows the product, the kit, the
# tests or the tools.

add_library(tarnel_fixtures STATIC
    fixtures/MakerServiceStandIn.cpp
    fixtures/MidiBlock.cpp
    fixtures/RealtimeTraffic.cpp
    fixtures/ReferenceNoteHold.cpp)
target_include_directories(tarnel_fixtures PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tarnel_fixtures PUBLIC tarnel_juce)

add_library(tarnel_hosting STATIC fixtures/Vst3BundleLoader.cpp)
target_link_libraries(tarnel_hosting PUBLIC tarnel_fixtures)
target_compile_definitions(tarnel_hosting PRIVATE TARNEL_VST3_BUNDLE_PATH="${TARNEL_VST3_BUNDLE}")
add_dependencies(tarnel_hosting Tarnel_VST3)
