#pragma once

#include "services/SettingsStore.h"
#include "services/SettingsWriter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvor
{
/**
    The editor's UI-size control and the owner of its scale factor.

    The editor lays out its content once in logical pixels and draws it through one uniform
    factor; this button shows that factor (for example "UI 100%"), opens a menu of preset sizes,
    sizes the editor and its resize limits to a new factor, follows resizes made by the user or
    the host, and remembers the factor per user in the "ui" section of the settings file.

    Hosts differ in what they do with a size request: some resize their window at once, some a
    moment later, some not at all. Whatever the host does, the whole editor stays in the window
    it was given: a resize from outside takes the largest factor that fits both sides, and a
    request the host has still not followed after `hostGraceMs` falls back to the largest factor
    that fits the window it has, remembered as the user's size.

    A change is saved once it has been left alone for a quarter of a second, so a corner drag
    writes the file once; a failed write is tried again on every following timer tick and, at
    the latest, on destruction. The writes are made by the process's settings writer, so the
    message thread never waits for the settings file's locks or the disk.
*/
class EditorScaling : public juce::TextButton, private juce::Timer
{
public:
    struct Config
    {
        int baseWidth = 0;  // logical size of the editor content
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

    /** The look of every scale menu: the button's menu colours and font, copied when a menu
        opens. */
    struct MenuLookAndFeel : public juce::LookAndFeel_V4
    {
        MenuLookAndFeel();
        ~MenuLookAndFeel() override;

        juce::Font getPopupMenuFont() override;

        juce::Font menuFont;
    };

    /** Reads the stored factor; changes nothing on screen until `attach`. The constrainer is
        the editor's and is not owned. */
    EditorScaling (juce::Component& editor, juce::ComponentBoundsConstrainer* constrainer,
                   const juce::String& settingsFolder, Config config);
    ~EditorScaling() override;

    /** Called once by the editor after wiring: sets the aspect ratio, applies the stored factor
        and starts saving changes. */
    void attach();

    /** Validates a factor and sizes the editor and its limits to it. Ignored before `attach`. */
    void applyScale (double requestedScale);

    /** To be called first thing in the editor's `resized`: adopts a size set from outside. */
    void editorResized();

    /** How long a host may take to follow a size request before the editor fits the window
        the host left it. */
    static constexpr int hostGraceMs = 1000;

    void resetToDefault();

    double getScale() const noexcept { return scale; }
    int getLogicalWidth() const noexcept { return logicalWidth; }
    int getLogicalHeight() const noexcept { return logicalHeight; }

    /** Preset sizes of the menu, in percent; a menu item's ID is the percentage + 1000. */
    static constexpr int presetPercentages[] = { 75, 90, 100, 115, 125, 150, 175, 200 };
    static constexpr int presetItemIdOffset = 1000;

    void mouseDown (const juce::MouseEvent&) override;
    void focusGained (FocusChangeType) override;
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

private:
    friend class EditorScalingTestAccess;

    void showScaleMenu();
    juce::PopupMenu buildScaleMenu() const;
    void menuItemChosen (int itemId);
    double readStoredNumber (const juce::Identifier& key, double fallback) const;
    void followSize (int width, int height);
    double largestScaleWithin (int width, int height) const;
    void fitWindowGivenByHost();
    void saveSettings();
    void timerCallback() override;

    MenuLookAndFeel menuLookAndFeel;
    bool menuOpen = false;
    bool focusFromKeyboard = false;
    juce::Component& editor;
    juce::ComponentBoundsConstrainer* constrainer;
    SettingsStore settings;
    juce::SharedResourcePointer<SettingsWriter> writer;
    Config config;
    int logicalWidth;
    int logicalHeight;
    double scale = 1.0;
    bool attached = false;
    bool applying = false;
    bool dirty = false;
    juce::uint32 lastChangeMs = 0;

    // What the host's window (the editor's parent) last measured, and when it or the editor
    // last changed size: a host is given `hostGraceMs` from then to follow a request.
    juce::Rectangle<int> lastHostArea;
    juce::uint32 lastSizeChangeMs = 0;
    juce::Rectangle<int> fittedHostArea, fittedEditorBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorScaling)
};
} // namespace kelvor
