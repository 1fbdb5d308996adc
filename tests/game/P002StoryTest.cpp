#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommonSound.h"
#include "bridge/JavaTransportCodes.h"
#include "engine/director/Director.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/effects/KTSkeletonDataCache.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "game/P002.h"
#include "game/TextBoxDialog.h"
#include "tests/game/P002P005Fixture.h"

namespace {

constexpr const char* kStoryVoices[] = {
    "Story:story_001", "Story:story_002", "Story:story_003",
    "Story:story_004", "Story:story_005", "Story:story_006",
};
// The fish leaps for 2 s; the box opens 1 s after the leap.
constexpr float kUntilBoxSec = 3.2f;

class P002StoryTest : public story_test::StoryPagesFixture {
protected:
    // The story page on stage, `firstEnter` as the stored flag says.
    void enterStory(bool firstEnter = true)
    {
        if (!firstEnter) storeFlag(P002::kFirstEnterKey, false);
        ASSERT_TRUE(runPage(P002::createScene(nullptr)));
        m_page = findPage();
        ASSERT_NE(m_page, nullptr);
    }

    // Steps until the speech box is up.
    void openBox()
    {
        m_stage->stepSeconds(kUntilBoxSec);
        ASSERT_NE(m_page->getTextBox(), nullptr);
    }

    void tapBox() { tapNode(m_page->getTextBox()); }

    [[nodiscard]] float layoutY() const { return m_page->getSceneLayout()->getPositionY(); }

    // The one story voice playing, or "" (and a failure) when none or several play.
    [[nodiscard]] std::string playingVoice() const
    {
        std::string playing;
        for (const char* voice : kStoryVoices) {
            if (!CommonSound::sound().isPlaying(voice)) continue;
            EXPECT_TRUE(playing.empty()) << playing << " and " << voice << " both play";
            playing = voice;
        }
        return playing;
    }

    // The view starts with the sky's top at the screen's top and ends with the sea floor at
    // its bottom; the speech box stands on the bottom edge of the visible area.
    void expectOpeningAndSinking()
    {
        const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
        KTLayerJson* layout = m_page->getSceneLayout();
        const engine::Node* sky = layout->getSubNode("sky");
        ASSERT_NE(sky, nullptr);
        const engine::Vec2 skyTop(0.0f, sky->getBoundingBox().getMaxY());
        EXPECT_NEAR(layout->convertToWorldSpace(skyTop).y, visible.getMaxY(), 0.01f);
        EXPECT_EQ(m_page->getPopupMenu(), nullptr);
        EXPECT_TRUE(layout->getSubSkeleton("ht_ani")->isVisible());
        EXPECT_FALSE(m_page->getBubbles()->isVisible());

        openBox();
        TextBoxDialog* box = m_page->getTextBox();
        EXPECT_FALSE(layout->getSubSkeleton("ht_ani")->isVisible());
        EXPECT_TRUE(m_page->getBubbles()->isVisible());
        EXPECT_EQ(box->getCurrentKey(), "story_000");
        EXPECT_EQ(playingVoice(), "Story:story_001");
        const engine::Vec2 boxCorner = box->convertToWorldSpace(engine::Vec2::ZERO);
        EXPECT_NEAR(boxCorner.x, visible.origin.x, 0.01f);
        EXPECT_NEAR(boxCorner.y, visible.origin.y - 1.0f, 0.01f);

        m_stage->stepSeconds(10.0f);
        EXPECT_NEAR(layout->convertToWorldSpace(engine::Vec2::ZERO).y, visible.origin.y, 0.01f);
    }

    P002* m_page = nullptr;

    [[nodiscard]] static P002* findPage()
    {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return nullptr;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* page = dynamic_cast<P002*>(child)) return page;
        }
        return nullptr;
    }
};

TEST_F(P002StoryTest, OpensUnderTheSkyAndSinksAfterTheLeap)
{
    enterStory();
    expectOpeningAndSinking();
}

// A tablet's visible area is shorter than the design height and starts above the window's
// bottom: the view's two heights and the box follow the visible area, not the window.
class P002TabletStoryTest : public P002StoryTest {
protected:
    P002TabletStoryTest()
    {
        m_frameWidth = 96;
        m_frameHeight = 128;
    }
};

TEST_F(P002TabletStoryTest, OpensUnderTheSkyAndSinksAfterTheLeap)
{
    enterStory();
    ASSERT_GT(engine::Director::getInstance()->getVisibleOrigin().y, 100.0f);
    expectOpeningAndSinking();
}

// Through the loading page the story layout and its fish are preloaded, then the page runs.
TEST_F(P002StoryTest, ReachedThroughTheLoadingPage)
{
    Loading::s_loadingType = Loading::kTypeScene;
    ASSERT_NE(Loading::gotoScene(GameNumber::Story, nullptr), nullptr);
    KTLayerJsonPreload* preload = KTLayerJsonPreload::getInstance();
    for (int frame = 0; frame < 600 && !(m_page = findPage()); ++frame) {
        ASSERT_TRUE(preload->waitForWorkers(2000));
        (void)engine::TextureCache::getInstance()->waitForLoader(2000);
        m_stage->stepFrame();
    }
    ASSERT_NE(m_page, nullptr);
    EXPECT_NE(
        KTSkeletonDataCache::getInstance()->getSkeletonData("01_character/skel/fish/fish.json"),
        nullptr);
    m_stage->stepSeconds(Loading::kFadeSec + kUntilBoxSec);
    ASSERT_NE(m_page->getTextBox(), nullptr);
    EXPECT_EQ(m_page->getTextBox()->getCurrentKey(), "story_000");
}

// Touched at 2 s, the first line moves on at once; its own 13 s timer must not run it a
// second time, which would throw the view back under water.
TEST_F(P002StoryTest, TouchedFirstLineIsNotAdvancedAgainByItsTimer)
{
    enterStory();
    openBox();
    m_stage->stepSeconds(2.0f);
    tapBox();
    EXPECT_EQ(m_page->getTextBox()->getCurrentKey(), "story_001");
    EXPECT_EQ(m_page->getTextBox()->getTextSprite()->getSpriteFileName(),
              "08_ui/07_story/story_001_002.png");
    EXPECT_FLOAT_EQ(layoutY(), m_page->getSeaY());

    // Past the 13 s mark: the view has risen back to the sky and the bubbles are gone.
    m_stage->stepSeconds(15.5f);
    EXPECT_EQ(m_page->getTextBox()->getCurrentKey(), "story_001");
    EXPECT_FLOAT_EQ(layoutY(), m_page->getSkyY());
    EXPECT_FALSE(m_page->getBubbles()->isVisible());
}

TEST_F(P002StoryTest, UntouchedFirstLineMovesOnAfter13Seconds)
{
    enterStory();
    openBox();
    // openBox leaves the box about 0.2 s old.
    m_stage->stepSeconds(12.6f);
    EXPECT_EQ(m_page->getTextBox()->getCurrentKey(), "story_000");
    m_stage->stepSeconds(0.4f);
    EXPECT_EQ(m_page->getTextBox()->getCurrentKey(), "story_001");
    EXPECT_FLOAT_EQ(layoutY(), m_page->getSeaY());
}

TEST_F(P002StoryTest, TwoTouchesWithin500MsAdvanceOnce)
{
    enterStory();
    openBox();
    tapBox();
    m_stage->stepSeconds(0.3f);
    tapBox();
    EXPECT_EQ(m_page->getTextBox()->getCurrentKey(), "story_001");
    m_stage->stepSeconds(0.3f);
    tapBox();
    EXPECT_EQ(m_page->getTextBox()->getCurrentKey(), "story_002");
}

// Each touch shows the next line with its speaker's talking portrait and starts its voice;
// the voice of the line touched stops. The last touch stores the told story and goes on.
TEST_F(P002StoryTest, LinesInOrderWithTheirVoicesThenTheSpa)
{
    enterStory();
    openBox();
    TextBoxDialog* box = m_page->getTextBox();
    struct Step {
        const char* key;
        const char* picture;
        int speaker;
        const char* portrait; // the speaker's picture; null for the narrator
        const char* voice;    // "" when the line is silent
    };
    // clang-format off
    const Step steps[] = {
        {"story_001", "08_ui/07_story/story_001_002.png", TextBoxDialog::kSpeakerNone, nullptr, ""},
        {"story_002", "08_ui/07_story/story_002.png", TextBoxDialog::kSpeakerLeft, "01_character/portraiture/girl_01.png", "Story:story_002"},
        {"story_003", "08_ui/07_story/story_003.png", TextBoxDialog::kSpeakerRight, "01_character/portraiture/003_01.png", "Story:story_003"},
        {"story_004", "08_ui/07_story/story_004.png", TextBoxDialog::kSpeakerLeft, "01_character/portraiture/girl_01.png", "Story:story_004"},
        {"story_005", "08_ui/07_story/story_005.png", TextBoxDialog::kSpeakerRight, "01_character/portraiture/003_01.png", "Story:story_005"},
        {"story_006", "08_ui/07_story/story_006.png", TextBoxDialog::kSpeakerNone, nullptr, "Story:story_006"},
    };
    // clang-format on
    // The narrator's first voice runs on under the second line (a touch stops the voice of
    // the touched line's key, and the first line's key has none): let it end first.
    for (int i = 0; i < 100 && CommonSound::sound().isPlaying("Story:story_001"); ++i)
        m_stage->stepSeconds(0.1f);
    ASSERT_EQ(box->getCurrentKey(), "story_000");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        m_stage->stepSeconds(0.6f);
        tapBox();
        EXPECT_EQ(box->getCurrentKey(), step.key);
        EXPECT_EQ(box->getSpeaker(), step.speaker);
        EXPECT_EQ(box->getTextSprite()->getSpriteFileName(), step.picture);
        EXPECT_EQ(playingVoice(), step.voice);
        if (step.portrait) {
            KTSprite* speaker = step.speaker == TextBoxDialog::kSpeakerLeft ? box->getLeftPeople()
                                                                            : box->getRightPeople();
            EXPECT_TRUE(speaker->isVisible());
            EXPECT_EQ(speaker->getSpriteFileName(), step.portrait);
        }
        EXPECT_TRUE(nextPages().empty());
    }

    m_stage->stepSeconds(0.6f);
    tapBox();
    EXPECT_EQ(playingVoice(), "");
    EXPECT_FALSE(box->isVisible());
    EXPECT_FALSE(storedFlag(P002::kFirstEnterKey, true));
    EXPECT_FALSE(PBase::s_isGameFirstRun);
    ASSERT_EQ(nextPages().size(), 1u);
    EXPECT_EQ(nextPages()[0].number, toInt(GameNumber::Spa));
}

// The talk happens under the sky; the narrator's last line takes the view back under water,
// 1 s after it shows, over 10 s, and the end of the story puts it there at once.
TEST_F(P002StoryTest, ViewSinksAgainForTheLastLine)
{
    enterStory();
    openBox();
    for (int i = 0; i < 5; ++i) {
        m_stage->stepSeconds(0.6f);
        tapBox();
    }
    ASSERT_EQ(m_page->getTextBox()->getCurrentKey(), "story_005");
    EXPECT_FLOAT_EQ(layoutY(), m_page->getSkyY());
    EXPECT_FALSE(m_page->getBubbles()->isVisible());

    m_stage->stepSeconds(0.6f);
    tapBox();
    ASSERT_EQ(m_page->getTextBox()->getCurrentKey(), "story_006");
    m_stage->stepSeconds(0.9f);
    EXPECT_FALSE(m_page->getBubbles()->isVisible());
    EXPECT_FLOAT_EQ(layoutY(), m_page->getSkyY());
    m_stage->stepSeconds(0.2f);
    EXPECT_TRUE(m_page->getBubbles()->isVisible());
    const float halfway = (m_page->getSkyY() + m_page->getSeaY()) / 2.0f;
    // The sea floor's height is above the sky's: sinking raises the layout.
    m_stage->stepSeconds(4.7f);
    EXPECT_LT(layoutY(), halfway);
    m_stage->stepSeconds(0.4f);
    EXPECT_GT(layoutY(), halfway);

    tapBox();
    EXPECT_FLOAT_EQ(layoutY(), m_page->getSeaY());
    EXPECT_TRUE(m_page->getBubbles()->isVisible());
}

// The three bubble effects take turns of 2 s from the start.
TEST_F(P002StoryTest, BubbleEffectsTakeTurnsEveryTwoSeconds)
{
    enterStory();
    std::vector<engine::ParticleSystem*> effects;
    for (engine::Node* holder : m_page->getBubbles()->getChildren()) {
        for (engine::Node* child : holder->getChildren()) {
            if (auto* effect = dynamic_cast<engine::ParticleSystem*>(child))
                effects.push_back(effect);
        }
    }
    ASSERT_EQ(effects.size(), 3u);
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        m_stage->stepSeconds(turn == 0 ? 0.1f : 2.0f);
        for (size_t i = 0; i < effects.size(); ++i)
            EXPECT_EQ(effects[i]->isActive(), i == static_cast<size_t>(turn % 3)) << i;
    }
}

// Once the story has been told, the skip button comes 2 s after entry and leads on.
TEST_F(P002StoryTest, SkipButtonOnlyAfterTheStoryWasTold)
{
    struct Case {
        const char* name;
        bool firstEnter;
        bool skipShown;
    };
    const Case cases[] = {{"first visit", true, false}, {"story told", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterStory(c.firstEnter);
        KTButton* skip = m_page->getNextButton();
        ASSERT_NE(skip, nullptr);
        EXPECT_EQ(skip->getSpriteFileName(), "08_ui/07_story/skip.png");
        m_stage->stepSeconds(1.9f);
        EXPECT_FALSE(skip->isVisible());
        m_stage->stepSeconds(0.2f);
        EXPECT_EQ(skip->isVisible(), c.skipShown);
        if (!c.skipShown) continue;
        tapNode(skip);
        ASSERT_EQ(nextPages().size(), 1u);
        EXPECT_EQ(nextPages()[0].number, toInt(GameNumber::Spa));
    }
}

// The time on the page is reported on leaving: 10 from 10 s, 70 from 70 s, nothing before.
TEST_F(P002StoryTest, LeavingReportsTheTimeOnThePage)
{
    struct Case {
        const char* name;
        float seconds;
        const char* event; // null: none
    };
    const Case cases[] = {
        {"9.9 s", 9.9f, nullptr},
        {"10 s", 10.05f, "recStory,10"},
        {"69.9 s", 69.9f, "recStory,10"},
        {"70 s", 70.05f, "recStory,70"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterStory(false);
        m_stage->stepSeconds(c.seconds, 0.05f);
        m_java->clearRequests();
        m_stage->runScene(engine::Scene::create());
        m_stage->stepFrame();
        std::vector<std::string> events;
        for (const JavaSideStandIn::Request& request :
             m_java->getRequests(JavaAction::kAnalyticsEvent))
            events.push_back(request.text);
        if (c.event) {
            EXPECT_EQ(events, std::vector<std::string>({c.event}));
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

} // namespace

// No spa page yet (or one that cannot be shown): the story's last line leaves the page as it
// was, with the box back and the skip button up, and the next touch is handled again.
TEST_F(P002StoryTest, LastLineWithoutANextPageLeavesThePageUsable)
{
    PLoader::ScopedOverride noSpa(GameNumber::Spa, PLoader::CreateSceneFunction(),
                                  PLoader::AsyncLoadFunction());
    enterStory();
    openBox();
    TextBoxDialog* box = m_page->getTextBox();
    for (int line = 0; line < 6; ++line) {
        m_stage->stepSeconds(0.6f);
        tapBox();
    }
    ASSERT_EQ(box->getCurrentKey(), "story_006");
    m_stage->clearLog();
    m_stage->stepSeconds(0.6f);
    tapBox();
    EXPECT_TRUE(m_stage->logContains("no page registered for 3"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(m_page->getNextButton()->isVisible());
    EXPECT_FALSE(storedFlag(P002::kFirstEnterKey, true)); // the story counts as told
    EXPECT_TRUE(nextPages().empty());
    EXPECT_FALSE(Loading::s_isLoading);

    // A touch after it is handled: the box asks again, and so does the skip button.
    m_stage->clearLog();
    m_stage->stepSeconds(0.6f);
    tapBox();
    EXPECT_TRUE(m_stage->logContains("no page registered for 3"));
    m_stage->clearLog();
    m_stage->stepSeconds(0.6f);
    tapNode(m_page->getNextButton());
    EXPECT_TRUE(m_stage->logContains("no page registered for 3"));
    EXPECT_TRUE(box->isVisible());
}
