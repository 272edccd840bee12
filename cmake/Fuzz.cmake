# SPDX-License-Identifier: GPL-3.0-or-later
# libFuzzer targets, one per input the plug-in takes from outside (tests/fuzz). The fuzz build
# (tools/fuzz.sh, build-fuzz/) compiles everything with coverage instrumentation and the
# address and undefined-behaviour sanitizers; only these executables link the fuzzer's main.
# Each target's seed corpus is tests/fuzz/corpus/<name>, and inputs that once crashed it are
# kept in tests/fuzz/regressions/<name>; tools/fuzz.sh runs every folder it finds there.

add_library(tarnel_fuzz_support STATIC tests/fuzz/FuzzSupport.cpp)
target_include_directories(tarnel_fuzz_support PUBLIC "${PROJECT_SOURCE_DIR}/tests/fuzz")
target_link_libraries(tarnel_fuzz_support PUBLIC Tarnel tarnel_fixtures)

function(tarnel_add_fuzzer name source)
    add_executable(tarnel_fuzz_${name} ${source})
    target_link_libraries(tarnel_fuzz_${name} PRIVATE tarnel_fuzz_support)
    target_link_options(tarnel_fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()

tarnel_add_fuzzer(saved_state tests/fuzz/FuzzSavedState.cpp)
tarnel_add_fuzzer(settings_store tests/fuzz/FuzzSettingsStore.cpp)
tarnel_add_fuzzer(update_feed tests/fuzz/FuzzUpdateFeed.cpp)
tarnel_add_fuzzer(host_name tests/fuzz/FuzzHostName.cpp)
tarnel_add_fuzzer(engine tests/fuzz/FuzzEngine.cpp)
tarnel_add_fuzzer(support_reply tests/fuzz/FuzzSupportReply.cpp)
