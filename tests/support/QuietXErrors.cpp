// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuietXErrors.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
#include <dlfcn.h>
#endif

namespace test
{
void quietXErrors()
{
#if JUCE_LINUX
    // Looked up at run time: the framework loads libX11 itself, and so can the tests.
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
#endif
}
} // namespace test
