/*
 * Follows input from the platform's push to the listeners of a running scene, with the director's
 * frame loop doing the delivery instead of a test draining the queue by hand. Each test registers
 * listeners on the scene or a child of it, pushes touches or keys, and then runs single frames.
 * Pushing alone calls nobody; the callbacks run inside the next frame, provided the loop is not
 * stopped.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/InputQueue.h"
#include "engine/event/Touch.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Director;
using engine::InputQueue;
using engine::Vec2;

// Time step handed to each frame. The tests count frames and do not wait for real time.
constexpr float kFrameSec = 1.0f / 60.0f;

// The whole path: the platform pushes, the next frame delivers to the running scene.
class FrameInput : public ::testing::Test {
protected:
    // The director and the queue are singletons, so both are reset before use to keep one test's
    // state out of the next. The frame at the end lets the scene become the running one before the
    // test body asks for it.
    void SetUp() override
    {
        Director::getInstance()->reset();
        InputQueue::getInstance()->reset();
        Director::getInstance()->setFrameSize(108.0f, 192.0f);
        Director::getInstance()->runWithScene(engine::Scene::create());
        Director::getInstance()->mainLoop(kFrameSec);
    }
    // The pool is cleared last, once both singletons have been reset.
    void TearDown() override
    {
        Director::getInstance()->reset();
        InputQueue::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
    }
};

TEST_F(FrameInput, TapAndBackKeyArriveAtTheNextFrame)
{
    engine::Scene* scene = Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    engine::Node* button = engine::Node::create();
    scene->addChild(button);

    std::vector<std::string> log;
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [&log](engine::Touch* touch, engine::Event*) {
        // Only x is logged, cut to a whole number, so 40.0f gives "began 40".
        log.push_back("began " + std::to_string(static_cast<int>(touch->getLocation().x)));
        return true;
    };
    touches->onTouchEnded = [&log](engine::Touch*, engine::Event*) { log.push_back("ended"); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches,
                                                                                          button);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [&log](engine::KeyCode code, engine::Event*) {
        if (code == engine::KeyCode::Back) log.push_back("back");
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys,
                                                                                          button);

    InputQueue::getInstance()->pushTouchesBegan({{0, Vec2(40.0f, 50.0f)}});
    EXPECT_TRUE(log.empty()); // nothing before the frame runs
    Director::getInstance()->mainLoop(kFrameSec);
    EXPECT_EQ(log, (std::vector<std::string>{"began 40"}));
    // The finger stays listed between frames until its end is delivered.
    EXPECT_EQ(InputQueue::getInstance()->getAllTouches().size(), 1u);

    InputQueue::getInstance()->pushTouchesEnded({{0, Vec2(41.0f, 50.0f)}});
    // Queued behind the touch end and delivered in the same frame, so "ended" comes before "back"
    // in the log.
    InputQueue::getInstance()->pushKeyReleased(engine::KeyCode::Back);
    Director::getInstance()->mainLoop(kFrameSec);
    EXPECT_EQ(log, (std::vector<std::string>{"began 40", "ended", "back"}));
    EXPECT_TRUE(InputQueue::getInstance()->getAllTouches().empty());
}

// A stopped frame loop delivers nothing; the input waits for the restart.
TEST_F(FrameInput, StoppedLoopHoldsInputUntilItStartsAgain)
{
    engine::Scene* scene = Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    int began = 0;
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [&began](engine::Touch*, engine::Event*) {
        ++began;
        return true;
    };
    // The listener sits on the scene itself here, not on a child.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches,
                                                                                          scene);

    Director::getInstance()->stopAnimation();
    // The push is accepted while the loop is stopped; only its delivery is held back.
    InputQueue::getInstance()->pushTouchesBegan({{0, Vec2(1.0f, 1.0f)}});
    Director::getInstance()->mainLoop(kFrameSec);
    EXPECT_EQ(began, 0);
    Director::getInstance()->startAnimation();
    Director::getInstance()->mainLoop(kFrameSec);
    // Exactly 1 shows that the held touch was neither lost nor delivered twice.
    EXPECT_EQ(began, 1);
}

} // namespace
