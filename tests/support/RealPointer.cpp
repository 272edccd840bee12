// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealPointer.h"

#include "MessagePump.h"
#include "QuietXErrors.h"

namespace test
{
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

    // Held as a finger holds it: the framework's menus look at the button on a timer too, and
    // a press and release in the same instant can fall between two looks.
    run ({ "xdotool", "mousedown", "1" });
    pumpMessages (80);
    run ({ "xdotool", "mouseup", "1" });
    pumpMessages (100);
}

bool RealPointer::clickWhenReady (juce::Point<int> screenPosition, const std::function<bool()>& ready)
{
    run ({ "xdotool", "mousemove", "--sync", juce::String (screenPosition.x), juce::String (screenPosition.y) });
    const auto gotReady = pumpMessagesUntil (ready, 5000);

    run ({ "xdotool", "mousedown", "1" });
    pumpMessages (80);
    run ({ "xdotool", "mouseup", "1" });
    pumpMessages (100);
    return gotReady;
}

bool RealPointer::isDrawnHighlighted (juce::Component& menuItem)
{
    if (menuItem.getWidth() < 4 || menuItem.getHeight() < 4)
        return false;

    // The lit background fills the item a pixel in from its edge; its label starts further in.
    const auto image = menuItem.createComponentSnapshot (menuItem.getLocalBounds(), false, 1.0f);
    return image.getPixelAt (2, 2) == menuItem.findColour (juce::PopupMenu::highlightedBackgroundColourId);
}

void RealPointer::drag (juce::Point<int> from, juce::Point<int> to)
{
    const auto moveTo = [this] (juce::Point<int> p)
    {
        run ({ "xdotool", "mousemove", "--sync", juce::String (p.x), juce::String (p.y) });
        pumpMessages (50);
    };

    moveTo (from);
    run ({ "xdotool", "mousedown", "1" });
    pumpMessages (100);

    // In steps, so the window sees a drag and not a jump.
    constexpr int steps = 8;

    for (int step = 1; step <= steps; ++step)
        moveTo (from + (to - from) * step / steps);

    run ({ "xdotool", "mouseup", "1" });
    pumpMessages (100);
}

void RealPointer::scroll (juce::Point<int> screenPosition, int notches)
{
    run ({ "xdotool", "mousemove", "--sync", juce::String (screenPosition.x), juce::String (screenPosition.y) });
    pumpMessages (100);
    run ({ "xdotool", "click", "--repeat", juce::String (notches), "--delay", "30", "5" });
    pumpMessages (200);
}

void RealPointer::type (const juce::String& text)
{
    run ({ "xdotool", "type", "--delay", "20", text });
    pumpMessages (100);
}

void RealPointer::press (const juce::String& keyName)
{
    run ({ "xdotool", "key", keyName });
    pumpMessages (100);
}

void RealPointer::focusWindow (juce::Component& window)
{
    if (auto* peer = window.getPeer())
    {
        const auto window = juce::String ((juce::pointer_sized_uint) peer->getNativeHandle());
        run ({ "xdotool", "windowfocus", "--sync", window });
    }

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
