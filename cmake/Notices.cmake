# SPDX-License-Identifier: GPL-3.0-or-later
# The notices: what the binaries are made of and under which licences, found on the build
# machine by packaging/components.py from what the configuration records and from dpkg. They
# ship inside each bundle (help's notices link opens them there, offline), in the tarballs and
# the installer, and are the Debian package's copyright file.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# What the script cannot read from the cache (a toolchain's settings are not kept there); the
# bill of materials reads it again when packaging (tools/package.sh).
if(WIN32)
    set(static_libraries "${PNG_LIBRARY_RELEASE};${JPEG_LIBRARY_RELEASE};${ZLIB_LIBRARY_RELEASE}")
else()
    set(static_libraries "")
endif()
set(TARNEL_BUILD_FACTS "${CMAKE_BINARY_DIR}/notices/build.txt")
file(CONFIGURE OUTPUT "${TARNEL_BUILD_FACTS}" CONTENT "version=@PROJECT_VERSION@
system=@CMAKE_SYSTEM_NAME@
triplet=@CMAKE_LIBRARY_ARCHITECTURE@
compiler=@CMAKE_CXX_COMPILER@
juce_modules=@JUCE_MODULES_DIR@
website=@TARNEL_SERVICE_BASE_URL@
static_libraries=@static_libraries@
" @ONLY)

# Asked at every build, since an upgraded library changes them without touching the build; the
# file is rewritten only when they change, so nothing after it is redone otherwise.
set(TARNEL_NOTICES "${CMAKE_BINARY_DIR}/notices/NOTICES.txt")
add_custom_target(tarnel_notices
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/packaging/components.py" notices
            "${CMAKE_BINARY_DIR}" "${TARNEL_NOTICES}"
    BYPRODUCTS "${TARNEL_NOTICES}"
    COMMENT "Writing the notices"
    VERBATIM)

# Copies that follow the notices whenever they change, not only when a module is linked; the
# bundle targets wait for them, so building a bundle alone still fills it.
# The bundles' folders by hand: JUCE's own paths are generator expressions that an output
# cannot use. One configuration per build folder (tools/build.sh).
set(artefacts "${CMAKE_BINARY_DIR}/Tarnel_artefacts/${CMAKE_BUILD_TYPE}")
set(vst3_resources "${artefacts}/VST3/Tarnel.vst3/Contents/Resources")
set(lv2_bundle "${artefacts}/LV2/Tarnel.lv2")
set(TARNEL_BUNDLE_NOTICES "${vst3_resources}/NOTICES.txt")
add_custom_command(OUTPUT "${vst3_resources}/NOTICES.txt"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${vst3_resources}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${TARNEL_NOTICES}" "${vst3_resources}/NOTICES.txt"
    DEPENDS "${TARNEL_NOTICES}"
    VERBATIM)

if(WIN32)
    # Windows has no system copy of the GPL's text to point at: it travels in the bundle.
    list(APPEND TARNEL_BUNDLE_NOTICES "${vst3_resources}/LICENSE.txt")
    add_custom_command(OUTPUT "${vst3_resources}/LICENSE.txt"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${vst3_resources}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/LICENSE" "${vst3_resources}/LICENSE.txt"
        DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE"
        VERBATIM)
endif()

if(TARGET Tarnel_LV2)
    list(APPEND TARNEL_BUNDLE_NOTICES "${lv2_bundle}/NOTICES.txt")
    add_custom_command(OUTPUT "${lv2_bundle}/NOTICES.txt"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${lv2_bundle}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${TARNEL_NOTICES}" "${lv2_bundle}/NOTICES.txt"
        DEPENDS "${TARNEL_NOTICES}"
        VERBATIM)
endif()

add_custom_target(tarnel_bundle_notices DEPENDS ${TARNEL_BUNDLE_NOTICES})
add_dependencies(tarnel_bundle_notices tarnel_notices)
foreach(bundle Tarnel_VST3 Tarnel_LV2)
    if(TARGET ${bundle})
        add_dependencies(${bundle} tarnel_bundle_notices)
    endif()
endforeach()
