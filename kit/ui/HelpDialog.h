// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AccessibleText.h"
#include "Overlay.h"
#include "UrlOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kelvor
{
/**
    The help and privacy dialog, over the whole editor: a panel holding a header (title, link icons, "Close"), a scrolling body and a footer with the
    installed version.

    The body shows an update notice when a newer version is known, the product's help sections,
    an optional block about the maker's MCP integration, the telemetry choice with its consent
    sentence and the terms link, and the credits. Everything product-specific arrives in the
    `Config`; the dialog stores nothing itself and reports through its callbacks.
*/
class HelpDialog : public Overlay,
                   private juce::FocusChangeListener
{
public:
    struct Row
    {
        juce::String label, text;
    };

    struct Section
    {
        juce::String title, body;
        std::vector<Row> rows;
    };

    struct Config
    {
        juce::String productName;
        juce::String version;
        juce::String guideUrl; // empty hides the guide button
        std::vector<Section> sections;
        juce::String mcpDescription; // empty hides the MCP block
        juce::String creditsText;
        juce::String extraLinkText;
        juce::String extraLinkUrl; // empty hides the extra link

        // The maker's pages; an empty address makes its link do nothing.
        juce::String websiteUrl;
        juce::String communityUrl;
        juce::String contactUrl;
        juce::String termsUrl;
        juce::String noticesUrl;
        juce::String mcpUrl;

        // The notices shipped with the product; the link opens this file while it exists, so
        // they read offline, and the notices page otherwise.
        juce::File noticesFile;
    };

    /** The scrolling body. Texts are laid out once per `updateLayout` and only drawn by `paint`.
        The dialog reaches into its members directly; they are its parts, not an interface. */
    class Content : public juce::Component
    {
    public:
        explicit Content (HelpDialog& owner);
        ~Content() override;

        void paint (juce::Graphics&) override;

        /** Lays the body out for a content width; the content then takes its full height. */
        void updateLayout (int width);

        struct TextBlock
        {
            juce::String text;
            std::unique_ptr<juce::TextLayout> layout;
            juce::Rectangle<float> area;
        };

        /** Reading order of what comes next in the body, as it was laid out. */
        void readNext (juce::Component& control);

        juce::String updateVersion; // empty hides the update card
        juce::String instanceId;    // what "Copy ID" copies
        UrlOpener::Hyperlink downloadUpdateLink;
        juce::ToggleButton telemetryToggle;
        juce::TextButton copyIdButton;

        /** Puts "Copy ID" back 1.2 s after each click. */
        struct CopyFeedback : public juce::Timer
        {
            explicit CopyFeedback (Content& c) : content (c) {}
            void timerCallback() override;

            Content& content;
            std::vector<juce::uint32> restoreTimes;
        };

        CopyFeedback copyFeedback { *this };
        juce::Label instanceIdLabel;
        HelpDialog* const owner;
        std::vector<TextBlock> blocks;
        juce::Rectangle<int> updateCard;
        juce::Rectangle<int> mcpCard;
        UrlOpener::Hyperlink mcpLink;
        UrlOpener::Hyperlink termsLink;
        UrlOpener::Hyperlink noticesLink;
        UrlOpener::Hyperlink extraLink;
        std::vector<std::unique_ptr<AccessibleText>> readings; // one a text block
        int readingOrder = 0;

    private:
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        // Each part takes the top of its first line and gives the top of what follows it.
        int layOutUpdateCard (int textWidth);
        int layOutSections (int rowTop, int textWidth);
        int layOutMcp (int rowTop, int textWidth);
        int layOutPrivacy (int rowTop, int textWidth);
        int layOutNotices (int rowTop, int textWidth);

        int addTextBlock (const juce::String& text, int textX, int rowTop, int width, float fontHeight, juce::Colour colour,
                          bool bold);
        void copyInstanceId();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    explicit HelpDialog (Config config);
    ~HelpDialog() override;

    juce::Rectangle<int> getCardBounds() const override { return getPanelBounds (getWidth(), getHeight()); }

    /** Shows the update card for a version with a download address; an empty address hides it. */
    void setUpdateInfo (const juce::String& version, const juce::String& downloadUrl);

    /** Sets the telemetry toggle without calling `onTelemetryChanged`. */
    void setTelemetryToggle (bool isOn);

    /** The text that "Copy ID" copies and the MCP card shows. */
    void setInstanceId (const juce::String& id);

    const Config& getConfig() const noexcept { return config; }
    Content& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

    /** The header's icon buttons: website, Discord, e-mail, documentation. */
    std::array<juce::DrawableButton*, 4> getIconButtons() noexcept
    {
        return { &websiteButton, &discordButton, &emailButton, &documentationButton };
    }

    /** The centred panel inside a dialog of the given size. */
    static juce::Rectangle<int> getPanelBounds (int width, int height);

    std::function<void()> onClose;
    std::function<void()> onContactSupport;
    std::function<void (bool)> onTelemetryChanged;

private:
    void paintCard (juce::Graphics&, juce::Rectangle<int> card) override;
    void layOutCard (juce::Rectangle<int> card) override;
    bool keyPressedOnCard (const juce::KeyPress&) override;
    void closed() override;
    void globalFocusChanged (juce::Component* focused) override;
    void setUpIconButton (juce::DrawableButton& button, const juce::String& svg, const juce::String& tooltip,
                          const juce::String& url);

    const Config config;
    Content content;
    juce::Viewport viewport;
    juce::TextButton closeButton { "Close" };
    juce::DrawableButton websiteButton { "Website", juce::DrawableButton::ImageFitted };
    juce::DrawableButton discordButton { "Discord", juce::DrawableButton::ImageFitted };
    juce::DrawableButton emailButton { "Email", juce::DrawableButton::ImageFitted };
    juce::DrawableButton documentationButton { "Documentation", juce::DrawableButton::ImageFitted };
    juce::TooltipWindow tooltipWindow;
    AccessibleText titleReading;
    AccessibleText versionReading;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpDialog)
};
} // namespace kelvor
