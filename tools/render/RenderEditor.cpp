// Renders the plug-in window headless to PNG files at 50 %, 100 % and 200 %, and its dialogs
// over the window at 100 %.
//
//     build/tarnel_render [output folder]      (default: docs)
//
// writes editor-50.png, editor-100.png and editor-200.png, then help-dialog.png,
// help-dialog-privacy.png (its body scrolled to the privacy choice), help-dialog-update.png and
// welcome-dialog.png. The window is drawn exactly as the host would
// show it, with no display needed. HOME points at a temporary folder while it runs,
// so the pictures never depend on, nor change, the user's remembered window size.

#include "DozuveRedavEditor.h"
#include "DozuveRedavProcessor.h"
#include "TarnelHelpDialog.h"
#include "ui/UrlOpener.h"
#include "ui/WelcomeDialog.h"
#include "ProductInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
constexpr int percentages[] = { 50, 100, 200 };

bool writePicture (juce::Component& editor, const juce::File& file)
{
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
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

bool render (int percentage, const juce::File& folder)
{
    DozuveRedavProcessor processor;
    DozuveRedavEditor editor (processor);

    // As a host resizing the window: the editor adopts the size as its scale.
    editor.setSize (DozuveRedavEditor::logicalWidth * percentage / 100,
                    DozuveRedavEditor::logicalHeight * percentage / 100);

    return writePicture (editor, folder.getChildFile ("editor-" + juce::String (percentage) + ".png"));
}

// The dialogs cover the editor's whole area at 100 %, as they do once the editor carries them.
bool renderDialogs (const juce::File& folder)
{
    DozuveRedavProcessor processor;
    DozuveRedavEditor editor (processor);
    editor.setSize (DozuveRedavEditor::logicalWidth, DozuveRedavEditor::logicalHeight);

    TarnelHelpDialog help;
    editor.addChildComponent (help);
    help.setBounds (editor.getLocalBounds());
    help.setTelemetryToggle (true);
    help.setVisible (true);

    auto ok = writePicture (editor, folder.getChildFile ("help-dialog.png"));

    // Further down the body: the privacy choice under its heading, and the credits.
    help.getViewport().setViewPosition (0, help.getContent().telemetryToggle.getY() - 36);
    ok = writePicture (editor, folder.getChildFile ("help-dialog-privacy.png")) && ok;
    help.getViewport().setViewPosition (0, 0);

    help.setUpdateInfo ("1.4.0", juce::String (ProductInfo::serviceBaseUrl) + "/download/tarnel/");
    ok = writePicture (editor, folder.getChildFile ("help-dialog-update.png")) && ok;
    help.setVisible (false);

    kelvor::WelcomeDialog welcome (processor.telemetry,
                                   { ProductInfo::welcomeDescription,
                                     juce::String (ProductInfo::serviceBaseUrl) + ProductInfo::welcomeTermsPath });
    editor.addChildComponent (welcome);
    welcome.setBounds (editor.getLocalBounds());
    ok = welcome.showIfNeeded() && ok;

    return writePicture (editor, folder.getChildFile ("welcome-dialog.png")) && ok;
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

        // Nothing drawn here may open a browser.
        kelvor::UrlOpener::setHandler ([] (const juce::URL&) {});

        for (auto percentage : percentages)
            ok = ok && render (percentage, folder);

        ok = ok && renderDialogs (folder);
        kelvor::UrlOpener::setHandler ({});
    }

    home.deleteRecursively();
    return ok ? 0 : 1;
}
