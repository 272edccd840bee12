// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorScale.h"

#include <cmath>

namespace kelvor
{
namespace
{
// How often the host's window is measured.
constexpr int hostWatchIntervalMs = 250;

int usableLogicalLength (double value, int minimum, int maximum, int fallback)
{
    if (std::isfinite (value) && value >= minimum && value <= maximum)
        return juce::roundToInt (value);

    return fallback;
}
} // namespace

EditorScale::EditorScale (juce::Component& editorToScale, juce::ComponentBoundsConstrainer* editorConstrainer,
                          Config configToUse)
    : editor (editorToScale),
      constrainer (editorConstrainer),
      config (configToUse),
      logicalWidth (configToUse.baseWidth),
      logicalHeight (configToUse.baseHeight)
{
}

EditorScale::~EditorScale()
{
    stopTimer();
}

void EditorScale::attach (Remembered remembered)
{
    attached = true;

    if (config.resizableLogicalSize)
    {
        logicalWidth = usableLogicalLength (remembered.logicalWidth, config.minLogicalWidth, config.maxLogicalWidth,
                                            config.baseWidth);
        logicalHeight = usableLogicalLength (remembered.logicalHeight, config.minLogicalHeight, config.maxLogicalHeight,
                                             config.baseHeight);
    }

    if (constrainer != nullptr)
        constrainer->setFixedAspectRatio (
            config.resizableLogicalSize ? 0.0 : (double) config.baseWidth / (double) config.baseHeight);

    scaleTo (remembered.scale, true);
    startTimer (hostWatchIntervalMs);
}

void EditorScale::applyScale (double requestedScale)
{
    scaleTo (requestedScale, true);
}

void EditorScale::scaleTo (double requestedScale, bool byUser)
{
    if (! attached)
        return;

    const juce::ScopedValueSetter<bool> guard (applying, true);
    usersChoice = byUser;

    // Anything unusable, including a factor above the maximum, means the default; only a
    // factor that is merely too small is clamped.
    auto value = requestedScale;

    if (! std::isfinite (value) || value <= 0.0 || value > config.maxScale)
        value = config.defaultScale;

    scale = value < config.minScale ? config.minScale : juce::jmin (config.maxScale, value);

    if (constrainer != nullptr)
    {
        const auto limit = [] (double length) { return juce::jmax (1, juce::roundToInt (length)); };
        const auto resizable = config.resizableLogicalSize;

        // A resizable logical size keeps the factor; a fixed one lets a resize change it.
        const auto minWidth = limit (resizable ? config.minLogicalWidth * scale : config.baseWidth * config.minScale);
        const auto minHeight =
            limit (resizable ? config.minLogicalHeight * scale : config.baseHeight * config.minScale);
        const auto maxWidth = limit (resizable ? config.maxLogicalWidth * scale : config.baseWidth * config.maxScale);
        const auto maxHeight =
            limit (resizable ? config.maxLogicalHeight * scale : config.baseHeight * config.maxScale);

        constrainer->setSizeLimits (minWidth, minHeight, juce::jmax (minWidth, maxWidth),
                                    juce::jmax (minHeight, maxHeight));
    }

    editor.setSize (juce::jmax (1, juce::roundToInt (logicalWidth * scale)),
                    juce::jmax (1, juce::roundToInt (logicalHeight * scale)));

    // The factor follows the width the editor really got, in case the host changed it. Kept
    // within the limits: a stored factor above the maximum would read back as the default.
    if (! config.resizableLogicalSize && editor.getWidth() > 0 && config.baseWidth > 0)
        scale = juce::jlimit (config.minScale, config.maxScale, (double) editor.getWidth() / config.baseWidth);

    lastSizeChangeMs = juce::Time::getMillisecondCounter();

    if (onChange != nullptr)
        onChange();
}

void EditorScale::editorResized()
{
    if (! attached || applying)
        return;

    followSize (editor.getWidth(), editor.getHeight(), userResizing);
}

void EditorScale::resetToDefault()
{
    scaleTo (config.defaultScale, true);
}

void EditorScale::followSize (int width, int height, bool byUser)
{
    if (! config.resizableLogicalSize)
    {
        scaleTo (largestScaleWithin (width, height), byUser);
        return;
    }

    const auto logicalW = juce::roundToInt (width / scale);
    const auto logicalH = juce::roundToInt (height / scale);
    logicalWidth =
        logicalW < config.minLogicalWidth ? config.minLogicalWidth : juce::jmin (logicalW, config.maxLogicalWidth);
    logicalHeight =
        logicalH < config.minLogicalHeight ? config.minLogicalHeight : juce::jmin (logicalH, config.maxLogicalHeight);
    scaleTo (scale, byUser);
}

double EditorScale::largestScaleWithin (int width, int height) const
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

void EditorScale::fitWindowGivenByHost()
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
    if (editor.getWidth() <= hostArea.getRight() + 1 && editor.getHeight() <= hostArea.getBottom() + 1)
        return;

    // A window below the smallest size cannot be fitted; fitting again would change nothing.
    if (hostArea == fittedHostArea && editor.getBounds() == fittedEditorBounds)
        return;

    followSize (hostArea.getRight(), hostArea.getBottom(), false);
    fittedHostArea = hostArea;
    fittedEditorBounds = editor.getBounds();
}

void EditorScale::timerCallback()
{
    fitWindowGivenByHost();
}
} // namespace kelvor
