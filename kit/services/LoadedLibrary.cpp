// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadedLibrary.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>

namespace kelvor
{
void* openLoadedLibrary (const char* pathPart)
{
    struct Search
    {
        const char* part;
        std::string path;
    } search { pathPart, {} };

    // The walk holds the loader's lock: the path is only noted here and opened after it. Opening
    // it inside the walk deadlocked with any thread loading a library at the same moment.
    dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void* context)
        {
            auto& s = *static_cast<Search*> (context);

            if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, s.part) == nullptr)
                return 0;

            s.path = info->dlpi_name;
            return 1;
        },
        &search);

    return search.path.empty() ? nullptr : dlopen (search.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
}
} // namespace kelvor
