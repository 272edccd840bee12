# SPDX-License-Identifier: GPL-3.0-or-later
# The product: one shared-code library, linking the kit and JUCE (cmake/Kit.cmake,
# cmake/TarnelJuce.cmake), that the VST3, the LV2, the Standalone app, the product's tests, the
# benchmarks and the tools link. The Windows build makes the VST3 only.

# The maker's web service (API and web pages), the one place its address is set. The default
# lies under a reserved example domain, so no build talks to a host the maker does not own.
set(TARNEL_SERVICE_BASE_URL "https://kelvor.example" CACHE STRING "Base URL of the maker's web service (HTTPS)")

if(NOT TARNEL_SERVICE_BASE_URL MATCHES "^https://[^/]+$")
    message(FATAL_ERROR "TARNEL_SERVICE_BASE_URL must be https://host without a trailing slash")
endif()

# LV2 names a plug-in by a URI; Tarnel's lies under the maker's address and never changes.
set(TARNEL_LV2_URI "${TARNEL_SERVICE_BASE_URL}/plugins/tarnel")

set(TARNEL_FORMATS VST3 LV2 Standalone)
if(WIN32)
    set(TARNEL_FORMATS VST3)
endif()

juce_add_plugin(Tarnel
    PRODUCT_NAME "Tarnel"
    COMPANY_NAME "KELVOR"
    COMPANY_WEBSITE ""
    COMPANY_EMAIL ""
    PLUGIN_MANUFACTURER_CODE Klvr
    PLUGIN_CODE Tanl
    VERSION ${PROJECT_VERSION}
    FORMATS ${TARNEL_FORMATS}
    LV2URI "${TARNEL_LV2_URI}"
    VST3_CATEGORIES Instrument Tools
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    NEEDS_CURL TRUE
    NEEDS_WEB_BROWSER FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The LV2 bundle (Linux only). Debian's JUCE defines JucePlugin_LV2URI as the plug-in's name
# before it reads the URI given above, so the URI is set here as well. The maker's empty website
# and e-mail would become empty addresses in the bundle's description: they are left out.
if(TARGET Tarnel_LV2)
    target_compile_definitions(Tarnel PUBLIC JucePlugin_LV2URI="${TARNEL_LV2_URI}")
    get_target_property(TARNEL_LV2_BUNDLE Tarnel_LV2 LIBRARY_OUTPUT_DIRECTORY)
    add_custom_command(TARGET Tarnel_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=${TARNEL_LV2_BUNDLE}" -P "${PROJECT_SOURCE_DIR}/cmake/CleanLv2Description.cmake"
        VERBATIM)
endif()

# The plug-in wrappers and the helper that writes the LV2 description compile JUCE's plug-in
# client, which cmake/PatchedJuce.cmake mends.
tarnel_use_patched_juce(Tarnel Tarnel_VST3 Tarnel_LV2 Tarnel_Standalone juce_lv2_helper)

# Every definition of the plug-in's is on Tarnel by now: JUCE is compiled with them.
include(cmake/TarnelJuce.cmake)
include(cmake/Kit.cmake)

target_sources(Tarnel PRIVATE
    plugin/MidiBufferAppender.cpp
    plugin/NoteHoldEngine.cpp
    plugin/SavedStateReader.cpp
    plugin/SupportSnapshot.cpp
    plugin/TarnelEditor.cpp
    plugin/TarnelEditorLookAndFeels.cpp
    plugin/TarnelHelpDialog.cpp
    plugin/TarnelMainPanel.cpp
    plugin/TarnelProcessor.cpp)

target_include_directories(Tarnel PUBLIC "${PROJECT_SOURCE_DIR}/plugin")

target_compile_definitions(Tarnel PUBLIC
    TARNEL_SERVICE_BASE_URL="${TARNEL_SERVICE_BASE_URL}"
    TARNEL_VERSION="${PROJECT_VERSION}")

target_link_libraries(Tarnel
    PUBLIC kelvor_kit
    PRIVATE juce::juce_recommended_warning_flags)

# The bundle folder (Tarnel.vst3) as JUCE lays it out; the tests and tools load it from there.
get_target_property(TARNEL_VST3_BUNDLE Tarnel_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
