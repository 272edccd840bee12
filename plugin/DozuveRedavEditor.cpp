/*
 * Builds the plugin window: a fixed-size logical layout inside contentWrapper that a transform
 * scales to the window's width, with a header, a middle title block, and a footer holding the
 * Enabled and Re-arm buttons. The constructor creates every control and the help, support and
 * welcome dialogs on the editor, then moves all of them into contentWrapper before adding the
 * scale control and a reset corner, which stays on the window itself. Update-checker broadcasts
 * refresh the update link and the help dialog. Telemetry choices from the help and welcome dialogs
 * go to the processor's telemetry client, and each refreshes the help dialog's toggle.
 */
#include "DozuveRedavEditor.h"

#include "DozuveRedavEditorLookAndFeels.h"
#include "DozuveRedavProcessor.h"
#include "ProductInfo.h"
#include "SupportSnapshot.h"

using namespace DozuveRedavEditorLooks;

namespace
{
// Layout, in logical pixels.
constexpr int marginX = 34;
// All layout values are in logical pixels, before contentWrapper's scale; only cornerSize is
// measured in window pixels.
constexpr int marginY = 28;
constexpr int headerHeight = 26;
constexpr int brandWidth = 104;
constexpr int helpButtonSize = 26;
constexpr int headerGap = 8;
constexpr int footerHeight = 76;
constexpr int footerGap = 10;
constexpr int footerTopInset = 14;
constexpr int footerBottomInset = 10;
constexpr int buttonColumnWidth = 100;
constexpr int columnGap = 18;
constexpr int textColumnGap = 10;
constexpr int textColumnWidth = 164;
constexpr int footerLabelHeight = 18;
constexpr int titleRowHeight = 36;
constexpr int descriptionGap = 4;
constexpr int descriptionHeight = 58;
constexpr int linkGap = 4;
constexpr int linkHeight = 20;
constexpr int scaleControlSliceWidth = 78;
constexpr int scaleControlHeight = 24;
constexpr int titleGap = 8;
constexpr int cornerSize = 18; // the resize grip, in window pixels
// One-shot delay for the opening heartbeat. A window closed within this time sends none, since its
// timer is a member of the editor and goes with it.
constexpr int heartbeatDelayMs = 250;

// A fixed logical size, scaled only by a factor between 0.5 and 2.0, starting at 1.0.
kelvor::EditorScaling::Config scalingConfig()
{
    kelvor::EditorScaling::Config config;
    config.baseWidth = DozuveRedavEditor::logicalWidth;
    config.baseHeight = DozuveRedavEditor::logicalHeight;
    config.minScale = 0.5;
    config.maxScale = 2.0;
    config.defaultScale = 1.0;
    config.resizableLogicalSize = false;
    return config;
}

void configureLabel (juce::Label& label, const juce::String& text, float height, bool bold, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setFont (juce::Font (height, bold ? juce::Font::bold : juce::Font::plain));
    label.setColour (juce::Label::textColourId, colour);
}

// The main buttons share one look-and-feel and use the accent as their text colour in both states;
// the destructor clears the look-and-feel again.
void configureMainButton (juce::TextButton& button, juce::LookAndFeel& lookAndFeel)
{
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::buttonColourId, Colours::buttonFill);
    button.setColour (juce::TextButton::buttonOnColourId, Colours::accent);
    button.setColour (juce::TextButton::textColourOnId, Colours::accent);
    button.setColour (juce::TextButton::textColourOffId, Colours::accent);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}
} // namespace

//==============================================================================
DozuveRedavEditor::DozuveRedavEditor (DozuveRedavProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    configureControls();

    helpButton.onClick = [this] { openHelpDialog(); };
    // Only raises the processor's atomic flag; the click does nothing else here.
    rearmButton.onClick = [this] { processor.rearmRequested.store (true); };

    createDialogs();

    // The Enabled button is attached only when the processor has that parameter; otherwise it
    // stays an unattached toggle.
    if (processor.parameters.getParameter (ProductInfo::enabledParameterId) != nullptr)
        enabledAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processor.parameters, ProductInfo::enabledParameterId, enabledButton);

    // Lets the wrapper's resized() call layOut.
    contentWrapper.setEditor (this);
    addAndMakeVisible (contentWrapper);

    // Counting down keeps the indices valid, since adding a child to contentWrapper takes it off
    // the editor; only contentWrapper itself stays behind.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (auto* child = getChildComponent (i); child != &contentWrapper)
            contentWrapper.addChildComponent (child); // keeps each child shown or hidden

    // Shown only once the update banner knows of a newer version.
    updateLink.setVisible (false);

    // The host may resize the window; the grip is our own corner, which also resets the scale.
    setResizable (true, false);

    // Created after setResizable, so getConstrainer returns the constrainer that setResizable set
    // up.
    editorScaling = std::make_unique<kelvor::EditorScaling> (*this, getConstrainer(), ProductInfo::settingsFolder, scalingConfig());
    // The scale control takes the help button's colours and look-and-feel, so the two header
    // controls match.
    editorScaling->setColour (juce::TextButton::buttonColourId, helpButton.findColour (juce::TextButton::buttonColourId));
    editorScaling->setColour (juce::TextButton::textColourOffId,
                              helpButton.findColour (juce::TextButton::textColourOffId));
    editorScaling->setLookAndFeel (&helpButtonLookAndFeel);
    contentWrapper.addAndMakeVisible (*editorScaling);
    contentWrapper.addAndMakeVisible (menuHost);

    // A child of the window itself, so it stays 18 pixels whatever the scale.
    scaleResetCorner = std::make_unique<ScaleResetCorner> (*this, getConstrainer());
    addAndMakeVisible (*scaleResetCorner);

    // Sets the window size from the remembered scale.
    editorScaling->attach();

    // Registered first, then refreshed at once, so an update found before the window opened shows
    // right away.
    processor.updateChecker.addChangeListener (this);
    refreshUpdateBanner();
    refreshHelpDialog();

    // Runs after refreshHelpDialog, so the welcome is shown over a help dialog that already
    // reflects the stored choice.
    welcomeDialog->showIfNeeded();

    // One heartbeat for this opening of the window, unless it is closed again at once.
    openingHeartbeat.startTimer (heartbeatDelayMs);
}

void DozuveRedavEditor::OpeningHeartbeat::timerCallback()
{
    // Stopped first, so the callback runs only once for this opening.
    stopTimer();
    owner.telemetry.requestForcedHeartbeat();
}

DozuveRedavEditor::~DozuveRedavEditor()
{
    // Unregistered before the members go, so no broadcast reaches a half-destroyed editor.
    processor.updateChecker.removeChangeListener (this);

    // Clears the pointers configureControls and configureMainButton set, so no button is left
    // pointing at a look-and-feel while it is destroyed.
    helpButton.setLookAndFeel (nullptr);
    rearmButton.setLookAndFeel (nullptr);
    enabledButton.setLookAndFeel (nullptr);

    if (editorScaling != nullptr)
        editorScaling->setLookAndFeel (nullptr);
}

void DozuveRedavEditor::configureControls()
{
    configureLabel (brandLabel, "KELVOR", 22.0f, true, Colours::accent.withAlpha ((juce::uint8) 0xd1));
    configureLabel (titleLabel, ProductInfo::productName, 28.0f, true, Colours::text);
    configureLabel (descriptionLabel,
                    "Hold notes across the loop point.\n"
                    "Draw notes to the end of a looping clip.\n"
                    "Tarnel keeps matching notes alive as the loop restarts.",
                    13.0f, false, Colours::secondaryText);
    configureLabel (missedNoteLabel, "Preset change missed a note?", 12.0f, true, Colours::text);
    configureLabel (rearmHintLabel, "Use Re-arm Notes on the next loop.", 11.0f, false, Colours::secondaryText);

    helpButton.setButtonText ("?");
    helpButton.setLookAndFeel (&helpButtonLookAndFeel);
    helpButton.setColour (juce::TextButton::buttonColourId, Colours::helpButtonFill);
    helpButton.setColour (juce::TextButton::textColourOffId, Colours::text);
    helpButton.setTooltip ("Open Tarnel help and privacy settings");
    helpButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    updateLink.setButtonText ("Update available - download Tarnel");
    updateLink.setColour (juce::HyperlinkButton::textColourId, Colours::updateLink);
    updateLink.setFont (juce::Font (13.0f, juce::Font::bold | juce::Font::underlined), false,
                        juce::Justification::centredLeft);
    updateLink.setMouseCursor (juce::MouseCursor::PointingHandCursor);

    enabledButton.setButtonText ("Enabled");
    configureMainButton (enabledButton, enabledButtonLookAndFeel);
    // Clicking toggles the state itself; where the attachment exists, it ties that state to the
    // parameter.
    enabledButton.setClickingTogglesState (true);

    rearmButton.setButtonText ("Re-arm Notes");
    configureMainButton (rearmButton, enabledButtonLookAndFeel);
    rearmButton.setTooltip ("Release Tarnel's held notes so the next loop starts them again.");

    // Added to the editor here; the constructor then moves them into contentWrapper.
    for (auto* c : std::initializer_list<juce::Component*> { &brandLabel, &titleLabel, &helpButton, &descriptionLabel,
                                                             &updateLink, &enabledButton, &missedNoteLabel,
                                                             &rearmHintLabel, &rearmButton })
        addAndMakeVisible (c);

}

void DozuveRedavEditor::createDialogs()
{
    // Added hidden to the editor; with its other children they move into the scaled content.
    helpDialog = std::make_unique<TarnelHelpDialog> (processor.serviceBaseUrl);
    helpDialog->onContactSupport = [this] { openSupportDialog(); };
    // Stores the choice, then reads it back into the toggle through refreshHelpDialog; a heartbeat
    // is requested only when telemetry is turned on.
    helpDialog->onTelemetryChanged = [this] (bool on)
    {
        processor.telemetry.setTelemetryEnabled (on);
        refreshHelpDialog();

        if (on)
            processor.telemetry.requestHeartbeat();
    };
    addChildComponent (*helpDialog);

    const auto& telemetryConfig = processor.telemetry.config;
    kelvor::SupportDialog::Config supportConfig;
    supportConfig.productId = ProductInfo::productId;
    supportConfig.productName = ProductInfo::productName;
    supportConfig.version = telemetryConfig.version;
    supportConfig.format = telemetryConfig.format;
    supportConfig.includeProjectLabel = ProductInfo::includeProjectLabel;
    // The support endpoint and the welcome terms page below are both paths on the processor's
    // service base address.
    supportConfig.endpointUrl = processor.serviceBaseUrl + ProductInfo::supportPath;
    supportDialog = std::make_unique<kelvor::SupportDialog> (supportConfig);
    // The project JSON is built only when the support dialog calls for it.
    supportDialog->projectJsonProvider = [this] { return createSupportProjectJson(); };
    addChildComponent (*supportDialog);

    welcomeDialog = std::make_unique<kelvor::WelcomeDialog> (
        processor.telemetry,
        kelvor::WelcomeDialog::Config { ProductInfo::welcomeDescription,
                                        processor.serviceBaseUrl + ProductInfo::welcomeTermsPath });
    // Brings the help dialog's toggle in line with the welcome choice; consent also asks for a
    // heartbeat.
    welcomeDialog->onClosed = [this] (bool consent)
    {
        refreshHelpDialog();

        if (consent)
            processor.telemetry.requestHeartbeat();
    };
    addChildComponent (*welcomeDialog);
}

void DozuveRedavEditor::openHelpDialog()
{
    refreshHelpDialog();
    helpDialog->show();
}

void DozuveRedavEditor::openSupportDialog()
{
    if (supportDialog != nullptr)
        supportDialog->open ({});
}

void DozuveRedavEditor::refreshHelpDialog()
{
    if (helpDialog == nullptr)
        return;

    // Sets the toggle from the client's stored state, then lays the help dialog out again.
    helpDialog->setTelemetryToggle (processor.telemetry.isTelemetryEnabled());
    helpDialog->resized();
}

void DozuveRedavEditor::refreshUpdateBanner()
{
    const auto& checker = processor.updateChecker;
    const auto available = checker.isUpdateAvailable();

    // Layout runs only when visibility changes, since the middle block's height depends on whether
    // the link is shown.
    if (updateLink.isVisible() != available)
    {
        updateLink.setVisible (available);
        layOut();
    }

    // An empty URL when there is no update.
    updateLink.setURL (available ? juce::URL (checker.getDownloadUrl()) : juce::URL());

    if (helpDialog != nullptr)
    {
        // Empty version and address when there is no update.
        if (available)
            helpDialog->setUpdateInfo (checker.getLatestVersion(), checker.getDownloadUrl());
        else
            helpDialog->setUpdateInfo ({}, {});
    }
}

void DozuveRedavEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.updateChecker)
        refreshUpdateBanner();
}

void DozuveRedavEditor::paint (juce::Graphics& g)
{
    // Fills whatever part of the window the scaled content does not cover.
    g.fillAll (Colours::background);
}

void DozuveRedavEditor::resized()
{
    // A size set by the host or the corner becomes the new scale (and may adjust the size).
    if (editorScaling != nullptr)
        editorScaling->editorResized();

    // A zero-width window would make the transform singular; the content then just keeps its
    // last scale until the window has a size again.
    if (getWidth() > 0)
        contentWrapper.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) logicalWidth));

    // setBounds calls the wrapper's resized() only when the size changes, so layOut is called here
    // as well.
    contentWrapper.setBounds (0, 0, logicalWidth, logicalHeight);
    layOut();

    if (scaleResetCorner != nullptr)
    {
        // Placed at the window's bottom right, in window pixels; toFront keeps it above the
        // wrapper.
        scaleResetCorner->setBounds (getWidth() - cornerSize, getHeight() - cornerSize, cornerSize, cornerSize);
        scaleResetCorner->toFront (false);
    }
}

void DozuveRedavEditor::layOut()
{
    // Fills the header from the top and the footer from the bottom, then centres the title block
    // vertically in what is left.
    auto area = contentWrapper.getLocalBounds().reduced (marginX, marginY);

    auto header = area.removeFromTop (headerHeight);
    brandLabel.setBounds (header.removeFromLeft (brandWidth));
    helpButton.setBounds (header.removeFromRight (helpButtonSize));
    area.removeFromTop (headerGap);

    auto footer = area.removeFromBottom (footerHeight);
    area.removeFromBottom (footerGap);

    auto row = footer;
    row.removeFromTop (footerTopInset);
    row.removeFromBottom (footerBottomInset);
    // Each main button is centred in its own 100-wide column: Enabled at the left, Re-arm at the
    // right, with the two hint labels between them.
    enabledButton.setBounds (row.removeFromLeft (buttonColumnWidth).withSizeKeepingCentre (96, 38));
    row.removeFromLeft (columnGap);
    rearmButton.setBounds (row.removeFromRight (buttonColumnWidth).withSizeKeepingCentre (100, 42));
    row.removeFromRight (textColumnGap);
    auto textColumn = row.removeFromLeft (textColumnWidth);
    // The two 18-high labels are centred as one 36-high block.
    textColumn = textColumn.withSizeKeepingCentre (textColumn.getWidth(), 2 * footerLabelHeight);
    missedNoteLabel.setBounds (textColumn.removeFromTop (footerLabelHeight));
    rearmHintLabel.setBounds (textColumn.removeFromTop (footerLabelHeight));

    const auto linkShown = updateLink.isVisible();
    // Example: 36 + 4 + 58 = 98 without the link, 98 + 4 + 20 = 122 with it; a middle area 200
    // high then starts the block (200 - 122) / 2 = 39 down.
    const auto blockHeight = titleRowHeight + descriptionGap + descriptionHeight + (linkShown ? linkGap + linkHeight : 0);
    auto middle = area;
    middle.removeFromTop (juce::jmax (0, (middle.getHeight() - blockHeight) / 2));

    auto titleRow = middle.removeFromTop (titleRowHeight);
    const auto scaleControlSlice = titleRow.removeFromRight (scaleControlSliceWidth);

    if (editorScaling != nullptr)
        editorScaling->setBounds (scaleControlSlice.withSizeKeepingCentre (
            scaleControlSlice.getWidth(), juce::jmin (scaleControlHeight, scaleControlSlice.getHeight())));

    titleRow.removeFromRight (titleGap);
    titleLabel.setBounds (titleRow);
    middle.removeFromTop (descriptionGap);
    descriptionLabel.setBounds (middle.removeFromTop (descriptionHeight));
    middle.removeFromTop (linkGap);
    // A hidden link gets empty bounds, leaving no space for it.
    updateLink.setBounds (linkShown ? middle.removeFromTop (linkHeight) : juce::Rectangle<int>());

    // Lays out the overlay dialogs inside the wrapper once its controls are placed.
    kelvor::Overlay::layOutAll (contentWrapper);
}

//==============================================================================
void DozuveRedavEditor::ContentWrapper::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.fillAll (Colours::background);

    // The panel sits 12 pixels inside the wrapper on each side.
    const auto panel = juce::Rectangle<float> (12.0f, 12.0f, (float) (w - 24), (float) (h - 24));
    g.setColour (Colours::panel);
    g.fillRoundedRectangle (panel, cornerRadius);
    g.setColour (Colours::accent.withAlpha ((juce::uint8) 0x6b));
    g.drawRoundedRectangle (panel, cornerRadius, 1.0f);

    // The separator sits at the top of the footer that layOut reserves: the height less marginY
    // and footerHeight.
    const auto footerTop = h - marginY - footerHeight;
    g.setColour (Colours::separator);

    if (w - 2 * marginX > 0)
        g.fillRect (marginX, footerTop, w - 2 * marginX, 1);

    const auto dividerTop = footerTop + 16;
    const auto dividerBottom = h - marginY - footerBottomInset;

    if (dividerBottom - dividerTop > 0)
        g.fillRect (143, dividerTop, 1, dividerBottom - dividerTop);
}

void DozuveRedavEditor::ContentWrapper::resized()
{
    // Null until the editor's constructor calls setEditor.
    if (editor != nullptr)
        editor->layOut();
}

//==============================================================================
DozuveRedavEditor::ScaleResetCorner::ScaleResetCorner (DozuveRedavEditor& owner,
                                                       juce::ComponentBoundsConstrainer* ownerConstrainer)
    : juce::ResizableCornerComponent (&owner, ownerConstrainer), editor (&owner)
{
}

void DozuveRedavEditor::ScaleResetCorner::mouseDoubleClick (const juce::MouseEvent&)
{
    // Only the factor goes back to the default; a resizable logical size is kept.
    if (editor->editorScaling != nullptr)
        editor->editorScaling->resetToDefault();
}

juce::String DozuveRedavEditor::createSupportProjectJson()
{
    // Delegates to SupportSnapshot; called only through the support dialog's provider.
    return SupportSnapshot::createSupportProjectJson (processor);
}
