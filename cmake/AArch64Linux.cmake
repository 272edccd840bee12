# SPDX-License-Identifier: GPL-3.0-or-later
# Cross build for Linux arm64 (aarch64-linux-gnu) with Debian's cross compiler and the multiarch
# :arm64 development packages (tools/setup-debian.sh --arm64). The arm64 programs the build runs
# itself (JUCE's LV2 helper writing the bundle's .ttl files) and the tests run under qemu.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TARNEL_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${TARNEL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TARNEL_CROSS_TRIPLE}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TARNEL_CROSS_TRIPLE})

# GCC fuses a * b + c into one rounding on arm64, where x86-64's baseline has no such instruction:
# the 30 ms window at 22.05 kHz came out 661 samples instead of 662. Rounding as x86-64 does
# keeps the engine's output the same on both.
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

# qemu finds the arm64 dynamic loader and libraries in their multiarch places on the build
# machine, so no sysroot is needed.
find_program(TARNEL_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${TARNEL_QEMU_AARCH64}")

# Headers and libraries of the build machine's arm64 packages; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${TARNEL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# pkg-config (JUCE finds freetype, ALSA, curl, libpng and libjpeg through it) reads the arm64
# packages' .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${TARNEL_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
