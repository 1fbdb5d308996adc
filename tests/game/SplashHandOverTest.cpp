#include <cstdint>
#include <string>

#include "engine/platform/Clock.h"
#include "game/P001.h"
#include "game/Splash.h"
#include "tests/game/PBaseTestFixture.h"

namespace pbase_test {
namespace {

class SplashHandOver : public PBaseFixture {
protected:
    void TearDown() override
    {
        Splash::setNextSceneFactory(nullptr);
        if (m_marker) m_marker->release();
        m_marker = nullptr;
        PBaseFixture::TearDown();
    }

    // The splash stands in an empty scene for the welcome page; the preparation takes
    // `preparationMs` of program time (negative: the clock is set back by that much).
    void useMarkerScene(int64_t preparationMs)
    {
        m_marker = engine::Scene::create();
        m_marker->retain();
        Splash::setNextSceneFactory([this, preparationMs]() -> engine::Scene* {
            ++m_preparations;
            const int64_t now = engine::Clock::nowMilliseconds();
            engine::Clock::setMilliseconds(now + preparationMs);
            m_readyMs = engine::Clock::nowMilliseconds();
            return m_marker;
        });
    }

    [[nodiscard]] bool handedOver() const
    {
        return engine::Director::getInstance()->getRunningScene() == m_marker;
    }

    // Frames until the hand-over (at most `limitSec`); the program clock when it was seen.
    int64_t stepUntilHandOver(float limitSec)
    {
        for (float t = 0.0f; t < limitSec && !handedOver(); t += test::TestStage::kFrameSec)
            m_stage->stepFrame();
        return engine::Clock::nowMilliseconds();
    }

    engine::Scene* m_marker = nullptr; // retained
    int m_preparations = 0;
    int64_t m_readyMs = 0; // program clock right after the preparation
};

// The splash stays at least three seconds from its start, and never longer than three
// seconds after the welcome page is ready: a clock set back during the preparation must not
// keep the splash on screen for the size of the jump.
TEST_F(SplashHandOver, HandsOverAfterThreeSecondsOrAtOnceWhenLate)
{
    struct Case {
        const char* name;
        int64_t preparationMs;
        int64_t minWaitAfterReadyMs; // hand-over no earlier than this after the preparation
        int64_t maxWaitAfterReadyMs; // ... and no later
    };
    constexpr int64_t kFrameMs = 17;
    const Case cases[] = {
        {"ready at once", 0, 3000 - 3 * kFrameMs, 3000 + kFrameMs},
        {"ready after 1 s waits 2 more", 1000, 2000 - 3 * kFrameMs, 2000 + kFrameMs},
        {"ready after 3.5 s goes at once", 3500, 0, 2 * kFrameMs},
        {"clock set back ten minutes", -600 * 1000, 0, 3000 + kFrameMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startStage(kPhoneWidth, kPhoneHeight);
        useMarkerScene(c.preparationMs);
        m_preparations = 0;
        engine::Scene* splashScene = Splash::createScene();
        ASSERT_NE(splashScene, nullptr);
        m_stage->runScene(splashScene);

        const int64_t seenMs = stepUntilHandOver(5.0f);
        ASSERT_TRUE(handedOver());
        EXPECT_EQ(m_preparations, 1);
        EXPECT_GE(seenMs - m_readyMs, c.minWaitAfterReadyMs);
        EXPECT_LE(seenMs - m_readyMs, c.maxWaitAfterReadyMs);
        EXPECT_EQ(m_java->countRequests(JavaAction::kSplashHandOver), 1u);

        // Once only: nothing more happens after the hand-over.
        m_stage->stepSeconds(4.0f);
        EXPECT_EQ(m_java->countRequests(JavaAction::kSplashHandOver), 1u);
        EXPECT_EQ(m_preparations, 1);
        if (m_marker) m_marker->release();
        m_marker = nullptr;
    }
}

// Before the hand-over the splash is still the running scene, and the Java side has heard
// nothing yet.
TEST_F(SplashHandOver, NothingShowsBeforeThreeSeconds)
{
    useMarkerScene(0);
    m_stage->runScene(Splash::createScene());
    m_stage->stepSeconds(2.9f);
    EXPECT_FALSE(handedOver());
    EXPECT_EQ(m_java->countRequests(JavaAction::kSplashHandOver), 0u);
    m_stage->stepSeconds(0.2f);
    EXPECT_TRUE(handedOver());
}

// Without a stand-in the splash builds the welcome page itself, directly and not through the
// page registry (every registered page is a recorder here), and shows it.
TEST_F(SplashHandOver, ShowsTheWelcomePageItBuilt)
{
    m_stage->runScene(Splash::createScene());
    m_stage->stepSeconds(3.1f);
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_NE(dynamic_cast<P001*>(running->getChildren().front()), nullptr);
    EXPECT_TRUE(m_built.empty());
    EXPECT_EQ(m_java->countRequests(JavaAction::kSplashHandOver), 1u);
}

} // namespace
} // namespace pbase_test
