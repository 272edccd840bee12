// SPDX-License-Identifier: GPL-3.0-or-later
#include "SupportDialog.h"

#include "Palette.h"
#include "services/PlatformInfo.h"

namespace kelvor
{
namespace
{
namespace Colours
{
// The dialog's colours, taken from the shared palette so the card matches the rest of the editor;
// the painting and control set-up below refer only to these names.
const juce::Colour card = Palette::base;
const juce::Colour band = Palette::raised;
const juce::Colour control = Palette::field;
const juce::Colour border = Palette::border;
const juce::Colour accent = Palette::accent;
const juce::Colour error = Palette::error;
const juce::Colour text = Palette::text;
const juce::Colour secondaryText = Palette::secondaryText;
} // namespace Colours

namespace Texts
{
// The fixed English texts of the form; `config.includeProjectLabel` is the only wording the
// product supplies itself.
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
// The card is at most 520 by 314 pixels and keeps 8 pixels clear of the editor's edges; the
// content rows below stack to 208 pixels, plus 16 of vertical inset.
constexpr int margin = 8;
constexpr int cardMaxWidth = 520;
constexpr int cardMaxHeight = 314;
constexpr int titleHeight = 40;
constexpr int footerHeight = 42;
constexpr int buttonRowInsetX = 16;
constexpr int buttonRowInsetY = 6;
// The footer's buttons sit flush right: Send takes the last 116 pixels, then an 8 pixel gap, then
// Cancel's 76, 200 pixels in all inside the 16 pixel inset.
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
} // namespace Layout

constexpr float titleFontHeight = 20.0f;
constexpr float labelFontHeight = 12.5f;
constexpr float noteFontHeight = 11.5f;
constexpr float inputFontHeight = 13.0f;

// Every bold text in the card (title, labels, status) comes from this one helper at the height it
// is given.
juce::Font boldFont (float height)
{
    return juce::Font (height, juce::Font::bold);
}

DialogLook::Style style()
{
    DialogLook::Style s;
    s.textHeight = labelFontHeight;
    return s;
}

} // namespace

//==============================================================================
SupportDialog::SupportDialog (Config c)
    : Overlay (Layer::support, style(), DialogLook::formFrame (Layout::titleHeight, Layout::footerHeight, 0.78f, 0.4f)),
      config (std::move (c)),
      requestClient ({ config.endpointUrl, requestTimeoutMs })
{
    // The component name is what accessibility and component lookups see; the title is the shorter
    // heading shown and read.
    setName (Texts::componentName);
    setTitle (Texts::title);

    // These texts are also painted in paintCard; the readings carry the same words so a screen
    // reader has them.
    titleReading.setText (Texts::title);
    replyLabelReading.setText (Texts::replyLabel);
    problemLabelReading.setText (Texts::problemLabel);
    privacyNoteReading.setText (Texts::privacyNote);

    // Added without being made visible: paintCard draws the visible text, and layOutCard places
    // each reading over the area where its text is painted.
    for (auto* reading :
         { &titleReading, &replyLabelReading, &problemLabelReading, &privacyNoteReading, &statusReading })
        addChildComponent (*reading);

    // 254 characters caps the reply address; the editor's own restriction stops typing past it.
    configureInput (replyEmailEditor, Texts::replyLabel, maximumEmailLength, Texts::replyPlaceholder);
    replyEmailEditor.setTitle (Texts::replyLabel);
    replyEmailEditor.setMultiLine (false);

    // The component name differs from the title here; the title is what appears as the field's
    // label.
    configureInput (problemEditor, "Problem description", maximumMessageLength, Texts::problemPlaceholder);
    problemEditor.setTitle (Texts::problemLabel);
    problemEditor.setMultiLine (true, true);
    problemEditor.setReturnKeyStartsNewLine (true);
    problemEditor.setScrollbarsShown (true);

    includeProjectToggle.setButtonText (config.includeProjectLabel);
    // The project is never attached unless the user ticks this on each new form; open resets it
    // after a send.
    includeProjectToggle.setToggleState (false, juce::dontSendNotification);
    includeProjectToggle.setColour (juce::ToggleButton::textColourId, Colours::text);
    includeProjectToggle.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    includeProjectToggle.setTooltip (Texts::includeTooltip);
    addAndMakeVisible (includeProjectToggle);

    cancelButton.setButtonText (Texts::cancel);
    cancelButton.setColour (juce::TextButton::buttonColourId, Colours::control);
    cancelButton.setColour (juce::TextButton::textColourOffId, Colours::text);
    cancelButton.setColour (juce::TextButton::textColourOnId, Colours::text);
    cancelButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Cancel only closes the overlay; the closed() override then abandons any request in flight,
    // and the draft stays for the next open.
    cancelButton.onClick = [this] { close(); };
    addAndMakeVisible (cancelButton);

    sendButton.setButtonText (Texts::send);
    sendButton.setColour (juce::TextButton::buttonColourId, Colours::accent);
    sendButton.setColour (juce::TextButton::textColourOffId, Colours::card);
    sendButton.setColour (juce::TextButton::textColourOnId, Colours::card);
    sendButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    sendButton.onClick = [this] { sendRequest(); };
    addAndMakeVisible (sendButton);
}

// Stops a request still in flight; the SafePointer in sendRequest also drops a reply that comes
// after the dialog is gone.
SupportDialog::~SupportDialog()
{
    requestClient.cancel();
}

void SupportDialog::configureInput (juce::TextEditor& editor, const juce::String& name, int maximumLength,
                                    const juce::String& placeholder)
{
    editor.setName (name);
    // Only a length limit is set: any character may be typed, up to maximumLength.
    editor.setInputRestrictions (maximumLength);
    editor.setTextToShowWhenEmpty (placeholder, Colours::secondaryText.withAlpha (0.72f));
    editor.setDescription (placeholder); // the hint a screen reader gives with the field's name
    editor.setColour (juce::TextEditor::backgroundColourId, Colours::band);
    editor.setColour (juce::TextEditor::textColourId, Colours::text);
    editor.setColour (juce::TextEditor::outlineColourId, Colours::border.withAlpha (0.72f));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, Colours::accent.withAlpha (0.84f));
    editor.setColour (juce::TextEditor::highlightColourId, Colours::accent.withAlpha (0.24f));
    editor.setColour (juce::TextEditor::highlightedTextColourId, Colours::text);
    // A fully transparent shadow colour, so the editor draws no shadow.
    editor.setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00000000));
    editor.setFont (juce::Font (inputFontHeight));

    // Escape is left to the dialog, which closes on it.
    editor.setEscapeAndReturnKeysConsumed (false);
    addAndMakeVisible (editor);
}

//==============================================================================
void SupportDialog::open (const juce::String& initialReplyEmail)
{
    // Any request still running from an earlier open is abandoned, so its reply cannot change the
    // fresh form.
    requestClient.cancel();

    // What the user wrote stays until it has been sent: a report can take minutes to write, and
    // Escape, Cancel or closing help must not throw it away.
    if (sent)
    {
        replyEmailEditor.clear();
        problemEditor.clear();
        includeProjectToggle.setToggleState (false, juce::dontSendNotification);
    }

    // The given address only fills an empty field, so an address the user typed and left in a
    // draft is kept.
    if (replyEmailEditor.isEmpty())
        replyEmailEditor.setText (initialReplyEmail.trim(), false);

    // Each open starts without a status line, and `sent` is cleared so Send works again.
    statusText.clear();
    statusReading.setText ({});
    statusIsError = false;
    sent = false;

    cancelButton.setButtonText (Texts::cancel);
    sendButton.setButtonText (Texts::send);
    // `sent` was just cleared, so this always enables the inputs here.
    setInputsEnabled (! sent);

    show();
    replyEmailEditor.grabKeyboardFocus();
    repaint();
}

// Called when the overlay closes: the request is dropped but the fields keep what was typed.
void SupportDialog::closed()
{
    requestClient.cancel();
}

bool SupportDialog::isValidReplyEmail (const juce::String& address)
{
    const int at = address.indexOfChar ('@');
    return at >= 1 && address.lastIndexOfChar ('.') > at + 1 && ! address.endsWithChar ('.');
}

// Cancel is never disabled, so the form can always be closed, even while a request is being sent.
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
    // Only the status strip is repainted, because the painted status text is the only thing that
    // changed.
    repaint (statusBounds);

    // Said at once, wherever the focus is: the outcome of Send is read without looking for it.
    statusReading.setText (text);

    using Priority = juce::AccessibilityHandler::AnnouncementPriority;

    // An empty status or a hidden dialog announces nothing; errors go out at high priority so they
    // interrupt, and progress or success at medium.
    if (text.isNotEmpty() && isVisible())
        juce::AccessibilityHandler::postAnnouncement (text, isError ? Priority::high : Priority::medium);
}

void SupportDialog::sendRequest()
{
    // A second click while a request is running, or after a successful send, does nothing; the
    // form must be reopened to send again.
    if (requestClient.isBusy() || sent)
        return;

    // Both texts are trimmed first, so spaces around the address or message never decide validity
    // or count towards the length.
    const auto replyEmail = replyEmailEditor.getText().trim();
    const auto message = problemEditor.getText().trim();

    if (! isValidReplyEmail (replyEmail))
    {
        setStatus (Texts::invalidEmail, true);
        replyEmailEditor.grabKeyboardFocus();
        return;
    }

    // Example: "  crash   " trims to "crash", 5 characters, below the minimum of 10, so the user
    // is told and the focus moves to the description.
    if (message.length() < minimumMessageLength)
    {
        setStatus (Texts::tooShort, true);
        problemEditor.grabKeyboardFocus();
        return;
    }

    juce::String projectJson;

    // With the box ticked, a missing provider or a snapshot that is blank after trimming stops the
    // send, rather than sending without the project the user asked to include.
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
    // Only the platform is filled in here; product, version and format come from the Config.
    request.platform = PlatformInfo::getPlatformName(); // the machine this module was built for
    request.format = config.format;
    request.projectJson = projectJson;

    // The inputs are locked and "Sending securely..." shown before send is called, so a reply that
    // arrives at once still finds the form in its sending state.
    setInputsEnabled (false);
    setStatus (Texts::sending, false);

    // The callback may run after this dialog is deleted; the SafePointer turns the call into
    // nothing in that case.
    const juce::Component::SafePointer<SupportDialog> safeThis (this);
    const auto accepted = requestClient.send (std::move (request),
                                              [safeThis] (const SupportResponse& response)
                                              {
                                                  if (auto* dialog = safeThis.getComponent())
                                                      dialog->handleResponse (response);
                                              });

    // The client refused the request; `sent` is still false here, so this re-enables the inputs
    // before the busy message is shown.
    if (! accepted)
    {
        setInputsEnabled (! sent);
        setStatus (Texts::busy, true);
    }
}

void SupportDialog::handleResponse (const SupportResponse& response)
{
    // `sent` is still false at this point, because sendRequest refuses to run after a success, so
    // this first re-enables the inputs; a successful reply disables them again just below.
    setInputsEnabled (! sent);
    sent = response.ok;

    if (sent)
    {
        cancelButton.setButtonText (Texts::close);
        sendButton.setButtonText (Texts::sentButton);
        setInputsEnabled (! sent);
        // Example: with request id "abc" the status reads "Message sent. Reference: abc"; with an
        // empty id it stays "Message sent.".
        setStatus (response.requestId.isEmpty()
                       ? juce::String (Texts::sentStatus)
                       : Texts::sentStatus + juce::String (Texts::reference) + response.requestId,
                   false);
    }
    else
    {
        // A failure shows the server's or client's own message as an error and leaves the form
        // editable for another try.
        setStatus (response.message, true);
    }
}

//==============================================================================
juce::Rectangle<int> SupportDialog::getCardBounds() const
{
    // The card is centred in the dialog's bounds with 8 pixel margins on each side and grows no
    // larger than the 520 by 314 maximum.
    return centreCard (getLocalBounds(), Layout::margin, Layout::margin, Layout::cardMaxWidth, Layout::cardMaxHeight);
}

// Lays the footer buttons out first, then fills the area between header and footer from the top
// down; the label, note and status rectangles are stored for paintCard.
void SupportDialog::layOutCard (juce::Rectangle<int> card)
{
    const auto header = DialogLook::getHeaderArea (card, getFrame());
    const auto footer = DialogLook::getFooterArea (card, getFrame());

    auto buttonRow = footer.reduced (Layout::buttonRowInsetX, Layout::buttonRowInsetY);
    sendButton.setBounds (buttonRow.removeFromRight (Layout::sendWidth));
    buttonRow.removeFromRight (Layout::buttonGap);
    cancelButton.setBounds (buttonRow.removeFromRight (Layout::cancelWidth));

    // The content column is the part of the card between the bottom of the header and the top of
    // the footer, inset 16 pixels horizontally and 8 vertically.
    auto content = card.withTop (header.getBottom())
                       .withBottom (footer.getY())
                       .reduced (Layout::contentInsetX, Layout::contentInsetY);

    // Each removeFromTop takes at most what is left, so in a card that is too short the last rows
    // (privacy note, then status) shrink to zero height instead of overlapping the footer.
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

    // Each reading takes the same rectangle as the text painted there, so the screen-reader focus
    // outline matches what is drawn.
    titleReading.setBounds (header.reduced (Layout::contentInsetX, 0));
    replyLabelReading.setBounds (replyLabelBounds);
    problemLabelReading.setBounds (problemLabelBounds);
    privacyNoteReading.setBounds (privacyNoteBounds);
    statusReading.setBounds (statusBounds);
}

// The title, labels, privacy note and status are painted here, not shown as labels; the accessible
// readings carry the same words.
void SupportDialog::paintCard (juce::Graphics& g, juce::Rectangle<int> card)
{
    const auto header = DialogLook::getHeaderArea (card, getFrame());

    g.setColour (Colours::text);
    g.setFont (boldFont (titleFontHeight));
    g.drawFittedText (Texts::title, header.reduced (Layout::contentInsetX, 0), juce::Justification::centredLeft, 1);

    g.setColour (Colours::secondaryText);
    g.setFont (boldFont (labelFontHeight));
    g.drawFittedText (Texts::replyLabel, replyLabelBounds, juce::Justification::centredLeft, 1);
    g.drawFittedText (Texts::problemLabel, problemLabelBounds, juce::Justification::centredLeft, 1);

    juce::AttributedString note;
    note.append (Texts::privacyNote, juce::Font (noteFontHeight), Colours::secondaryText);
    note.setJustification (juce::Justification::topLeft);
    note.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout noteLayout;
    // Width is at least 1 so that a card laid out with no room still gives the text layout a
    // positive wrap width.
    noteLayout.createLayout (note, (float) juce::jmax (1, privacyNoteBounds.getWidth()));
    noteLayout.draw (g, privacyNoteBounds.toFloat());

    // The status colour tells its kind: error colour for problems, accent colour for progress and
    // success.
    if (statusText.isNotEmpty())
    {
        g.setColour (statusIsError ? Colours::error : Colours::accent);
        g.setFont (boldFont (noteFontHeight));
        g.drawFittedText (statusText, statusBounds, juce::Justification::centredLeft, 1);
    }
}
} // namespace kelvor
