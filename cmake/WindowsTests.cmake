# SPDX-License-Identifier: GPL-3.0-or-later
# What only the Windows module has: its version resource, read through Windows' own API under
# Wine, and its imports, exports and zip, read with objdump. The other suites run as on Linux;
# the virtual display tools/wine-run.sh gives Wine lets the popup menu tests run within them.

target_sources(tarnel_host_tests PRIVATE tests/host/WindowsModuleTest.cpp)
target_link_libraries(tarnel_host_tests PRIVATE version)

add_test(NAME tarnel_windows_module
    COMMAND "${CMAKE_COMMAND}"
        "-DOBJDUMP=${CMAKE_OBJDUMP}"
        "-DMODULE=$<TARGET_FILE:Tarnel_VST3>"
        "-DZIP=${TARNEL_WINDOWS_ZIP}"
        -P "${PROJECT_SOURCE_DIR}/cmake/CheckWindowsModule.cmake")
set_tests_properties(tarnel_windows_module PROPERTIES LABELS host)

# The installer under Wine, in a prefix of the test's own (tests/package). tools/test.sh runs
# it as a step of its own.
add_test(NAME tarnel_windows_installer
    COMMAND "${PROJECT_SOURCE_DIR}/tests/package/check-windows-installer.sh"
        "${TARNEL_WINDOWS_INSTALLER}" "${PROJECT_VERSION}" "${TARNEL_VST3_BUNDLE}"
        "$<TARGET_FILE:tarnel_host_tests>" "${CMAKE_BINARY_DIR}/installer-test")
set_tests_properties(tarnel_windows_installer PROPERTIES LABELS installer)
