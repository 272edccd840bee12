# SPDX-License-Identifier: GPL-3.0-or-later
# Installing and packages (Linux). `cmake --install build` puts the plug-ins into the user's own
# folders (~/.vst3, ~/.lv2) and the Standalone app with its desktop entry into ~/.local. Given a
# prefix (`--prefix /usr`, or CMAKE_INSTALL_PREFIX when configuring) they go where Debian's
# plug-in packages put theirs: <prefix>/lib/vst3, <prefix>/lib/lv2, <prefix>/bin and
# <prefix>/share/applications. CPack makes the Debian package from the same rules, prefix /usr.

# The user's folders are chosen while the prefix is CMake's default, /usr/local: a plug-in
# built from source is the user's own, and hosts look in ~/.vst3 and ~/.lv2 anyway.
set(TARNEL_DEFAULT_PREFIX /usr/local)

# What Debian's policy asks of a package beside the programs: the copyright file (the notices,
# cmake/Notices.cmake), the changelog and the manual page, under the maintainer's address at the
# service's domain.
string(REGEX REPLACE "^https://" "" TARNEL_PACKAGE_HOST "${TARNEL_SERVICE_BASE_URL}")
set(TARNEL_PACKAGE_CONTACT "packages@${TARNEL_PACKAGE_HOST}")
set(TARNEL_VERSION "${PROJECT_VERSION}")
set(TARNEL_JUCE_VERSION "${JUCE_VERSION}")
string(TIMESTAMP TARNEL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(file changelog tarnel.1)
    configure_file("packaging/debian/${file}.in" "${CMAKE_BINARY_DIR}/debian/${file}" @ONLY)
endforeach()

install(CODE "
    set(TARNEL_DEFAULT_PREFIX \"${TARNEL_DEFAULT_PREFIX}\")
    set(TARNEL_DEBIAN_FILES \"${CMAKE_BINARY_DIR}/debian\")
    set(TARNEL_NOTICES \"${TARNEL_NOTICES}\")
    set(TARNEL_STRIP \"${CMAKE_STRIP}\")
    set(TARNEL_OBJCOPY \"${CMAKE_OBJCOPY}\")
    set(TARNEL_VST3_BUNDLE \"${TARNEL_VST3_BUNDLE}\")
    set(TARNEL_VST3_BINARY \"Contents/${JUCE_TARGET_ARCHITECTURE}-linux/Tarnel.so\")
    set(TARNEL_LV2_BUNDLE \"${TARNEL_LV2_BUNDLE}\")
    set(TARNEL_STANDALONE \"$<TARGET_FILE:Tarnel_Standalone>\")
    set(TARNEL_BINARY_DIR \"${CMAKE_BINARY_DIR}\")")
install(SCRIPT cmake/InstallTarnel.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnel)
set(CPACK_PACKAGE_VENDOR "KELVOR")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "MIDI note hold for looping clips (VST3, LV2 and standalone)")
set(CPACK_PACKAGE_DESCRIPTION "Tarnel sits on a DAW track between a MIDI source and an
instrument. When a clip loops, it holds each note-off back 30 ms and, if the
same key comes back inside that window, drops both, so the instrument hears
one continuous note.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KELVOR <${TARNEL_PACKAGE_CONTACT}>")
# Stripped in the package; the symbols go apart, into <build>/debug-symbols (cmake/InstallTarnel.cmake).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds only the symbols: the kit's exchanges also need options that older
# libcurls refuse, to leave a resolver behind when cut short (CURLOPT_QUICK_EXIT, 7.87) and to
# name their protocols (CURLOPT_PROTOCOLS_STR, 7.85). CPack adds what shlibdeps finds.
# JUCE opens the X11 libraries at run time, where shlibdeps cannot see them: without libX11 and
# libXext no window opens; without the other three it runs, with plain cursors and one screen's
# geometry.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.87.0), libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2")
# CPack names the build machine's architecture; the arm64 cross build's package is arm64's.
# dpkg-shlibdeps finds the arm64 libraries through their ld.so.conf entry (libc6:arm64).
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
