// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AccessibleText.h"
#include "HelpConfig.h"
#include "InstanceIdCard.h"
#include "UrlOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvor
{
/**
    The help dialog's scrolling body: the update card, the product's help sections, the MCP
    block with its instance-ID card, the telemetry choice with its consent sentence and the
    terms link, and the credits with the notices link. Message thread.

    Texts are laid out once per `updateLayout` and only drawn by `paint`; each painted text has
    an AccessibleText over it, in the order the body is laid out.
*/
class HelpContent : public juce::Component
{
public:
    /** The config must outlive the content. */
    explicit HelpContent (const HelpConfig& config);
    ~HelpContent() override;

    void paint (juce::Graphics&) override;

    /** Lays the body out for a content width; the content then takes its full height. */
    void updateLayout (int width);

    struct TextBlock
    {
        juce::String text;
        std::unique_ptr<juce::TextLayout> layout;
        juce::Rectangle<float> area;
    };

    /** Called with the telemetry toggle's state when the user switches it. */
    std::function<void (bool)> onTelemetryChanged;

    juce::String updateVersion; // empty hides the update card
    UrlOpener::Hyperlink downloadUpdateLink;
    juce::ToggleButton telemetryToggle;
    InstanceIdCard instanceIdCard;
    std::vector<TextBlock> blocks;
    juce::Rectangle<int> updateCard;
    juce::Rectangle<int> mcpCard;
    UrlOpener::Hyperlink mcpLink;
    UrlOpener::Hyperlink termsLink;
    UrlOpener::Hyperlink noticesLink;
    UrlOpener::Hyperlink extraLink;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Reading order of what comes next in the body, as it was laid out. */
    void readNext (juce::Component& control);

    // Each part takes the top of its first line and gives the top of what follows it.
    int layOutUpdateCard (int textWidth);
    int layOutSections (int rowTop, int textWidth);
    int layOutMcp (int rowTop, int textWidth);
    int layOutPrivacy (int rowTop, int textWidth);
    int layOutNotices (int rowTop, int textWidth);

    int addTextBlock (const juce::String& text, int textX, int rowTop, int width, float fontHeight, juce::Colour colour,
                      bool bold);

    const HelpConfig& config;
    std::vector<std::unique_ptr<AccessibleText>> readings; // one a text block
    int readingOrder = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpContent)
};
} // namespace kelvor
