// The runner's answers to the game's questions: the script's first, then "N" when nobody can
// answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/JavaTransportCodes.h"
#include "desktop/MessageBoxDialogs.h"
#include "tests/support/TestStage.h"

namespace {

TEST(MessageBoxDialogs, ReadsTheQuestionsTextByItsKind)
{
    struct Case {
        int code;
        const char* text;
        const char* title;
        const char* message;
        std::vector<std::string> buttons;
    };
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

TEST(MessageBoxDialogs, HeadlessAnswersTheScriptsAnswersInOrderThenNo)
{
    MessageBoxDialogs dialogs;
    dialogs.queueAnswer(false);
    dialogs.queueAnswer(true);
    dialogs.queueAnswer(false);
    std::vector<std::string> answers;
    for (int i = 0; i < 5; ++i) answers.push_back(dialogs.answer(JavaAction::kMessageYesNo, "Q"));
    EXPECT_EQ(answers, (std::vector<std::string>{"N", "Y", "N", "N", "N"}));
}

// The page base's questions that would wipe the player's work, asked with no box to show
// them: never a "yes" on her behalf, and one line names the question.
TEST(MessageBoxDialogs, QuestionWithoutABoxIsNotAnsweredYes)
{
    test::TestStage stage(32, 32);
    MessageBoxDialogs dialogs;
    for (const char* question : {"Are you sure you want to start over? All changes will be lost.",
                                 "Reset?|Are you sure you want to reset?"}) {
        SCOPED_TRACE(question);
        stage.clearLog();
        EXPECT_EQ(dialogs.answer(JavaAction::kMessageYesNo, question), "N");
        EXPECT_TRUE(stage.logContains("answered N"));
    }
    EXPECT_EQ(dialogs.answer(JavaAction::kMessage3Button, "Rate us|Do you like it?|Yes|Later"), "N");
}

} // namespace
