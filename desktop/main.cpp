// The desktop runner. For now it runs the engine core headless for two simulated seconds
// and reports what happened: scene start, a timed action chain, a scheduled timer, a tap.
#include <cstdio>

#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/event/InputQueue.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Scene.h"

using namespace engine;

int main()
{
    Clock::useManualTime(true);
    Director* director = Director::getInstance();
    director->setFrameSize(1080, 1920);
    director->setDesignResolutionSize(768, 1363, ResolutionPolicy::NoBorder);
    const Size visible = director->getVisibleSize();
    std::printf("play: frame 1080x1920, visible %.1f x %.1f design units\n", visible.width, visible.height);

    Scene* scene = Scene::create();
    Node* ball = Node::create();
    ball->setContentSize(Size(100, 100));
    ball->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    ball->setPosition(100, 100);
    scene->addChild(ball);
    ball->runAction(Sequence::create({
        MoveTo::create(1.0f, Vec2(384, 680)),
        CallFunc::create([ball] {
            std::printf("play: ball arrived at (%.0f, %.0f) at %lld ms\n", ball->getPositionX(),
                        ball->getPositionY(), static_cast<long long>(Clock::nowMilliseconds()));
        }),
    }));
    int ticks = 0;
    ball->schedule([&ticks](float) { ++ticks; }, 0.5f, "tick");

    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [ball](Touch* touch, Event*) {
        const Vec2 p = ball->convertToNodeSpace(touch->getLocation());
        const bool inside = Rect(Vec2::ZERO, ball->getContentSize()).containsPoint(p);
        std::printf("play: touch at (%.0f, %.0f) %s the ball\n", touch->getLocation().x,
                    touch->getLocation().y, inside ? "hit" : "missed");
        return inside;
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, ball);

    director->runWithScene(scene);
    const float dt = 1.0f / 60.0f;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame == 90) InputQueue::getInstance()->pushTouchesBegan({{0, Vec2(384, 680)}});
        if (frame == 91) InputQueue::getInstance()->pushTouchesEnded({{0, Vec2(384, 680)}});
        Clock::advanceSeconds(dt);
        director->mainLoop(dt);
    }
    std::printf("play: the half-second timer fired %d times in 2 s\n", ticks);
    director->reset();
    AutoreleasePool::getInstance()->clear();
    std::printf("play: done\n");
    return 0;
}
