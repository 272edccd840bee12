# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for Windows x64 with Debian's MinGW-w64. The -posix compilers: the -win32 ones
# have no std::mutex, which JUCE needs. Libraries built for MinGW by tools/setup-windows-deps.sh
# are found under TARNEL_WINDOWS_DEPS.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TARNEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARNEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARNEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TARNEL_MINGW_TRIPLE}-windres)

set(TARNEL_WINDOWS_DEPS "" CACHE PATH "Prefix of the libraries built for MinGW")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TARNEL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${TARNEL_MINGW_TRIPLE} ${TARNEL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The module must need nothing but Windows' own DLLs: hosts cannot find MinGW's runtime DLLs.
# MinGW's linker stamps the time of linking into each module's header unless told not to: a
# rebuild of the same commit must give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static -Wl,--no-insert-timestamp")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static -Wl,--no-insert-timestamp")
