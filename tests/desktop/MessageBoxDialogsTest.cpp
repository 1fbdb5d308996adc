// The runner's answers to the game's questions: the script's first, then "N" when nobody can
// answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/JavaTransportCodes.h"
#include "app/GameNumber.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "desktop/MessageBoxDialogs.h"
#include "engine/scene/Scene.h"
#include "game/P011.h"
#include "game/PBase.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TestStage.h"

namespace {

// A yes/no question is split at its first bar only, so "T|a|b" keeps "a|b" as its message. A
// three-button question is split at every bar, the parts after title and message being button
// labels, and an empty label is dropped. Text without a bar is all message, with an empty title.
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
    // Answers are taken first in, first out. Five questions against three queued answers give N,
    // Y, N from the queue, then N twice because it has run dry.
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
        // The log is cleared for each question, so the line found below belongs to this question
        // and not to the one before.
        stage.clearLog();
        EXPECT_EQ(dialogs.answer(JavaAction::kMessageYesNo, question), "N");
        EXPECT_TRUE(stage.logContains("answered N"));
    }
    // The three-button kind gets "N" as well, even though its first button is labelled "Yes".
    EXPECT_EQ(dialogs.answer(JavaAction::kMessage3Button, "Rate us|Do you like it?|Yes|Later"), "N");
}

} // namespace

namespace {

// The page base's "start over?" with nobody to show it to: the answer is "no", so the page
// stays and nothing of the player's run is cleared.
TEST(MessageBoxDialogs, StartOverWithoutABoxKeepsThePage)
{
    test::GameTestEnvironment game;
    test::TestStage* stage = game.start(96, 170);
    KTUtils::start();
    // The run state and the loading type are shared by the whole test program, so both are set
    // afresh before a page is built.
    PBase::resetRunState();
    test::GameTestEnvironment::resetLoading(Loading::kTypeFade);
    MessageBoxDialogs dialogs;
    dialogs.install(*game.java());
    // Counts the home pages built; declared outside the block so that it outlives the override
    // whose lambda refers to it.
    int homeBuilt = 0;
    {
        // While this override lives, a change to the home page builds an empty scene and raises
        // the count, so a wrong answer shows up as a number.
        PLoader::ScopedOverride home(GameNumber::Home, [&homeBuilt](void*) {
            ++homeBuilt;
            return engine::Scene::create();
        }, nullptr);
        engine::Scene* scene = P011::createScene(nullptr);
        ASSERT_NE(scene, nullptr);
        // The page is expected as the scene's first child; the cast gives null if another type
        // stands there.
        auto* page = dynamic_cast<P011*>(scene->getChildren().front());
        ASSERT_NE(page, nullptr);
        // The scene is run and stepped one frame before the click, so that the page is on stage
        // when its menu is used.
        stage->runScene(scene);
        stage->stepFrame();
        // A bare node carrying the home tag stands in for the real menu entry.
        engine::Node* homeEntry = engine::Node::create();
        homeEntry->setTag(PBase::kTagHome);
        page->onPopupMenuClick(homeEntry, nullptr);
        // A page change would not have to come in the same frame, so a second is played before the
        // count is trusted to be zero.
        stage->stepSeconds(1.0f);
        EXPECT_EQ(homeBuilt, 0);
        EXPECT_TRUE(stage->logContains("answered N: Are you sure you want to start over?"));
        // Exactly one request shows that the question was really asked, and asked once; without
        // it, a click that did nothing would also leave the count at zero.
        EXPECT_EQ(game.java()->countRequests(JavaAction::kMessageYesNo), 1u);
        // The answerer is taken out while dialogs still exists. dialogs was declared after game
        // and is destroyed before it.
        game.java()->setDialogAnswerer(nullptr);
        game.stop();
    }
}

} // namespace
