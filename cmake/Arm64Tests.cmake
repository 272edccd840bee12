# SPDX-License-Identifier: GPL-3.0-or-later
# The arm64 cross build's checks, under qemu: CTest puts the emulator (cmake/AArch64Linux.cmake)
# before every test command that names a target, so tarnel_plugin_tests, tarnel_kit_tests,
# tarnel_host_tests and tarnel_tool_tests (cmake/Tests.cmake) run as arm64 code.

set(TARNEL_LILV_UTILS_ARM64 /opt/lilv-utils-arm64 CACHE PATH
    "Debian's lilv-utils for arm64, unpacked by tools/setup-debian.sh --arm64")
set(TARNEL_NATIVE_MIDIFILE "" CACHE FILEPATH "tarnel_midifile of the x86-64 build, to compare with")

# The few suite tests that need a display, as in the x86-64 build (cmake/Tests.cmake): on a
# virtual X server, which the arm64 code reaches through qemu like any X client.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
    foreach(suite tarnel_kit_tests tarnel_plugin_tests)
        add_test(NAME ${suite}_on_screen
            COMMAND ${XVFB_RUN} -a "${TARNEL_QEMU_AARCH64}" $<TARGET_FILE:${suite}> --gtest_filter=*OnScreen*)
        set_tests_properties(${suite}_on_screen PROPERTIES
            FAIL_REGULAR_EXPRESSION "${TARNEL_TEST_FAILURE_REGEX};SKIPPED \\]"
            LABELS display)
    endforeach()
endif()

# The bundles' layout, their binaries' architecture and libraries, and the LV2 as Debian's arm64
# lv2ls and lv2info read it.
add_test(NAME tarnel_arm64_bundles
    COMMAND "${PROJECT_SOURCE_DIR}/tests/arm64/check-bundles-arm64.sh" "${TARNEL_QEMU_AARCH64}"
        "${TARNEL_VST3_BUNDLE}" "${TARNEL_LV2_BUNDLE}" $<TARGET_FILE:Tarnel_Standalone>
        "${TARNEL_LV2_URI}" "${PROJECT_SOURCE_DIR}/tests/host/lv2/check-lv2info.sh"
        "${TARNEL_LILV_UTILS_ARM64}")
set_tests_properties(tarnel_arm64_bundles PROPERTIES LABELS host)

# The engine on arm64 against the x86-64 build, byte for byte, through the MIDI file tool.
add_test(NAME tarnel_arm64_midifile
    COMMAND "${PROJECT_SOURCE_DIR}/tests/arm64/check-midifile-arm64.sh" "${TARNEL_QEMU_AARCH64}"
        $<TARGET_FILE:tarnel_midifile> "${TARNEL_NATIVE_MIDIFILE}")
set_tests_properties(tarnel_arm64_midifile PROPERTIES LABELS unit)

# The arm64 Debian package checked as the amd64 one (tests/package/check-deb.sh).
find_program(TARNEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TARNEL_DPKG_SHLIBDEPS)
    add_test(NAME tarnel_arm64_debian_package
        COMMAND "${PROJECT_SOURCE_DIR}/tests/arm64/check-deb-arm64.sh" "${TARNEL_QEMU_AARCH64}"
            "${TARNEL_LILV_UTILS_ARM64}" "${CMAKE_BINARY_DIR}/CPackConfig.cmake" "${PROJECT_VERSION}"
            $<TARGET_FILE:tarnel_host_tests> "${PROJECT_SOURCE_DIR}/tests/host/lv2/check-lv2info.sh"
            "${TARNEL_LV2_URI}")
    set_tests_properties(tarnel_arm64_debian_package PROPERTIES LABELS package)
else()
    message(STATUS "dpkg-shlibdeps not found: tarnel_arm64_debian_package is not run")
endif()

# Tests that start a program of the build (a copy of their own binary as another host holding
# the settings lock or as one of several processes writing at once; the MIDI file tool) start it
# under qemu as well: qemu does not follow exec.
target_compile_definitions(tarnel_test_support PUBLIC TARNEL_TEST_EMULATOR="${TARNEL_QEMU_AARCH64}")

# qemu's user mode can hang a child forked from a process with threads, in qemu itself; the
# kit's one test that forks says so and skips.
set_property(TEST tarnel_kit_tests APPEND PROPERTY ENVIRONMENT "TARNEL_UNDER_QEMU=1")
