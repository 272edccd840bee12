// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarnelEditor.h"

#include "TarnelEditorLookAndFeels.h"
#include "TarnelProcessor.h"
#include "ProductInfo.h"
#include "SupportSnapshot.h"

using namespace TarnelEditorLooks;

namespace
{
constexpr int cornerSize = 18; // the resize grip, in window pixels
constexpr int heartbeatDelayMs = 250;

kelvor::EditorScale::Config scaleConfig()
{
    kelvor::EditorScale::Config config;
    config.baseWidth = TarnelEditor::logicalWidth;
    config.baseHeight = TarnelEditor::logicalHeight;
    config.minScale = 0.5;
    config.maxScale = 2.0;
    config.defaultScale = 1.0;
    config.resizableLogicalSize = false;
    return config;
}

} // namespace

//==============================================================================
TarnelEditor::TarnelEditor (TarnelProcessor& p) : juce::AudioProcessorEditor (p), processor (p)
{
    mainPanel.onHelp = [this] { openHelpDialog(); };
    mainPanel.onRearm = [this] { processor.requestRearm(); };
    addAndMakeVisible (mainPanel);

    if (processor.getParameterState().getParameter (ProductInfo::enabledParameterId) != nullptr)
        enabledAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.getParameterState(), ProductInfo::enabledParameterId, mainPanel.getEnabledButton());

    // The host may resize the window; the grip is our own corner, which also resets the scale.
    setResizable (true, false);

    rememberedSize = std::make_unique<kelvor::RememberedEditorSize> (ProductInfo::settingsFolder);
    editorScale = std::make_unique<kelvor::EditorScale> (*this, getConstrainer(), scaleConfig());
    uiSizeButton = std::make_unique<kelvor::UiSizeButton> (*editorScale);
    editorScale->onChange = [this]
    {
        uiSizeButton->refresh();
        rememberedSize->remember (*editorScale);
    };

    const auto& helpButton = mainPanel.getHelpButton();
    uiSizeButton->setColour (juce::TextButton::buttonColourId,
                             helpButton.findColour (juce::TextButton::buttonColourId));
    uiSizeButton->setColour (juce::TextButton::textColourOffId,
                             helpButton.findColour (juce::TextButton::textColourOffId));
    uiSizeButton->setLookAndFeel (&mainPanel.getSmallButtonLook());
    mainPanel.addAndMakeVisible (*uiSizeButton);
    mainPanel.setScaleControl (uiSizeButton.get());

    createDialogs();
    mainPanel.addAndMakeVisible (menuHost);

    // A child of the window itself, so it stays 18 pixels whatever the scale. Pointer only: the
    // UI-size menu does the same by keyboard and for screen readers.
    scaleResetCorner = std::make_unique<ScaleResetCorner> (*this, getConstrainer());
    scaleResetCorner->setAccessible (false);
    addAndMakeVisible (*scaleResetCorner);
    addMouseListener (&pointerWatcher, true);

    // Sets the window size from the remembered scale.
    editorScale->attach (rememberedSize->read());

    processor.getUpdateChecker().addChangeListener (this);
    refreshUpdateBanner();
    refreshHelpDialog();

    welcomeDialog->showIfNeeded();

    // One heartbeat for this opening of the window, unless it is closed again at once.
    openingHeartbeat.startTimer (heartbeatDelayMs);
}

void TarnelEditor::OpeningHeartbeat::timerCallback()
{
    stopTimer();
    owner.getTelemetry().requestForcedHeartbeat();
}

TarnelEditor::~TarnelEditor()
{
    processor.getUpdateChecker().removeChangeListener (this);
    removeMouseListener (&pointerWatcher);

    if (uiSizeButton != nullptr)
        uiSizeButton->setLookAndFeel (nullptr);
}

void TarnelEditor::createDialogs()
{
    // Over the main panel, hidden until opened.
    helpDialog = std::make_unique<TarnelHelpDialog> (processor.getServiceBaseUrl());
    helpDialog->onContactSupport = [this] { openSupportDialog(); };
    helpDialog->onTelemetryChanged = [this] (bool on)
    {
        processor.getTelemetry().setTelemetryEnabled (on);
        refreshHelpDialog();

        if (on)
            processor.getTelemetry().requestHeartbeat();
    };
    mainPanel.addChildComponent (*helpDialog);

    const auto& telemetryConfig = processor.getTelemetry().config;
    kelvor::SupportDialog::Config supportConfig;
    supportConfig.productId = ProductInfo::productId;
    supportConfig.productName = ProductInfo::productName;
    supportConfig.version = telemetryConfig.version;
    supportConfig.format = telemetryConfig.format;
    supportConfig.includeProjectLabel = ProductInfo::includeProjectLabel;
    supportConfig.endpointUrl = processor.getServiceBaseUrl() + ProductInfo::supportPath;
    supportDialog = std::make_unique<kelvor::SupportDialog> (supportConfig);
    supportDialog->projectJsonProvider = [this] { return createSupportProjectJson(); };
    mainPanel.addChildComponent (*supportDialog);

    welcomeDialog = std::make_unique<kelvor::WelcomeDialog> (
        processor.getTelemetry(),
        kelvor::WelcomeDialog::Config { ProductInfo::welcomeDescription,
                                        processor.getServiceBaseUrl() + ProductInfo::welcomeTermsPath });
    welcomeDialog->onClosed = [this] (bool consent)
    {
        refreshHelpDialog();

        if (consent)
            processor.getTelemetry().requestHeartbeat();
    };
    mainPanel.addChildComponent (*welcomeDialog);
}

void TarnelEditor::openHelpDialog()
{
    refreshHelpDialog();
    helpDialog->show();
}

void TarnelEditor::openSupportDialog()
{
    if (supportDialog != nullptr)
        supportDialog->open ({});
}

void TarnelEditor::refreshHelpDialog()
{
    if (helpDialog == nullptr)
        return;

    helpDialog->setTelemetryToggle (processor.getTelemetry().isTelemetryEnabled());
    helpDialog->resized();
}

void TarnelEditor::refreshUpdateBanner()
{
    const auto& checker = processor.getUpdateChecker();
    const auto available = checker.isUpdateAvailable();

    mainPanel.setUpdateOffer (available ? juce::URL (checker.getDownloadUrl()) : juce::URL());

    if (helpDialog != nullptr)
    {
        if (available)
            helpDialog->setUpdateInfo (checker.getLatestVersion(), checker.getDownloadUrl());
        else
            helpDialog->setUpdateInfo ({}, {});
    }
}

void TarnelEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.getUpdateChecker())
        refreshUpdateBanner();
}

bool TarnelEditor::keyPressed (const juce::KeyPress& key)
{
    kelvor::KeyboardFocus::keyUsed();
    return kelvor::KeyboardFocus::pressFocusedButton (key, *this);
}

bool TarnelEditor::keyStateChanged (bool isKeyDown)
{
    if (isKeyDown)
        kelvor::KeyboardFocus::keyUsed();

    return false;
}

void TarnelEditor::focusOfChildComponentChanged (FocusChangeType cause)
{
    kelvor::KeyboardFocus::focusChanged (cause);
}

void TarnelEditor::paint (juce::Graphics& g)
{
    g.fillAll (Colours::background);
}

void TarnelEditor::resized()
{
    // A size set by the host or the corner becomes the new scale (and may adjust the size).
    if (editorScale != nullptr)
        editorScale->editorResized();

    // A zero-width window would make the transform singular; the content then just keeps its
    // last scale until the window has a size again.
    if (getWidth() > 0)
        mainPanel.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) logicalWidth));

    mainPanel.setBounds (0, 0, logicalWidth, logicalHeight);
    mainPanel.resized(); // the dialogs and menus follow even when the logical size stays

    if (scaleResetCorner != nullptr)
    {
        scaleResetCorner->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
        scaleResetCorner->toFront (false);
    }
}

//==============================================================================
TarnelEditor::ScaleResetCorner::ScaleResetCorner (TarnelEditor& owner,
                                                  juce::ComponentBoundsConstrainer* ownerConstrainer)
    : juce::ResizableCornerComponent (&owner, ownerConstrainer), editor (&owner)
{
}

void TarnelEditor::ScaleResetCorner::mouseDown (const juce::MouseEvent& event)
{
    // What the drag sets is the user's own size, to be remembered.
    if (editor->editorScale != nullptr)
        editor->editorScale->setUserResizing (true);

    juce::ResizableCornerComponent::mouseDown (event);
}

void TarnelEditor::ScaleResetCorner::mouseUp (const juce::MouseEvent& event)
{
    juce::ResizableCornerComponent::mouseUp (event);

    if (editor->editorScale != nullptr)
        editor->editorScale->setUserResizing (false);
}

void TarnelEditor::ScaleResetCorner::mouseDoubleClick (const juce::MouseEvent&)
{
    // Only the factor goes back to the default; a resizable logical size is kept.
    if (editor->editorScale != nullptr)
        editor->editorScale->resetToDefault();
}

juce::String TarnelEditor::createSupportProjectJson()
{
    return SupportSnapshot::createSupportProjectJson (processor);
}
