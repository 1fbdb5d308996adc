#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <string>

#include "app/GameNumber.h"
#include "app/Loading.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "game/P011.h"
#include "tests/app/LoadingTestFixture.h"

namespace {

using loading_test::LoadingFixture;

class LoadingFlowTest : public LoadingFixture {};

// Whether a page change asks the bridge for the "loading" video advert depends on the page
// left and the page asked for: leaving a play page (3..10) for anything but the welcome
// page, or entering a play page or the select page (3..11) from anywhere but the welcome page.
TEST_F(LoadingFlowTest, VideoAdvertIsAskedForByThePagesLeftAndEntered)
{
    struct Case {
        const char* name;
        int from, to;
        bool advert;
    };
    const Case cases[] = {
        {"welcome to story", 1, 2, false}, {"story to welcome", 2, 1, false},
        {"spa to makeup", 3, 4, true},     {"choice to welcome", 5, 1, false},
        {"story to select", 2, 11, true},  {"welcome to select", 1, 11, false},
        {"welcome to spa", 1, 3, false},   {"show human to select", 10, 11, true},
        {"select to story", 11, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTUtils::resetBridge(); // the bridge refuses a second advert within 2 s
        m_java->clearRequests();
        Loading::s_isLoading = false;
        Loading::s_lastGameNumber = c.from;

        (void)Loading::gotoScene(static_cast<GameNumber>(c.to), nullptr);

        EXPECT_EQ(m_java->countRequests(JavaAction::kRewardVideo), c.advert ? 1u : 0u);
        if (c.advert) {
            EXPECT_EQ(KTUtils::getGetFreeKey(), Loading::kAdvertKey);
        }
        EXPECT_EQ(Loading::s_lastGameNumber, c.to);
    }
}

// Pages 8 and 10 show the still people picture; every other page the animated mermaid.
// The picture stands bottom-centred in the window.
TEST_F(LoadingFlowTest, LoadingPictureFollowsTheNextPage)
{
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    for (int number = 1; number <= 11; ++number) {
        SCOPED_TRACE(number);
        Loading::s_isLoading = false; // each as if the change before it had ended
        Loading* layer = Loading::gotoScene(static_cast<GameNumber>(number), nullptr);
        ASSERT_NE(layer, nullptr);
        KTLayerJson* layout = layer->getLayout();
        ASSERT_NE(layout, nullptr);
        const bool people = number == 8 || number == 10;
        EXPECT_EQ(layout->getJsonFileName(),
                  people ? Loading::kPeopleLayout : Loading::kMermaidLayout);
        // The mermaid's timeline runs (it loops); the people picture stands still.
        EXPECT_EQ(layout->getNumberOfRunningActions() > 0, !people);
        EXPECT_FLOAT_EQ(layout->getAnchorPoint().x, 0.5f);
        EXPECT_FLOAT_EQ(layout->getAnchorPoint().y, 0.0f);
        EXPECT_FALSE(layout->isIgnoreAnchorPointForPosition());
        EXPECT_FLOAT_EQ(layout->getPosition().x, window.width * 0.5f);
        EXPECT_FLOAT_EQ(layout->getPosition().y, 0.0f);
    }
}

// A page whose preload queues nothing is built right after the release step, but the
// loading page stays until 2 s after its work began; then a 0.8 s fade brings the page.
TEST_F(LoadingFlowTest, NextPageAppearsNoEarlierThanTwoSecondsAfterTheWorkBegan)
{
    int pageData = 7;
    ASSERT_NE(Loading::gotoScene(GameNumber::Home, &pageData), nullptr);
    const int64_t start = stepUntilWorkStarts();
    ASSERT_NE(start, 0);
    EXPECT_EQ(builtCount(1), 0);

    stepUntilClock(start + 200);
    EXPECT_EQ(builtCount(1), 1);
    EXPECT_TRUE(
        m_stage->logContains("------------- LOADING: release unused resources. ------------- "));

    stepUntilClock(start + 1980); // a frame before the 2 s
    EXPECT_FALSE(inFade());
    EXPECT_NE(loadingOnStage(), nullptr);

    stepUntilClock(start + 2000);
    m_stage->stepFrame();
    EXPECT_TRUE(inFade());
    EXPECT_FALSE(Loading::s_isLoading); // cleared as the last fade starts

    m_stage->stepSeconds(Loading::kFadeSec);
    m_stage->stepFrames(2);
    EXPECT_EQ(shownPage(), pageName(1));
    ASSERT_EQ(m_built.size(), 1u);
    EXPECT_EQ(m_built[0].data, &pageData); // handed through unchanged
}

// A clock set back by an hour while loading must not keep the loading page for that hour.
TEST_F(LoadingFlowTest, ClockSetBackDoesNotStretchTheMinimumWait)
{
    ASSERT_NE(Loading::gotoScene(GameNumber::Story, nullptr), nullptr);
    const int64_t start = stepUntilWorkStarts();
    engine::Clock::setMilliseconds(start - 3600 * 1000);

    m_stage->stepSeconds(2.2f + Loading::kFadeSec);
    m_stage->stepFrames(2);
    EXPECT_EQ(shownPage(), pageName(2));
}

// Type 2: a request made while a change runs waits, and follows it once the first page has
// been handed over: both pages come, in order. Type 3: a request made while a slide is under
// way is dropped, and the first page comes.
TEST_F(LoadingFlowTest, TwoQuickRequestsByLoadingType)
{
    struct Case {
        const char* name;
        int type;
        int shown;
        int secondBuilt;
    };
    const Case cases[] = {
        {"type 2: the second request follows the first", Loading::kTypeScene, 4, 1},
        {"type 3: the second request is dropped", Loading::kTypeSlide, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stage->runScene();
        m_stage->stepFrame();
        m_built.clear();
        Loading::s_isLoading = false;
        Loading::s_loadingType = c.type;

        EXPECT_NE(Loading::gotoScene(GameNumber::Spa, nullptr), nullptr);
        m_stage->stepFrame();
        EXPECT_EQ(Loading::gotoScene(GameNumber::Makeup, nullptr), nullptr);

        std::vector<std::string> shown;
        for (int frame = 0; frame < 10 * 60; ++frame) {
            m_stage->stepFrame();
            const std::string page = shownPage();
            if (!page.empty() && (shown.empty() || shown.back() != page)) shown.push_back(page);
        }
        EXPECT_EQ(shownPage(), pageName(c.shown));
        EXPECT_EQ(shown.front(), pageName(3));
        EXPECT_EQ(loadingOnStage(), nullptr); // a reveal layer has gone again
        EXPECT_FALSE(Loading::s_isLoading);
        EXPECT_FALSE(Loading::hasWaitingRequest());
        EXPECT_EQ(builtCount(3), 1);
        EXPECT_EQ(builtCount(4), c.secondBuilt);
    }
}

// A change asked for 2.5 s after the previous one (the first loading page is about to hand
// over) is carried out once the first page has come, never lost to the hand-over.
TEST_F(LoadingFlowTest, ChangeAskedForDuringTheHandOverFollowsIt)
{
    for (float gapSec : {2.2f, 2.5f, 2.8f, 3.2f}) {
        SCOPED_TRACE(gapSec);
        m_stage->runScene();
        m_stage->stepFrame();
        m_built.clear();
        Loading::resetRunState();

        ASSERT_NE(Loading::gotoScene(GameNumber::Story, nullptr), nullptr);
        m_stage->stepSeconds(gapSec);
        (void)Loading::gotoScene(GameNumber::Menu, nullptr);
        bool storyShown = false;
        for (int frame = 0; frame < 10 * 60; ++frame) {
            m_stage->stepFrame();
            storyShown = storyShown || shownPage() == pageName(2);
        }
        EXPECT_TRUE(storyShown);
        EXPECT_EQ(shownPage(), pageName(11));
        EXPECT_EQ(builtCount(2), 1);
        EXPECT_EQ(builtCount(11), 1);
        EXPECT_EQ(loadingOnStage(), nullptr);
        EXPECT_FALSE(Loading::s_isLoading);
        EXPECT_EQ(Loading::s_shownGameNumber, 11);
    }
}

// A registered page whose scene cannot be built: the loading page goes back to the page shown
// before (rebuilt), and nothing is left swallowing touches; a later change still runs.
TEST_F(LoadingFlowTest, PageThatCannotBeBuiltLeadsBackToThePageBefore)
{
    PLoader::ScopedOverride broken(GameNumber::Spa, [](void*) -> engine::Scene* { return nullptr; },
                                   nullptr);
    Loading::s_shownGameNumber = 2;
    ASSERT_NE(Loading::gotoScene(GameNumber::Spa, nullptr), nullptr);
    m_stage->stepSeconds(5.0f);
    EXPECT_EQ(shownPage(), pageName(2));
    EXPECT_EQ(builtCount(2), 1);
    EXPECT_EQ(loadingOnStage(), nullptr);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_EQ(Loading::s_lastGameNumber, 2);
    EXPECT_TRUE(m_stage->logContains("the page cannot be built; back to page 2"));

    // The page shown is the same page that could not be built: the welcome page instead.
    Loading::s_shownGameNumber = 3;
    ASSERT_NE(Loading::gotoScene(GameNumber::Spa, nullptr), nullptr);
    m_stage->stepSeconds(5.0f);
    EXPECT_EQ(shownPage(), pageName(1));

    ASSERT_NE(Loading::gotoScene(GameNumber::Menu, nullptr), nullptr);
    m_stage->stepSeconds(5.0f);
    EXPECT_EQ(shownPage(), pageName(11));
}

// Not even the welcome page can be built: the loading layer still goes.
TEST_F(LoadingFlowTest, NoPageAtAllStillRemovesTheLoadingLayer)
{
    auto none = [](void*) -> engine::Scene* { return nullptr; };
    PLoader::ScopedOverride brokenSpa(GameNumber::Spa, none, nullptr);
    PLoader::ScopedOverride brokenHome(GameNumber::Home, none, nullptr);
    Loading::s_shownGameNumber = 1;
    ASSERT_NE(Loading::gotoScene(GameNumber::Spa, nullptr), nullptr);
    m_stage->stepSeconds(3.0f);
    EXPECT_EQ(loadingOnStage(), nullptr);
    EXPECT_FALSE(Loading::s_isLoading);
}

// Type 3: the picture slides down over the old page in 0.5 s, the scenes switch without a
// fade, and the picture slides up off the new page before it goes.
TEST_F(LoadingFlowTest, SlideCoversTheOldPageAndUncoversTheNewOne)
{
    Loading::s_loadingType = Loading::kTypeSlide;
    engine::Scene* oldPage = running();
    const float top = engine::Director::getInstance()->getWinSize().height;

    Loading* cover = Loading::gotoScene(GameNumber::Menu, nullptr);
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(cover->getLayout(), nullptr);
    EXPECT_EQ(cover->getParent(), oldPage);
    EXPECT_FLOAT_EQ(cover->getLayout()->getPosition().y, top);
    cover->retain(); // the old page goes with it

    m_stage->stepSeconds(Loading::kSlideSec);
    m_stage->stepFrames(2);
    EXPECT_FLOAT_EQ(cover->getLayout()->getPosition().y, 0.0f);
    cover->release();
    EXPECT_NE(running(), oldPage);
    EXPECT_FALSE(inFade());

    const int64_t start = stepUntilWorkStarts();
    stepUntilClock(start + 2000);
    m_stage->stepFrames(2);
    EXPECT_FALSE(inFade());
    EXPECT_EQ(shownPage(), pageName(11));
    Loading* reveal = loadingOnStage();
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(reveal->getPhase(), Loading::Phase::Reveal);
    EXPECT_TRUE(Loading::s_isLoading);

    m_stage->stepSeconds(Loading::kSlideSec);
    m_stage->stepFrames(2);
    EXPECT_EQ(loadingOnStage(), nullptr);
    EXPECT_FALSE(Loading::s_isLoading);
}

// Type 1 fades straight to the page: no loading layer, no release.
TEST_F(LoadingFlowTest, FadeTypeGoesStraightToThePage)
{
    Loading::s_loadingType = Loading::kTypeFade;
    EXPECT_EQ(Loading::gotoScene(GameNumber::Story, nullptr), nullptr);
    EXPECT_EQ(builtCount(2), 1);
    m_stage->stepSeconds(Loading::kFadeSec);
    m_stage->stepFrames(2);
    EXPECT_EQ(shownPage(), pageName(2));
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_FALSE(m_stage->logContains("LOADING: release unused resources"));
}

// A missing loading picture costs the picture, not the page change.
TEST_F(LoadingFlowTest, PageChangeRunsWithoutItsLoadingPicture)
{
    std::error_code ignored;
    std::filesystem::remove(m_root / Loading::kMermaidLayout, ignored);
    engine::FileUtils::getInstance()->purgeCachedEntries();
    for (int type : {Loading::kTypeScene, Loading::kTypeSlide}) {
        SCOPED_TRACE(type);
        Loading::s_loadingType = type;
        Loading* layer = Loading::gotoScene(GameNumber::Story, nullptr);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLayout(), nullptr);
        m_stage->stepSeconds(5.0f);
        EXPECT_EQ(shownPage(), pageName(2));
        EXPECT_FALSE(Loading::s_isLoading);
    }
}

// A number without a page changes nothing: no loading page that would stay for ever.
TEST_F(LoadingFlowTest, NumberWithoutAPageChangesNothing)
{
    engine::Scene* before = running();
    Loading::s_lastGameNumber = 3;
    EXPECT_EQ(Loading::gotoScene(static_cast<GameNumber>(12), nullptr), nullptr);
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(running(), before);
    EXPECT_EQ(Loading::s_lastGameNumber, 3);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_EQ(m_java->countRequests(JavaAction::kRewardVideo), 0u);
}

// While the picture covers the old page, nothing below it takes a touch.
TEST_F(LoadingFlowTest, LoadingLayerSwallowsTouches)
{
    Loading::s_loadingType = Loading::kTypeSlide;
    KTLayer* button = KTLayer::create();
    ASSERT_NE(button, nullptr);
    button->setContentSize(engine::Size(768.0f, 1363.0f));
    int clicks = 0;
    button->setOnClick([&clicks](engine::Node*, KTTouchEvent*) { ++clicks; });
    button->setClickAble(true);
    running()->addChild(button);
    m_stage->tap({384.0f, 600.0f});
    ASSERT_EQ(clicks, 1);

    ASSERT_NE(Loading::gotoScene(GameNumber::Spa, nullptr), nullptr);
    m_stage->stepFrame();
    m_stage->tap({384.0f, 600.0f});
    EXPECT_EQ(clicks, 1);
}

} // namespace

namespace {

// The real select page with its layout missing from the content root: no loading layer is
// left swallowing touches, and the page shown before comes back.
TEST_F(LoadingFlowTest, RealPageWhoseLayoutIsMissingLeavesNoLoadingLayer)
{
    KTUtils::start(); // the page base's banner asks the bridge for its size
    PLoader::ScopedOverride select(GameNumber::Menu, P011::createScene, P011::asyncLoadSceneResource);
    Loading::s_shownGameNumber = 2;
    ASSERT_NE(Loading::gotoScene(GameNumber::Menu, nullptr), nullptr);
    // The preloader's workers look for the missing file on their own threads: each frame
    // waits for them, as the real clock would.
    for (int frame = 0; frame < 5 * 60; ++frame) {
        ASSERT_TRUE(KTLayerJsonPreload::getInstance()->waitForWorkers(2000));
        m_stage->stepFrame();
    }
    EXPECT_TRUE(m_stage->logContains("json/selectPage.json"));
    EXPECT_EQ(loadingOnStage(), nullptr);
    EXPECT_FALSE(Loading::s_isLoading);
    EXPECT_EQ(shownPage(), pageName(2));
}

} // namespace
