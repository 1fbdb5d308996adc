// The runner's answers to the game's questions: the script's first, then "Y" when headless.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/JavaTransportCodes.h"
#include "desktop/MessageBoxDialogs.h"

namespace {

// Covers both steps of answering a question without a window. readQuestion() splits the bridge's
// text into title, message and buttons according to the action code, and needs no object; answer()
// takes queued answers first in, first out, and falls back to "Y".
TEST(MessageBoxDialogs, ReadsTheQuestionsTextByItsKind)
{
    struct Case {
        int code;
        const char* text;
        const char* title;
        const char* message;
        std::vector<std::string> buttons;
    };
    // A yes/no text is split at its first bar only, so "T|a|b" keeps "a|b" as the message. A
    // three-button text is split at each bar and empty buttons are dropped. Without a bar, the
    // whole text is the message.
    const Case cases[] = {
        {JavaAction::kMessageYesNo, "Start over?", "", "Start over?", {}},
        {JavaAction::kMessageYesNo, "Reset?|Are you sure?", "Reset?", "Are you sure?", {}},
        {JavaAction::kMessageYesNo, "T|a|b", "T", "a|b", {}},
        {JavaAction::kMessage3Button, "T|M|One|Two|Three", "T", "M", {"One", "Two", "Three"}},
        {JavaAction::kMessage3Button, "T|M|One||Three|Four", "T", "M", {"One", "Three", "Four"}},
        {JavaAction::kMessage3Button, "Only the message", "", "Only the message", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const MessageBoxDialogs::Question q = MessageBoxDialogs::readQuestion(c.code, c.text);
        EXPECT_EQ(q.title, c.title);
        EXPECT_EQ(q.message, c.message);
        EXPECT_EQ(q.buttons, c.buttons);
    }
}

TEST(MessageBoxDialogs, HeadlessAnswersTheScriptsAnswersInOrderThenYes)
{
    MessageBoxDialogs dialogs;
    dialogs.queueAnswer(false);
    dialogs.queueAnswer(true);
    dialogs.queueAnswer(false);
    std::vector<std::string> answers;
    // Five questions meet three queued answers, so the last two show the fallback.
    for (int i = 0; i < 5; ++i) answers.push_back(dialogs.answer(JavaAction::kMessageYesNo, "Q"));
    EXPECT_EQ(answers, (std::vector<std::string>{"N", "Y", "N", "Y", "Y"}));
}

} // namespace
