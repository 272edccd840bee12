# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Windows module the way a host's loader sees it, run as a test:
#   cmake -DOBJDUMP=<objdump> -DMODULE=<Tarnel.vst3 DLL> -DZIP=<zip> -P CheckWindowsModule.cmake
# The module must be a 64-bit DLL that exports the VST3 entry points and imports nothing but
# DLLs every Windows installation has (a MinGW runtime DLL would make hosts fail to load it);
# the zip must hold the bundle as a user unpacks it into their VST3 folder.

cmake_minimum_required(VERSION 3.22)

foreach(var OBJDUMP MODULE ZIP)
    if(NOT ${var})
        message(FATAL_ERROR "${var} is not set")
    endif()
endforeach()

execute_process(COMMAND "${OBJDUMP}" -p "${MODULE}"
    OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed: ${status}")
endif()

set(failures "")

if(NOT dump MATCHES "file format pei-x86-64")
    list(APPEND failures "not a Windows x64 image")
endif()

if(NOT dump MATCHES "\n[\t ]+DLL\n")
    list(APPEND failures "not flagged as a DLL")
endif()

foreach(entry GetPluginFactory InitDll ExitDll)
    if(NOT dump MATCHES "\\[ *[0-9]+\\] ${entry}\n")
        list(APPEND failures "does not export ${entry}")
    endif()
endforeach()

set(system_dlls
    advapi32 bcrypt comctl32 comdlg32 crypt32 d2d1 d3d11 dwmapi dwrite dxgi gdi32 imm32
    iphlpapi kernel32 msvcrt ole32 oleaut32 opengl32 rpcrt4 secur32 setupapi shcore shell32
    shlwapi user32 uxtheme version winhttp wininet winmm ws2_32 wsock32)

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
set(names "")
foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: " "" name "${line}")
    string(STRIP "${name}" name)
    list(APPEND names "${name}")
    string(TOLOWER "${name}" lower)
    string(REGEX REPLACE "\\.dll$" "" lower "${lower}")
    if(NOT lower IN_LIST system_dlls)
        list(APPEND failures "imports ${name}, which is not a Windows system DLL")
    endif()
endforeach()
if(NOT names)
    list(APPEND failures "no import table found")
endif()
list(JOIN names ", " import_list)
message(STATUS "Imports: ${import_list}")

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${ZIP}"
    OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    list(APPEND failures "cannot read ${ZIP}")
else()
    string(REGEX REPLACE "\n$" "" listing "${listing}")
    string(REPLACE "\n" ";" entries "${listing}")
    foreach(entry IN LISTS entries)
        if(NOT entry MATCHES "^Tarnel\\.vst3(/|$)")
            list(APPEND failures "zip holds ${entry} outside Tarnel.vst3/")
        endif()
    endforeach()
    if(NOT "Tarnel.vst3/Contents/x86_64-win/Tarnel.vst3" IN_LIST entries)
        list(APPEND failures "zip lacks Tarnel.vst3/Contents/x86_64-win/Tarnel.vst3")
    endif()
endif()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Windows module check failed:\n  ${text}")
endif()

message(STATUS "Windows module ${MODULE}: x64 DLL, VST3 entry points exported, system DLLs only")
