# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's JUCE 7.0.5 with the project's own mends for faults that real hosts run into. Each
# patch in cmake/juce-patches/ mends one fault, says which host behaviour it serves, and has a
# test that fails without it.
#
# Debian's package is found as usual; then every module a patch touches is copied from Debian's
# folder into the build folder, the patches are applied there in the order of their names, and
# that module's sources are compiled from the copy. The copy is made again only when a patch or
# JUCE's version changes. Everything else of JUCE stays Debian's, so a fresh machine still builds
# from packages alone.

find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_program(TARNEL_PATCH_PROGRAM patch REQUIRED)

file(GLOB tarnel_juce_patches CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/juce-patches/*.patch")
list(SORT tarnel_juce_patches)

set(tarnel_patched_modules)
set(tarnel_patch_stamp "JUCE ${JUCE_VERSION} from ${JUCE_MODULES_DIR}\n")

foreach(patch IN LISTS tarnel_juce_patches)
    file(STRINGS "${patch}" touched REGEX "^\\+\\+\\+ b/[^/]+/")

    foreach(line IN LISTS touched)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^/]+)/.*" "\\1" module "${line}")
        list(APPEND tarnel_patched_modules "${module}")
    endforeach()

    file(SHA256 "${patch}" sum)
    string(APPEND tarnel_patch_stamp "${sum}\n")
endforeach()

list(REMOVE_DUPLICATES tarnel_patched_modules)

set(TARNEL_PATCHED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-patched")
set(stamp_file "${TARNEL_PATCHED_JUCE_DIR}/applied.txt")

if(EXISTS "${stamp_file}")
    file(READ "${stamp_file}" applied)
else()
    set(applied "")
endif()

if(NOT applied STREQUAL tarnel_patch_stamp)
    file(REMOVE_RECURSE "${TARNEL_PATCHED_JUCE_DIR}")

    foreach(module IN LISTS tarnel_patched_modules)
        if(NOT IS_DIRECTORY "${JUCE_MODULES_DIR}/${module}")
            message(FATAL_ERROR "A JUCE patch touches ${module}, which ${JUCE_MODULES_DIR} does not hold")
        endif()

        file(COPY "${JUCE_MODULES_DIR}/${module}" DESTINATION "${TARNEL_PATCHED_JUCE_DIR}")
    endforeach()

    foreach(patch IN LISTS tarnel_juce_patches)
        execute_process(
            COMMAND "${TARNEL_PATCH_PROGRAM}" -p1 --batch --forward --no-backup-if-mismatch -d "${TARNEL_PATCHED_JUCE_DIR}" -i "${patch}"
            RESULT_VARIABLE failed
            OUTPUT_VARIABLE output
            ERROR_VARIABLE output)

        if(failed)
            file(REMOVE_RECURSE "${TARNEL_PATCHED_JUCE_DIR}")
            message(FATAL_ERROR "${patch} does not apply to JUCE ${JUCE_VERSION}:\n${output}")
        endif()
    endforeach()

    file(WRITE "${stamp_file}" "${tarnel_patch_stamp}")
    message(STATUS "JUCE patched: ${tarnel_patched_modules}")
endif()

# JUCE's module targets are interface libraries whose sources lie in the module's folder; they
# are pointed at the copy. juce_add_plugin reads a module's path as it runs, so this comes first.
foreach(module IN LISTS tarnel_patched_modules)
    set(targets ${module})

    if(module STREQUAL "juce_audio_plugin_client")
        foreach(kind IN ITEMS utils Standalone Unity VST VST3 AU AUv3 AAX LV2)
            if(TARGET juce_audio_plugin_client_${kind})
                list(APPEND targets juce_audio_plugin_client_${kind})
            endif()
        endforeach()
    endif()

    foreach(target IN LISTS targets)
        get_target_property(sources ${target} INTERFACE_SOURCES)

        if(sources)
            list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/${module}/" "${TARNEL_PATCHED_JUCE_DIR}/${module}/")
            set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES ${sources})
        endif()
    endforeach()

    set_property(TARGET ${module} PROPERTY INTERFACE_JUCE_MODULE_PATH "${TARNEL_PATCHED_JUCE_DIR}")
endforeach()

# A patched module's own headers must come from the copy too, or a source compiled from the copy
# would reach the same header twice, once from each folder (clang tells them apart and sees a
# redefinition). The copy's folder goes first on the include path of each target that compiles
# a patched module's sources; it holds only those modules, so every other one stays Debian's.
function(tarnel_use_patched_juce)
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            target_include_directories(${target} BEFORE PRIVATE "${TARNEL_PATCHED_JUCE_DIR}")
        endif()
    endforeach()
endfunction()
