# SPDX-License-Identifier: GPL-3.0-or-later
# Everything comes from Debian's packages (tools/setup-debian.sh installs them); nothing is
# downloaded at build time.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

include(cmake/PatchedJuce.cmake)

if(TARNEL_BUILD_TESTS AND CMAKE_CROSSCOMPILING)
    # No GoogleTest libraries for the target: build them from Debian's googletest sources.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
elseif(TARNEL_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()

if(TARNEL_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
