// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProductInfo.h"
#include "TarnelHelpDialog.h"
#include "services/ConsentStore.h"
#include "support/MessagePump.h"
#include "ui/UrlOpener.h"

#include <gtest/gtest.h>

namespace
{
// One piece of the dialog's content with its top edge, used to check the reading order.
struct Item
{
    juce::String text;
    float y;
};
} // namespace

TEST (TarnelHelpDialog, DefaultBodyShowsHelpPrivacyAndCreditsInOrder)
{
    juce::Component parent;
    parent.setSize (460, 330);
    TarnelHelpDialog dialog;
    // addChildComponent leaves the dialog hidden; only its layout is read, and setBounds below
    // sets that.
    parent.addChildComponent (dialog);
    dialog.setBounds (parent.getLocalBounds());

    auto& content = dialog.getContent();
    std::vector<Item> items;

    for (auto& block : content.blocks)
        items.push_back ({ block.text, block.area.getY() });

    // The toggle and links are pushed after the blocks, so a control at the same height as a block
    // sorts after it.
    items.push_back ({ "[toggle] " + content.telemetryToggle.getButtonText(), (float) content.telemetryToggle.getY() });
    items.push_back ({ "[link] " + content.termsLink.getButtonText(), (float) content.termsLink.getY() });
    items.push_back ({ "[link] " + content.noticesLink.getButtonText(), (float) content.noticesLink.getY() });
    // stable_sort keeps insertion order among items with equal y.
    std::stable_sort (items.begin(), items.end(), [] (auto& a, auto& b) { return a.y < b.y; });

    juce::StringArray order;
    for (auto& item : items)
        order.add (item.text);

    const juce::StringArray expected {
        "Quick start",
        "Place Tarnel after your MIDI source and before an instrument. Tarnel processes MIDI, not audio.\n"
        "1. Draw a note to the end of a looping clip.\n"
        "2. Leave Enabled on and start the DAW transport.\n"
        "3. Return the same pitch and channel within 30 ms to keep it held without a new attack.",
        "Re-arm notes",
        "After changing instrument presets, press Re-arm Notes. Notes play again on the next incoming note-on.",
        "Privacy",
        "[toggle] Help improve Tarnel",
        kelvor::ConsentStore::getConsentDescription(),
        "[link] Terms & Privacy",
        "Third-party notices",
        "Built with JUCE.",
        "[link] Third-party notices",
    };

    EXPECT_EQ (expected, order) << order.joinIntoString (" | ");
    // The default dialog shows no update or MCP card and none of the optional links.
    EXPECT_TRUE (content.updateCard.isEmpty());
    EXPECT_TRUE (content.mcpCard.isEmpty());
    EXPECT_FALSE (content.mcpLink.isVisible() || content.extraLink.isVisible()
                  || content.downloadUpdateLink.isVisible());
    // Index 3 of the icon buttons is the one that opens the guide.
    EXPECT_EQ (juce::String ("Open Tarnel user guide"), dialog.getIconButtons()[3]->getTooltip());
    EXPECT_TRUE (dialog.getIconButtons()[3]->isVisible());
    EXPECT_EQ (juce::String ("1.3.4"), dialog.getConfig().version);
}

TEST (TarnelHelpDialog, EveryPageLiesUnderTheServiceAddress)
{
    juce::StringArray opened;
    // Collects each opened URL as text instead of opening it, for the length of the test.
    kelvor::UrlOpener::ScopedHandler recorder ([&] (const juce::URL& url) { opened.add (url.toString (true)); });

    const juce::String base ("https://service.test");
    TarnelHelpDialog dialog (base);
    dialog.setBounds (0, 0, 460, 330);
    auto& content = dialog.getContent();

    // Every icon button is clicked in order, then the terms and notices links; the list below
    // expects the URLs in that click order.
    for (auto* button : dialog.getIconButtons())
        button->triggerClick();

    for (auto* link : { &content.termsLink, &content.noticesLink })
        link->triggerClick();

    // The opened URLs arrive as posted messages, so these are delivered before the list is
    // checked.
    ASSERT_TRUE (test::deliverPostedMessages());

    EXPECT_EQ ((juce::StringArray { base + "/", base + juce::String (ProductInfo::communityPath), base + "/contact/",
                                    base + "/tarnel/guide/", base + "/terms/", base + "/terms/#third-party-notices" }),
               opened);
    // The MCP address is built from the same base even though no MCP link is shown.
    EXPECT_EQ (base + "/mcp/", dialog.getConfig().mcpUrl);

    // The build's own dialog uses the build's one service address.
    EXPECT_TRUE (TarnelHelpDialog().getConfig().termsUrl.startsWith (ProductInfo::serviceBaseUrl));
}

TEST (TarnelHelpDialog, TheNoticesShippedBesideEachLayoutAreFound)
{
    const struct
    {
        const char* binary;
        const char* notices; // empty: none shipped
    } layouts[] = {
        { "Tarnel.vst3/Contents/x86_64-linux/Tarnel.so", "Tarnel.vst3/Contents/Resources/NOTICES.txt" },
        { "Tarnel.vst3/Contents/x86_64-win/Tarnel.vst3", "Tarnel.vst3/Contents/Resources/NOTICES.txt" },
        { "Tarnel.lv2/libTarnel.so", "Tarnel.lv2/NOTICES.txt" },
        { "Tarnel-1.3.4-linux-x86_64/tarnel", "Tarnel-1.3.4-linux-x86_64/NOTICES.txt" },
        { "home/.local/bin/tarnel", "home/.local/share/doc/tarnel/NOTICES.txt" },
        { "usr/bin/tarnel", "usr/share/doc/tarnel/copyright" },
        { "elsewhere/bin/tarnel", "" },
    };

    // The temporary file's path serves as the root of a scratch directory.
    const juce::TemporaryFile scratch;
    const auto root = scratch.getFile();

    for (auto& layout : layouts)
    {
        // The root is created afresh for each layout and deleted at the end of it, so a notices
        // file from one layout is never found for another.
        ASSERT_TRUE (root.createDirectory());
        const auto binary = root.getChildFile (layout.binary);
        ASSERT_TRUE (binary.create());
        const juce::String notices (layout.notices);

        if (notices.isNotEmpty())
            ASSERT_TRUE (root.getChildFile (notices).create());

        EXPECT_EQ (notices.isEmpty() ? juce::File() : root.getChildFile (notices),
                   TarnelHelpDialog::findShippedNotices (binary))
            << layout.binary;
        ASSERT_TRUE (root.deleteRecursively());
    }
}
