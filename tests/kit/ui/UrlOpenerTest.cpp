// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UrlOpener.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using kelvor::UrlOpener;

TEST (UrlOpener, OpensOnlyWebAddresses)
{
    juce::StringArray opened;
    // While this ScopedHandler lives, each opened address is recorded in full (toString(true))
    // instead of being launched.
    UrlOpener::ScopedHandler recorder ([&] (const juce::URL& url) { opened.add (url.toString (true)); });

    const struct
    {
        const char* address;
        bool opens;
    } cases[] = {
        { "https://kelvor.example/terms/", true },
        { "http://kelvor.example/", true },
        { "HTTPS://kelvor.example/download/tarnel-1.4.0.zip", true },
        { "https://kelvor.example/terms/#third-party-notices", true },
        { "", false },
        { "file:///etc/passwd", false },
        { "file://server/share/setup.exe", false },
        { "javascript:alert(1)", false },
        { "ms-settings:privacy", false },
        { "ftp://kelvor.example/tarnel.zip", false },
        { "https://", false },
        { "kelvor.example/terms", false },
    };

    for (auto& c : cases)
    {
        // Cleared for each case, so the count reflects this case's single call: 1 if it opened, 0
        // if not.
        opened.clear();
        EXPECT_EQ (c.opens, UrlOpener::open (juce::URL (c.address))) << c.address;
        EXPECT_EQ (c.opens ? 1 : 0, opened.size()) << c.address;
    }
}

TEST (UrlOpener, AHyperlinkGoesThroughTheOpener)
{
    juce::StringArray opened;
    UrlOpener::ScopedHandler recorder ([&] (const juce::URL& url) { opened.add (url.toString (true)); });

    UrlOpener::Hyperlink link ("Terms", juce::URL ("https://kelvor.example/terms/"));
    // Posted messages are delivered before checking, so whatever the click queued has run.
    link.triggerClick();
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_EQ ((juce::StringArray { "https://kelvor.example/terms/" }), opened);

    // A file link is refused when clicked, so the list keeps its single entry.
    UrlOpener::Hyperlink local ("Local", juce::URL ("file:///tmp/x"));
    local.triggerClick();
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (1, opened.size());
}

TEST (UrlOpener, AShippedFileOpensOfflineAndTheAddressOnlyWhenTheFileIsMissing)
{
    juce::StringArray opened;
    UrlOpener::ScopedHandler recorder ([&] (const juce::URL& url) { opened.add (url.toString (true)); });

    juce::TemporaryFile notices ("NOTICES.txt");
    ASSERT_TRUE (notices.getFile().replaceWithText ("notices"));

    UrlOpener::Hyperlink link ("Third-party notices", juce::URL ("https://kelvor.example/terms/#third-party-notices"));
    // With the shipped file present, a click opens the file's own URL. Once the file is deleted,
    // the same click falls back to the web address.
    link.setShippedFile (notices.getFile());
    link.triggerClick();
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ ((juce::StringArray { juce::URL (notices.getFile()).toString (true) }), opened);

    ASSERT_TRUE (notices.getFile().deleteFile());
    link.triggerClick();
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ (juce::String ("https://kelvor.example/terms/#third-party-notices"), opened[1]);

    // A folder is not a file to open, and an address from outside never opens a local file.
    EXPECT_FALSE (UrlOpener::openShippedFile (notices.getFile().getParentDirectory()));
    EXPECT_FALSE (UrlOpener::open (juce::URL (notices.getFile())));
    // Still two entries, so neither the folder nor the file URL reached the handler.
    EXPECT_EQ (2, opened.size());
}
