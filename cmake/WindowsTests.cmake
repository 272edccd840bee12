# The Windows module checked the way a Windows host meets it: the host-level tests, cross-built
# and run under Wine against the Windows bundle, plus its imports, exports and zip.

tarnel_add_test(tarnel_host_tests
    SOURCES tests/host/HostedPluginTest.cpp tests/host/WindowsModuleTest.cpp
    LABELS host)
target_link_libraries(tarnel_host_tests PRIVATE tarnel_hosting version)
set_tests_properties(tarnel_host_tests PROPERTIES ENVIRONMENT "WINEPREFIX=${TARNEL_WINEPREFIX}")

add_test(NAME tarnel_windows_module
    COMMAND "${CMAKE_COMMAND}"
        "-DOBJDUMP=${CMAKE_OBJDUMP}"
        "-DMODULE=$<TARGET_FILE:Tarnel_VST3>"
        "-DZIP=${TARNEL_WINDOWS_ZIP}"
        -P "${PROJECT_SOURCE_DIR}/cmake/CheckWindowsModule.cmake")
set_tests_properties(tarnel_windows_module PROPERTIES LABELS host)
