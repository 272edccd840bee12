// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UrlOpener.h"
#include "ui/WelcomeDialog.h"
#include "services/SettingsStore.h"
#include "services/TelemetryClient.h"
#include "support/SettingsWrites.h"
#include "support/FailingWrites.h"
#include "support/FileLockout.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using kelvor::TelemetryClient;
using kelvor::WelcomeDialog;
using Rect = juce::Rectangle<int>;

namespace
{
// The store and every client config use this same folder, so the test's SettingsStore reads
// exactly what the dialog writes.
const char* const folder = "KELVOR/WelcomeTest";
const juce::String termsUrl ("https://maker.test/terms");
const juce::String description ("Gadget holds things together. Place it anywhere. Use ? for details.");

// Tests pass a later welcomeVersion to stand for a changed welcome, or a different productName to
// check how the name is shown. consentVersion stays fixed, and both versions are checked as
// stored.
TelemetryClient::Config makeClientConfig (const juce::String& welcomeVersion = "2026-08-26",
                                          const juce::String& productName = "Gadget")
{
    TelemetryClient::Config config;
    config.productId = "gadget";
    config.productName = productName;
    config.version = "2.0.1";
    config.settingsFolder = folder;
    config.format = "vst3";
    config.consentVersion = "2026-07-10";
    config.welcomeVersion = welcomeVersion;
    // No heartbeat address: nothing here may reach the network.
    return config;
}

/** The client and a dialog over a plain 460 x 330 parent, as an editor would hold them. */
struct Fixture
{
    // Members initialise in declaration order: client, then parent, then dialog. The dialog is
    // built from an already constructed client. It is added hidden (addChildComponent), so only
    // showIfNeeded reveals it, and it fills the parent so the card layout depends on the parent
    // size passed in.
    explicit Fixture (TelemetryClient::Config config = makeClientConfig(), int width = 460, int height = 330)
        : client (std::move (config)), dialog (client, { description, termsUrl })
    {
        parent.setSize (width, height);
        parent.addChildComponent (dialog);
        dialog.setBounds (parent.getLocalBounds());
        // Each close appends the consent value, so the tests can tell a single close from a
        // repeated or missing one.
        dialog.onClosed = [this] (bool consent) { closedWith.push_back (consent); };
    }

    void pressContinue()
    {
        dialog.getContinueButton().triggerClick();
        // ASSERT inside a void helper only returns from the helper, so the calling test carries on
        // regardless.
        ASSERT_TRUE (test::deliverPostedMessages());
    }

    TelemetryClient client;
    juce::Component parent;
    WelcomeDialog dialog;
    std::vector<bool> closedWith;
};

class WelcomeDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pending writes from an earlier test finish before the folder is deleted, so none can
        // recreate it afterwards.
        test::waitForSettingsWrites();
        store.getSettingsFile().getParentDirectory().deleteRecursively();
    }

    juce::var record() const
    {
        // Waits for pending writes, so the section read back includes the choice just made.
        test::waitForSettingsWrites();
        return store.getSection ("telemetry");
    }

    kelvor::SettingsStore store { folder };
    juce::StringArray opened;
    // Records every URL the dialog opens during a test, in full, without launching it.
    kelvor::UrlOpener::ScopedHandler recorder { [this] (const juce::URL& url) { opened.add (url.toString (true)); } };
};

// Splits on "-" and expects five groups of 8, 4, 4, 4 and 12 characters, using only lowercase hex
// digits. For example, "01234567-89ab-cdef-0123-456789abcdef" passes, while the same text in
// uppercase fails the character check.
bool isDashedUuid (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, "-", {});
    return parts.size() == 5 && parts[0].length() == 8 && parts[1].length() == 4 && parts[2].length() == 4
           && parts[3].length() == 4 && parts[4].length() == 12 && text.containsOnly ("0123456789abcdef-");
}
} // namespace

TEST_F (WelcomeDialogTest, FirstRunWithConsentStoresChoiceVersionsAndIdentifier)
{
    Fixture f;
    EXPECT_FALSE (f.dialog.isVisible());
    // showIfNeeded returns true only when it made the dialog visible; a first run in an empty
    // folder must show it.
    ASSERT_TRUE (f.dialog.showIfNeeded());
    EXPECT_TRUE (f.dialog.isVisible());
    // The consent toggle starts on for a first run.
    EXPECT_TRUE (f.dialog.getConsentToggle().getToggleState());

    f.pressContinue();

    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_EQ (std::vector<bool> ({ true }), f.closedWith);
    EXPECT_TRUE ((bool) record()["telemetry_enabled"]);
    EXPECT_EQ (juce::String ("2026-07-10"), record()["consent_version"].toString());
    EXPECT_EQ (juce::String ("2026-08-26"), record()["welcome_version"].toString());
    EXPECT_TRUE (isDashedUuid (record()["install_id"].toString())) << record()["install_id"].toString();
    EXPECT_TRUE (f.client.isTelemetryEnabled());

    // Later editors of any instance leave it hidden.
    Fixture later;
    // The stored welcome_version matches this config, so a second fixture over the same folder
    // stays hidden.
    EXPECT_FALSE (later.dialog.showIfNeeded());
    EXPECT_FALSE (later.dialog.isVisible());
}

TEST_F (WelcomeDialogTest, ContinueWithoutConsentMakesNoIdentifier)
{
    Fixture f;
    ASSERT_TRUE (f.dialog.showIfNeeded());
    // Clicked rather than set directly, so the toggle's own click handling runs before Continue.
    f.dialog.getConsentToggle().triggerClick();
    ASSERT_TRUE (test::deliverPostedMessages());
    ASSERT_FALSE (f.dialog.getConsentToggle().getToggleState());

    f.pressContinue();

    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_EQ (std::vector<bool> ({ false }), f.closedWith);
    EXPECT_FALSE ((bool) record()["telemetry_enabled"]);
    EXPECT_EQ (juce::String ("2026-07-10"), record()["consent_version"].toString());
    EXPECT_EQ (juce::String ("2026-08-26"), record()["welcome_version"].toString());
    // Declining leaves install_id empty, but both versions are still stored, so the dialog is not
    // shown again.
    EXPECT_TRUE (record()["install_id"].toString().isEmpty());
    EXPECT_FALSE (f.client.isTelemetryEnabled());
}

TEST_F (WelcomeDialogTest, ANewWelcomeVersionAsksAgainWithTheToggleOn)
{
    {
        // The inner scope destroys this fixture before the next ones are built over the same
        // stored record.
        Fixture f;
        ASSERT_TRUE (f.dialog.showIfNeeded());
        f.dialog.getConsentToggle().setToggleState (false, juce::dontSendNotification);
        f.pressContinue();
    }

    Fixture same;
    EXPECT_FALSE (same.dialog.showIfNeeded());

    Fixture next (makeClientConfig ("2027-01-15"));
    // The toggle is turned off before showIfNeeded to show that showing for a new welcome version
    // resets it to on.
    next.dialog.getConsentToggle().setToggleState (false, juce::dontSendNotification);
    ASSERT_TRUE (next.dialog.showIfNeeded());
    EXPECT_TRUE (next.dialog.getConsentToggle().getToggleState());

    next.pressContinue();
    EXPECT_EQ (juce::String ("2027-01-15"), record()["welcome_version"].toString());
    EXPECT_TRUE ((bool) record()["telemetry_enabled"]);
}

TEST_F (WelcomeDialogTest, AnUnwritableSettingsFolderStillLetsTheUserInAndLosesNothing)
{
    // Settings with other sections and an older telemetry record. After the failed write, the file
    // must still hold exactly this text.
    const juce::String before (R"({"ui": {"scale": 1.5}, "updates": {"latest_version": "2.1.0"}, )"
                               R"("telemetry": {"install_id": "kept", "welcome_version": "2025-01-01"}})");
    const auto file = store.getSettingsFile();
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (before));

    Fixture f;
    ASSERT_TRUE (f.dialog.showIfNeeded());

    {
#if JUCE_WINDOWS
        // While this lockout or FailingWrites object is in scope, writes to the settings file
        // fail. Without a way to make them fail, the test is skipped.
        test::FileLockout failing (file);
#else
        test::FailingWrites failing;

        if (! failing.isActive())
            GTEST_SKIP() << "writes cannot be made to fail here";
#endif

        f.pressContinue();
        test::waitForSettingsWrites();
    }

    EXPECT_FALSE (f.dialog.isVisible());
    EXPECT_EQ (std::vector<bool> ({ true }), f.closedWith);
    // The dialog closed and reported consent even though nothing reached the file, which is
    // unchanged.
    EXPECT_EQ (before, file.loadFileAsString());

    // Nothing was stored, so the next editor asks again.
    Fixture next;
    // The stored welcome_version is still the older one, so the next editor shows the dialog
    // again.
    EXPECT_TRUE (next.dialog.showIfNeeded());
    next.pressContinue();
    EXPECT_TRUE ((bool) record()["telemetry_enabled"]);
    // The existing install_id "kept" is reused rather than replaced, while the consent choice and
    // the welcome version are updated.
    EXPECT_EQ (juce::String ("kept"), record()["install_id"].toString());
    EXPECT_EQ (juce::String ("2026-08-26"), record()["welcome_version"].toString());
}

TEST_F (WelcomeDialogTest, TheCardIsCentredCappedAndShrinksToALowDialog)
{
    const auto consent = kelvor::ConsentStore::getConsentDescription();

    const struct
    {
        int width, height;
        int cardX, cardWidth;
    } cases[] = {
        { 460, 330, 12, 436 }, { 300, 330, 12, 276 }, { 564, 400, 12, 540 }, { 1000, 800, 230, 540 },
        { 460, 140, 12, 436 }, { 460, 190, 12, 436 }, { 460, 60, 12, 436 },  { 20, 20, 12, 0 },
    };

    // Card width is the parent width less 24, capped at 540 and never below 0. The card is
    // centred, so x is 12 until the cap applies. For example, 1000 wide gives (1000 - 540) / 2 =
    // 230, and 20 wide gives 20 - 24, clamped to 0.
    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        Fixture f (makeClientConfig(), c.width, c.height);
        const auto card = f.dialog.getCardBounds();

        EXPECT_EQ (c.cardX, card.getX());
        EXPECT_EQ (c.cardWidth, card.getWidth());

        // Text is measured 18 px in from each card side, held at least 1 px wide. The 20-wide case
        // would otherwise measure at 0 - 36.
        const auto textWidth = juce::jmax (c.cardWidth - 36, 1);
        const auto d = WelcomeDialog::measureText (description, textWidth);
        const auto e = WelcomeDialog::measureText (consent, textWidth);
        const auto available = juce::jmax (c.height - 8, 0);
        // Card height is the content (description at least 18, the consent text, and 147 for
        // everything else), cut to the parent height less 8. The card is then centred vertically
        // within that space. With a parent 60 high, available is 52, so a taller card is 52 high
        // at y = 4.
        EXPECT_EQ (juce::jmin (available, juce::jmax (d, 18) + e + 147), card.getHeight());
        EXPECT_EQ (4 + (available - card.getHeight()) / 2, card.getY());

        // The stack runs down from under the header and gives each item what is left, in order.
        const auto header = juce::jmin (card.getHeight(), 45);
        // Header and footer take up to 45 and 40 px. The 20 px subtracted from room covers the 10
        // px under the header and the space left below the stack.
        const auto footer = juce::jmin (card.getHeight() - header, 40);
        auto room = juce::jmax (card.getHeight() - header - footer - 20, 0);
        const Rect areas[] = { f.dialog.getDescriptionArea(), f.dialog.getPrivacyHeadingArea(),
                               f.dialog.getConsentToggle().getBounds(), f.dialog.getConsentTextArea() };
        const int wanted[] = { juce::jmax (d, 18), 18, 22, e };
        const int gaps[] = { 2, 0, 0, 0 };
        // Each item gets the lesser of its wanted height and the room left. For example, a
        // 200-high card leaves 95 of room. A 36-high description takes 36 and its 2 px gap, the
        // heading 18 and the toggle 22, leaving the consent text at most 17.
        auto y = card.getY() + header + 10;

        for (size_t i = 0; i < 4; ++i)
        {
            const auto height = juce::jmin (wanted[i], room);
            EXPECT_EQ (Rect (card.getX() + 18, y, juce::jmax (c.cardWidth - 36, 0), height), areas[i]) << "item " << i;
            room -= height;
            y += height;
            const auto gap = juce::jmin (gaps[i], room);
            room -= gap;
            y += gap;
        }
    }
}

TEST_F (WelcomeDialogTest, ContinueIsRightAlignedAndTheLinkTakesAtMost144)
{
    const struct
    {
        int width;
        Rect continueButton, link;
    } cases[] = {
        // Card 436 wide: inner 400, Continue 88 at its right, the link capped at 144.
        { 460, { 342, 0, 88, 28 }, { 30, 0, 144, 28 } },
        // Card 176: inner 140, the link gets the 52 left.
        { 200, { 82, 0, 88, 28 }, { 30, 0, 52, 28 } },
        // Card 76: inner 40, Continue shrinks to it and the link has nothing.
        { 100, { 30, 0, 40, 28 }, { 30, 0, 0, 28 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        Fixture f (makeClientConfig(), c.width, 330);
        const auto card = f.dialog.getCardBounds();
        // Buttons sit 6 px below the top of the 40 px footer and are 28 high. Continue takes the
        // right 88 px of the inner width (card width less 36). The link takes up to 144 of what
        // remains: 400 - 88 = 312 is capped to 144, while 140 - 88 leaves 52.
        const auto top = card.getBottom() - 40 + 6;

        EXPECT_EQ (c.continueButton.withY (top), f.dialog.getContinueButton().getBounds());
        EXPECT_EQ (c.link.withY (top), f.dialog.getTermsLink().getBounds());
    }
}

TEST_F (WelcomeDialogTest, TextsNamesAndTheTermsLink)
{
    Fixture f;
    EXPECT_EQ (juce::String ("Welcome to Gadget"), f.dialog.getName());
    EXPECT_EQ (juce::String ("Help improve Gadget"), f.dialog.getConsentToggle().getButtonText());
    EXPECT_EQ (kelvor::ConsentStore::getConsentDescription(), f.dialog.getConsentToggle().getTooltip());
    EXPECT_EQ (juce::String ("Continue"), f.dialog.getContinueButton().getButtonText());
    EXPECT_EQ (juce::String ("Terms & Privacy"), f.dialog.getTermsLink().getButtonText());

    // The link opens the terms address from the dialog's texts through the opener, which the
    // fixture records.
    f.dialog.getTermsLink().triggerClick();
    ASSERT_TRUE (test::deliverPostedMessages());
    EXPECT_EQ ((juce::StringArray { termsUrl }), opened);

    const struct
    {
        const char* configured;
        const char* shown;
    } names[] = {
        { "  Gadget  ", "Gadget" },
        { "", "Product" },
        { "   ", "Product" },
    };

    for (auto& n : names)
    {
        // The configured name is trimmed. When nothing is left after trimming, "Product" is used,
        // both in getProductName and in the window name.
        Fixture named (makeClientConfig ("2026-08-26", n.configured));
        EXPECT_EQ (juce::String (n.shown), named.dialog.getProductName()) << n.configured;
        EXPECT_EQ ("Welcome to " + juce::String (n.shown), named.dialog.getName());
    }
}

TEST_F (WelcomeDialogTest, DrawsDimmingCardAndPrimaryButton)
{
    Fixture f;
    f.dialog.setVisible (true);
    const auto image = f.dialog.createComponentSnapshot (f.dialog.getLocalBounds(), true, 1.0f);
    const auto card = f.dialog.getCardBounds();
    const auto button = f.dialog.getContinueButton().getBounds();

    // Translucent pixels are stored premultiplied, so a channel may come back off by one.
    const auto dimming = image.getPixelAt (3, 3);
    const juce::Colour expected (0xd8070911);
    EXPECT_EQ (expected.getAlpha(), dimming.getAlpha());
    EXPECT_NEAR (expected.getRed(), dimming.getRed(), 1);
    EXPECT_NEAR (expected.getGreen(), dimming.getGreen(), 1);
    EXPECT_NEAR (expected.getBlue(), dimming.getBlue(), 1);
    // Samples are taken inside the header band near the card's top-right, on the card's left edge
    // for the outline, and 3 px inside the Continue button.
    EXPECT_EQ (juce::Colour (0xff1e2030), image.getPixelAt (card.getRight() - 10, card.getY() + 20)) << "header band";
    EXPECT_EQ (juce::Colour (0xff5b6078), image.getPixelAt (card.getX(), card.getCentreY())) << "outline";
    EXPECT_EQ (juce::Colour (0xff8bd5ca), image.getPixelAt (button.getX() + 3, button.getCentreY())) << "Continue";
}
