// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the plug-in window headless to PNG files at 50 %, 100 % and 200 %, and its dialogs
// over the window at 100 %.
//
//     build/tarnel_render [output folder]      (default: docs)
//
// writes editor-50.png, editor-100.png and editor-200.png, then help-dialog.png,
// help-dialog-privacy.png (its body scrolled to the privacy choice), help-dialog-update.png and
// welcome-dialog.png, and the contact-support form: support-empty.png, support-filled.png and
// support-failed.png (a real send to a closed loopback port). The window is drawn exactly as the host would
// show it, with no display needed. HOME points at a temporary folder while it runs,
// so the pictures never depend on, nor change, the user's remembered window size.

#include "TarnelEditor.h"
#include "TarnelProcessor.h"
#include "TarnelHelpDialog.h"
#include "ui/SupportDialog.h"
#include "ui/UrlOpener.h"
#include "ProductInfo.h"
#include "services/SettingsStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace juce
{
// JUCE's own per-message dispatch on Linux; the public loop exists only with modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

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

// A first opening of the window: the editor shows its own welcome dialog.
bool renderWelcome (const juce::File& folder)
{
    TarnelProcessor processor;
    TarnelEditor editor (processor);
    return writePicture (editor, folder.getChildFile ("welcome-dialog.png"));
}

// From here on the user has answered it, as a returning user has.
void acknowledgeWelcome()
{
    kelvor::SettingsStore (ProductInfo::settingsFolder)
        .setValue ("telemetry", "welcome_version", ProductInfo::welcomeVersion);
}

bool render (int percentage, const juce::File& folder)
{
    TarnelProcessor processor;
    TarnelEditor editor (processor);

    // As a host resizing the window: the editor adopts the size as its scale.
    editor.setSize (TarnelEditor::logicalWidth * percentage / 100, TarnelEditor::logicalHeight * percentage / 100);

    return writePicture (editor, folder.getChildFile ("editor-" + juce::String (percentage) + ".png"));
}

// The dialogs cover the editor's whole area at 100 %, as they do once the editor carries them.
bool renderDialogs (const juce::File& folder)
{
    TarnelProcessor processor;
    TarnelEditor editor (processor);
    editor.setSize (TarnelEditor::logicalWidth, TarnelEditor::logicalHeight);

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
    return ok;
}
// An address on this machine where nothing listens, so the failed send is a real one.
juce::String closedLoopbackUrl()
{
    juce::StreamingSocket socket;
    socket.createListener (0, "127.0.0.1");
    const auto port = socket.getBoundPort();
    socket.close();
    return "http://127.0.0.1:" + juce::String (port) + ProductInfo::supportPath;
}

bool renderSupport (const juce::String& state, const juce::File& folder)
{
    TarnelProcessor processor;
    TarnelEditor editor (processor);
    editor.setSize (TarnelEditor::logicalWidth, TarnelEditor::logicalHeight);

    kelvor::SupportDialog::Config config;
    config.productId = ProductInfo::productId;
    config.productName = ProductInfo::productName;
    config.version = ProductInfo::version;
    config.format = "vst3";
    config.includeProjectLabel = ProductInfo::includeProjectLabel;
    config.endpointUrl = closedLoopbackUrl();

    kelvor::SupportDialog dialog (config);
    dialog.projectJsonProvider = [&editor] { return editor.createSupportProjectJson(); };
    editor.getContent().addChildComponent (dialog);
    dialog.setBounds (editor.getContent().getLocalBounds());
    dialog.open ({});

    if (state != "empty")
    {
        // Typed as a user would, so the fields' own limits apply.
        for (auto* field : dialog.getChildren())
        {
            if (auto* text = dynamic_cast<juce::TextEditor*> (field))
                text->insertTextAtCaret (text->isMultiLine() ? "After the loop restarts, the pad holds but the strings "
                                                               "retrigger. Tarnel 1.3.4 in the first slot."
                                                             : "alex@example.com");

            if (auto* toggle = dynamic_cast<juce::ToggleButton*> (field))
                toggle->setToggleState (true, juce::dontSendNotification);
        }
    }

    if (state == "failed")
    {
        juce::Button* send = nullptr;

        for (auto* child : dialog.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child);
                button != nullptr && button->getButtonText() == "Send to KELVOR")
                send = button;

        if (send == nullptr)
            return false;

        // The dialog enables Send again once the failure has come back.
        send->onClick();
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (! send->isEnabled() && juce::Time::getMillisecondCounter() < deadline)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (5);
    }

    return writePicture (editor, folder.getChildFile ("support-" + state + ".png"));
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

        ok = ok && renderWelcome (folder);
        acknowledgeWelcome();

        for (auto percentage : percentages)
            ok = ok && render (percentage, folder);

        ok = ok && renderDialogs (folder);

        for (auto* state : { "empty", "filled", "failed" })
            ok = ok && renderSupport (state, folder);

        kelvor::UrlOpener::setHandler ({});
    }

    home.deleteRecursively();
    return ok ? 0 : 1;
}
