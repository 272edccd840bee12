// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kelvor
{
/** A handle to a library already loaded into the process whose path contains the given part
    ("/libcrypto.so", say), or null; it never loads one. Finds libraries a host loaded with their
    symbols kept out of the global scope, where dlsym (RTLD_DEFAULT, ...) finds nothing. Safe while
    other threads load and unload libraries. Linux only. */
void* openLoadedLibrary (const char* pathPart);
} // namespace kelvor
