// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvor
{
/**
    The editor's scale: one uniform factor through which the editor draws content laid out once
    in logical pixels. Sizes the editor and its resize limits to a factor, and follows resizes
    made by the user or the host.

    Hosts differ in what they do with a size request: some resize their window at once, some a
    moment later, some not at all. Whatever the host does, the whole editor stays in the window
    it was given: a resize from outside takes the largest factor that fits both sides, and a
    request the host has still not followed after `hostGraceMs` falls back to the largest factor
    that fits the window it has.

    A size the host imposes is for that window only: `isUsersChoice` tells whether the current
    size is one the user chose (the menu, the editor's own corner, the reset, or what was
    remembered), which is all that is worth remembering.
*/
class EditorScale : private juce::Timer
{
public:
    struct Config
    {
        int baseWidth = 0; // logical size of the editor content
        int baseHeight = 0;
        double minScale = 1.0;
        double maxScale = 1.0;
        double defaultScale = 1.0; // used when nothing valid is stored, and by the reset

        // false: fixed logical size, fixed aspect ratio, a resize changes the factor.
        // true: a resize changes the logical size at the current factor.
        bool resizableLogicalSize = false;
        int minLogicalWidth = 0;
        int minLogicalHeight = 0;
        int maxLogicalWidth = 0;
        int maxLogicalHeight = 0;
    };

    /** What a previous window left behind; validated when attached. */
    struct Remembered
    {
        double scale = 0.0;
        double logicalWidth = 0.0;
        double logicalHeight = 0.0;
    };

    /** Changes nothing on screen until `attach`. The constrainer is the editor's and is not
        owned. */
    EditorScale (juce::Component& editor, juce::ComponentBoundsConstrainer* constrainer, Config config);
    ~EditorScale() override;

    /** Called once by the editor after wiring: sets the aspect ratio, applies what was
        remembered and starts watching the host's window. */
    void attach (Remembered remembered);

    /** The user's choice of a factor: validates it and sizes the editor and its limits to it.
        Ignored before `attach`. */
    void applyScale (double requestedScale);

    /** To be called first thing in the editor's `resized`: adopts a size set from outside. */
    void editorResized();

    /** Brackets a resize the user makes with the editor's own corner, so that the sizes it sets
        count as the user's choice rather than the host's. */
    void setUserResizing (bool isResizing) noexcept { userResizing = isResizing; }

    void resetToDefault();

    /** False while the size is one the host imposed. */
    bool isUsersChoice() const noexcept { return usersChoice; }

    double getScale() const noexcept { return scale; }
    int getLogicalWidth() const noexcept { return logicalWidth; }
    int getLogicalHeight() const noexcept { return logicalHeight; }
    const Config& getConfig() const noexcept { return config; }

    /** Called after every change of the factor or the logical size, and when a factor is
        applied unchanged. */
    std::function<void()> onChange;

    /** How long a host may take to follow a size request before the editor fits the window
        the host left it. */
    static constexpr int hostGraceMs = 1000;

private:
    void scaleTo (double requestedScale, bool byUser);
    void followSize (int width, int height, bool byUser);
    double largestScaleWithin (int width, int height) const;
    void fitWindowGivenByHost();
    void timerCallback() override;

    juce::Component& editor;
    juce::ComponentBoundsConstrainer* constrainer;
    Config config;
    int logicalWidth;
    int logicalHeight;
    double scale = 1.0;
    bool attached = false;
    bool applying = false;
    bool userResizing = false;
    bool usersChoice = true;

    // What the host's window (the editor's parent) last measured, and when it or the editor
    // last changed size: a host is given `hostGraceMs` from then to follow a request.
    juce::Rectangle<int> lastHostArea;
    juce::uint32 lastSizeChangeMs = 0;
    juce::Rectangle<int> fittedHostArea, fittedEditorBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorScale)
};
} // namespace kelvor
