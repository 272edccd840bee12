// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AccessibleText.h"
#include "Overlay.h"
#include "services/SupportRequestClient.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SupportDialogTestAccess;

namespace kelvor
{
/**
    The contact-support form, shown over the whole editor: a reply address, a
    description of the problem, an option to attach the current project, a privacy note, a
    status line, Cancel and Send.

    It checks the input, posts it through its own request client and shows the outcome. While
    open it takes every click over the editor, so nothing behind it can be used. A response
    that arrives after the dialog is gone is dropped.
*/
class SupportDialog : public Overlay
{
public:
    struct Config
    {
        juce::String productId;
        juce::String productName;
        juce::String version;
        juce::String format;
        juce::String includeProjectLabel = "Include current project JSON";
        juce::String endpointUrl; // the maker's support endpoint; the product passes its own
    };

    /** Returns the project snapshot to attach, or an empty text when there is none. */
    std::function<juce::String()> projectJsonProvider;

    explicit SupportDialog (Config config);
    ~SupportDialog() override;

    /** Shows the form. A draft not yet sent is kept as it was; after a message went out the
        form starts empty. An empty reply field gets the given address. */
    void open (const juce::String& initialReplyEmail);

    juce::Rectangle<int> getCardBounds() const override;

    /** The line of feedback under the form ("Sending...", the outcome, or what to mend). */
    const juce::String& getStatusText() const noexcept { return statusText; }

    /** The reply-address rule: something before the first "@", a "." later than the character
        after it, and no "." at the end. */
    static bool isValidReplyEmail (const juce::String& trimmedAddress);

    static constexpr int requestTimeoutMs = 10000;
    static constexpr int minimumMessageLength = 10;
    static constexpr int maximumEmailLength = 254;
    static constexpr int maximumMessageLength = 4000;

private:
    friend class ::SupportDialogTestAccess;

    void configureInput (juce::TextEditor& editor, const juce::String& name, int maximumLength,
                         const juce::String& placeholder);
    void paintCard (juce::Graphics&, juce::Rectangle<int> card) override;
    void layOutCard (juce::Rectangle<int> card) override;
    void closed() override;
    void sendRequest();
    void handleResponse (const SupportResponse& response);
    void setStatus (const juce::String& text, bool isError);
    void setInputsEnabled (bool shouldBeEnabled);

    const Config config;
    SupportRequestClient requestClient;

    juce::TextEditor replyEmailEditor;
    juce::TextEditor problemEditor;
    juce::ToggleButton includeProjectToggle;
    juce::TextButton cancelButton;
    juce::TextButton sendButton;

    juce::String statusText;
    bool statusIsError = false;
    bool sent = false;

    juce::Rectangle<int> replyLabelBounds, problemLabelBounds, privacyNoteBounds, statusBounds;

    // The painted texts as a screen reader reads them.
    AccessibleText titleReading, replyLabelReading, problemLabelReading, privacyNoteReading, statusReading;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SupportDialog)
};
} // namespace kelvor
