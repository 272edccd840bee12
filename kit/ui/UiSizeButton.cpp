// SPDX-License-Identifier: GPL-3.0-or-later
#include "UiSizeButton.h"

#include "PopupMenuPlacement.h"

#include <cmath>
#include <iterator>

namespace kelvor
{
namespace
{
// Menu rows are normally 24 pixels and never shrink below 16; 24 is also the margin the popup-menu
// framework keeps for itself when it fits a menu inside its parent.
constexpr float menuFontHeight = 14.0f;
constexpr int menuItemHeight = 24;
constexpr int minimumMenuItemHeight = 16;
constexpr int popupMenuOwnMargin = 24;
} // namespace

//==============================================================================
UiSizeButton::MenuLookAndFeel::MenuLookAndFeel()
    : menuFont (juce::Font::getDefaultSansSerifFontName(), "Regular", menuFontHeight)
{
}

// Dropping the font here, in the derived destructor, runs before the base look-and-feel and
// whatever typeface it holds are destroyed.
UiSizeButton::MenuLookAndFeel::~MenuLookAndFeel()
{
    // The font may hold the look-and-feel's typeface; let it go before the base class does.
    menuFont = juce::Font();
}

// Returns the font copied from the button's look-and-feel when the menu last opened.
juce::Font UiSizeButton::MenuLookAndFeel::getPopupMenuFont()
{
    return menuFont;
}

//==============================================================================
UiSizeButton::UiSizeButton (EditorScale& scaleToShow) : scale (scaleToShow)
{
    setName ("UI scaling");
    // The tooltip doubles as the accessible help text, through getHelp in the accessibility
    // handler.
    setTooltip ("Choose UI size. Drag the bottom-right corner to resize; double-click it to reset.");

    // Reachable with Tab; a click leaves the focus where it was.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Every way of activating the button, including the two accessibility actions, ends here and
    // opens the preset menu.
    onClick = [this] { showScaleMenu(); };
    refresh();
}

// A menu that is still open would keep drawing with menuLookAndFeel, a member that is destroyed
// with the button.
UiSizeButton::~UiSizeButton()
{
    // No menu may outlive the look-and-feel it draws with.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();
}

void UiSizeButton::refresh()
{
    // The factor is shown as a rounded percentage: a scale of 1.149 shows "UI 115%".
    setButtonText ("UI " + juce::String (juce::roundToInt (scale.getScale() * 100.0)) + "%");

    // Tells the screen reader that the value (the text after "UI ") has changed.
    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

//==============================================================================
juce::PopupMenu UiSizeButton::buildScaleMenu() const
{
    const auto& config = scale.getConfig();

    // An entry is ticked when it lies within half a logical pixel of the current width.
    const auto tolerance = 0.5 / juce::jmax (1, scale.getLogicalWidth()) + 1.0e-9;

    juce::PopupMenu menu;

    for (auto percentage : presetPercentages)
    {
        const auto factor = percentage / 100.0;
        // Presets outside the configured range stay in the menu but greyed out; with a maximum of
        // 1.5, for instance, 175% and 200% cannot be chosen.
        const auto enabled = config.minScale <= factor && factor <= config.maxScale;
        const auto ticked = std::abs (scale.getScale() - factor) <= tolerance;
        // Item IDs are the percentage plus 1000 (115% is 1115), so none of them can be 0, which a
        // dismissed menu reports.
        menu.addItem (percentage + presetItemIdOffset, juce::String (percentage) + "%", enabled, ticked);
    }

    return menu;
}

void UiSizeButton::showScaleMenu()
{
    auto menu = buildScaleMenu();

    auto& buttonLookAndFeel = getLookAndFeel();

    // The menu has its own look-and-feel, so the button's current menu colours are copied in on
    // every open and stay in step with theme changes.
    for (auto colourId :
         { juce::PopupMenu::backgroundColourId, juce::PopupMenu::textColourId, juce::PopupMenu::headerTextColourId,
           juce::PopupMenu::highlightedBackgroundColourId, juce::PopupMenu::highlightedTextColourId })
        menuLookAndFeel.setColour (colourId, buttonLookAndFeel.findColour (colourId));

    menuLookAndFeel.menuFont = buttonLookAndFeel.getPopupMenuFont();

    menu.setLookAndFeel (&menuLookAndFeel);
    // Set before the menu shows so the accessibility state reads as expanded; menuItemChosen
    // clears it when the menu goes away.
    menuOpen = true;

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::structureChanged);

    auto options = PopupMenuPlacement::placeMenu (
        juce::PopupMenu::Options().withTargetComponent (this).withMaximumNumColumns (1).withStandardItemHeight (
            menuItemHeight));

    // A menu taller than its band scrolls, which hides the largest sizes; lower items keep every
    // size in sight. The framework fits a menu within its parent less the border on both sides
    // and a margin of its own.
    if (const auto* band = options.getParentComponent())
    {
        const auto border = getLookAndFeel().getPopupMenuBorderSizeWithOptions (options);
        // Example: in a 400 pixel band with a 2 pixel border, room is 400 - 8 - 24 = 368, which
        // gives 46 per item for 8 presets and is clamped to 24; a 200 pixel band gives 168 / 8 =
        // 21 pixels per row.
        const auto room = band->getHeight() - 4 * border - popupMenuOwnMargin;
        const auto fittingHeight = room / (int) std::size (presetPercentages);
        options = options.withStandardItemHeight (juce::jlimit (minimumMenuItemHeight, menuItemHeight, fittingHeight));
    }

    // The menu is shown asynchronously; the SafePointer drops the result if the button has been
    // deleted before a choice is made.
    menu.showMenuAsync (options,
                        [safeThis = juce::Component::SafePointer<UiSizeButton> (this)] (int itemId)
                        {
                            if (safeThis != nullptr)
                                safeThis->menuItemChosen (itemId);
                        });
}

// Runs on every outcome, including dismissal with ID 0, which matches no preset and so only closes
// the menu.
void UiSizeButton::menuItemChosen (int itemId)
{
    menuOpen = false;

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::structureChanged);

    const auto& config = scale.getConfig();

    for (auto percentage : presetPercentages)
    {
        const auto factor = percentage / 100.0;

        // The range is checked again here, so an ID that names a preset outside the scale's limits
        // never reaches applyScale.
        if (itemId == percentage + presetItemIdOffset && config.minScale <= factor && factor <= config.maxScale)
            scale.applyScale (factor);
    }
}

//==============================================================================
void UiSizeButton::mouseDown (const juce::MouseEvent& e)
{
    // Recorded before the base class handles the press, so the focus mark is hidden on the repaint
    // that follows a mouse click.
    KeyboardFocus::pointerPressed();
    repaint();
    juce::TextButton::mouseDown (e);
}

void UiSizeButton::focusGained (FocusChangeType cause)
{
    // KeyboardFocus learns how the focus arrived, which decides whether the focus mark is drawn.
    KeyboardFocus::focusChanged (cause);
    juce::TextButton::focusGained (cause);
}

void UiSizeButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    juce::TextButton::paintButton (g, isHighlighted, isDown);

    // The mark is drawn over the normal button face, in the button's text colour.
    if (KeyboardFocus::isMarkShownOn (*this))
        KeyboardFocus::drawMark (g, getLocalBounds(), findColour (juce::TextButton::textColourOffId));
}

//==============================================================================
namespace
{
// Presents the button to screen readers as "UI size": a button whose value is the size alone and
// which is expandable, with its expanded state following menuOpen.
class UiSizeAccessibility : public juce::AccessibilityHandler
{
public:
    explicit UiSizeAccessibility (UiSizeButton& b)
        : juce::AccessibilityHandler (
            b, juce::AccessibilityRole::button,
            juce::AccessibilityActions()
                .addAction (juce::AccessibilityActionType::press, [&b] { b.triggerClick(); })
                .addAction (juce::AccessibilityActionType::showMenu, [&b] { b.triggerClick(); }),
            { std::make_unique<Value> (b) }),
          button (b)
    {
    }

    juce::String getTitle() const override { return UiSizeButton::accessibleTitle; }
    juce::String getHelp() const override { return button.getTooltip(); }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
        return button.isMenuOpen() ? state.withExpanded() : state.withCollapsed();
    }

private:
    // The size alone ("100%"): the title already says what it is.
    struct Value : public juce::AccessibilityTextValueInterface
    {
        explicit Value (UiSizeButton& b) : button (b) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override
        {
            // "UI 115%" becomes "115%"; the read-only value ignores any attempt to set it.
            return button.getButtonText().fromFirstOccurrenceOf ("UI ", false, false);
        }
        void setValueAsString (const juce::String&) override {}

        UiSizeButton& button;
    };

    UiSizeButton& button;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> UiSizeButton::createAccessibilityHandler()
{
    return std::make_unique<UiSizeAccessibility> (*this);
}
} // namespace kelvor
