#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommonSound.h"
#include "bridge/JavaTransportCodes.h"
#include "engine/director/Director.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "game/P005.h"
#include "game/PromptDialog.h"
#include "game/TextBoxDialog.h"
#include "tests/game/P002P005Fixture.h"
#include "widgets/QNModalDialog.h"
#include "widgets/QNPopupMenu.h"

namespace {

class P005ChoiceTest : public story_test::StoryPagesFixture {
protected:
    // The choice page on stage with page data `data`.
    void enterChoice(int data)
    {
        ASSERT_TRUE(runPage(P005::createScene(PBase::dataFromNumber(data))));
        m_page = findPage();
        ASSERT_NE(m_page, nullptr);
    }

    // A tap of the speech box after the touch throttle has passed.
    void tapBox()
    {
        m_stage->stepSeconds(0.6f);
        tapNode(m_page->getTextBox());
    }

    // Waits for the prompt's opening, then taps its yes or no picture.
    void answer(bool yes)
    {
        PromptDialog* prompt = m_page->getPrompt();
        ASSERT_NE(prompt, nullptr);
        m_stage->stepSeconds(1.0f);
        KTSprite* button = yes ? prompt->getYesButton() : prompt->getNoButton();
        m_stage->tap(button->convertToWorldSpaceAR(engine::Vec2::ZERO));
    }

    [[nodiscard]] static bool voicePlays(const std::string& key)
    {
        return CommonSound::sound().isPlaying(key);
    }

    P005* m_page = nullptr;

private:
    [[nodiscard]] static P005* findPage()
    {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* page = dynamic_cast<P005*>(child)) return page;
        }
        return nullptr;
    }
};

// The first visit: nothing but the talk (no menu, no skip); its eight lines, each with its
// speaker and voice; the fifth line moves on by itself; at the end the flags are written and
// the magic room follows.
TEST_F(P005ChoiceTest, FirstVisitTellsTheTalkAndLeadsToTheMagicRoom)
{
    enterChoice(0);
    ASSERT_NE(m_page->getPopupMenu(), nullptr);
    EXPECT_FALSE(m_page->getPopupMenu()->isVisible());
    ASSERT_NE(m_page->getSkipButton(), nullptr);
    EXPECT_FALSE(m_page->getSkipButton()->isVisible());
    EXPECT_TRUE(m_page->isFirstStory());
    TextBoxDialog* box = m_page->getTextBox();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->getCurrentKey(), "story_007");
    EXPECT_TRUE(voicePlays("DessUpSelect:story_007"));

    struct Step {
        const char* key;
        const char* picture;
        int speaker;
        const char* voice; // null: none starts
    };
    // clang-format off
    const Step before[] = {
        {"story_008", "08_ui/07_story/story_008.png", TextBoxDialog::kSpeakerLeft, "DessUpSelect:story_008"},
        {"story_009", "08_ui/07_story/story_009.png", TextBoxDialog::kSpeakerRight, "DessUpSelect:story_009"},
        {"story_010", "08_ui/07_story/story_010.png", TextBoxDialog::kSpeakerLeft, "DessUpSelect:story_010"},
        {"story_011_1", "08_ui/07_story/story_011.png", TextBoxDialog::kSpeakerRight, "DessUpSelect:story_011"},
    };
    // clang-format on
    for (const Step& step : before) {
        SCOPED_TRACE(step.key);
        tapBox();
        EXPECT_EQ(box->getCurrentKey(), step.key);
        EXPECT_EQ(box->getSpeaker(), step.speaker);
        EXPECT_EQ(box->getTextSprite()->getSpriteFileName(), step.picture);
        EXPECT_TRUE(voicePlays(step.voice));
        EXPECT_EQ(m_page->getCurrentVoice(), step.voice);
    }
    EXPECT_EQ(box->getRightPeople()->getSpriteFileName(), "01_character/portraiture/witch_01.png");
    EXPECT_EQ(box->getLeftPeople()->getSpriteFileName(), "01_character/portraiture/girl_01.png");

    // Untouched, the witch's line goes on by itself after 7 s.
    m_stage->stepSeconds(6.8f);
    EXPECT_EQ(box->getCurrentKey(), "story_011_1");
    m_stage->stepSeconds(0.3f);
    EXPECT_EQ(box->getCurrentKey(), "story_011");
    EXPECT_EQ(box->getTextSprite()->getSpriteFileName(), "08_ui/07_story/story_012.png");

    // clang-format off
    const Step after[] = {
        {"story_012", "08_ui/07_story/story_013.png", TextBoxDialog::kSpeakerLeft, "DessUpSelect:story_012"},
        {"story_013", "08_ui/07_story/story_014.png", TextBoxDialog::kSpeakerRight, "DessUpSelect:story_013"},
    };
    // clang-format on
    for (const Step& step : after) {
        SCOPED_TRACE(step.key);
        tapBox();
        EXPECT_EQ(box->getCurrentKey(), step.key);
        EXPECT_EQ(box->getTextSprite()->getSpriteFileName(), step.picture);
        EXPECT_TRUE(voicePlays(step.voice));
    }
    EXPECT_TRUE(nextPages().empty());

    tapBox();
    EXPECT_FALSE(storedFlag(P005::kChoiseFirstEnterKey, true));
    EXPECT_TRUE(storedFlag(P005::kChoiseStoryHappenedKey, false));
    EXPECT_FALSE(P005::s_isFirstRunInGame);
    EXPECT_EQ(m_page->getPrompt(), nullptr);
    ASSERT_EQ(nextPages().size(), 1u);
    EXPECT_EQ(nextPages()[0].number, toInt(GameNumber::MagicRoom));
}

// The line that goes on by itself does so once: touched before its 7 s, the timer is dropped.
TEST_F(P005ChoiceTest, TouchedWitchLineIsNotAdvancedAgainByItsTimer)
{
    enterChoice(0);
    TextBoxDialog* box = m_page->getTextBox();
    for (int i = 0; i < 4; ++i)
        tapBox();
    ASSERT_EQ(box->getCurrentKey(), "story_011_1");
    tapBox();
    ASSERT_EQ(box->getCurrentKey(), "story_011");
    tapBox();
    ASSERT_EQ(box->getCurrentKey(), "story_012");
    m_stage->stepSeconds(7.0f);
    EXPECT_EQ(box->getCurrentKey(), "story_012");
    EXPECT_EQ(box->getTextSprite()->getSpriteFileName(), "08_ui/07_story/story_013.png");
}

// From the select page (page data 0) after the talk has been told in an earlier run, the
// choice comes at once; otherwise the talk is told (again) first.
TEST_F(P005ChoiceTest, ChoiceAtOnceOnlyFromTheSelectPageAfterTheTalk)
{
    struct Case {
        const char* name;
        bool storyHappened;
        bool firstRunInGame;
        int data;
        bool choiceAtOnce;
    };
    const Case cases[] = {
        {"from the select page", true, false, 0, true},
        {"from the makeup page", true, false, 4, false},
        {"first time in this run", true, true, 0, false},
        {"talk never told", false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeFlag(P005::kChoiseStoryHappenedKey, c.storyHappened);
        storeFlag(P005::kChoiseFirstEnterKey, !c.storyHappened);
        P005::s_isFirstRunInGame = c.firstRunInGame;
        enterChoice(c.data);
        EXPECT_EQ(m_page->getTextBox()->isVisible(), !c.choiceAtOnce);
        EXPECT_EQ(m_page->getPrompt() != nullptr, c.choiceAtOnce);
        EXPECT_EQ(m_page->isFirstStory(), !c.storyHappened);
        EXPECT_EQ(m_page->getPopupMenu()->isVisible(), c.storyHappened);
        if (!c.choiceAtOnce) {
            EXPECT_EQ(m_page->getTextBox()->getCurrentKey(), "story_007");
        } else {
            EXPECT_EQ(m_page->getPrompt()->getTextSprite()->getSpriteFileName(),
                      "08_ui/03_selectPage/chose/frame.png");
            EXPECT_FALSE(m_page->getSkipButton()->isVisible());
        }
    }
}

TEST_F(P005ChoiceTest, ChoiceAnswersLeadToTheMagicRoomOrTheMermaid)
{
    struct Case {
        const char* name;
        bool yes;
        GameNumber next;
    };
    const Case cases[] = {
        {"human", true, GameNumber::MagicRoom},
        {"mermaid", false, GameNumber::DressMermaid},
    };
    storeFlag(P005::kChoiseStoryHappenedKey, true);
    storeFlag(P005::kChoiseFirstEnterKey, false);
    size_t pagesBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P005::s_isFirstRunInGame = false;
        enterChoice(0);
        answer(c.yes);
        ASSERT_EQ(nextPages().size(), pagesBefore + 1);
        EXPECT_EQ(nextPages().back().number, toInt(c.next));
        pagesBefore = nextPages().size();
        m_stage->stepSeconds(1.0f); // the fade to the next page
    }
}

// The back key neither answers nor closes the choice, nor reaches the page's menu beneath.
TEST_F(P005ChoiceTest, BackKeyDoesNothingOnTheChoice)
{
    storeFlag(P005::kChoiseStoryHappenedKey, true);
    storeFlag(P005::kChoiseFirstEnterKey, false);
    P005::s_isFirstRunInGame = false;
    enterChoice(0);
    ASSERT_TRUE(m_page->getPopupMenu()->isVisible());
    m_stage->stepSeconds(1.0f);
    m_java->clearRequests();
    m_java->setDialogPolicy(JavaSideStandIn::DialogPolicy::Silent); // the page stays either way

    m_stage->pressBack();
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(m_java->countRequests(JavaAction::kMessageYesNo), 0u);
    EXPECT_TRUE(nextPages().empty());
    PromptDialog* prompt = m_page->getPrompt();
    EXPECT_EQ(prompt->getParent(), m_page);
    EXPECT_TRUE(prompt->getDialog()->isShown());
}

// Later talks can be skipped: the box goes, its voice stops and the choice comes.
TEST_F(P005ChoiceTest, SkipEndsTheTalkWithTheChoice)
{
    storeFlag(P005::kChoiseStoryHappenedKey, true);
    storeFlag(P005::kChoiseFirstEnterKey, false);
    enterChoice(4);
    KTButton* skip = m_page->getSkipButton();
    ASSERT_TRUE(skip->isVisible());
    tapBox();
    ASSERT_TRUE(voicePlays("DessUpSelect:story_008"));

    tapNode(skip);
    EXPECT_FALSE(m_page->getTextBox()->isVisible());
    EXPECT_FALSE(voicePlays("DessUpSelect:story_008"));
    EXPECT_FALSE(skip->isVisible());
    ASSERT_NE(m_page->getPrompt(), nullptr);
    answer(false);
    ASSERT_EQ(nextPages().size(), 1u);
    EXPECT_EQ(nextPages()[0].number, toInt(GameNumber::DressMermaid));
}

// A snapshot leaves the speech box out and brings it back; a hidden box stays hidden.
TEST_F(P005ChoiceTest, SnapshotHidesTheVisibleBoxUntilItCloses)
{
    enterChoice(0);
    TextBoxDialog* box = m_page->getTextBox();
    struct Case {
        const char* name;
        bool visible;
    };
    const Case cases[] = {{"visible box", true}, {"hidden box", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->setVisible(c.visible);
        m_page->onSnapshotBefore();
        EXPECT_FALSE(box->isVisible());
        m_page->onSnapshotClosed();
        EXPECT_EQ(box->isVisible(), c.visible);
    }
}

} // namespace

// The pages after the choice are not there: the answer leaves the player on the choice page,
// the question comes back once the answered one has closed, and the menu (home) is shown.
TEST_F(P005ChoiceTest, AnswerWithoutItsPageBringsTheChoiceBack)
{
    PLoader::ScopedOverride noRoom(GameNumber::MagicRoom, PLoader::CreateSceneFunction(),
                                   PLoader::AsyncLoadFunction());
    storeFlag(P005::kChoiseStoryHappenedKey, true);
    storeFlag(P005::kChoiseFirstEnterKey, false);
    P005::s_isFirstRunInGame = false;
    enterChoice(0);
    PromptDialog* first = m_page->getPrompt();
    answer(true);
    EXPECT_TRUE(nextPages().empty());
    m_stage->stepSeconds(1.0f);
    PromptDialog* again = m_page->getPrompt();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->getParent(), m_page);
    EXPECT_TRUE(m_page->getPopupMenu()->isVisible());
    answer(false); // the mermaid's page is there
    ASSERT_EQ(nextPages().size(), 1u);
    EXPECT_EQ(nextPages()[0].number, toInt(GameNumber::DressMermaid));
}
