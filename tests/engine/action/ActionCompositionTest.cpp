#include "tests/engine/action/ActionStage.h"

#include <cmath>

#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"

using namespace engine;
using actiontest::ActionStage;

// The chains the pages build, played once here with the timings they use.
using ActionComposition = ActionStage;

namespace {

constexpr float kFrameSec = 1.0f / 60.0f;

Action* tagged(Action* action, int tag)
{
    action->setTag(tag);
    return action;
}

} // namespace

// A delayed step cancelled before its time never fires (a drag start, tag 999, dropped
// when the finger lifts first); a repeating step stopped by its tag fires no more (tag 1000).
TEST_F(ActionComposition, DelayedAndRepeatingCallsStopByTag)
{
    constexpr int kTagDragStart = 999;
    constexpr int kTagCircle = 1000;
    Node* node = addNode();
    int dragStarts = 0;
    int circleSteps = 0;
    node->runAction(
        tagged(Sequence::create({DelayTime::create(0.2f), CallFunc::create([&] { ++dragStarts; })}),
               kTagDragStart));
    node->runAction(
        tagged(RepeatForever::create(Sequence::create(
                   {DelayTime::create(0.1f), CallFunc::create([&] { ++circleSteps; })})),
               kTagCircle));
    steps(10, kFrameSec); // 0.15 s
    node->stopActionByTag(kTagDragStart);
    steps(60, kFrameSec);
    EXPECT_EQ(dragStarts, 0);
    EXPECT_EQ(circleSteps, 11); // 1.15 s of 0.1 s rounds
    node->stopActionByTag(kTagCircle);
    steps(60, kFrameSec);
    EXPECT_EQ(circleSteps, 11);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Bobbing and jumping repeat for ever without drifting: every round returns exactly to
// where it began, and no round goes higher than one jump.
TEST_F(ActionComposition, BobbingAndJumpingDoNotDrift)
{
    const Vec2 base(200, 300);
    Node* bob = addNode(base);
    bob->runAction(RepeatForever::create(Sequence::create({
        DelayTime::create(1.0f),
        MoveBy::create(0.5f, Vec2(0, 20)),
        MoveTo::create(0.5f, base),
    })));
    Node* jump = addNode(base);
    jump->runAction(tagged(RepeatForever::create(Sequence::create({
                               Repeat::create(Sequence::create({
                                                  MoveBy::create(0.05f, Vec2(0, 5)),
                                                  MoveBy::create(0.05f, Vec2(0, -5)),
                                                  MoveBy::create(0.05f, Vec2(0, 5)),
                                                  MoveBy::create(0.05f, Vec2(0, -5)),
                                              }),
                                              3),
                               DelayTime::create(3.0f),
                           })),
                           6389));
    float highest = base.y;
    float lowest = base.y;
    for (int frame = 1; frame <= 60 * 12; ++frame) {
        step(kFrameSec);
        highest = std::fmax(highest, jump->getPositionY());
        lowest = std::fmin(lowest, jump->getPositionY());
        if (frame % 120 == 1) {
            EXPECT_FLOAT_EQ(bob->getPositionY(), base.y) << "bob round start, frame " << frame;
        }
    }
    EXPECT_NEAR(highest, base.y + 5.0f, 1e-3f);
    EXPECT_NEAR(lowest, base.y, 1e-3f);
    EXPECT_FLOAT_EQ(jump->getPositionX(), base.x);
}

// The light sweep inside a clipping node: placed left, shown, swept right, hidden, then a
// pause, round after round.
TEST_F(ActionComposition, LightSweepRounds)
{
    Node* light = addNode();
    light->setVisible(false);
    light->runAction(RepeatForever::create(Sequence::create({
        Place::create(Vec2(-500, 0)),
        Show::create(),
        MoveTo::create(1.0f, Vec2(500, 0)),
        Hide::create(),
        DelayTime::create(5.0f),
    })));
    struct Sample {
        int frame; // frames of 0.5 s; frame 1 is time 0
        float x;
        bool visible;
    };
    const Sample samples[] = {
        {1, -500, true},  {2, 0, true},  {3, 500, false},  {12, 500, false},
        {13, -500, true}, {14, 0, true}, {15, 500, false}, {25, -500, true},
    };
    int frame = 0;
    for (const Sample& s : samples) {
        while (frame < s.frame) {
            step(0.5f);
            ++frame;
        }
        EXPECT_FLOAT_EQ(light->getPositionX(), s.x) << "frame " << s.frame;
        EXPECT_EQ(light->isVisible(), s.visible) << "frame " << s.frame;
    }
}

// The camera flash: shown at full opacity, faded out over 0.25 s, hidden, and the call
// 0.3 s later.
TEST_F(ActionComposition, CameraFlash)
{
    Node* flash = addNode();
    flash->setVisible(false);
    int calls = 0;
    flash->runAction(Sequence::create({
        Show::create(),
        FadeOut::create(0.25f),
        Hide::create(),
        DelayTime::create(0.3f),
        CallFunc::create([&calls] { ++calls; }),
    }));
    step(0.05f);
    EXPECT_TRUE(flash->isVisible());
    EXPECT_EQ(flash->getOpacity(), 255);
    steps(4, 0.05f); // 0.2 s
    EXPECT_TRUE(flash->isVisible());
    EXPECT_EQ(flash->getOpacity(), 51);
    step(0.05f); // 0.25 s
    EXPECT_FALSE(flash->isVisible());
    EXPECT_EQ(flash->getOpacity(), 0);
    steps(5, 0.05f); // 0.5 s
    EXPECT_EQ(calls, 0);
    step(0.05f); // 0.55 s
    EXPECT_EQ(calls, 1);
    steps(5, 0.05f);
    EXPECT_EQ(calls, 1);
}

// A button click: six scale steps then the call; a second click replaces the running one
// by its tag, so only the last click's call comes, and the scale ends exactly at 1.
TEST_F(ActionComposition, ButtonClickReplacesByTag)
{
    constexpr int kTagClick = 6387;
    Node* button = addNode();
    int calls = 0;
    auto click = [&] {
        button->stopActionByTag(kTagClick);
        button->runAction(tagged(Sequence::create({
                                     ScaleTo::create(0.1f, 0.9f),
                                     ScaleTo::create(0.1f, 1.1f),
                                     ScaleTo::create(0.1f, 0.95f),
                                     ScaleTo::create(0.1f, 1.05f),
                                     ScaleTo::create(0.1f, 0.98f),
                                     ScaleTo::create(0.1f, 1.0f),
                                     CallFunc::create([&calls] { ++calls; }),
                                 }),
                                 kTagClick));
    };
    click();
    steps(20, kFrameSec);
    click();
    steps(36, kFrameSec);
    EXPECT_EQ(calls, 0);
    step(kFrameSec); // 0.6 s after the second click
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(button->getScale(), 1.0f);
    steps(30, kFrameSec);
    EXPECT_EQ(calls, 1);
}

// A dialog closing: fading while it shrinks under back-in, which first swells a little.
TEST_F(ActionComposition, DialogCloseFadesWhileShrinking)
{
    Node* dialog = addNode();
    dialog->runAction(Spawn::create({
        FadeOut::create(0.5f),
        EaseBackIn::create(ScaleTo::create(0.5f, 0.0f)),
    }));
    float largest = 1.0f;
    for (int i = 0; i < 31; ++i) {
        step(kFrameSec);
        largest = std::fmax(largest, dialog->getScale());
    }
    EXPECT_GT(largest, 1.05f);
    EXPECT_EQ(dialog->getScale(), 0.0f);
    EXPECT_EQ(dialog->getOpacity(), 0);
    EXPECT_EQ(dialog->getNumberOfRunningActions(), 0u);
}

// The falling cucumber: a springy hop, a fall at 800 units a second to below the screen,
// the call, and the node removes itself.
TEST_F(ActionComposition, FallingCucumberRemovesItself)
{
    const Vec2 start(100, 300);
    const float hopTop = start.y + 60.0f;
    const float fallSec = (hopTop + 100.0f) / 800.0f;
    Node* cucumber = addNode(start);
    cucumber->retain();
    int landed = 0;
    cucumber->runAction(Sequence::create({
        EaseBackOut::create(MoveBy::create(0.2f, Vec2(0, 60))),
        MoveTo::create(fallSec, Vec2(start.x, -100)),
        CallFunc::create([&landed] { ++landed; }),
        RemoveSelf::create(),
    }));
    float highest = start.y;
    int frames = 0;
    while (cucumber->getParent() && frames < 200) {
        step(kFrameSec);
        ++frames;
        highest = std::fmax(highest, cucumber->getPositionY());
    }
    EXPECT_GT(highest, hopTop) << "back-out overshoots the hop";
    EXPECT_EQ(cucumber->getPosition(), Vec2(start.x, -100));
    EXPECT_EQ(landed, 1);
    // 0.2 s + 0.575 s is frame 47.5 at 60 a second: the 48th step after the first.
    EXPECT_EQ(frames, 48);
    EXPECT_EQ(cucumber->getNumberOfRunningActions(), 0u);
    cucumber->release();
}

// The facial fade: 50 calls 0.04 s apart, then the last call; stopping it by tag halfway
// stops both.
TEST_F(ActionComposition, FacialFadeCountsFiftyThenFinishes)
{
    constexpr int kTagFacialFade = 1001;
    struct Case {
        const char* name;
        int framesBeforeStop; // -1: not stopped
        int expectedSteps;
        int expectedFinish;
    };
    const Case cases[] = {
        {"played out", -1, 50, 1},
        {"stopped after 1 s", 61, 25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* face = addNode();
        int fadeSteps = 0;
        int finished = 0;
        face->runAction(
            tagged(Sequence::create({
                       Repeat::create(Sequence::create({
                                          DelayTime::create(0.04f),
                                          CallFunc::create([&fadeSteps] { ++fadeSteps; }),
                                      }),
                                      50),
                       CallFunc::create([&finished] { ++finished; }),
                   }),
                   kTagFacialFade));
        if (c.framesBeforeStop >= 0) {
            steps(c.framesBeforeStop, kFrameSec);
            face->stopActionByTag(kTagFacialFade);
        }
        steps(150, kFrameSec);
        EXPECT_EQ(fadeSteps, c.expectedSteps);
        EXPECT_EQ(finished, c.expectedFinish);
        face->removeFromParent();
    }
}

// A curve path played for ever: every round starts again at the placed point.
TEST_F(ActionComposition, CurvePathRounds)
{
    const Vec2 p0(0, 0);
    const BezierConfig first{Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)};
    const BezierConfig second{Vec2(100, -100), Vec2(0, -100), Vec2(0, 0)};
    Node* node = addNode(Vec2(50, 50));
    node->runAction(RepeatForever::create(Sequence::create({
        Place::create(p0),
        BezierTo::create(1.0f, first),
        BezierTo::create(1.0f, second),
    })));
    step(0.5f);
    EXPECT_EQ(node->getPosition(), p0);
    step(0.5f);
    EXPECT_NEAR(node->getPositionY(), 75.0f, 1e-3f);
    step(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
    step(0.5f);
    EXPECT_NEAR(node->getPositionY(), -75.0f, 1e-3f);
    step(0.5f);
    EXPECT_EQ(node->getPosition(), p0);
    step(0.5f);
    EXPECT_NEAR(node->getPositionX(), 50.0f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 75.0f, 1e-3f);
}

// The scroll settle: overshoot under sine-in, settle under sine-out, then the call; a new
// settle replaces the running one by its tag and the replaced call never comes.
TEST_F(ActionComposition, ScrollSettleReplacesByTag)
{
    constexpr int kTagScroll = 3101;
    Node* content = addNode();
    std::vector<int> settled;
    auto settle = [&](float overshoot, float target, int id) {
        content->stopActionByTag(kTagScroll);
        content->runAction(tagged(Sequence::create({
                                      EaseSineIn::create(MoveTo::create(0.1f, Vec2(overshoot, 0))),
                                      EaseSineOut::create(MoveTo::create(0.3f, Vec2(target, 0))),
                                      CallFunc::create([&settled, id] { settled.push_back(id); }),
                                  }),
                                  kTagScroll));
    };
    settle(-120.0f, -100.0f, 1);
    steps(12, kFrameSec);
    EXPECT_LT(content->getPositionX(), -100.0f) << "past the target on the way back";
    settle(20.0f, 0.0f, 2);
    steps(24, kFrameSec); // the first counts as time 0: 0.4 s is the 25th
    EXPECT_TRUE(settled.empty());
    step(kFrameSec);
    EXPECT_EQ(settled, std::vector<int>{2});
    EXPECT_EQ(content->getPositionX(), 0.0f);
    steps(30, kFrameSec);
    EXPECT_EQ(settled, std::vector<int>{2});
}

// A keyframe of the older layout format: an eased spawn of move, turn, scale and fade;
// a keyframe of length 0 sets everything on the first frame.
TEST_F(ActionComposition, EasedKeyframeSpawn)
{
    auto keyframe = [](float seconds) {
        return EaseSineInOut::create(Spawn::create({
            MoveTo::create(seconds, Vec2(100, 50)),
            RotateTo::create(seconds, 90.0f),
            ScaleTo::create(seconds, 3.0f),
            FadeTo::create(seconds, 55),
        }));
    };
    Node* node = addNode();
    node->runAction(keyframe(1.0f));
    step(0.25f);
    step(0.25f); // sine in-out at 0.25 is (1 - cos(pi / 4)) / 2
    const float eased = (1.0f - std::cos(kPi / 4.0f)) / 2.0f;
    EXPECT_NEAR(node->getPositionX(), 100.0f * eased, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 90.0f * eased, 1e-3f);
    step(0.25f); // and 0.5 at the middle
    EXPECT_NEAR(node->getPositionY(), 25.0f, 1e-3f);
    EXPECT_NEAR(node->getScale(), 2.0f, 1e-4f);
    EXPECT_EQ(node->getOpacity(), 155);
    steps(2, 0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
    EXPECT_EQ(node->getRotation(), 90.0f);
    EXPECT_EQ(node->getScale(), 3.0f);
    EXPECT_EQ(node->getOpacity(), 55);

    Node* instant = addNode();
    instant->runAction(keyframe(0.0f));
    step(kFrameSec);
    EXPECT_EQ(instant->getPosition(), Vec2(100, 50));
    EXPECT_EQ(instant->getRotation(), 90.0f);
    EXPECT_EQ(instant->getOpacity(), 55);
    EXPECT_EQ(instant->getNumberOfRunningActions(), 0u);
}
