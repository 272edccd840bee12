# The product: one shared-code library (JUCE compiled once) that the VST3, the LV2, the
# Standalone app, the tests, the benchmarks and the tools all link. The Windows build makes the
# VST3 only.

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

target_sources(Tarnel PRIVATE
    kit/ui/DialogLook.cpp
    kit/ui/EditorScale.cpp
    kit/ui/HelpDialog.cpp
    kit/ui/Overlay.cpp
    kit/ui/PopupMenuPlacement.cpp
    kit/ui/RememberedEditorSize.cpp
    kit/ui/SupportDialog.cpp
    kit/ui/UiSizeButton.cpp
    kit/ui/UrlOpener.cpp
    kit/ui/WelcomeDialog.cpp
    plugin/TarnelEditor.cpp
    plugin/TarnelEditorLookAndFeels.cpp
    plugin/TarnelMainPanel.cpp
    plugin/TarnelProcessor.cpp
    plugin/SavedStateReader.cpp
    plugin/NoteHoldEngine.cpp
    plugin/SupportSnapshot.cpp
    plugin/TarnelHelpDialog.cpp
    kit/services/AbortableRequest.cpp
    kit/services/BoundedJson.cpp
    kit/services/BoundedXml.cpp
    kit/services/DetachedThread.cpp
    kit/services/SettingsStore.cpp
    kit/services/SettingsWriter.cpp
    kit/services/SharedFeedFetch.cpp
    kit/services/StrictUtf8.cpp
    kit/services/TelemetryClient.cpp
    kit/services/SupportRequestClient.cpp
    kit/services/HostNameFinder.cpp
    kit/services/UpdateChecker.cpp)

# On Linux the kit's exchanges drive libcurl themselves (see CurlTransfer.h).
if(NOT WIN32)
    target_sources(Tarnel PRIVATE kit/services/CurlTransfer.cpp)
endif()

target_include_directories(Tarnel PUBLIC
    "${PROJECT_SOURCE_DIR}/plugin"
    "${PROJECT_SOURCE_DIR}/kit")

target_compile_definitions(Tarnel PUBLIC
    TARNEL_SERVICE_BASE_URL="${TARNEL_SERVICE_BASE_URL}"
    TARNEL_VERSION="${PROJECT_VERSION}"
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_JACK=0
    # The tests and tools load the built bundle through JUCE's own VST3 hosting; carrying it in
    # the shared code keeps JUCE compiled once. The plug-in itself never calls it.
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0)

target_link_libraries(Tarnel
    PRIVATE
        juce::juce_audio_utils
        juce::juce_recommended_warning_flags
    PUBLIC
        juce::juce_recommended_config_flags)

# Tests, benchmarks and tools compile against the shared code with its exact JUCE settings
# without compiling JUCE's module sources a second time.
add_library(tarnel_shared INTERFACE)
target_link_libraries(tarnel_shared INTERFACE Tarnel)
target_include_directories(tarnel_shared INTERFACE
    $<TARGET_PROPERTY:Tarnel,INCLUDE_DIRECTORIES>)
target_compile_definitions(tarnel_shared INTERFACE
    $<TARGET_PROPERTY:Tarnel,COMPILE_DEFINITIONS>)

# The bundle folder (Tarnel.vst3) as JUCE lays it out; the tests and tools load it from there.
get_target_property(TARNEL_VST3_BUNDLE Tarnel_VST3 JUCE_PLUGIN_ARTEFACT_FILE)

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
