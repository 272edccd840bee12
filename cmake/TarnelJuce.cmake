# SPDX-License-Identifier: GPL-3.0-or-later
# JUCE's modules, compiled once per build folder into tarnel_juce, which the kit, the product,
# the fixtures and the tools all link.
#
# JUCE's own sources read the plug-in's definitions (JucePlugin_Build_Standalone decides how a
# window and the app start, JucePlugin_Name names the accessibility root), so they are compiled
# with exactly the definitions juce_add_plugin gave the shared code: included here right after
# it, they are copied from there. They stay private; what others compile against is the JUCE
# configuration below, which has to be the same everywhere because it shapes JUCE's classes.

set(TARNEL_JUCE_CONFIG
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
    # The tests and tools load the built bundle through JUCE's own VST3 hosting; carrying it here
    # keeps JUCE compiled once. The plug-in itself never calls it.
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0)

if(WIN32)
    # Neither builds with MinGW; the product needs neither.
    list(APPEND TARNEL_JUCE_CONFIG JUCE_DIRECT2D=0 JUCE_USE_WIN_WEBVIEW2=0)
endif()

get_target_property(tarnel_plugin_definitions Tarnel COMPILE_DEFINITIONS)
tarnel_stamp_juce_core_with_epoch()

add_library(tarnel_juce STATIC)
set_target_properties(tarnel_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN TRUE)

target_compile_definitions(tarnel_juce
    PRIVATE ${tarnel_plugin_definitions}
    PUBLIC ${TARNEL_JUCE_CONFIG})

# Linked privately, so that JUCE's module sources are compiled here and nowhere else; what a
# module gives those who compile against it (include folders, JUCE_MODULE_AVAILABLE_*) is
# passed on by hand.
target_link_libraries(tarnel_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_recommended_warning_flags
    PUBLIC
        juce::juce_recommended_config_flags)
target_include_directories(tarnel_juce INTERFACE
    $<TARGET_PROPERTY:tarnel_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(tarnel_juce INTERFACE
    $<FILTER:$<TARGET_PROPERTY:tarnel_juce,COMPILE_DEFINITIONS>,EXCLUDE,^JucePlugin_|^JUCE_SHARED_CODE|^JUCE_STANDALONE_APPLICATION>)

# The system libraries JUCE's sources use: curl (the kit's exchanges drive it too on Linux) and
# the image codecs, which Debian's JUCE leaves to the system.
if(WIN32)
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(tarnel_juce PRIVATE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
else()
    target_link_libraries(tarnel_juce PUBLIC
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
