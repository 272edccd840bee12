# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds of one commit give the same bytes, in any two clones and at any time, with or
# without the compiler cache (tools/test.sh checks it; docs/building.md). The time stamps come
# from SOURCE_DATE_EPOCH, the commit's time, which the build scripts set (tools/ccache-env.sh).

# JUCE's core stamps __DATE__ and __TIME__ (Time::getCompilationDate), which GCC takes from
# SOURCE_DATE_EPOCH. Naming it on that one source recompiles it when the commit changes, and
# keys ccache's result on it (ccache forgives the macros themselves, tools/ccache-env.sh). The
# instrumented builds ship nothing: they keep whichever stamp the cache has.
function(tarnel_stamp_juce_core_with_epoch)
    if(NOT TARNEL_SANITIZER STREQUAL "")
        return()
    elseif(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
        message(STATUS "SOURCE_DATE_EPOCH is not set: JUCE's core stamps the time it is compiled")
        return()
    endif()

    get_target_property(sources juce_core INTERFACE_SOURCES)
    list(FILTER sources INCLUDE REGEX "/juce_core/juce_core\\.cpp$")

    if(NOT sources)
        message(FATAL_ERROR "JUCE's core source is not where cmake/Reproducible.cmake looks")
    endif()

    set_property(SOURCE ${sources} APPEND PROPERTY COMPILE_DEFINITIONS
        "TARNEL_SOURCE_DATE_EPOCH=$ENV{SOURCE_DATE_EPOCH}")
endfunction()

# The instrumented builds keep their own flags.
if(NOT TARNEL_SANITIZER STREQUAL "")
    return()
endif()

# Paths as ccache hands them to the compiler when it runs (relative to the build folder, since
# CCACHE_BASEDIR is the checkout), so a build without it writes the same file names (__FILE__,
# the object's file symbol). GCC takes the last map that matches: the build folder, which may lie
# inside the checkout, comes last.
file(RELATIVE_PATH tarnel_checkout_from_build "${CMAKE_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
string(REGEX REPLACE "([^/])$" "\\1/" tarnel_checkout_from_build "${tarnel_checkout_from_build}")
add_compile_options(
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=${tarnel_checkout_from_build}>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=.>"
    "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}/=>")
