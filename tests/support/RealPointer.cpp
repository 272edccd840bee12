#include "RealPointer.h"

#include "MessagePump.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace test
{
namespace
{
#if JUCE_LINUX
int ignoreXError (void*, void*)
{
    return 0;
}

void quietXErrors()
{
    // Looked up at run time: the framework loads libX11 itself, and so can the tests.
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            setHandler (ignoreXError);
}
#endif
} // namespace

bool RealPointer::isAvailable()
{
   #if JUCE_LINUX
    static const bool available = []
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()
            || ! juce::File ("/usr/bin/xdotool").existsAsFile())
            return false;

        quietXErrors();
        return hasDisplay();
    }();

    return available;
   #else
    return false;
   #endif
}

bool RealPointer::run (const juce::StringArray& command)
{
    juce::ChildProcess process;

    if (! process.start (command, 0))
        return false;

    // The framework needs its message loop while the X server delivers the input.
    pumpMessagesUntil ([&] { return ! process.isRunning(); }, 10000);
    return ! process.isRunning() && process.getExitCode() == 0;
}

void RealPointer::click (juce::Point<int> screenPosition)
{
    run ({ "xdotool", "mousemove", "--sync", juce::String (screenPosition.x), juce::String (screenPosition.y) });
    pumpMessages (100);
    run ({ "xdotool", "click", "1" });
    pumpMessages (100);
}

void RealPointer::saveScreenshot (const juce::String& fileName)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile ("screenshots");
    folder.createDirectory();
    run ({ "import", "-window", "root", folder.getChildFile (fileName).getFullPathName() });
}
} // namespace test
