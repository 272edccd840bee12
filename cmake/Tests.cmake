# SPDX-License-Identifier: GPL-3.0-or-later
# GoogleTest suites, run through CTest. Every test binary points HOME at a fresh temporary
# folder before anything else runs (tests/support/TestMain.cpp), so nothing touches the real
# user's settings or plug-in folders. The Windows build runs the same suites under Wine
# (cmake/WindowsTests.cmake adds its own checks).

add_library(tarnel_test_support STATIC
    tests/support/AccessibleTree.cpp
    tests/support/FailingWrites.cpp
    tests/support/FileLockout.cpp
    tests/support/HeldSettingsLock.cpp
    tests/support/MessagePump.cpp
    tests/support/QuietXErrors.cpp
    tests/support/SettingsWrites.cpp
    tests/support/SmallStack.cpp
    tests/support/TestArguments.cpp
    tests/support/TestMain.cpp
    tests/support/ThreadTimes.cpp
    tests/support/Wine.cpp)
target_include_directories(tarnel_test_support PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(tarnel_test_support PUBLIC kelvor_kit tarnel_fixtures GTest::gtest)

# A failed jassert only prints this text and carries on, so CTest has to look for it.
set(TARNEL_TEST_FAILURE_REGEX "JUCE Assertion failure")

function(tarnel_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tarnel_test_support)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        FAIL_REGULAR_EXPRESSION "${TARNEL_TEST_FAILURE_REGEX}"
        LABELS "${ARG_LABELS}")

    if(WIN32)
        # A suite under Wine takes about a minute; one that hangs is stopped with its output shown
        # rather than holding the whole run until its time limit.
        set_tests_properties(${name} PROPERTIES
            ENVIRONMENT "WINEPREFIX=${TARNEL_WINEPREFIX}"
            TIMEOUT 900)
    endif()
endfunction()

tarnel_add_test(tarnel_plugin_tests
    SOURCES
        tests/plugin/NoteHoldEngineTest.cpp
        tests/plugin/MidiBufferAppenderTest.cpp
        tests/plugin/DifferentialTest.cpp
        tests/plugin/EditorTest.cpp
        tests/plugin/ProcessorTest.cpp
        tests/plugin/SavedStateTest.cpp
        tests/plugin/ProcessorServicesTest.cpp
        tests/plugin/SupportSnapshotTest.cpp
        tests/plugin/TarnelHelpDialogTest.cpp
        tests/plugin/AccessibilityTest.cpp
        tests/plugin/EnabledSwitch.cpp
    LABELS unit)
target_link_libraries(tarnel_plugin_tests PRIVATE Tarnel)

# The kit's own: the kit, the fixtures and the test support, nothing of the product's.

tarnel_add_test(tarnel_kit_tests
    SOURCES
        tests/kit/AbortableRequestTest.cpp
        tests/kit/BoundedJsonTest.cpp
        $<$<NOT:$<BOOL:${WIN32}>>:tests/kit/LoadedLibraryTest.cpp>
        tests/kit/SettingsStoreTest.cpp
        tests/kit/SettingsWriterTest.cpp
        tests/kit/TelemetryClientTest.cpp
        tests/kit/PlaybackUsageTest.cpp
        tests/kit/UpdateCheckerTest.cpp
        tests/kit/SupportRequestClientTest.cpp
        tests/kit/ui/SupportDialogTest.cpp
        tests/kit/ui/EditorScaleTest.cpp
        tests/kit/ui/HelpDialogTest.cpp
        tests/kit/ui/OverlayTest.cpp
        tests/kit/ui/PopupMenuPlacementTest.cpp
        tests/kit/ui/UrlOpenerTest.cpp
        tests/kit/ui/WelcomeDialogTest.cpp
    LABELS unit)

tarnel_add_test(tarnel_host_tests
    SOURCES tests/host/HostedPluginTest.cpp
    LABELS host)
target_link_libraries(tarnel_host_tests PRIVATE tarnel_hosting)

if(WIN32)
    include(cmake/WindowsTests.cmake)
    return()
endif()

# The command-line tools: the MIDI file tool's timing, checks and looping, and the tool itself.
tarnel_add_test(tarnel_tool_tests
    SOURCES tests/tools/MidiFileLoopTest.cpp
    LABELS unit)
target_link_libraries(tarnel_tool_tests PRIVATE tarnel_midifile_lib)
target_compile_definitions(tarnel_tool_tests PRIVATE TARNEL_MIDIFILE_PATH="$<TARGET_FILE:tarnel_midifile>")
add_dependencies(tarnel_tool_tests tarnel_midifile)

# The arm64 cross build runs its suites under qemu (cmake/Arm64Tests.cmake).
if(CMAKE_CROSSCOMPILING)
    include(cmake/Arm64Tests.cmake)
    return()
endif()

# The host's calls timed on an offline or hostile network (silent DNS, a name that does not
# exist, refused, dropped, silent TLS, a captive portal, a trickle), each played inside network
# and mount namespaces of the test's own; skipped when not root.
string(REGEX REPLACE "^https://" "" TARNEL_SERVICE_HOST "${TARNEL_SERVICE_BASE_URL}")
add_executable(tarnel_conditions tests/conditions/HostConditions.cpp tests/support/MessagePump.cpp
    tests/support/ThreadTimes.cpp)
target_include_directories(tarnel_conditions PRIVATE "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(tarnel_conditions PRIVATE tarnel_hosting)
add_test(NAME tarnel_conditions
    COMMAND "${PROJECT_SOURCE_DIR}/tests/conditions/run-conditions.sh"
            $<TARGET_FILE:tarnel_conditions> "${TARNEL_SERVICE_HOST}")
set_tests_properties(tarnel_conditions PROPERTIES SKIP_RETURN_CODE 77 LABELS host TIMEOUT 1500)

# The built bundle in a real DAW's own VST3 host: Debian's Ardour, headless, on a dummy JACK
# server (tests/host/ardour).
find_program(TARNEL_ARDOUR_LUA ardour7-lua)
find_program(TARNEL_JACKD jackd)
if(TARNEL_ARDOUR_LUA AND TARNEL_JACKD)
    add_test(NAME tarnel_ardour_host
        COMMAND "${PROJECT_SOURCE_DIR}/tests/host/ardour/run-in-ardour.sh" "${TARNEL_VST3_BUNDLE}" ${TARNEL_LV2_BUNDLE})
    set_tests_properties(tarnel_ardour_host PROPERTIES LABELS host)
else()
    message(STATUS "Ardour or JACK not found: tarnel_ardour_host is not run")
endif()

# The LV2 bundle as Debian's LV2 tools read it (lilv-utils).
find_program(TARNEL_LV2INFO lv2info)
if(TARNEL_LV2_BUNDLE AND TARNEL_LV2INFO)
    add_test(NAME tarnel_lv2_info
        COMMAND "${PROJECT_SOURCE_DIR}/tests/host/lv2/check-lv2info.sh" "${TARNEL_LV2_BUNDLE}" "${TARNEL_LV2_URI}")
    set_tests_properties(tarnel_lv2_info PROPERTIES LABELS host)
elseif(TARNEL_LV2_BUNDLE)
    message(STATUS "lv2info not found: tarnel_lv2_info is not run")
endif()

# JUCE's helper describing the LV2 bundle at build time makes no network connection.
find_program(TARNEL_STRACE strace)
if(TARNEL_LV2_BUNDLE AND TARNEL_STRACE AND TARGET juce_lv2_helper)
    add_test(NAME tarnel_lv2_description_offline
        COMMAND "${PROJECT_SOURCE_DIR}/tests/host/lv2/check-description-offline.sh"
            "$<TARGET_FILE:juce_lv2_helper>" "${TARNEL_LV2_BUNDLE}")
    set_tests_properties(tarnel_lv2_description_offline PROPERTIES LABELS host)
endif()

# The Standalone app where there is no display (tests/standalone).
if(TARGET Tarnel_Standalone AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME tarnel_standalone_without_display
        COMMAND "${PROJECT_SOURCE_DIR}/tests/standalone/check-without-display.sh"
            $<TARGET_FILE:Tarnel_Standalone> "${PROJECT_VERSION}")
    set_tests_properties(tarnel_standalone_without_display PROPERTIES LABELS host)
endif()

# The raw host's rows that apply to LV2, through lilv (tests/host/lv2). The host is ours, on
# lilv and the LV2 headers; nothing of JUCE.
find_package(PkgConfig)
if(PkgConfig_FOUND)
    pkg_check_modules(TARNEL_LILV IMPORTED_TARGET lilv-0)
endif()
if(TARNEL_LV2_BUNDLE AND TARNEL_LILV_FOUND AND NOT CMAKE_CROSSCOMPILING)
    add_executable(tarnel_lv2_raw_host tests/host/lv2/Lv2RawHost.cpp tests/host/lv2/Lv2RawPlugin.cpp)
    target_link_libraries(tarnel_lv2_raw_host PRIVATE PkgConfig::TARNEL_LILV)
    add_dependencies(tarnel_lv2_raw_host Tarnel_LV2)
    add_test(NAME tarnel_lv2_raw_host COMMAND tarnel_lv2_raw_host "${TARNEL_LV2_BUNDLE}")
    add_test(NAME tarnel_lv2_teardown COMMAND tarnel_lv2_raw_host "${TARNEL_LV2_BUNDLE}" --teardown 6)
    set_tests_properties(tarnel_lv2_raw_host tarnel_lv2_teardown PROPERTIES LABELS host)
elseif(TARNEL_LV2_BUNDLE AND NOT CMAKE_CROSSCOMPILING)
    message(STATUS "lilv not found: tarnel_lv2_raw_host is not run")
endif()

# The Debian package made by CPack: control data, files, install into a scratch root, the
# bundles loaded from there, removal (tests/package).
find_program(TARNEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TARNEL_LV2_BUNDLE AND TARNEL_LV2INFO AND TARNEL_DPKG_SHLIBDEPS)
    add_test(NAME tarnel_debian_package
        COMMAND "${PROJECT_SOURCE_DIR}/tests/package/check-deb.sh" "${CMAKE_BINARY_DIR}/CPackConfig.cmake"
            "${PROJECT_VERSION}" $<TARGET_FILE:tarnel_host_tests> "${PROJECT_SOURCE_DIR}/tests/host/lv2/check-lv2info.sh"
            "${TARNEL_LV2_URI}")
    set_tests_properties(tarnel_debian_package PROPERTIES LABELS package)
else()
    message(STATUS "dpkg-shlibdeps or lv2info not found: tarnel_debian_package is not run")
endif()

# The whole plug-in for a bounded time against a misbehaving service stand-in, several
# instances at once (tests/soak). tools/sanitize.sh runs it again under the sanitizers. The
# soak aims at 50 ms for the longest message-thread stall and prints what it measured, with
# the step that caused it and how much of it the thread ran, waited for a CPU or was blocked.
# The longest stalls left are the first editor's fonts (about 40 ms) and, now and then, a
# message callback blocked for about 100 ms on this virtual machine's disk, so CTest holds
# the soak to 250 ms: a wait for the network or a settings write on the message thread, which
# used to take up to a second, still fails it.
tarnel_add_test(tarnel_soak
    SOURCES tests/soak/FaultSoak.cpp
    LABELS soak)
target_link_libraries(tarnel_soak PRIVATE Tarnel)
set_property(TEST tarnel_soak PROPERTY ENVIRONMENT "TARNEL_SOAK_MAX_STALL_MS=250")

# Real-time proofs: a build that counts heap allocations through a replaced malloc, and one
# under LLVM's RealtimeSanitizer runtime (Debian's libclang-rt-19-dev), which also reports
# locks and blocking calls.
tarnel_add_test(tarnel_allocation_tests
    SOURCES tests/realtime/AllocationTest.cpp
    LABELS realtime)
target_link_libraries(tarnel_allocation_tests PRIVATE Tarnel)

find_file(TARNEL_RTSAN_RUNTIME libclang_rt.rtsan-x86_64.a
    PATHS /usr/lib/llvm-19/lib/clang/19/lib/linux NO_DEFAULT_PATH)
if(TARNEL_RTSAN_RUNTIME)
    tarnel_add_test(tarnel_rtsan_tests
        SOURCES tests/realtime/AllocationTest.cpp
        LABELS realtime)
    target_compile_definitions(tarnel_rtsan_tests PRIVATE TARNEL_RTSAN=1)
    target_link_libraries(tarnel_rtsan_tests PRIVATE Tarnel
        -Wl,--whole-archive "${TARNEL_RTSAN_RUNTIME}" -Wl,--no-whole-archive dl rt pthread)
    find_program(TARNEL_LLVM_SYMBOLIZER NAMES llvm-symbolizer llvm-symbolizer-19 llvm-symbolizer-14)
    if(TARNEL_LLVM_SYMBOLIZER)
        set_tests_properties(tarnel_rtsan_tests PROPERTIES
            ENVIRONMENT "RTSAN_SYMBOLIZER_PATH=${TARNEL_LLVM_SYMBOLIZER}")
    endif()
else()
    message(STATUS "RealtimeSanitizer runtime not found: tarnel_rtsan_tests is not built")
endif()

find_program(XVFB_RUN xvfb-run)

# The window as a person uses it: real windows on a virtual X server, real pointer input
# through the X server (xdotool); screenshots land in build/screenshots.
find_program(XDOTOOL xdotool)
if(XVFB_RUN AND XDOTOOL)
    add_executable(tarnel_window_tests
        tests/window/BundleWelcomeWindowTest.cpp
        tests/window/FirstRunWalkTest.cpp
        tests/window/KeyboardWalkTest.cpp
        tests/window/ScaleMenuWindowTest.cpp
        tests/window/SeveralWindowsTest.cpp
        tests/support/RealPointer.cpp)
    target_link_libraries(tarnel_window_tests PRIVATE Tarnel tarnel_test_support tarnel_hosting)
    add_test(NAME tarnel_window_tests
        COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:tarnel_window_tests>)
    set_tests_properties(tarnel_window_tests PROPERTIES
        FAIL_REGULAR_EXPRESSION "${TARNEL_TEST_FAILURE_REGEX};SKIPPED \\]"
        LABELS display)
endif()

# Popup menus need a display to find their screen. The tests that open them ("OnScreen") skip
# in the runs above and run again here under a virtual X server.
if(XVFB_RUN)
    foreach(suite tarnel_kit_tests tarnel_plugin_tests)
        add_test(NAME ${suite}_on_screen
            COMMAND ${XVFB_RUN} -a $<TARGET_FILE:${suite}> --gtest_filter=*OnScreen*)
        set_tests_properties(${suite}_on_screen PROPERTIES
            FAIL_REGULAR_EXPRESSION "${TARNEL_TEST_FAILURE_REGEX};SKIPPED \\]"
            LABELS display)
    endforeach()
endif()
