#include "EditorScaling.h"

#include "PopupMenuPlacement.h"

#include <cmath>

namespace kelvor
{
namespace
{
const juce::Identifier uiSection { "ui" };
const juce::Identifier scaleKey { "scale" };
const juce::Identifier logicalWidthKey { "logicalWidth" };
const juce::Identifier logicalHeightKey { "logicalHeight" };

// A change is written once it has been left alone this long; the timer checks at the same rate.
constexpr int saveDelayMs = 250;

constexpr float menuFontHeight = 14.0f;
constexpr int menuItemHeight = 24;
constexpr float focusOutlineThickness = 2.0f;

int usableLogicalLength (double value, int minimum, int maximum, int fallback)
{
    if (std::isfinite (value) && value >= minimum && value <= maximum)
        return juce::roundToInt (value);

    return fallback;
}
} // namespace

//==============================================================================
EditorScaling::MenuLookAndFeel::MenuLookAndFeel()
    : menuFont (juce::Font::getDefaultSansSerifFontName(), "Regular", menuFontHeight)
{
}

EditorScaling::MenuLookAndFeel::~MenuLookAndFeel()
{
    // The font may hold the look-and-feel's typeface; let it go before the base class does.
    menuFont = juce::Font();
}

juce::Font EditorScaling::MenuLookAndFeel::getPopupMenuFont()
{
    return menuFont;
}

//==============================================================================
EditorScaling::EditorScaling (juce::Component& editorToScale, juce::ComponentBoundsConstrainer* editorConstrainer,
                              const juce::String& settingsFolder, Config configToUse)
    : editor (editorToScale),
      constrainer (editorConstrainer),
      settings (settingsFolder),
      config (configToUse),
      logicalWidth (configToUse.baseWidth),
      logicalHeight (configToUse.baseHeight)
{
    setName ("UI scaling");
    setTooltip ("Choose UI size. Drag the bottom-right corner to resize; double-click it to reset.");

    // Reachable with Tab; a click leaves the focus where it was.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // Validated when applied.
    scale = readStoredNumber (scaleKey, config.defaultScale);

    if (config.resizableLogicalSize)
    {
        logicalWidth = usableLogicalLength (readStoredNumber (logicalWidthKey, config.baseWidth),
                                            config.minLogicalWidth, config.maxLogicalWidth, config.baseWidth);
        logicalHeight = usableLogicalLength (readStoredNumber (logicalHeightKey, config.baseHeight),
                                             config.minLogicalHeight, config.maxLogicalHeight, config.baseHeight);
    }

    onClick = [this] { showScaleMenu(); };
}

EditorScaling::~EditorScaling()
{
    stopTimer();

    // No menu may outlive the look-and-feel it draws with.
    if (menuOpen)
        juce::PopupMenu::dismissAllActiveMenus();

    saveSettings();
}

void EditorScaling::attach()
{
    attached = true;

    if (constrainer != nullptr)
        constrainer->setFixedAspectRatio (config.resizableLogicalSize
                                              ? 0.0
                                              : (double) config.baseWidth / (double) config.baseHeight);

    applyScale (scale);
    startTimer (saveDelayMs);
}

void EditorScaling::applyScale (double requestedScale)
{
    if (! attached)
        return;

    const juce::ScopedValueSetter<bool> guard (applying, true);

    // Anything unusable, including a factor above the maximum, means the default; only a
    // factor that is merely too small is clamped.
    auto value = requestedScale;

    if (! std::isfinite (value) || value <= 0.0 || value > config.maxScale)
        value = config.defaultScale;

    scale = value < config.minScale ? config.minScale : juce::jmin (config.maxScale, value);

    if (constrainer != nullptr)
    {
        const auto limit = [] (double length) { return juce::jmax (1, juce::roundToInt (length)); };

        int minW, minH, maxW, maxH;

        if (config.resizableLogicalSize)
        {
            minW = limit (config.minLogicalWidth * scale);
            minH = limit (config.minLogicalHeight * scale);
            maxW = limit (config.maxLogicalWidth * scale);
            maxH = limit (config.maxLogicalHeight * scale);
        }
        else
        {
            minW = limit (config.baseWidth * config.minScale);
            minH = limit (config.baseHeight * config.minScale);
            maxW = limit (config.baseWidth * config.maxScale);
            maxH = limit (config.baseHeight * config.maxScale);
        }

        constrainer->setSizeLimits (minW, minH, juce::jmax (minW, maxW), juce::jmax (minH, maxH));
    }

    editor.setSize (juce::jmax (1, juce::roundToInt (logicalWidth * scale)),
                    juce::jmax (1, juce::roundToInt (logicalHeight * scale)));

    // The factor follows the width the editor really got, in case the host changed it. Kept
    // within the limits: a stored factor above the maximum would read back as the default.
    if (! config.resizableLogicalSize && editor.getWidth() > 0 && config.baseWidth > 0)
        scale = juce::jlimit (config.minScale, config.maxScale, (double) editor.getWidth() / config.baseWidth);

    setButtonText ("UI " + juce::String (juce::roundToInt (scale * 100.0)) + "%");

    // Even an unchanged factor is saved: opening the editor always writes it once.
    dirty = true;
    lastChangeMs = juce::Time::getMillisecondCounter();
    lastSizeChangeMs = lastChangeMs;
}

void EditorScaling::editorResized()
{
    if (! attached || applying)
        return;

    followSize (editor.getWidth(), editor.getHeight());
}

void EditorScaling::followSize (int width, int height)
{
    if (! config.resizableLogicalSize)
    {
        applyScale (largestScaleWithin (width, height));
        return;
    }

    const auto logicalW = juce::roundToInt (width / scale);
    const auto logicalH = juce::roundToInt (height / scale);
    logicalWidth = logicalW < config.minLogicalWidth ? config.minLogicalWidth : juce::jmin (logicalW, config.maxLogicalWidth);
    logicalHeight = logicalH < config.minLogicalHeight ? config.minLogicalHeight : juce::jmin (logicalH, config.maxLogicalHeight);
    applyScale (scale);
}

double EditorScaling::largestScaleWithin (int width, int height) const
{
    if (config.baseWidth <= 0 || config.baseHeight <= 0)
        return scale;

    // The width decides unless the height it gives would not fit; comparing rounded sizes keeps
    // a window of exactly a preset's size at that preset.
    auto fitting = (double) width / config.baseWidth;

    if (juce::roundToInt (config.baseHeight * fitting) > height)
        fitting = (double) height / config.baseHeight;

    // The maximum keeps a host-made oversize at the largest factor rather than the default.
    return juce::jmin (fitting, config.maxScale);
}

void EditorScaling::fitWindowGivenByHost()
{
    auto* host = editor.getParentComponent();

    if (host == nullptr || ! attached)
        return;

    const auto now = juce::Time::getMillisecondCounter();
    const auto hostArea = editor.getLocalArea (host, host->getLocalBounds());

    if (hostArea != lastHostArea)
    {
        lastHostArea = hostArea;
        lastSizeChangeMs = now;
        return;
    }

    if (now - lastSizeChangeMs < (juce::uint32) hostGraceMs)
        return;

    // One pixel of rounding between the host's scale and ours is not a crop.
    const auto availableWidth = hostArea.getRight() + 1;
    const auto availableHeight = hostArea.getBottom() + 1;

    if (editor.getWidth() <= availableWidth && editor.getHeight() <= availableHeight)
        return;

    // A window below the smallest size cannot be fitted; fitting again would change nothing.
    if (hostArea == fittedHostArea && editor.getBounds() == fittedEditorBounds)
        return;

    followSize (hostArea.getRight(), hostArea.getBottom());
    fittedHostArea = hostArea;
    fittedEditorBounds = editor.getBounds();
}

void EditorScaling::resetToDefault()
{
    applyScale (config.defaultScale);
}

//==============================================================================
juce::PopupMenu EditorScaling::buildScaleMenu() const
{
    // An entry is ticked when it lies within half a logical pixel of the current width.
    const auto tolerance = 0.5 / juce::jmax (1, logicalWidth) + 1.0e-9;

    juce::PopupMenu menu;

    for (auto percentage : presetPercentages)
    {
        const auto factor = percentage / 100.0;
        const auto enabled = config.minScale <= factor && factor <= config.maxScale;
        const auto ticked = std::abs (scale - factor) <= tolerance;
        menu.addItem (percentage + presetItemIdOffset, juce::String (percentage) + "%", enabled, ticked);
    }

    return menu;
}

void EditorScaling::showScaleMenu()
{
    auto menu = buildScaleMenu();

    auto& buttonLookAndFeel = getLookAndFeel();

    for (auto colourId : { juce::PopupMenu::backgroundColourId, juce::PopupMenu::textColourId,
                           juce::PopupMenu::headerTextColourId, juce::PopupMenu::highlightedBackgroundColourId,
                           juce::PopupMenu::highlightedTextColourId })
        menuLookAndFeel.setColour (colourId, buttonLookAndFeel.findColour (colourId));

    menuLookAndFeel.menuFont = buttonLookAndFeel.getPopupMenuFont();

    menu.setLookAndFeel (&menuLookAndFeel);
    menuOpen = true;

    const auto options = PopupMenuPlacement::placeMenu (juce::PopupMenu::Options()
                                                            .withTargetComponent (this)
                                                            .withMaximumNumColumns (1)
                                                            .withStandardItemHeight (menuItemHeight));

    menu.showMenuAsync (options, [safeThis = juce::Component::SafePointer<EditorScaling> (this)] (int itemId) {
        if (safeThis != nullptr)
            safeThis->menuItemChosen (itemId);
    });
}

void EditorScaling::menuItemChosen (int itemId)
{
    menuOpen = false;

    for (auto percentage : presetPercentages)
    {
        const auto factor = percentage / 100.0;

        if (itemId == percentage + presetItemIdOffset && config.minScale <= factor && factor <= config.maxScale)
            applyScale (factor);
    }
}

//==============================================================================
void EditorScaling::timerCallback()
{
    fitWindowGivenByHost();

    if (juce::Time::getMillisecondCounter() - lastChangeMs >= (juce::uint32) saveDelayMs)
        saveSettings();
}

double EditorScaling::readStoredNumber (const juce::Identifier& key, double fallback) const
{
    // A window closed a moment ago may not have had its size written yet.
    if (const auto pending = writer->getPendingValue (settings, uiSection, key))
        if (pending->isDouble() || pending->isInt() || pending->isInt64())
            return (double) *pending;

    return settings.getDouble (uiSection, key, fallback);
}

void EditorScaling::saveSettings()
{
    if (! dirty || ! attached)
        return;

    SettingsWriter::Values values { { scaleKey, scale } };

    if (config.resizableLogicalSize)
    {
        values.push_back ({ logicalWidthKey, logicalWidth });
        values.push_back ({ logicalHeightKey, logicalHeight });
    }

    // Unsaved again if the write fails, so that the next tick tries again.
    dirty = false;
    writer->setValues (settings, uiSection, std::move (values),
                       [safeThis = juce::Component::SafePointer<EditorScaling> (this)] (bool written)
                       {
                           if (! written && safeThis != nullptr)
                               safeThis->dirty = true;
                       });
}

//==============================================================================
void EditorScaling::mouseDown (const juce::MouseEvent& e)
{
    focusFromKeyboard = false;
    repaint();
    juce::TextButton::mouseDown (e);
}

void EditorScaling::focusGained (FocusChangeType cause)
{
    if (cause == focusChangedByTabKey)
        focusFromKeyboard = true;
    else if (cause == focusChangedByMouseClick)
        focusFromKeyboard = false;

    juce::TextButton::focusGained (cause);
}

void EditorScaling::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    juce::TextButton::paintButton (g, isHighlighted, isDown);

    if (focusFromKeyboard && hasKeyboardFocus (false))
    {
        g.setColour (findColour (juce::TextButton::textColourOffId));
        g.drawRect (juce::Rectangle<float> (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2),
                                            (float) juce::jmax (0, getHeight() - 2)),
                    focusOutlineThickness);
    }
}
} // namespace kelvor
