// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SupportDialog.h"
#include "fixtures/MakerServiceStandIn.h"
#include "support/ComponentSearch.h"
#include "support/MessagePump.h"
#include "support/ThreadTimes.h"
#include "support/Wine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace juce
{
// Lets gtest print rectangles in failure messages through their toString form; it sits in
// namespace juce so argument-dependent lookup finds it for juce::Rectangle.
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os)
{
    *os << "(" << r.toString() << ")";
}
} // namespace juce

/** Reaches the dialog's controls and state as the user sees them. */
class SupportDialogTestAccess
{
public:
    // Keeps only a reference, so the dialog must outlive this object and no accessor may be called
    // after the dialog is destroyed.
    explicit SupportDialogTestAccess (kelvor::SupportDialog& d) : dialog (d) {}

    // Found as a user finds them, by what a screen reader calls them.
    juce::TextEditor& reply() { return find<juce::TextEditor> ("Reply email"); }
    // Throws through find if no text editor carries this accessible title, so a renamed field
    // fails the test by name.
    juce::TextEditor& problem() { return find<juce::TextEditor> ("What happened?"); }
    // The toggle's title is whatever label the config supplies, so this lookup follows the config
    // rather than a fixed string.
    juce::ToggleButton& include() { return find<juce::ToggleButton> (dialog.config.includeProjectLabel); }
    // The two buttons are read straight from the dialog's members rather than looked up by title.
    juce::TextButton& cancel() { return dialog.cancelButton; }
    juce::TextButton& send() { return dialog.sendButton; }
    const juce::String& status() const { return dialog.statusText; }
    bool statusIsError() const { return dialog.statusIsError; }
    bool isSent() const { return dialog.sent; }
    // True while the request client has a request in flight; tests poll it to know when a send has
    // started or finished.
    bool isBusy() { return dialog.requestClient.isBusy(); }
    juce::Rectangle<int> card() const { return dialog.getCardBounds(); }

    // Every laid-out area, in the dialog's own coordinates, so a whole layout can be compared
    // field by field with the expected one.
    struct Geometry
    {
        juce::Rectangle<int> card, cancel, send, replyLabel, reply, problemLabel, problem, include, privacy, status;
    };

    // The two labels, the privacy note and the status line have no component of their own, so
    // their areas come from bounds the dialog stores; the rest are the controls' bounds.
    Geometry geometry()
    {
        return { card(),
                 cancel().getBounds(),
                 send().getBounds(),
                 dialog.replyLabelBounds,
                 reply().getBounds(),
                 dialog.problemLabelBounds,
                 problem().getBounds(),
                 include().getBounds(),
                 dialog.privacyNoteBounds,
                 dialog.statusBounds };
    }

    template <typename Type>
    Type& find (const juce::String& title)
    {
        // Searches the dialog's component tree for a component of Type whose accessible title
        // equals the given text.
        auto* found = test::findByAccessibleTitle<Type> (dialog, title);

        // Throwing instead of returning null turns a missing control into a readable test failure
        // rather than a null dereference.
        if (found == nullptr)
            throw std::runtime_error (("nothing called " + title).toStdString());

        return *found;
    }

    // The four inputs inputsEnabled expects to switch on and off together; Cancel is left out
    // because it stays enabled while sending and after a send.
    std::vector<juce::Component*> inputs() { return { &reply(), &problem(), &include(), &send() }; }

private:
    kelvor::SupportDialog& dialog;
};

namespace
{
using kelvor::SupportDialog;
using test::MakerServiceStandIn;

constexpr const char* path = MakerServiceStandIn::supportPath;
// Exactly ten characters, the shortest description the dialog accepts.
const juce::String tenCharacters = "1234567890";

/** The editor's content area with a control behind the dialog. */
struct Backdrop : juce::Component
{
    Backdrop()
    {
        addAndMakeVisible (behind);
        // The button fills the whole backdrop, so any point the dialog does not take hits it.
        behind.setBounds (0, 0, 460, 330);
    }

    juce::TextButton behind { "behind" };
};

class SupportDialogTest : public ::testing::Test
{
protected:
    SupportDialogTest()
    {
        backdrop.setBounds (0, 0, 460, 330);
        backdrop.setVisible (true);
        // Added without being made visible: the dialog stays hidden until a test calls open.
        backdrop.addChildComponent (*dialog);
        // The dialog covers the whole backdrop, dimmed margin included, not just its card.
        dialog->setBounds (backdrop.getLocalBounds());
    }

    static SupportDialog::Config makeConfig (const juce::String& url)
    {
        SupportDialog::Config config;
        config.productId = "tarnel";
        config.productName = "Tarnel";
        config.version = "1.3.4";
        config.format = "vst3";
        // This label doubles as the toggle's accessible title, which include() searches for.
        config.includeProjectLabel = "Include current plugin state as project JSON";
        config.endpointUrl = url;
        return config;
    }

    // The defaults pass both checks: a well-formed address and a description longer than ten
    // characters.
    void fillIn (const juce::String& email = "user@example.com",
                 const juce::String& message = "Notes stop at the loop.")
    {
        // Passing false sets the text without sending a change message to the editor's listeners.
        access.reply().setText (email, false);
        access.problem().setText (message, false);
    }

    // Calls the handler directly, bypassing the button's enabled state, so tests can show that the
    // handler itself refuses a second or locked send.
    void pressSend() { access.send().onClick(); }

    /** Sends what is filled in and waits for the outcome. */
    void sendAndWait()
    {
        pressSend();
        // The status changes before this returns, so validation must already have passed for the
        // send to start.
        ASSERT_EQ (juce::String ("Sending securely..."), access.status());
        // The response arrives through the message loop, so messages are pumped for up to 10000 ms
        // until the status leaves the sending text.
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return access.status() != "Sending securely..."; }, 10000));
    }

    bool inputsEnabled()
    {
        // Both start true and each input clears one of them; for example reply enabled but send
        // disabled clears both, and the expectation below fails.
        bool all = true, none = true;

        for (auto* c : access.inputs())
        {
            all = all && c->isEnabled();
            none = none && ! c->isEnabled();
        }

        EXPECT_TRUE (all || none) << "the four inputs change together";
        // True only when all four are enabled; all disabled returns false.
        return all;
    }

    size_t requestsSent() const { return server.getRequests (path).size(); }

    // Declared first so its base URL exists when the dialog member below is built from it.
    MakerServiceStandIn server;
    Backdrop backdrop;
    // Held in a unique_ptr so tests can destroy the dialog partway through, for instance while a
    // request is still open.
    std::unique_ptr<SupportDialog> dialog = std::make_unique<SupportDialog> (makeConfig (server.getBaseUrl() + path));
    // Declared after the dialog, so it binds to an object already constructed.
    SupportDialogTestAccess access { *dialog };
};
} // namespace

TEST_F (SupportDialogTest, ReplyAddressRule)
{
    // The rule shown here allows inner spaces and a second @, but needs text before the @ and a
    // dot in the domain with text on both sides of it; a trailing dot fails.
    const struct
    {
        const char* address;
        bool valid;
    } cases[] = {
        { "a@b.c", true },   { "  a@b.c \t", true }, { "a b@c.d", true }, { "first.last@mail.example.org", true },
        { "a@b@c.d", true }, { "", false },          { "    ", false },   { "@b.c", false },
        { "ab.c", false },   { "a@.c", false },      { "a@bc", false },   { "a.b@c", false },
        { "a@b.c.", false }, { "a@b.", false },
    };

    dialog->open ({});

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.address + "\"");
        // Checked on the trimmed text because the dialog trims the field before validating, which
        // is why the padded address counts as valid.
        EXPECT_EQ (c.valid, SupportDialog::isValidReplyEmail (juce::String (c.address).trim()));

        dialog->open ({});
        // A blank description means a valid address can only fail at the next step, proving the
        // address is checked first.
        fillIn (c.address, "   ");
        pressSend();

        // A valid address lets validation go on to the (too short) description.
        EXPECT_EQ (
            juce::String (c.valid ? "Describe the issue in at least 10 characters." : "Enter a valid reply email."),
            access.status());
        EXPECT_TRUE (access.statusIsError());
        EXPECT_TRUE (inputsEnabled());
        // Validation trims only what it checks; the field keeps the text exactly as typed, padding
        // included.
        EXPECT_EQ (juce::String (c.address), access.reply().getText()) << "the text stays as typed";
    }

    // Pumped before counting, so a request that was wrongly started has time to arrive.
    test::pumpMessages (100);
    EXPECT_EQ (0u, requestsSent());
}

TEST_F (SupportDialogTest, DescriptionNeedsTenCharactersAfterTrimming)
{
    // Builds n copies of a two-byte UTF-8 character; the limit counts characters, so nine of them
    // fail although they take eighteen bytes.
    const auto nonAscii = [] (int n) { return juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), n); };

    const struct
    {
        const char* name;
        juce::String text;
        bool passes;
    } cases[] = {
        { "nine", "123456789", false },
        { "nine padded to thirteen", "  123456789\n\n", false },
        { "ten", tenCharacters, true },
        { "ten padded", " \t" + tenCharacters + "\n", true },
        { "nine outside ASCII, padded", "   " + nonAscii (9) + "   ", false },
        { "ten outside ASCII (twenty bytes)", nonAscii (10), true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared per case so the count below covers only this case.
        server.clearRequests();
        dialog->open ("user@example.com");
        // Overwrites whatever the previous case left in the field, since an unsent draft otherwise
        // survives open.
        access.problem().setText (c.text, false);

        if (c.passes)
        {
            sendAndWait();
            ASSERT_EQ (1u, requestsSent());
            // What is sent is the trimmed description, not the padded text typed.
            EXPECT_EQ (c.text.trim(), juce::JSON::parse (server.getRequests (path).front().body)["message"].toString());
        }
        else
        {
            pressSend();
            EXPECT_EQ (juce::String ("Describe the issue in at least 10 characters."), access.status());
            EXPECT_TRUE (access.statusIsError());
            test::pumpMessages (50);
            EXPECT_EQ (0u, requestsSent());
        }
    }
}

TEST_F (SupportDialogTest, FieldsRefuseTextPastTheirLimits)
{
    dialog->open ({});

    // Inserted as typing would insert it, so the editor's length limit applies: 300 characters
    // become 254.
    access.reply().insertTextAtCaret (juce::String::repeatedString ("a", 300));
    EXPECT_EQ (254, access.reply().getText().length());

    access.problem().insertTextAtCaret (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 4100));
    // The limit counts characters: 4100 two-byte characters are cut to 4000, which is 8000 bytes.
    EXPECT_EQ (4000, access.problem().getText().length());
}

TEST_F (SupportDialogTest, TheRequestCarriesTheFormAndTheProduct)
{
    // The padded snapshot checks that the project JSON is trimmed and sent as a string field.
    dialog->projectJsonProvider = [] { return juce::String ("  {\"format\":\"kelvor-plugin-project\"}\n"); };
    dialog->open ("  someone@example.com  ");
    // open trims the given address before putting it in the field.
    EXPECT_EQ (juce::String ("someone@example.com"), access.reply().getText());

    access.problem().setText ("  The second loop is silent.  ", false);
    // Set without notification so no toggle callback runs.
    access.include().setToggleState (true, juce::dontSendNotification);
    sendAndWait();

    ASSERT_EQ (1u, requestsSent());
    const auto body = juce::JSON::parse (server.getRequests (path).front().body);
    EXPECT_EQ (juce::String ("someone@example.com"), body["reply_email"].toString());
    EXPECT_EQ (juce::String ("The second loop is silent."), body["message"].toString());
    EXPECT_EQ (juce::String ("tarnel"), body["product"].toString());
    EXPECT_EQ (juce::String ("Tarnel"), body["product_name"].toString());
    EXPECT_EQ (juce::String ("1.3.4"), body["version"].toString());
    EXPECT_EQ (juce::String ("vst3"), body["format"].toString());
    // The snapshot arrives as a JSON string, not a nested object, with its padding gone.
    EXPECT_EQ (juce::String ("{\"format\":\"kelvor-plugin-project\"}"), body["project_json"].toString());

    // The machine the module was built for.
#if JUCE_WINDOWS
    EXPECT_EQ (juce::String ("windows"), body["platform"].toString());
#elif JUCE_LINUX
    // Other platforms get no platform check here.
    EXPECT_EQ (juce::String ("linux"), body["platform"].toString());
#endif
}

TEST_F (SupportDialogTest, AProjectThatCannotBeCapturedStopsTheSend)
{
    const struct
    {
        const char* name;
        // A null std::function stands for a dialog with no way to capture the project.
        std::function<juce::String()> provider;
    } cases[] = {
        { "no provider", nullptr },
        { "empty snapshot", [] { return juce::String(); } },
        { "blank snapshot", [] { return juce::String (" \n "); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialog->projectJsonProvider = c.provider;
        dialog->open ({});
        fillIn();
        access.include().setToggleState (true, juce::dontSendNotification);
        pressSend();

        EXPECT_EQ (juce::String ("The current project could not be captured."), access.status());
        EXPECT_TRUE (access.statusIsError());
        EXPECT_TRUE (inputsEnabled());
        // The toggle stays on, so the user can retry once the project can be captured.
        EXPECT_TRUE (access.include().getToggleState());
    }

    test::pumpMessages (100);
    EXPECT_EQ (0u, requestsSent());
}

TEST_F (SupportDialogTest, PressingSendTwiceSendsOnce)
{
    auto slow = MakerServiceStandIn::Response();
    slow.body = R"({"ok": true})";
    // The 300 ms delay keeps the request open long enough to press Send again while it runs.
    slow.delayMs = 300;
    server.setResponse (path, slow);

    dialog->open ({});
    fillIn();
    // triggerClick posts the click rather than running it, so both clicks are handled while
    // pumping below.
    access.send().triggerClick();
    access.send().triggerClick();
    test::pumpMessagesUntil ([&] { return access.isBusy(); }, 2000);

    EXPECT_FALSE (access.send().isEnabled());
    EXPECT_TRUE (access.cancel().isEnabled());
    // Reaches the handler even though the button is disabled; the status and request count show it
    // did nothing.
    pressSend(); // even past the disabled button
    EXPECT_EQ (juce::String ("Sending securely..."), access.status());
    EXPECT_FALSE (access.statusIsError());

    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return access.isSent(); }, 10000));
    // Extra pumping gives a second request time to arrive before the count is checked.
    test::pumpMessages (100);
    EXPECT_EQ (1u, requestsSent());
}

TEST_F (SupportDialogTest, SuccessLocksTheFormUntilItIsOpenedAgain)
{
    const struct
    {
        const char* name;
        const char* reply;
        const char* status;
    } cases[] = {
        { "with a reference", R"({"ok": true, "requestId": " SUP-42 ", "message": "Thanks"})",
          "Message sent. Reference: SUP-42" },
        { "without a reference", R"({"ok": true})", "Message sent." },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.clearRequests();
        MakerServiceStandIn::Response response;
        response.body = c.reply;
        server.setResponse (path, response);

        dialog->open ({});
        fillIn();
        sendAndWait();

        EXPECT_TRUE (access.isSent());
        EXPECT_EQ (juce::String (c.status), access.status());
        EXPECT_FALSE (access.statusIsError());
        // After a success Cancel becomes Close and Send becomes Sent.
        EXPECT_EQ (juce::String ("Close"), access.cancel().getButtonText());
        EXPECT_EQ (juce::String ("Sent"), access.send().getButtonText());
        EXPECT_FALSE (inputsEnabled());
        EXPECT_TRUE (access.cancel().isEnabled());

        // A further send after success is refused even through the handler.
        pressSend();
        test::pumpMessages (200);
        EXPECT_EQ (1u, requestsSent()) << "nothing more is sent";

        access.cancel().onClick();
        EXPECT_FALSE (dialog->isVisible());

        // A message that went out starts the next form afresh.
        dialog->open (" next@example.com ");
        EXPECT_EQ (juce::String ("next@example.com"), access.reply().getText());
        EXPECT_TRUE (access.problem().getText().isEmpty());
        EXPECT_FALSE (access.include().getToggleState());
        EXPECT_TRUE (inputsEnabled());
        dialog->setVisible (false);
    }
}

TEST_F (SupportDialogTest, FailureKeepsEveryField)
{
    const struct
    {
        const char* name;
        int status;
        const char* body;
        const char* expected;
    } cases[] = {
        { "temporary failure", 503, "", "KELVOR support is temporarily unavailable. Please try again." },
        { "server's own words", 400, R"({"ok": false, "message": "Your address was refused."})",
          "Your address was refused." },
    };

    // A provider is set so the ticked project toggle does not stop the send before it reaches the
    // server.
    dialog->projectJsonProvider = [] { return juce::String ("{}"); };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MakerServiceStandIn::Response response;
        response.status = c.status;
        response.body = c.body;
        server.setResponse (path, response);

        dialog->open ({});
        fillIn ("user@example.com", "The notes hang after a loop.");
        access.include().setToggleState (true, juce::dontSendNotification);
        sendAndWait();

        EXPECT_EQ (juce::String (c.expected), access.status());
        EXPECT_TRUE (access.statusIsError());
        EXPECT_FALSE (access.isSent());
        EXPECT_TRUE (inputsEnabled());
        EXPECT_EQ (juce::String ("user@example.com"), access.reply().getText());
        EXPECT_EQ (juce::String ("The notes hang after a loop."), access.problem().getText());
        EXPECT_TRUE (access.include().getToggleState());
        EXPECT_EQ (juce::String ("Send to KELVOR"), access.send().getButtonText());
    }

    // The user can send again at once.
    MakerServiceStandIn::Response success;
    success.body = R"({"ok": true})";
    server.setResponse (path, success);
    // No reopen is needed: after a failure the kept fields can be sent straight away.
    sendAndWait();
    EXPECT_TRUE (access.isSent());
}

TEST_F (SupportDialogTest, UnreachableServiceIsShownAsAnError)
{
    juce::String closedUrl;
    {
        MakerServiceStandIn gone;
        closedUrl = gone.getBaseUrl() + path;
    }

    // A separate dialog with its own accessor, outside the fixture's backdrop, since only its
    // endpoint differs.
    SupportDialog offline (makeConfig (closedUrl));
    SupportDialogTestAccess offlineAccess (offline);
    offline.open ("user@example.com");
    offlineAccess.problem().setText (tenCharacters, false);
    offlineAccess.send().onClick();
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return offlineAccess.status() != "Sending securely..."; }, 10000));

    EXPECT_EQ (juce::String ("Could not reach KELVOR support. Check your connection and try again."),
               offlineAccess.status());
    EXPECT_TRUE (offlineAccess.statusIsError());
}

TEST_F (SupportDialogTest, EscapeAndCancelKeepTheDraftForTheNextOpen)
{
    const struct
    {
        const char* name;
        std::function<void (SupportDialog&, SupportDialogTestAccess&)> close;
    } cases[] = {
        { "Escape on the dialog", [] (SupportDialog& d, SupportDialogTestAccess&)
          { EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))); } },
        { "Escape in a field",
          [] (SupportDialog& d, SupportDialogTestAccess& a)
          {
              // The field leaves Escape to the dialog.
              EXPECT_FALSE (a.problem().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
              // The dialog handles the Escape the field passed on and reports it consumed.
              EXPECT_TRUE (d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
          } },
        { "Cancel", [] (SupportDialog&, SupportDialogTestAccess& a) { a.cancel().onClick(); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialog->open ("first@example.com");
        EXPECT_TRUE (dialog->isVisible());
        fillIn ("typed@example.com", "Something to keep.");
        access.include().setToggleState (true, juce::dontSendNotification);
        // With no project provider set, the ticked toggle stops the send with an error, leaving a
        // status line behind.
        pressSend(); // a validation error leaves a status line behind
        // An ordinary key is not consumed by the dialog, so it can reach the fields.
        EXPECT_FALSE (dialog->keyPressed (juce::KeyPress ('a')));

        c.close (*dialog, access);
        EXPECT_FALSE (dialog->isVisible());
        EXPECT_EQ (juce::String ("typed@example.com"), access.reply().getText());
        EXPECT_EQ (juce::String ("Something to keep."), access.problem().getText());
        EXPECT_TRUE (access.include().getToggleState());

        // Opened again: the unsent draft is still there, the old status line is not.
        dialog->open ("  second@example.com\n");
        EXPECT_TRUE (dialog->isVisible());
        EXPECT_EQ (juce::String ("typed@example.com"), access.reply().getText());
        EXPECT_EQ (juce::String ("Something to keep."), access.problem().getText());
        EXPECT_TRUE (access.include().getToggleState());
        EXPECT_TRUE (access.status().isEmpty());
        EXPECT_TRUE (inputsEnabled());
        EXPECT_EQ (juce::String ("Cancel"), access.cancel().getButtonText());
        EXPECT_EQ (juce::String ("Send to KELVOR"), access.send().getButtonText());
        dialog->setVisible (false);
    }
}

TEST_F (SupportDialogTest, GeometryFollowsTheLayoutAtAnySize)
{
    // The layout as written down: an 8-pixel margin, a centred card of at most 520 x 314, a
    // 40-pixel title band, a 42-pixel footer, and a column of fixed heights.
    const auto expected = [] (int width, int height)
    {
        using R = juce::Rectangle<int>;
        // Any shortfall becomes zero instead of a negative size.
        const auto clamp = [] (int v) { return std::max (0, v); };
        SupportDialogTestAccess::Geometry g;

        // An 8-pixel margin on each side; at 460 x 330 the area is 444 x 314.
        const int areaW = clamp (width - 16), areaH = clamp (height - 16);
        const int cardW = std::min (areaW, 520), cardH = std::min (areaH, 314);
        // Centred in the area: at 460 x 330 the card is exactly the area, at (8, 8).
        const int cardX = 8 + (areaW - cardW) / 2, cardY = 8 + (areaH - cardH) / 2;
        g.card = R (cardX, cardY, cardW, cardH);

        const int titleH = std::min (cardH, 40);
        // The footer gets at most what the title left; at card height 60 that is 20 pixels.
        const int footerH = std::min (cardH - titleH, 42);
        const int footerY = cardY + cardH - footerH;

        // The button row sits 16 pixels in from each side and 6 from top and bottom: at base size
        // it runs from (24, 286), 412 wide and 30 tall.
        const int rowX = cardX + 16, rowY = footerY + 6, rowW = clamp (cardW - 32), rowH = clamp (footerH - 12);
        const int sendW = std::min (rowW, 116);
        // Send hugs the right edge: 24 + 412 - 116 gives x = 320.
        g.send = R (rowX + rowW - sendW, rowY, sendW, rowH);
        // Space left of Send less an 8-pixel gap: 412 - 116 - 8 = 288.
        const int afterGap = clamp (rowW - sendW - 8);
        const int cancelW = std::min (afterGap, 76);
        // Cancel ends at that gap: 24 + 288 - 76 gives x = 236.
        g.cancel = R (rowX + afterGap - cancelW, rowY, cancelW, rowH);

        int y = cardY + titleH + 8;
        // At base size 314 - 40 - 42 - 16 leaves 216 pixels for the column.
        int left = clamp (cardH - titleH - footerH - 16);
        const int x = cardX + 16, w = clamp (cardW - 32);
        // Each row takes what it asks for or what remains, so once the space runs out later rows
        // get zero height.
        const auto take = [&] (int h)
        {
            const int taken = std::min (h, left);
            const R r (x, y, w, taken);
            y += taken;
            left -= taken;
            return r;
        };

        g.replyLabel = take (15);
        g.reply = take (25);
        take (5);
        g.problemLabel = take (15);
        g.problem = take (68);
        take (5);
        g.include = take (22);
        take (3);
        g.privacy = take (32);
        // The rows add up to 208 pixels, fitting within the 216 left at base size.
        g.status = take (18);
        return g;
    };

    const auto check = [&] (int width, int height)
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        dialog->setBounds (0, 0, width, height);
        const auto actual = access.geometry();
        const auto wanted = expected (width, height);

        EXPECT_EQ (wanted.card, actual.card);
        EXPECT_EQ (wanted.send, actual.send);
        EXPECT_EQ (wanted.cancel, actual.cancel);

        // A column squeezed to nothing may keep any position; only its size must be right.
        const std::pair<juce::Rectangle<int>, juce::Rectangle<int>> column[] = {
            { wanted.replyLabel, actual.replyLabel },
            { wanted.reply, actual.reply },
            { wanted.problemLabel, actual.problemLabel },
            { wanted.problem, actual.problem },
            { wanted.include, actual.include },
            { wanted.privacy, actual.privacy },
            { wanted.status, actual.status },
        };

        // Empty rows are compared only for being empty, since their position is free.
        for (auto& [w, a] : column)
        {
            if (w.isEmpty())
                EXPECT_TRUE (a.isEmpty()) << a.toString();
            else
                EXPECT_EQ (w, a);
        }
    };

    // At the editor's base size, as stated: a 444 x 314 card and a 412-wide column using 208 pixels.
    dialog->setBounds (0, 0, 460, 330);
    const auto base = access.geometry();
    EXPECT_EQ (juce::Rectangle<int> (8, 8, 444, 314), base.card);
    EXPECT_EQ (412, base.reply.getWidth());
    EXPECT_EQ (208, base.status.getBottom() - base.replyLabel.getY());
    EXPECT_EQ (juce::Rectangle<int> (320, 286, 116, 30), base.send);
    EXPECT_EQ (juce::Rectangle<int> (236, 286, 76, 30), base.cancel);

    // Sizes around the thresholds: 536 is exactly 520 plus both margins, 535 x 329 is one short of
    // the caps, and 200 x 114 leaves no column while 115 leaves one pixel.
    for (auto [w, h] : { std::pair { 460, 330 },
                         { 536, 330 },
                         { 900, 700 },
                         { 535, 329 },
                         { 300, 200 },
                         { 200, 114 },
                         { 200, 115 },
                         { 120, 60 },
                         { 16, 16 },
                         { 10, 10 },
                         { 0, 0 } })
        check (w, h);

    // A coarse sweep in steps of 31 and 29 catches layouts between the hand-picked sizes.
    for (int w = 0; w <= 620; w += 31)
        for (int h = 0; h <= 400; h += 29)
            check (w, h);

    dialog->setBounds (0, 0, 200, 114); // card height 98: the content column is empty
    for (auto* c : { &access.reply(), &access.problem() })
        EXPECT_EQ (0, c->getHeight());
}

TEST_F (SupportDialogTest, TheBackdropSwallowsClicks)
{
    // One point lies in the dimmed margin, one in the card's title band.
    const juce::Point<int> outsideCard { 3, 3 }, overCard { 230, 20 };

    // A hidden dialog is skipped by hit testing, so the control behind gets the point.
    EXPECT_EQ (&backdrop.behind, backdrop.getComponentAt (outsideCard)) << "hidden, it takes nothing";

    dialog->open ({});

    for (auto point : { outsideCard, overCard, juce::Point<int> { 455, 325 } })
    {
        auto* hit = backdrop.getComponentAt (point);
        // Every point, even in the margin or the far corner, lands on the dialog or one of its
        // children.
        EXPECT_TRUE (hit == dialog.get() || dialog->isParentOf (hit)) << point.toString();
    }

    // A click on the dimmed area does not close the dialog.
    const auto now = juce::Time::getCurrentTime();
    // A single press built by hand at the margin point, with the dialog as both event and
    // originating component.
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), outsideCard.toFloat(), {}, 0.0f,
                                  0.0f, 0.0f, 0.0f, 0.0f, dialog.get(), dialog.get(), now, outsideCard.toFloat(), now,
                                  1, false);
    dialog->mouseDown (click);
    dialog->mouseUp (click);
    EXPECT_TRUE (dialog->isVisible());
}

TEST_F (SupportDialogTest, PaintsTheDarkCardOverADimmedEditor)
{
    dialog->open ({});
    fillIn();
    // The snapshot includes the dialog, since it is a visible child of the backdrop.
    const auto image = backdrop.createComponentSnapshot (backdrop.getLocalBounds(), true, 1.0f);
    const auto card = access.card();

    // Flat areas only: text is never compared pixel for pixel.
    EXPECT_EQ (juce::Colour (0xff181926), image.getPixelAt (card.getX() + 8, card.getY() + 150));
    EXPECT_EQ (juce::Colour (0xff1e2030), image.getPixelAt (card.getRight() - 20, card.getY() + 20));
    // The footer is a translucent colour laid over the card colour.
    EXPECT_EQ (juce::Colour (0xff181926).overlaidWith (juce::Colour (0xff24273a).withAlpha (0.78f)),
               image.getPixelAt (card.getX() + 8, card.getBottom() - 20));

    // The footer band keeps to the card's rounded corners: their outermost pixels show the
    // dimmed editor, as beside the card.
    EXPECT_EQ (image.getPixelAt (card.getX() - 2, card.getBottom() - 1),
               image.getPixelAt (card.getX(), card.getBottom() - 1));
    EXPECT_EQ (image.getPixelAt (card.getRight() + 1, card.getBottom() - 1),
               image.getPixelAt (card.getRight() - 1, card.getBottom() - 1));

    const auto corner = image.getPixelAt (2, 2);
    // The margin pixel sits over the button behind, and the dim keeps it dark.
    EXPECT_LT (corner.getBrightness(), 0.35f) << "the editor behind is dimmed: " << corner.toDisplayString (true);
}

TEST_F (SupportDialogTest, DestroyingTheDialogMidRequestIsPromptAndSafe)
{
    if (test::runningUnderWine())
        GTEST_SKIP() << test::wineKeepsHungRequests;

    MakerServiceStandIn::Response hang;
    hang.body = R"({"ok": true})";
    hang.hang = true;
    server.setResponse (path, hang);

    dialog->open ({});
    fillIn();
    pressSend();
    // Waits until the server holds the request, so the destruction really happens mid-request.
    ASSERT_TRUE (server.waitForRequests (path, 1, 5000));

    // Measures how long destroying the dialog blocks; it must not wait for the hung request.
    const auto closing = test::ThreadTimes::of ([&] { dialog.reset(); });
    EXPECT_LT (closing.blockedMs(), 1500.0) << closing.wallMs << " ms in all";
    // Messages posted during teardown are delivered with the dialog gone.
    test::pumpMessages (200);
}

TEST_F (SupportDialogTest, AResponseAfterTheDialogIsGoneIsDropped)
{
    dialog->open ({});
    fillIn();
    pressSend();

    // The response is posted to the message loop but not yet delivered when the dialog goes.
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;
    // Sleeps instead of pumping messages, so the finished request's result stays queued and
    // undelivered.
    while (access.isBusy() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    // Not busy means the request has finished and its outcome is waiting in the queue.
    ASSERT_FALSE (access.isBusy());
    dialog.reset();
    // Delivers that queued outcome after the dialog is destroyed; the test passes if nothing
    // reaches the freed dialog.
    test::pumpMessages (200);
}
