// SPDX-License-Identifier: GPL-3.0-or-later
#include "UrlOpener.h"

#include "KeyboardFocus.h"

namespace kelvor
{
UrlOpener::Handler& UrlOpener::getHandler()
{
    // A single handler kept for the whole module, created on first use; an empty handler means the
    // system default is used.
    static Handler handler;
    return handler;
}

bool UrlOpener::isOpenable (const juce::URL& url)
{
    // The scheme is compared in lower case, so "HTTPS" passes; any other scheme, or an http(s) URL
    // without a host, is refused and open returns false.
    const auto scheme = url.getScheme().toLowerCase();
    return (scheme == "https" || scheme == "http") && url.getDomain().isNotEmpty();
}

bool UrlOpener::open (const juce::URL& url)
{
    // The shared handler is read and called without a lock, so every call must come from the
    // message thread.
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isOpenable (url))
        return false;

    // A handler that is set replaces the browser entirely; the URL is not launched as well.
    if (auto& handler = getHandler())
        handler (url);
    else
        url.launchInDefaultBrowser();

    return true;
}

bool UrlOpener::openShippedFile (const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! file.existsAsFile())
        return false;

    // With a handler set, the file reaches it as a file URL instead of being opened by the system.
    if (auto& handler = getHandler())
        handler (juce::URL (file));
    else
        file.startAsProcess();

    return true;
}

void UrlOpener::setHandler (Handler handler)
{
    getHandler() = std::move (handler);
}

// Saves the handler in place and installs the new one; the destructor puts the saved one back, so
// nested scopes must end in the reverse order of creation.
UrlOpener::ScopedHandler::ScopedHandler (Handler handler) : previous (getHandler())
{
    setHandler (std::move (handler));
}

UrlOpener::ScopedHandler::~ScopedHandler()
{
    setHandler (std::move (previous));
}

UrlOpener::Hyperlink::Hyperlink (const juce::String& linkText, const juce::URL& address)
    : juce::HyperlinkButton (linkText, address)
{
}

void UrlOpener::Hyperlink::clicked()
{
    // A shipped file set on the link is tried first; if it is not set or does not exist, the link
    // falls back to its web URL.
    if (shippedFile != juce::File() && openShippedFile (shippedFile))
        return;

    open (getURL());
}

// Modifier keys change nothing: every click takes the same path.
void UrlOpener::Hyperlink::clicked (const juce::ModifierKeys&)
{
    clicked();
}

void UrlOpener::Hyperlink::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    juce::HyperlinkButton::paintButton (g, isHighlighted, isDown);

    if (KeyboardFocus::isMarkShownOn (*this))
        KeyboardFocus::drawMark (g, getLocalBounds(), findColour (juce::HyperlinkButton::textColourId));
}

namespace
{
class LinkAccessibility : public juce::AccessibilityHandler
{
public:
    explicit LinkAccessibility (UrlOpener::Hyperlink& l)
        : juce::AccessibilityHandler (
            l, juce::AccessibilityRole::hyperlink,
            juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [&l] { l.triggerClick(); })),
          link (l)
    {
    }

    juce::String getTitle() const override
    {
        const auto title = link.getTitle();
        // Without an explicit title, the visible link text plus the "opens in browser" suffix is
        // read.
        return title.isNotEmpty() ? title : link.getButtonText() + UrlOpener::Hyperlink::opensInBrowser;
    }

    // The tooltip is given as the link's help text.
    juce::String getHelp() const override { return link.getTooltip(); }

private:
    UrlOpener::Hyperlink& link;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> UrlOpener::Hyperlink::createAccessibilityHandler()
{
    return std::make_unique<LinkAccessibility> (*this);
}
} // namespace kelvor
