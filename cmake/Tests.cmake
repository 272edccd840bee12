# GoogleTest suites, run through CTest. Every test binary points HOME at a fresh temporary
# folder before anything else runs (tests/support/TestMain.cpp), so nothing touches the real
# user's settings or plug-in folders.

add_library(tarnel_test_support STATIC
    tests/support/MakerServiceStandIn.cpp
    tests/support/MessageLoop.cpp
    tests/support/MidiBlock.cpp
    tests/support/ReferenceNoteHold.cpp
    tests/support/TestArguments.cpp
    tests/support/TestMain.cpp)
target_include_directories(tarnel_test_support PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_libraries(tarnel_test_support PUBLIC tarnel_shared GTest::gtest)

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
endfunction()

tarnel_add_test(tarnel_plugin_tests
    SOURCES
        tests/plugin/NoteHoldEngineTest.cpp
        tests/plugin/DifferentialTest.cpp
        tests/plugin/ProcessorTest.cpp
        tests/plugin/SavedStateTest.cpp
        tests/plugin/ProcessorServicesTest.cpp
    LABELS unit)

tarnel_add_test(tarnel_kit_tests
    SOURCES
        tests/kit/SettingsStoreTest.cpp
        tests/kit/TelemetryClientTest.cpp
        tests/kit/UpdateCheckerTest.cpp
    LABELS unit)

tarnel_add_test(tarnel_host_tests
    SOURCES tests/host/HostedPluginTest.cpp
    LABELS host)
target_link_libraries(tarnel_host_tests PRIVATE tarnel_hosting)
