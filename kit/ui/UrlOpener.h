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

    /** Opens a file the product ships (its notices) with the system's viewer; the handler gets
        its file:// address. Never for an address from outside: those go through `open`.
        Returns whether the file exists and was passed on. */
    static bool openShippedFile (const juce::File& file);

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

    /** A hyperlink that opens its address through `open`. A screen reader reads its text with
        " (opens in your browser)", unless it was given a title of its own; it shows the focus
        mark in its text colour. */
    class Hyperlink : public juce::HyperlinkButton
    {
    public:
        Hyperlink() = default;
        Hyperlink (const juce::String& linkText, const juce::URL& address);

        static constexpr const char* opensInBrowser = " (opens in your browser)";

        /** A file shipped with the product that a click opens instead of the address, so the
            link works offline; the address remains for when the file is missing. */
        void setShippedFile (const juce::File& file) { shippedFile = file; }
        const juce::File& getShippedFile() const { return shippedFile; }

    protected:
        void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

        // Both overloads, so every click goes through the opener, never the framework's browser call.
        void clicked() override;
        void clicked (const juce::ModifierKeys&) override;

    private:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        juce::File shippedFile;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Hyperlink)
    };

private:
    static Handler& getHandler();
};
} // namespace kelvor
