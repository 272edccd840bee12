// Renders the plug-in window headless to PNG files at 50 %, 100 % and 200 %.
//
//     build/tarnel_render [output folder]      (default: docs)
//
// writes editor-50.png, editor-100.png and editor-200.png. The window is drawn exactly as the
// host would show it, with no display needed. HOME points at a temporary folder while it runs,
// so the pictures never depend on, nor change, the user's remembered window size.

#include "DozuveRedavEditor.h"
#include "DozuveRedavProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
constexpr int percentages[] = { 50, 100, 200 };

bool render (int percentage, const juce::File& folder)
{
    DozuveRedavProcessor processor;
    DozuveRedavEditor editor (processor);

    // As a host resizing the window: the editor adopts the size as its scale.
    editor.setSize (DozuveRedavEditor::logicalWidth * percentage / 100,
                    DozuveRedavEditor::logicalHeight * percentage / 100);

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile ("editor-" + juce::String (percentage) + ".png");
    file.deleteFile();

    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;

    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "docs");

    const auto home = juce::File::createTempFile ("tarnel-render-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    auto ok = folder.createDirectory().wasOk();

    {
        juce::ScopedJuceInitialiser_GUI gui;

        for (auto percentage : percentages)
            ok = ok && render (percentage, folder);
    }

    home.deleteRecursively();
    return ok ? 0 : 1;
}
