#include "SupportDialog.h"

#include "Palette.h"
#include "services/TelemetryClient.h"

namespace kelvor
{
namespace
{
namespace Colours
{
const juce::Colour dimming = Palette::dimming;
const juce::Colour card = Palette::base;
const juce::Colour band = Palette::raised;
const juce::Colour footer = Palette::surface;
const juce::Colour control = Palette::field;
const juce::Colour hover = Palette::fieldHover;
const juce::Colour border = Palette::border;
const juce::Colour accent = Palette::accent;
const juce::Colour error = Palette::error;
const juce::Colour text = Palette::text;
const juce::Colour secondaryText = Palette::secondaryText;
} // namespace Colours

namespace Texts
{
const char* const componentName = "Contact KELVOR support";
const char* const title = "Contact support";
const char* const replyLabel = "Reply email";
const char* const problemLabel = "What happened?";
const char* const replyPlaceholder = "you@example.com";
const char* const problemPlaceholder = "Describe what happened and what you expected.";
const char* const includeTooltip = "Optional. Includes a restorable JSON snapshot of the current plugin project.";
const char* const privacyNote = "Product, version, operating system, and plugin format are included. "
                                "Project JSON is sent only when selected.";
const char* const cancel = "Cancel";
const char* const close = "Close";
const char* const send = "Send to KELVOR";
const char* const sentButton = "Sent";
const char* const invalidEmail = "Enter a valid reply email.";
const char* const tooShort = "Describe the issue in at least 10 characters.";
const char* const notCaptured = "The current project could not be captured.";
const char* const busy = "A support request is already being sent.";
const char* const sending = "Sending securely...";
const char* const sentStatus = "Message sent.";
const char* const reference = " Reference: ";
} // namespace Texts

namespace Layout
{
constexpr int margin = 8;
constexpr int cardMaxWidth = 520;
constexpr int cardMaxHeight = 314;
constexpr int titleHeight = 40;
constexpr int footerHeight = 42;
constexpr int buttonRowInsetX = 16;
constexpr int buttonRowInsetY = 6;
constexpr int sendWidth = 116;
constexpr int buttonGap = 8;
constexpr int cancelWidth = 76;
constexpr int contentInsetX = 16;
constexpr int contentInsetY = 8;
constexpr int labelHeight = 15;
constexpr int replyHeight = 25;
constexpr int problemHeight = 68;
constexpr int toggleHeight = 22;
constexpr int privacyHeight = 32;
constexpr int statusHeight = 18;
constexpr int fieldGap = 5;
constexpr int toggleGap = 3;
constexpr float cornerSize = 6.0f;
} // namespace Layout

constexpr float titleFontHeight = 20.0f;
constexpr float labelFontHeight = 12.5f;
constexpr float noteFontHeight = 11.5f;
constexpr float inputFontHeight = 13.0f;

juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }

// The inset rectangle that strokes and fills share, never of negative size.
juce::Rectangle<float> halfPixelInset (juce::Rectangle<int> r)
{
    return { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) juce::jmax (0, r.getWidth() - 1),
             (float) juce::jmax (0, r.getHeight() - 1) };
}
} // namespace

//==============================================================================
SupportDialog::SupportDialog (Config c)
    : config (std::move (c)),
      requestClient ({ config.endpointUrl, requestTimeoutMs })
{
    setName (Texts::componentName);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setOpaque (false);

    configureInput (replyEmailEditor, Texts::replyLabel, maximumEmailLength, Texts::replyPlaceholder);
    replyEmailEditor.setMultiLine (false);

    configureInput (problemEditor, "Problem description", maximumMessageLength, Texts::problemPlaceholder);
    problemEditor.setMultiLine (true, true);
    problemEditor.setReturnKeyStartsNewLine (true);
    problemEditor.setScrollbarsShown (true);

    includeProjectToggle.setLookAndFeel (&toggleLookAndFeel);
    includeProjectToggle.setButtonText (config.includeProjectLabel);
    includeProjectToggle.setToggleState (false, juce::dontSendNotification);
    includeProjectToggle.setColour (juce::ToggleButton::textColourId, Colours::text);
    includeProjectToggle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    includeProjectToggle.setTooltip (Texts::includeTooltip);
    addAndMakeVisible (includeProjectToggle);

    cancelButton.setButtonText (Texts::cancel);
    cancelButton.setLookAndFeel (&dialogButtonLookAndFeel);
    cancelButton.setColour (juce::TextButton::buttonColourId, Colours::control);
    cancelButton.setColour (juce::TextButton::textColourOffId, Colours::text);
    cancelButton.setColour (juce::TextButton::textColourOnId, Colours::text);
    cancelButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    cancelButton.onClick = [this] { close(); };
    addAndMakeVisible (cancelButton);

    sendButton.setButtonText (Texts::send);
    sendButton.setLookAndFeel (&dialogButtonLookAndFeel);
    sendButton.setColour (juce::TextButton::buttonColourId, Colours::accent);
    sendButton.setColour (juce::TextButton::textColourOffId, Colours::card);
    sendButton.setColour (juce::TextButton::textColourOnId, Colours::card);
    sendButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    sendButton.onClick = [this] { sendRequest(); };
    addAndMakeVisible (sendButton);

    setVisible (false);
}

SupportDialog::~SupportDialog()
{
    requestClient.cancel();

    for (juce::Component* c : std::initializer_list<juce::Component*> { &replyEmailEditor, &problemEditor,
                                                                         &includeProjectToggle, &cancelButton,
                                                                         &sendButton })
        c->setLookAndFeel (nullptr);
}

void SupportDialog::configureInput (juce::TextEditor& editor, const juce::String& name, int maximumLength,
                                    const juce::String& placeholder)
{
    editor.setName (name);
    editor.setInputRestrictions (maximumLength);
    editor.setTextToShowWhenEmpty (placeholder, Colours::secondaryText.withAlpha (0.72f));
    editor.setLookAndFeel (&roundedInputLookAndFeel);
    editor.setColour (juce::TextEditor::backgroundColourId, Colours::band);
    editor.setColour (juce::TextEditor::textColourId, Colours::text);
    editor.setColour (juce::TextEditor::outlineColourId, Colours::border.withAlpha (0.72f));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, Colours::accent.withAlpha (0.84f));
    editor.setColour (juce::TextEditor::highlightColourId, Colours::accent.withAlpha (0.24f));
    editor.setColour (juce::TextEditor::highlightedTextColourId, Colours::text);
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    editor.setFont (juce::Font (inputFontHeight));

    // Escape is left to the dialog, which closes on it.
    editor.setEscapeAndReturnKeysConsumed (false);
    addAndMakeVisible (editor);
}

//==============================================================================
void SupportDialog::open (const juce::String& initialReplyEmail)
{
    requestClient.cancel();

    // What the user wrote stays until it has been sent: a report can take minutes to write, and
    // Escape, Cancel or closing help must not throw it away.
    if (sent)
    {
        replyEmailEditor.clear();
        problemEditor.clear();
        includeProjectToggle.setToggleState (false, juce::dontSendNotification);
    }

    if (replyEmailEditor.isEmpty())
        replyEmailEditor.setText (initialReplyEmail.trim(), false);

    statusText.clear();
    statusIsError = false;
    sent = false;

    cancelButton.setButtonText (Texts::cancel);
    sendButton.setButtonText (Texts::send);
    setInputsEnabled (! sent);

    setVisible (true);
    toFront (true);
    replyEmailEditor.grabKeyboardFocus();
    repaint();
}

void SupportDialog::close()
{
    requestClient.cancel();
    setVisible (false);
}

bool SupportDialog::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    close();
    return true;
}

bool SupportDialog::isValidReplyEmail (const juce::String& address)
{
    const int at = address.indexOfChar ('@');
    return at >= 1 && address.lastIndexOfChar ('.') > at + 1 && ! address.endsWithChar ('.');
}

void SupportDialog::setInputsEnabled (bool shouldBeEnabled)
{
    replyEmailEditor.setEnabled (shouldBeEnabled);
    problemEditor.setEnabled (shouldBeEnabled);
    includeProjectToggle.setEnabled (shouldBeEnabled);
    sendButton.setEnabled (shouldBeEnabled);
}

void SupportDialog::setStatus (const juce::String& text, bool isError)
{
    statusText = text;
    statusIsError = isError;
    repaint (statusBounds);
}

void SupportDialog::sendRequest()
{
    if (requestClient.isBusy() || sent)
        return;

    const auto replyEmail = replyEmailEditor.getText().trim();
    const auto message = problemEditor.getText().trim();

    if (! isValidReplyEmail (replyEmail))
    {
        setStatus (Texts::invalidEmail, true);
        replyEmailEditor.grabKeyboardFocus();
        return;
    }

    if (message.length() < minimumMessageLength)
    {
        setStatus (Texts::tooShort, true);
        problemEditor.grabKeyboardFocus();
        return;
    }

    juce::String projectJson;

    if (includeProjectToggle.getToggleState())
    {
        if (projectJsonProvider != nullptr)
            projectJson = projectJsonProvider().trim();

        if (projectJson.isEmpty())
        {
            setStatus (Texts::notCaptured, true);
            return;
        }
    }

    SupportRequest request;
    request.replyEmail = replyEmail;
    request.message = message;
    request.productId = config.productId;
    request.productName = config.productName;
    request.version = config.version;
    request.platform = TelemetryClient::getPlatformName(); // the machine this module was built for
    request.format = config.format;
    request.projectJson = projectJson;

    setInputsEnabled (false);
    setStatus (Texts::sending, false);

    const juce::Component::SafePointer<SupportDialog> safeThis (this);
    const auto accepted = requestClient.send (std::move (request), [safeThis] (const SupportResponse& response)
                                              {
                                                  if (auto* dialog = safeThis.getComponent())
                                                      dialog->handleResponse (response);
                                              });

    if (! accepted)
    {
        setInputsEnabled (! sent);
        setStatus (Texts::busy, true);
    }
}

void SupportDialog::handleResponse (const SupportResponse& response)
{
    setInputsEnabled (! sent);
    sent = response.ok;

    if (sent)
    {
        cancelButton.setButtonText (Texts::close);
        sendButton.setButtonText (Texts::sentButton);
        setInputsEnabled (! sent);
        setStatus (response.requestId.isEmpty() ? juce::String (Texts::sentStatus)
                                                : Texts::sentStatus + juce::String (Texts::reference) + response.requestId,
                   false);
    }
    else
    {
        setStatus (response.message, true);
    }
}

//==============================================================================
SupportDialog::Areas SupportDialog::getAreas() const
{
    const auto area = getLocalBounds().reduced (Layout::margin);
    const int width = juce::jmin (area.getWidth(), Layout::cardMaxWidth);
    const int height = juce::jmin (area.getHeight(), Layout::cardMaxHeight);

    Areas areas;
    areas.card = { area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2,
                   width, height };

    auto rest = areas.card;
    areas.titleBand = rest.removeFromTop (Layout::titleHeight);
    areas.footer = rest.removeFromBottom (Layout::footerHeight);
    return areas;
}

void SupportDialog::resized()
{
    const auto areas = getAreas();

    auto buttonRow = areas.footer.reduced (Layout::buttonRowInsetX, Layout::buttonRowInsetY);
    sendButton.setBounds (buttonRow.removeFromRight (Layout::sendWidth));
    buttonRow.removeFromRight (Layout::buttonGap);
    cancelButton.setBounds (buttonRow.removeFromRight (Layout::cancelWidth));

    auto content = areas.card.withTop (areas.titleBand.getBottom())
                       .withBottom (areas.footer.getY())
                       .reduced (Layout::contentInsetX, Layout::contentInsetY);

    replyLabelBounds = content.removeFromTop (Layout::labelHeight);
    replyEmailEditor.setBounds (content.removeFromTop (Layout::replyHeight));
    content.removeFromTop (Layout::fieldGap);
    problemLabelBounds = content.removeFromTop (Layout::labelHeight);
    problemEditor.setBounds (content.removeFromTop (Layout::problemHeight));
    content.removeFromTop (Layout::fieldGap);
    includeProjectToggle.setBounds (content.removeFromTop (Layout::toggleHeight));
    content.removeFromTop (Layout::toggleGap);
    privacyNoteBounds = content.removeFromTop (Layout::privacyHeight);
    statusBounds = content.removeFromTop (Layout::statusHeight);
}

void SupportDialog::paint (juce::Graphics& g)
{
    const auto areas = getAreas();
    const auto& card = areas.card;
    const auto cardShape = halfPixelInset (card);

    g.fillAll (Colours::dimming);

    g.setColour (Colours::card);
    g.fillRoundedRectangle (cardShape, Layout::cornerSize);

    juce::Path titleBand;
    titleBand.addRoundedRectangle ((float) areas.titleBand.getX(), (float) areas.titleBand.getY(),
                                   (float) areas.titleBand.getWidth(), (float) areas.titleBand.getHeight(),
                                   Layout::cornerSize, Layout::cornerSize, true, true, false, false);
    g.setColour (Colours::band);
    g.fillPath (titleBand);

    g.setColour (Colours::text);
    g.setFont (boldFont (titleFontHeight));
    g.drawFittedText (Texts::title,
                      { card.getX() + 16, card.getY(), juce::jmax (0, card.getWidth() - 32), areas.titleBand.getHeight() },
                      juce::Justification::centredLeft, 1);

    g.setColour (Colours::footer.withAlpha (0.78f));
    g.fillRect (areas.footer);

    g.setColour (Colours::border.withAlpha (0.4f));
    g.fillRect (card.getX(), areas.footer.getY(), card.getWidth(), 1);

    g.setColour (Colours::secondaryText);
    g.setFont (boldFont (labelFontHeight));
    g.drawFittedText (Texts::replyLabel, replyLabelBounds, juce::Justification::centredLeft, 1);
    g.drawFittedText (Texts::problemLabel, problemLabelBounds, juce::Justification::centredLeft, 1);

    juce::AttributedString note;
    note.append (Texts::privacyNote, juce::Font (noteFontHeight), Colours::secondaryText);
    note.setJustification (juce::Justification::topLeft);
    note.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout noteLayout;
    noteLayout.createLayout (note, (float) juce::jmax (1, privacyNoteBounds.getWidth()));
    noteLayout.draw (g, privacyNoteBounds.toFloat());

    if (statusText.isNotEmpty())
    {
        g.setColour (statusIsError ? Colours::error : Colours::accent);
        g.setFont (boldFont (noteFontHeight));
        g.drawFittedText (statusText, statusBounds, juce::Justification::centredLeft, 1);
    }

    g.setColour (Colours::border);
    g.drawRoundedRectangle (cardShape, Layout::cornerSize, 2.0f);
}

//==============================================================================
void SupportDialog::DialogButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                   const juce::Colour& backgroundColour,
                                                                   bool isHighlighted, bool isDown)
{
    const auto r = halfPixelInset (button.getLocalBounds());
    auto fill = backgroundColour;

    if (isHighlighted)
        fill = fill.interpolatedWith (Colours::hover, 0.72f);

    if (isDown)
        fill = fill.interpolatedWith (Colours::hover, 0.9f);

    if (! button.isEnabled())
        fill = fill.withMultipliedAlpha (0.45f);

    g.setColour (fill);
    g.fillRoundedRectangle (r, Layout::cornerSize);

    g.setColour (Colours::border.withAlpha (isHighlighted ? 0.7f : 0.42f));
    g.drawRoundedRectangle (r, Layout::cornerSize, 1.0f);

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (Colours::accent.withAlpha (0.82f));
        g.drawRoundedRectangle (r.reduced (1.5f), 5.0f, 1.0f);
    }
}

void SupportDialog::DialogButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    auto colour = button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                             : juce::TextButton::textColourOffId);

    if (! button.isEnabled())
        colour = colour.withMultipliedAlpha (0.48f);

    g.setColour (colour);
    g.setFont (boldFont (labelFontHeight));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (8, 0), juce::Justification::centred, 1);
}

void SupportDialog::ToggleLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                         bool isHighlighted, bool isDown)
{
    const bool enabled = button.isEnabled();
    auto textArea = button.getLocalBounds();
    const auto column = textArea.removeFromLeft (juce::jmin (textArea.getWidth(), 20));

    const juce::Rectangle<float> box ((float) (column.getX() + (column.getWidth() - 16) / 2) + 0.5f,
                                      (float) (column.getY() + (column.getHeight() - 16) / 2) + 0.5f, 15.0f, 15.0f);

    auto fill = isHighlighted ? Colours::hover : Colours::control;

    if (isDown)
        fill = fill.interpolatedWith (Colours::accent, 0.14f);

    g.setColour (enabled ? fill : fill.withMultipliedAlpha (0.5f));
    g.fillRoundedRectangle (box, 4.0f);

    g.setColour (enabled ? Colours::border : Colours::border.withMultipliedAlpha (0.5f));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    if (button.getToggleState())
    {
        juce::Path tick;
        tick.startNewSubPath (box.getX() + 3.0f, box.getY() + 7.5f);
        tick.lineTo (box.getX() + 6.5f, box.getY() + 11.8f);
        tick.lineTo (box.getX() + 12.4f, box.getY() + 3.2f);

        g.setColour (enabled ? Colours::text : Colours::text.withMultipliedAlpha (0.5f));
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    auto textColour = button.findColour (juce::ToggleButton::textColourId);

    if (! enabled)
        textColour = textColour.withMultipliedAlpha (0.48f);

    g.setColour (textColour);
    g.setFont (boldFont (labelFontHeight));
    g.drawFittedText (button.getButtonText(),
                      textArea.withX (textArea.getX() + 4).withWidth (juce::jmax (0, textArea.getWidth() - 4)),
                      juce::Justification::centredLeft, 1);

    if (button.hasKeyboardFocus (false))
    {
        g.setColour (Colours::accent.withAlpha (0.72f));
        g.drawRoundedRectangle (halfPixelInset (button.getLocalBounds()), 4.0f, 1.0f);
    }
}

void SupportDialog::RoundedInputLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                                       juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (halfPixelInset ({ width, height }), Layout::cornerSize);
}

void SupportDialog::RoundedInputLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height,
                                                                    juce::TextEditor& editor)
{
    const bool focused = editor.hasKeyboardFocus (true);
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (halfPixelInset ({ width, height }), Layout::cornerSize, focused ? 2.0f : 1.0f);
}
} // namespace kelvor
