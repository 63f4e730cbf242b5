// The real alert windows of the editor's questions, messages and name prompts, answered with keys
// and clicks sent through their own windows on the virtual display.

#include "AlertWindowDriver.h"
#include "WidgetTestSupport.h"

#include "vj/gui/UserDialogs.h"

#include <gtest/gtest.h>

namespace
{
using vj::testing::runUntil;

using Driver = vj::test::AlertWindowDriver;

// Closing the windows after each test keeps a prompt left open by a failed assertion from being
// picked up by the next test as its own.
struct UserDialogsTest : ::testing::Test
{
    ~UserDialogsTest() override { Driver::closeAll(); }

    /** What a name prompt's completion heard. */
    struct TextAnswer
    {
        // Kept apart from the text because a cancelled prompt also completes, with no text. The
        // flag tells that outcome from a prompt that has not answered yet.
        bool done = false;
        std::optional<juce::String> text;
    };

    /** Opens the real name prompt; answer records its completion. */
    static void askText(const vj::UserDialogs::TextRequest& request, TextAnswer& answer)
    {
        // The completion writes through a reference, so the caller must keep the answer alive
        // until the prompt has completed.
        vj::UserDialogs::get().askText(request,
                                       [&answer](std::optional<juce::String> text)
                                       {
                                           answer.done = true;
                                           answer.text = text;
                                       });
    }
};

TEST_F(UserDialogsTest, AlertButtonsAnswerToTheirKeysAndClicks)
{
    // Ways to end the alert without a click. A case that names a button to click ignores this
    // value.
    enum Answer
    {
        returnKey,
        escapeKey,
        closedWithoutAButton
    };
    struct Case
    {
        juce::StringArray buttons;
        Answer answer;
        juce::String clicked; // when not empty, a click on that button instead
        int expected;
    };
    // Return gives the first button and Escape the last, so with three buttons Escape answers 2,
    // and with a single button both answer 0. Closing the Yes/No window without a button gives 1,
    // the same as Escape.
    const Case cases[] = {
        {{"Yes", "No"}, returnKey, {}, 0},
        {{"Yes", "No"}, escapeKey, {}, 1},
        {{"Yes, save then export", "Cancel"}, returnKey, "Cancel", 1},
        {{"Yes", "No"}, returnKey, "Yes", 0},
        {{"OK"}, returnKey, {}, 0},
        {{"OK"}, escapeKey, {}, 0},
        {{"Continue", "Skip", "Abort"}, escapeKey, {}, 2},
        {{"Continue", "Skip", "Abort"}, returnKey, "Skip", 1},
        {{"Yes", "No"}, closedWithoutAButton, {}, 1},
    };
    for (const auto& c : cases)
    {
        const auto what = c.buttons.joinIntoString("/") + " " + juce::String((int)c.answer) + " " + c.clicked;
        vj::UserDialogs::Alert alert;
        alert.title = "Question";
        alert.message = "Continue?";
        alert.buttons = c.buttons;
        std::optional<int> result;
        // An optional keeps a missing answer distinct from button 0.
        vj::UserDialogs::get().showAlert(alert, [&](int button) { result = button; });

        auto* window = Driver::waitForWindow();
        ASSERT_NE(window, nullptr) << what;
        EXPECT_EQ(window->getName(), "Question");
        if (c.clicked.isNotEmpty())
            Driver::click(*window, c.clicked);
        else if (c.answer == closedWithoutAButton)
            window->exitModalState(0);
        else
            Driver::press(*window, juce::KeyPress(c.answer == returnKey ? juce::KeyPress::returnKey
                                                                        : juce::KeyPress::escapeKey));
        // The answer arrives through the message loop, so the loop has to run before the result
        // can be checked.
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }, 1000)) << what;
        // No button has the index -1, so an alert that never answered fails here too.
        EXPECT_EQ(result.value_or(-1), c.expected) << what;
        // The next case waits for a window of its own, so the old one must have left the modal
        // state first or it could be taken for the new one.
        EXPECT_TRUE(runUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 1000))
            << what;
    }
}

TEST_F(UserDialogsTest, TheNameFieldHoldsAtMostItsLimitTypedOrOffered)
{
    struct Case
    {
        juce::String offered;
        juce::String typed;
        int maxLength;
        bool accept; // Return, else Escape
        std::optional<juce::String> expected;
    };
    // The limit covers offered and typed text together: "ab" plus "cdefg" with a limit of 5 keeps
    // "abcde". A limit of 0 means none, so "ab" plus "cd" stays whole. Escape answers with no
    // text, even though the field holds some.
    const Case cases[] = {
        {"abcdefgh", {}, 5, true, juce::String("abcde")},
        {"ab", "cdefg", 5, true, juce::String("abcde")},
        {"ab", "cd", 0, true, juce::String("abcd")},
        {"long name", {}, 4, false, std::nullopt},
    };
    for (const auto& c : cases)
    {
        vj::UserDialogs::TextRequest request;
        request.title = "New preset";
        request.message = "Enter the name for the new preset";
        request.text = c.offered;
        request.maxLength = c.maxLength;
        TextAnswer answer;
        askText(request, answer);

        auto* window = Driver::waitForWindow();
        ASSERT_NE(window, nullptr) << c.offered;
        auto* field = window->getTextEditor("name");
        ASSERT_NE(field, nullptr);
        // Typed keys go to whatever has the keyboard focus, so the field must have it before the
        // typing starts.
        ASSERT_TRUE(Driver::focusField(*window, "name")) << "the field takes the keys";
        Driver::type(*window, c.typed);
        // Looks at the field before it is accepted, which shows that the limit acts in the field
        // itself and not only on the returned text. The case without a limit has nothing to
        // compare.
        if (c.maxLength > 0)
        {
            EXPECT_LE(field->getText().length(), c.maxLength) << c.offered;
        }
        Driver::press(*window,
                      juce::KeyPress(c.accept ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
        EXPECT_TRUE(runUntil([&] { return answer.done; }, 1000)) << c.offered;
        EXPECT_EQ(answer.text, c.expected) << c.offered;
    }
}

TEST_F(UserDialogsTest, TheNamePromptsButtonsAnswerToClicks)
{
    // The offered name is left untouched, so OK must hand back "Warm" as it was, while Cancel must
    // give no text rather than the old name.
    for (const auto* button : {"OK", "Cancel"})
    {
        vj::UserDialogs::TextRequest request;
        request.title = "Rename preset";
        request.text = "Warm";
        TextAnswer answer;
        askText(request, answer);
        auto* window = Driver::waitForWindow();
        ASSERT_NE(window, nullptr);
        Driver::click(*window, button);
        EXPECT_TRUE(runUntil([&] { return answer.done; }, 1000)) << button;
        EXPECT_EQ(answer.text,
                  juce::String(button) == "OK" ? std::optional<juce::String>("Warm") : std::nullopt);
    }
}

} // namespace
