#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/CommonSound.h"
#include "app/GameNumber.h"
#include "app/Loading.h"
#include "bridge/KTUtils.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/TextureCache.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "tests/app/LoadingTestFixture.h"

namespace {

using loading_test::LoadingFixture;

// The preloader's two notifications, sent as the preloader sends them.
void notify(const char* name)
{
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(name, nullptr);
}

void notifyStart()
{
    notify(KTLayerJsonPreload::kStartNotification);
}

void notifyComplete()
{
    notify(KTLayerJsonPreload::kCompleteNotification);
}

class LoadingPreloadTest : public LoadingFixture {};

// The page waits for its own preloads, however long; once the last completes after the 2 s
// it is shown at once.
TEST_F(LoadingPreloadTest, PageWaitsForItsOwnPreloads)
{
    setPreload(3, [] {
        notifyStart();
        notifyStart();
    });
    ASSERT_NE(Loading::gotoScene(GameNumber::Spa, nullptr), nullptr);
    const int64_t start = stepUntilWorkStarts();
    stepUntilClock(start + 200);
    Loading* layer = loadingOnStage();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getPendingTasks(), 2);

    notifyComplete();
    stepUntilClock(start + 5000);
    EXPECT_EQ(builtCount(3), 0);
    EXPECT_FALSE(inFade());

    notifyComplete();
    EXPECT_EQ(builtCount(3), 1);
    m_stage->stepFrame();
    EXPECT_TRUE(inFade()); // past the minimum: no further wait
}

// A request someone else left in the preloader completes while the page, which queues
// nothing, loads: its completion must neither keep the loading page nor build twice.
TEST_F(LoadingPreloadTest, ForeignPreloadDoesNotHoldThePage)
{
    notifyStart(); // queued before the page change; nobody listens yet
    ASSERT_NE(Loading::gotoScene(GameNumber::Home, nullptr), nullptr);
    const int64_t start = stepUntilWorkStarts();
    stepUntilClock(start + 200);
    notifyComplete();
    Loading* layer = loadingOnStage();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getPendingTasks(), 0); // not below zero

    stepUntilClock(start + 2000);
    m_stage->stepSeconds(Loading::kFadeSec);
    m_stage->stepFrames(2);
    EXPECT_EQ(shownPage(), pageName(1));
    EXPECT_EQ(builtCount(1), 1);
}

// A request someone else queued is still in the preloader when a page that queues nothing
// loads. Waiting on the preloader's own count would wait for a completion that takes this
// layer's count from 0 to -1, never back to 0: the loading page would stay for ever.
TEST_F(LoadingPreloadTest, ForeignRequestStillInThePreloaderDoesNotHoldThePage)
{
    writeFile("json/other.json",
              R"({"Content":{"Content":{"ObjectData":{"ctype":"GameNodeObjectData",)"
              R"("Name":"Scene","Children":[]}}}})");
    Loading* layer = Loading::create(GameNumber::Home, nullptr, Loading::Phase::Load);
    ASSERT_NE(layer, nullptr);
    layer->retain();
    KTLayerJsonPreload* preload = KTLayerJsonPreload::getInstance();
    preload->asyncPreload("json/other.json", nullptr, nullptr);
    ASSERT_GT(preload->getTaskCount(), 0);

    layer->loadNextSceneResources();
    EXPECT_TRUE(layer->isNextSceneBuilt());
    EXPECT_EQ(builtCount(1), 1);

    for (int frame = 0; frame < 300 && preload->getTaskCount() > 0; ++frame) {
        ASSERT_TRUE(preload->waitForWorkers(2000));
        m_stage->stepFrame();
    }
    m_stage->stepFrames(2);
    EXPECT_EQ(builtCount(1), 1);
    EXPECT_EQ(layer->getPendingTasks(), 0);
    layer->release();
}

// A start and completion pair after the page was built (a nested layout of some request)
// takes the count 0 -> 1 -> 0 again: the page must not be built and shown a second time.
TEST_F(LoadingPreloadTest, LateStartAndCompletionBuildNoSecondPage)
{
    setPreload(5, [] { notifyStart(); });
    ASSERT_NE(Loading::gotoScene(GameNumber::Choise, nullptr), nullptr);
    const int64_t start = stepUntilWorkStarts();
    stepUntilClock(start + 200);
    notifyComplete();
    EXPECT_EQ(builtCount(5), 1);

    notifyStart();
    notifyComplete();
    EXPECT_EQ(builtCount(5), 1);

    stepUntilClock(start + 2000);
    m_stage->stepFrame();
    engine::Scene* fade = running();
    m_stage->stepSeconds(Loading::kFadeSec);
    m_stage->stepFrames(2);
    EXPECT_EQ(shownPage(), pageName(5));
    EXPECT_NE(running(), fade);
    EXPECT_FALSE(inFade()); // no second change queued behind the first

    // The loading layer has gone with its scene: its listeners went with it.
    notifyStart();
    notifyComplete();
    EXPECT_EQ(builtCount(5), 1);
}

// The page's layouts go through the real preloader; the page is built when both are in.
TEST_F(LoadingPreloadTest, PageIsBuiltWhenThePreloaderHasItsLayouts)
{
    const std::string layout =
        R"({"Content":{"Content":{"ObjectData":{"ctype":"GameNodeObjectData",)"
        R"("Name":"Scene","Children":[{"ctype":"SpriteObjectData","Name":"a",)"
        R"("FileData":{"Path":"pics/a.png"}}]}}}})";
    writeFile("json/page_a.json", layout);
    writeFile("json/page_b.json", layout);
    writePicture("pics/a.png");
    setPreload(7, [] {
        KTLayerJsonPreload::getInstance()->asyncPreload("json/page_a.json", nullptr, nullptr);
        KTLayerJsonPreload::getInstance()->asyncPreload("json/page_b.json", nullptr, nullptr);
    });
    ASSERT_NE(Loading::gotoScene(GameNumber::MagicRoom, nullptr), nullptr);
    const int64_t start = stepUntilWorkStarts();
    stepUntilClock(start + 120);
    Loading* layer = loadingOnStage();
    ASSERT_NE(layer, nullptr);

    KTLayerJsonPreload* preload = KTLayerJsonPreload::getInstance();
    for (int frame = 0; frame < 300 && builtCount(7) == 0; ++frame) {
        ASSERT_TRUE(preload->waitForWorkers(2000));
        (void)engine::TextureCache::getInstance()->waitForLoader(2000);
        m_stage->stepFrame();
    }
    EXPECT_EQ(builtCount(7), 1);
    EXPECT_EQ(layer->getPendingTasks(), 0);
    EXPECT_EQ(preload->getTaskCount(), 0);

    stepUntilClock(start + 2000);
    m_stage->stepSeconds(Loading::kFadeSec);
    m_stage->stepFrames(2);
    EXPECT_EQ(shownPage(), pageName(7));
}

// The release step drops what the old page left (its sounds, unused pictures, the last
// screenshot); then the common sounds and the next page's own are preloaded.
TEST_F(LoadingPreloadTest, ReleaseThenPreloadTheNextPagesSounds)
{
    writeSound("sound/button.mp3");          // Common:button
    writeSound("sound/sfx_shower.mp3");      // Spa:spa_001
    writeSound("sound/Voice_Nalora_10.mp3"); // Makeup:makeup_common_01
    writePicture("pics/old.png");
    const std::string oldPicture = (m_root / "pics/old.png").string();
    CommonSound::sound().preloadOne("Makeup:makeup_common_01");
    ASSERT_GE(KTUtils::getEffectIndexByKey("Voice_Nalora_10"), 0);
    ASSERT_NE(engine::TextureCache::getInstance()->addImage("pics/old.png"), nullptr);
    ASSERT_NE(engine::TextureCache::getInstance()->getTextureForKey(oldPicture), nullptr);
    ASSERT_NE(KTUtils::captureScreen(running(), false), nullptr);
    ASSERT_NE(KTUtils::getLastScreenShotImage(), nullptr);

    ASSERT_NE(Loading::gotoScene(GameNumber::Spa, nullptr), nullptr);
    const int64_t start = stepUntilWorkStarts();
    EXPECT_GE(KTUtils::getEffectIndexByKey("Voice_Nalora_10"), 0); // not before the work
    stepUntilClock(start + 200);

    EXPECT_EQ(KTUtils::getEffectIndexByKey("Voice_Nalora_10"), -1);
    EXPECT_GE(KTUtils::getEffectIndexByKey("button"), 0);
    EXPECT_GE(KTUtils::getEffectIndexByKey("sfx_shower"), 0);
    EXPECT_EQ(KTUtils::getLastScreenShotImage(), nullptr);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(oldPicture), nullptr);
}

} // namespace
