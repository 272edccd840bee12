// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EditorScale.h"
#include "KeyboardFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvor
{
/**
    The editor's UI-size control: shows the scale (for example "UI 100%") and opens a menu of
    preset sizes that sets it. Reachable with Tab; a click leaves the keyboard focus where it
    was, and the focus outline shows only while the keyboard is in use (`KeyboardFocus`). A
    screen reader finds it as "UI size", with the size as its value and the menu as expandable.
*/
class UiSizeButton : public juce::TextButton
{
public:
    /** The look of every scale menu: the button's menu colours and font, copied when a menu
        opens. */
    struct MenuLookAndFeel : public juce::LookAndFeel_V4
    {
        MenuLookAndFeel();
        ~MenuLookAndFeel() override;

        juce::Font getPopupMenuFont() override;

        juce::Font menuFont;
    };

    explicit UiSizeButton (EditorScale& scale);

    static constexpr const char* accessibleTitle = "UI size";
    ~UiSizeButton() override;

    /** Shows the scale's current factor. */
    void refresh();

    /** Preset sizes of the menu, in percent; a menu item's ID is the percentage + 1000. */
    static constexpr int presetPercentages[] = { 75, 90, 100, 115, 125, 150, 175, 200 };
    static constexpr int presetItemIdOffset = 1000;

    void mouseDown (const juce::MouseEvent&) override;
    void focusGained (FocusChangeType) override;
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

    bool isMenuOpen() const noexcept { return menuOpen; }

private:
    friend class UiSizeButtonTestAccess;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void showScaleMenu();
    juce::PopupMenu buildScaleMenu() const;
    void menuItemChosen (int itemId);

    EditorScale& scale;
    MenuLookAndFeel menuLookAndFeel;
    bool menuOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UiSizeButton)
};
} // namespace kelvor
