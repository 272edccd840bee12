# SPDX-License-Identifier: GPL-3.0-or-later
# Instrumented builds, each in its own folder with JUCE compiled once inside it
# (tools/sanitize.sh, tools/fuzz.sh):
#   asan  GCC's AddressSanitizer with UndefinedBehaviorSanitizer and leak checking
#   tsan  GCC's ThreadSanitizer
#   fuzz  clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer; the code is
#         instrumented for coverage, and only the fuzz targets link the fuzzer's main
# The flags apply to everything built here, JUCE's module sources included.

set(TARNEL_SANITIZER "" CACHE STRING "Instrumented build: asan, tsan or fuzz (empty: none)")

if(TARNEL_SANITIZER STREQUAL "")
    return()
endif()

# Frames stay readable in reports. Checks stay recoverable so that the few suppressions
# (tools/sanitizers) can apply; the scripts set halt_on_error, so any other report stops the
# program instead of being printed and forgotten.
add_compile_options(-fno-omit-frame-pointer -g1)
# With debug information ccache hashes the working folder; mapped, it is the same in every
# clone, so a clean clone reuses what another one compiled.
add_compile_options("-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=.")

if(TARNEL_SANITIZER STREQUAL "asan")
    add_compile_options(-fsanitize=address,undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(TARNEL_SANITIZER STREQUAL "tsan")
    add_compile_options(-fsanitize=thread)
    add_link_options(-fsanitize=thread)
elseif(TARNEL_SANITIZER STREQUAL "fuzz")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz build needs clang (tools/fuzz.sh uses clang-19)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
    add_link_options(-fsanitize=address,undefined)
else()
    message(FATAL_ERROR "TARNEL_SANITIZER must be asan, tsan or fuzz")
endif()
