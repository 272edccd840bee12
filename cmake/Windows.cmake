# SPDX-License-Identifier: GPL-3.0-or-later
# Windows x64 specifics, cross-built with MinGW-w64 (tools/build-windows.sh): the module's
# version resource, the zip a user unpacks into their VST3 folder, and Wine to run the Windows
# tests.

enable_language(RC)

# Shipped without symbols or debug information: about half the size.
target_link_options(Tarnel_VST3 PRIVATE -s)

configure_file(cmake/TarnelVersion.rc.in "${CMAKE_BINARY_DIR}/TarnelVersion.rc" @ONLY)
target_sources(Tarnel_VST3 PRIVATE "${CMAKE_BINARY_DIR}/TarnelVersion.rc")

set(TARNEL_WINDOWS_ZIP "${CMAKE_BINARY_DIR}/Tarnel-${PROJECT_VERSION}-windows-x64.zip")
get_filename_component(TARNEL_VST3_FOLDER "${TARNEL_VST3_BUNDLE}" DIRECTORY)
# Packed in sorted order with fixed times and no owners, so that a rebuild gives the same bytes.
add_custom_command(OUTPUT "${TARNEL_WINDOWS_ZIP}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/packaging/windows/make-zip.py"
        "${TARNEL_WINDOWS_ZIP}" "${TARNEL_VST3_FOLDER}" Tarnel.vst3
    DEPENDS Tarnel_VST3 "$<TARGET_FILE:Tarnel_VST3>" ${TARNEL_BUNDLE_NOTICES}
        "${PROJECT_SOURCE_DIR}/packaging/windows/make-zip.py"
    COMMENT "Packing ${TARNEL_WINDOWS_ZIP}"
    VERBATIM)
add_custom_target(tarnel_windows_zip ALL DEPENDS "${TARNEL_WINDOWS_ZIP}")

# Windows programs built from here (the tests) run under Wine, in a prefix of the build's own.
set(TARNEL_WINEPREFIX "${CMAKE_BINARY_DIR}/wine")
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tools/wine-run.sh")

# The installer (packaging/windows), made with NSIS. The build's own is never signed, whatever
# the environment holds; tools/package.sh makes the shipped one, signed when the maker asks.
set(TARNEL_WINDOWS_INSTALLER "${CMAKE_BINARY_DIR}/Tarnel-${PROJECT_VERSION}-windows-x64-setup.exe")
add_custom_command(OUTPUT "${TARNEL_WINDOWS_INSTALLER}"
    COMMAND "${CMAKE_COMMAND}" -E env --unset=TARNEL_SIGNING_PFX --unset=TARNEL_SIGNING_PASSWORD
        "${PROJECT_SOURCE_DIR}/packaging/windows/make-installer.sh" "${TARNEL_VST3_BUNDLE}"
        "${PROJECT_VERSION}" "${TARNEL_WINDOWS_INSTALLER}" "${TARNEL_SERVICE_BASE_URL}"
    DEPENDS Tarnel_VST3 "$<TARGET_FILE:Tarnel_VST3>" ${TARNEL_BUNDLE_NOTICES}
        "${PROJECT_SOURCE_DIR}/packaging/windows/Tarnel.nsi"
        "${PROJECT_SOURCE_DIR}/packaging/windows/make-installer.sh"
    COMMENT "Making ${TARNEL_WINDOWS_INSTALLER}"
    VERBATIM)
add_custom_target(tarnel_windows_installer ALL DEPENDS "${TARNEL_WINDOWS_INSTALLER}")
