// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvor
{
/**
    The one way the kit opens a web address in the user's browser.

    Only http and https addresses are opened: several of them come from outside (the update
    feed's download address), and another scheme could start a program instead of a page.
    Tests and tools replace the browser with a handler of their own, so nothing is opened
    while they run. Message thread only.
*/
class UrlOpener
{
public:
    using Handler = std::function<void (const juce::URL&)>;

    /** Opens the address if it is a web address; returns whether it was passed on. */
    static bool open (const juce::URL& url);

    /** Whether `open` would pass the address on. */
    static bool isOpenable (const juce::URL& url);

    /** Replaces the browser; an empty handler restores it. */
    static void setHandler (Handler handler);

    /** Puts a handler in place for its own lifetime, then restores the previous one. */
    class ScopedHandler
    {
    public:
        explicit ScopedHandler (Handler handler);
        ~ScopedHandler();

    private:
        Handler previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedHandler)
    };

    /** A hyperlink that opens its address through `open`. */
    class Hyperlink : public juce::HyperlinkButton
    {
    public:
        Hyperlink() = default;
        Hyperlink (const juce::String& linkText, const juce::URL& address);

    protected:
        // Both overloads, so every click goes through the opener, never the framework's browser call.
        void clicked() override;
        void clicked (const juce::ModifierKeys&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Hyperlink)
    };

private:
    static Handler& getHandler();
};
} // namespace kelvor
