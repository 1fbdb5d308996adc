#include <algorithm>
#include <string>

#include "engine/platform/UserDefault.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "game/P011.h"
#include "tests/game/PBaseTestFixture.h"

namespace pbase_test {
namespace {

class P011Select : public PBaseFixture {
protected:
    // The select page with its real layout, run and entered.
    P011* showSelect()
    {
        engine::Scene* scene = P011::createScene(nullptr);
        if (!scene || scene->getChildren().empty()) return nullptr;
        auto* page = dynamic_cast<P011*>(scene->getChildren().front());
        m_stage->runScene(scene);
        m_stage->stepFrame();
        m_built.clear();
        return page;
    }
};

// Each entry leads to its part of the game 1 s after the touch; the dress-up entry goes
// through the choice story once it has been played.
TEST_F(P011Select, EntriesLeadToTheirPages)
{
    struct Case {
        const char* entry;
        bool choiceStoryPlayed;
        int to;
    };
    const Case cases[] = {
        {"story01", false, 2},   {"spa01", false, 3},    {"makeup01", false, 4},
        {"dressup01", false, 6}, {"dressup01", true, 5}, {"show01", false, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.choiceStoryPlayed ? ", choice story played" : ""));
        engine::UserDefault::getInstance()->setBoolForKey(P011::kChoiceStoryKey,
                                                          c.choiceStoryPlayed);
        P011* page = showSelect();
        ASSERT_NE(page, nullptr);
        KTButton* entry = page->getEntry(c.entry);
        ASSERT_NE(entry, nullptr);

        m_stage->tap(centreOf(entry));
        m_stage->stepSeconds(0.9f);
        EXPECT_TRUE(m_built.empty()) << "before 1 s";
        m_stage->stepSeconds(0.2f);
        ASSERT_EQ(m_built.size(), 1u);
        EXPECT_EQ(m_built[0].number, c.to);
        EXPECT_EQ(m_built[0].data, 0);
        m_stage->stepSeconds(1.0f); // past the fade to the next page
    }
    EXPECT_EQ(P011::targetOfEntry("bg"), 0);
}

// Touches in quick succession ask for one page change: on the same entry, and on another
// entry before the first one's page change.
TEST_F(P011Select, QuickTouchesChangeThePageOnce)
{
    struct Case {
        const char* name;
        const char* first;
        const char* second;
        int to;
    };
    const Case cases[] = {
        {"the same entry twice", "spa01", "spa01", 3},
        {"another entry meanwhile", "spa01", "makeup01", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P011* page = showSelect();
        ASSERT_NE(page, nullptr);
        KTButton* first = page->getEntry(c.first);
        KTButton* second = page->getEntry(c.second);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);

        m_stage->tap(centreOf(first));
        m_stage->tap(centreOf(second));
        m_stage->stepSeconds(0.3f);
        m_stage->tap(centreOf(second));
        m_stage->stepSeconds(2.0f);
        ASSERT_EQ(m_built.size(), 1u);
        EXPECT_EQ(m_built[0].number, c.to);
    }
}

// The layout's entry sprites give way to buttons of the same picture and name, at the same
// place, bobbing above it: d seconds up by 5 d, d seconds back, with d between 1.0 and 2.0 s
// drawn for each entry.
TEST_F(P011Select, EntriesBobAboveTheirPlaces)
{
    P011* page = showSelect();
    ASSERT_NE(page, nullptr);
    KTLayerJson* layout = page->getSceneLayout();
    ASSERT_NE(layout, nullptr);

    struct Track {
        KTButton* button = nullptr;
        engine::Vec2 place;
        float highest = 0.0f;     // the largest rise seen
        float highestAt = 0.0f;   // seconds after the start when it was seen
        float lowestLater = 1e9f; // the smallest rise after the top was passed
    };
    Track tracks[P011::kEntryCount];
    for (int i = 0; i < P011::kEntryCount; ++i) {
        const char* name = P011::kEntryNames[i];
        SCOPED_TRACE(name);
        KTSprite* sprite = layout->getSubSprite(name);
        KTButton* button = page->getEntry(name);
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(sprite->isVisible());
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->getName(), name);
        EXPECT_EQ(button->getSpriteFileName(), sprite->getSpriteFileName());
        EXPECT_EQ(button->getParent(), layout);
        EXPECT_EQ(button->getLocalZOrder(), P011::kZEntry);
        tracks[i].button = button;
        tracks[i].place = sprite->getPosition();
    }

    // Start of the bob: one frame has passed since the page was made.
    float t = test::TestStage::kFrameSec;
    for (; t < 4.2f; t += test::TestStage::kFrameSec) {
        m_stage->stepFrame();
        for (Track& track : tracks) {
            const engine::Vec2 at = track.button->getPosition();
            EXPECT_FLOAT_EQ(at.x, track.place.x);
            const float rise = at.y - track.place.y;
            if (rise > track.highest) {
                track.highest = rise;
                track.highestAt = t;
            } else if (t < 2.0f * track.highest / P011::kBobHeightPerSec) {
                track.lowestLater = std::min(track.lowestLater, rise);
            }
        }
    }
    bool someInBetween = false;
    for (const Track& track : tracks) {
        SCOPED_TRACE(track.button->getName());
        const float d = track.highest / P011::kBobHeightPerSec;
        EXPECT_GE(d, 1.0f - 0.02f);
        EXPECT_LE(d, 2.0f + 0.02f);
        EXPECT_NEAR(track.highestAt, d, 0.05f) << "the rise takes d seconds";
        EXPECT_NEAR(track.lowestLater, 0.0f, 0.2f) << "back to its place after 2 d";
        someInBetween = someInBetween || (d > 1.05f && d < 1.95f);
    }
    // Drawn in tenths of a second: the five entries all at 1.0 or 2.0 s would mean whole
    // seconds only.
    EXPECT_TRUE(someInBetween) << "no entry bobs at a pace between 1 and 2 s";
}

// Both opening pages are registered and come through the loading page: the select page
// after its layout has been preloaded, the welcome page with nothing to preload.
TEST_F(P011Select, OpeningPagesComeThroughTheLoadingPage)
{
    struct Case {
        const char* name;
        GameNumber number;
    };
    const Case cases[] = {{"select page", GameNumber::Menu}, {"welcome page", GameNumber::Home}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startStage(kPhoneWidth, kPhoneHeight);
        // The page's own registration instead of the recorder.
        m_recorders.erase(m_recorders.begin() + (toInt(c.number) - 1));
        Loading::s_loadingType = Loading::kTypeScene;
        ASSERT_NE(Loading::gotoScene(c.number, nullptr), nullptr);
        // The preloader's workers run on their own time: wait for them at each frame.
        KTLayerJsonPreload* preload = KTLayerJsonPreload::getInstance();
        for (float t = 0.0f; t < 4.0f; t += test::TestStage::kFrameSec) {
            ASSERT_TRUE(preload->waitForWorkers(2000));
            (void)engine::TextureCache::getInstance()->waitForLoader(2000);
            m_stage->stepFrame();
        }
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        ASSERT_NE(running, nullptr);
        ASSERT_FALSE(running->getChildren().empty());
        auto* page = dynamic_cast<PBase*>(running->getChildren().front());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getGameNumber(), c.number);
        EXPECT_FALSE(Loading::s_isLoading);
    }
}

// The select page starts without a chosen friend.
TEST_F(P011Select, EnteringForgetsTheFriend)
{
    g_flagFriend = "02";
    g_flagFriendVisible = true;
    ASSERT_NE(showSelect(), nullptr);
    EXPECT_TRUE(g_flagFriend.empty());
    EXPECT_FALSE(g_flagFriendVisible);
}

} // namespace
} // namespace pbase_test

namespace pbase_test {
namespace {

// An entry whose page is not there: the select page stays, every entry takes touches and
// bobs again, and another entry then leads on.
TEST_F(P011Select, EntriesEnabledAgainAfterAFailedChange)
{
    PLoader::ScopedOverride noSpa(GameNumber::Spa, PLoader::CreateSceneFunction(),
                                  PLoader::AsyncLoadFunction());
    P011* page = showSelect();
    ASSERT_NE(page, nullptr);
    KTButton* spa = page->getEntry("spa01");
    KTButton* story = page->getEntry("story01");
    ASSERT_NE(spa, nullptr);
    ASSERT_NE(story, nullptr);
    m_stage->tap(centreOf(spa));
    m_stage->stepSeconds(1.2f);
    EXPECT_TRUE(m_built.empty());
    EXPECT_TRUE(m_stage->logContains("no page registered for 3"));
    EXPECT_TRUE(spa->isEnabled());
    EXPECT_TRUE(story->isEnabled());
    EXPECT_GT(spa->getNumberOfRunningActions(), 0u);

    m_stage->tap(centreOf(story));
    m_stage->stepSeconds(1.2f);
    ASSERT_EQ(m_built.size(), 1u);
    EXPECT_EQ(m_built[0].number, toInt(GameNumber::Story));
}

} // namespace
} // namespace pbase_test
