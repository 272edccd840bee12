// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace fuzz
{
/** Once per fuzzing process: HOME at a fresh temporary folder (removed at exit), the framework
    initialised as in a host, and a fresh update result cached so that no processor built with
    the product's own service address goes to the network. */
void prepareProcess();

/** Bytes as the kit's readers take a file or a reply body: UTF-8, or UTF-16 after a byte
    order mark. */
juce::String textOf (const uint8_t* data, size_t size);

/** Stops the process with a message; libFuzzer keeps the input that got here. */
[[noreturn]] void fail (const char* what);
} // namespace fuzz
