// SPDX-License-Identifier: GPL-3.0-or-later
#include "UrlOpener.h"

namespace kelvor
{
UrlOpener::Handler& UrlOpener::getHandler()
{
    static Handler handler;
    return handler;
}

bool UrlOpener::isOpenable (const juce::URL& url)
{
    const auto scheme = url.getScheme().toLowerCase();
    return (scheme == "https" || scheme == "http") && url.getDomain().isNotEmpty();
}

bool UrlOpener::open (const juce::URL& url)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isOpenable (url))
        return false;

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

UrlOpener::ScopedHandler::ScopedHandler (Handler handler)
    : previous (getHandler())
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
    if (shippedFile != juce::File() && openShippedFile (shippedFile))
        return;

    open (getURL());
}

void UrlOpener::Hyperlink::clicked (const juce::ModifierKeys&)
{
    clicked();
}
} // namespace kelvor
