// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AccessibleText.h"
#include "HelpConfig.h"
#include "HelpContent.h"
#include "HelpIcons.h"
#include "Overlay.h"
#include "UrlOpener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace kelvor
{
/**
    The help and privacy dialog, over the whole editor: a panel holding a header (title, link
    icons, "Close"), the scrolling HelpContent and a footer with the installed version.

    Everything product-specific arrives in the `Config`; the dialog stores nothing itself and
    reports through its callbacks. Message thread.
*/
class HelpDialog : public Overlay, private juce::FocusChangeListener
{
public:
    using Config = HelpConfig;
    using Row = HelpConfig::Row;
    using Section = HelpConfig::Section;
    using Content = HelpContent;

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
    void setUpIconButton (juce::DrawableButton& button, HelpIcons::Icon icon, const juce::String& tooltip,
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
