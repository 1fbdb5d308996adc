/*
 * Checks the test stage itself: that its clock advances exactly, that simulated input reaches
 * listeners, and that each stage has its own store. Other tests rely on these promises when they
 * step time or send touches.
 */
#include <gtest/gtest.h>

#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/platform/Clock.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Vec2;

TEST(TestStage, StepSecondsLandsExactlyOnTheClock)
{
    test::TestStage stage(72, 128);
    stage.runScene();
    const int64_t start = engine::Clock::nowMilliseconds();
    // Both differences are taken from the same start, so a rounding error in the long step would
    // also show in the second check. 25 ms is not a whole number of 60 Hz frames.
    stage.stepSeconds(90.0f);
    EXPECT_EQ(engine::Clock::nowMilliseconds() - start, 90000);
    stage.stepSeconds(0.025f);
    EXPECT_EQ(engine::Clock::nowMilliseconds() - start, 90025);
}

TEST(TestStage, TapsDragsAndKeysReachListeners)
{
    test::TestStage stage(72, 128);
    engine::Scene* scene = stage.runScene();
    std::vector<std::string> seen;

    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&](engine::Touch* t, engine::Event*) {
        seen.push_back("began " + std::to_string(static_cast<int>(t->getLocation().x)));
        return true;
    };
    touches->onTouchMoved = [&](engine::Touch*, engine::Event*) { seen.push_back("moved"); };
    touches->onTouchEnded = [&](engine::Touch* t, engine::Event*) {
        seen.push_back("ended " + std::to_string(static_cast<int>(t->getLocation().x)));
    };
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [&](engine::KeyCode code, engine::Event*) {
        if (code == engine::KeyCode::Back) seen.push_back("back");
    };
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touches, scene);
    dispatcher->addEventListenerWithSceneGraphPriority(keys, scene);

    stage.tap(Vec2(10, 20));
    // The last argument is the number of moves, so two "moved" lines are expected; the tap before
    // it gives none.
    stage.drag(Vec2(0, 0), Vec2(100, 0), 2);
    stage.pressBack();
    const std::vector<std::string> expected = {"began 10", "ended 10", "began 0", "moved",
                                               "moved",    "ended 100", "back"};
    EXPECT_EQ(seen, expected);
}

TEST(TestStage, StoreLivesInTheStagesOwnFolder)
{
    std::string folder;
    {
        test::TestStage stage(72, 128);
        folder = stage.getDataFolder();
        engine::UserDefault::getInstance()->setBoolForKey("isFirstPlay", false);
        engine::UserDefault::getInstance()->flush();
        // rfind with position 0 can match only at the start, so this tests that the store's path
        // begins with the folder.
        EXPECT_EQ(engine::UserDefault::getInstance()->getFilePath().rfind(folder, 0), 0u);
    }
    test::TestStage next(72, 128);
    EXPECT_NE(next.getDataFolder(), folder);
    // The default of true comes back only if the false written above did not reach this stage's
    // store.
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("isFirstPlay", true));
}

} // namespace
