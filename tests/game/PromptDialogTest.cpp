/*
 * Drives a yes/no prompt with simulated taps and back-key presses and checks the answers it
 * reports, when it leaves the scene and where its sprites stand. The fixture opens a prompt above
 * a clickable sprite and gathers answers and stray clicks in its own fields, which the tests read.
 * Prompts are retained on creation, so a test can still ask a closed one for its parent; TearDown
 * releases them before the base fixture goes down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommonSound.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTSprite.h"
#include "game/PromptDialog.h"
#include "tests/game/P002P005Fixture.h"
#include "widgets/QNModalDialog.h"

namespace {

class PromptDialogTest : public story_test::StoryPagesFixture {
protected:
    void SetUp() override
    {
        StoryPagesFixture::SetUp();
        CommonSound::loadCommonEffect();
        m_scene = m_stage->runScene();
        // Something beneath the prompt that would take a tap.
        m_beneath = KTSprite::create("button/next.png");
        ASSERT_NE(m_beneath, nullptr);
        // The swallowing test taps exactly this point. Move both together, or a tap that merely
        // misses the sprite would pass for a swallowed one.
        m_beneath->setPosition(engine::Vec2(384.0f, 200.0f));
        m_beneath->setOnClick([this](engine::Node*, KTTouchEvent*) { ++m_beneathClicks; });
        m_scene->addChild(m_beneath);

        openPrompt();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // first prompt without checking it.
        ASSERT_NE(m_prompt, nullptr);
        m_prompt->setShowText("08_ui/06_show/frame/frame01.png");
        ASSERT_TRUE(m_prompt->getDialog()->isShown());
    }

    void TearDown() override
    {
        // One release for the one retain in openPrompt(), also for prompts whose m_prompt pointer
        // a test has already set to null.
        for (PromptDialog* prompt : m_kept)
            prompt->release();
        StoryPagesFixture::TearDown();
    }

    // A new prompt on the scene, opened; kept alive past its removal so the test can look.
    void openPrompt()
    {
        m_prompt = PromptDialog::create();
        // A failed creation leaves m_prompt null and nothing in m_kept; the callers assert on
        // m_prompt.
        if (!m_prompt) return;
        m_prompt->retain();
        m_kept.push_back(m_prompt);
        m_prompt->setOnButtonClick(
            [this](const std::string& answer) { m_answers.push_back(answer); });
        m_scene->addChild(m_prompt, 1000);
        m_prompt->show();
        m_stage->stepSeconds(1.0f); // the opening animation is over
    }

    engine::Scene* m_scene = nullptr;
    KTSprite* m_beneath = nullptr;
    PromptDialog* m_prompt = nullptr;
    std::vector<PromptDialog*> m_kept; // retained by the test
    int m_beneathClicks = 0;
    std::vector<std::string> m_answers;
};

TEST_F(PromptDialogTest, AnswerButtonsGiveTheirAnswerAndClose)
{
    struct Case {
        const char* name;
        bool yes;
        const char* answer;
    };
    const Case cases[] = {{"yes", true, "Y"}, {"no", false, "N"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass uses the prompt from SetUp, the second opens its own. Without the clear,
        // the second would compare {"Y", "N"} with {"N"}.
        if (!m_prompt) {
            m_answers.clear();
            openPrompt();
            ASSERT_NE(m_prompt, nullptr);
        }
        KTSprite* button = c.yes ? m_prompt->getYesButton() : m_prompt->getNoButton();
        m_stage->tap(button->convertToWorldSpaceAR(engine::Vec2::ZERO));
        EXPECT_EQ(m_answers, std::vector<std::string>({c.answer}));
        EXPECT_TRUE(CommonSound::sound().isPlaying("Common:close"));
        m_stage->stepSeconds(0.6f);
        EXPECT_EQ(m_prompt->getParent(), nullptr);
        // Only makes the next pass open a new prompt; m_kept still holds the reference.
        m_prompt = nullptr;
    }
}

// The choice page turns the back key off: the prompt stays until answered. On, the back key
// closes it without an answer.
TEST_F(PromptDialogTest, BackKeyClosesOnlyWhenEnabled)
{
    m_prompt->setAndroidBackEnabled(false);
    m_stage->pressBack();
    // Longer than the 0.6 s in which an answered prompt must be gone, so a prompt that had begun
    // to close would be noticed.
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(m_prompt->getParent(), m_scene);
    EXPECT_TRUE(m_prompt->getDialog()->isShown());

    m_prompt->setAndroidBackEnabled(true);
    m_stage->pressBack();
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(m_prompt->getParent(), nullptr);
    EXPECT_TRUE(m_answers.empty());
}

// A tap on an empty spot of the window, over a button beneath, reaches neither.
TEST_F(PromptDialogTest, TouchesBeneathThePromptAreSwallowed)
{
    m_stage->tap(engine::Vec2(384.0f, 200.0f));
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(m_beneathClicks, 0);
    EXPECT_TRUE(m_answers.empty());
    EXPECT_EQ(m_prompt->getParent(), m_scene);
    EXPECT_TRUE(m_prompt->getDialog()->isShown());
}

// A story question leaves the answers less room; answer pictures move from where they stand.
TEST_F(PromptDialogTest, QuestionFolderAndOffsetsPlaceTheAnswers)
{
    struct Case {
        const char* name;
        const char* question;
        engine::Vec2 yes, no;
    };
    const Case cases[] = {
        {"story question", "08_ui/07_story/frame02.png", {290.0f, 500.0f}, {490.0f, 500.0f}},
        {"other question",
         "08_ui/03_selectPage/chose/frame.png",
         {294.0f, 540.0f},
         {484.0f, 540.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompt->setShowText(c.question);
        EXPECT_EQ(m_prompt->getTextSprite()->getSpriteFileName(), c.question);
        EXPECT_EQ(m_prompt->getYesButton()->getPosition(), c.yes);
        EXPECT_EQ(m_prompt->getNoButton()->getPosition(), c.no);
    }
    // The offsets add to the places left by the last case above: yes goes from (294, 540) by (-30,
    // 190) to (264, 730), no from (484, 540) by (30, 160) to (514, 700). Reordering the cases
    // changes these results.
    m_prompt->setYesButton("08_ui/03_selectPage/chose/human.png", engine::Vec2(-30.0f, 190.0f));
    m_prompt->setNoButton("08_ui/03_selectPage/chose/fish.png", engine::Vec2(30.0f, 160.0f));
    EXPECT_EQ(m_prompt->getYesButton()->getSpriteFileName(), "08_ui/03_selectPage/chose/human.png");
    EXPECT_EQ(m_prompt->getYesButton()->getPosition(), engine::Vec2(264.0f, 730.0f));
    EXPECT_EQ(m_prompt->getNoButton()->getPosition(), engine::Vec2(514.0f, 700.0f));
}

} // namespace
