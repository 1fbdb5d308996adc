/*
 * Plays keyframe timelines on real nodes of a small test stage and checks the pose, playhead and
 * callbacks frame by frame. Keys go into a track that carries an action tag, tracks go into an
 * ActionTimeline, and run() starts that on a target, which binds each track to a tagged node below
 * it. Only then does a test call play(), gotoFrameAndPlay() or gotoFrameAndPause(), since these
 * need bound nodes to show a pose. The stage is then stepped with advance() straight after a play
 * starts and with frames() from there on. The last test needs no stage and checks how a nested
 * animation is cut to its parent's length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/action/ActionTimeline.h"
#include "engine/action/InnerActionFrame.h"
#include "engine/action/Timeline.h"
#include "engine/action/TimelineFrame.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/TestStage.h"

namespace {

using namespace engine;

// Links tracks to nodes: a track made with this tag drives the node whose user data holds the same
// number. It must differ from 99, which the binding test uses as a tag that no node has.
constexpr int kTag = 7;

// The easing and the tween flag belong to the stretch from this key to the next one, so on a
// track's last key they have no visible effect. `points` matters for easing -1 only. The check
// inside is an EXPECT because an ASSERT cannot be used in a function that returns a value.
TimelineFrame* positionKey(int index, const Vec2& position, bool tween = true, int easing = 0,
                           const std::vector<Vec2>& points = {})
{
    TimelineFrame* frame = TimelineFrame::create(TimelineFrameKind::Position);
    EXPECT_TRUE(frame->setFrameIndex(index));
    frame->setVec2Value(position);
    frame->setTween(tween);
    frame->setEasing(easing, points);
    return frame;
}

// The name comes back as the first argument of the frame event callback. Several event keys may
// share one index.
TimelineFrame* eventKey(int index, const std::string& name)
{
    TimelineFrame* frame = TimelineFrame::create(TimelineFrameKind::Event);
    EXPECT_TRUE(frame->setFrameIndex(index));
    frame->setTextValue(name);
    return frame;
}

// The keys may come in any order, since addFrame() sorts them by index, and the list may be empty.
Timeline* track(int tag, const std::vector<TimelineFrame*>& frames)
{
    Timeline* timeline = Timeline::create();
    timeline->setActionTag(tag);
    for (TimelineFrame* frame : frames)
        EXPECT_TRUE(timeline->addFrame(frame));
    return timeline;
}

// A root on stage, a plain group under it and the animated node (action tag 7 in its user
// data) under the group, so binding has to search below the root's children.
class TimelinePlay : public ::testing::Test {
protected:
    // The stage has to exist first, as it supplies the scene. The root is hung under that scene
    // because its actions advance only with the stage's steps.
    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(96, 170);
        Scene* scene = m_stage->runScene();
        m_root = Node::create();
        scene->addChild(m_root);
        Node* group = Node::create();
        m_root->addChild(group);
        m_node = Node::create();
        m_node->setUserData(kTag);
        group->addChild(m_node);
    }
    // Gives back one reference for each call of run() while the stage still exists. GoogleTest
    // builds a new fixture for each test, so m_kept needs no clearing.
    void TearDown() override
    {
        for (ActionTimeline* timeline : m_kept)
            timeline->release();
        m_stage.reset();
    }

    // Runs `timeline` on the root (kept alive for inspection after it ends); the frame that
    // follows only settles the action.
    void run(ActionTimeline* timeline) { run(timeline, m_root); }
    // The reference is taken before the action starts, so a timeline that ends or is stopped can
    // still be asked for its state. Each call adds one entry, which keeps retains and releases
    // equal.
    void run(ActionTimeline* timeline, Node* target)
    {
        timeline->retain();
        m_kept.push_back(timeline);
        target->runAction(timeline);
    }
    // Steps until the playhead has moved `frames` frames after a play started this frame.
    void advance(int frames) { m_stage->stepFrames(frames + 1); }
    // For going on after advance(). The extra step that a new play needs, because its first step
    // leaves the playhead where it is, has been taken by then.
    void frames(int count) { m_stage->stepFrames(count); }

    std::unique_ptr<test::TestStage> m_stage;
    // Plain pointers into the scene tree with no reference of their own, so TearDown() does not
    // release them.
    Node* m_root = nullptr;
    Node* m_node = nullptr;
    std::vector<ActionTimeline*> m_kept; // retained
};

// Only x is listed, because y covers twice the distance (400 against 200) under the same easing
// and is checked as 2 * expectedX.
struct TweenCase {
    const char* name;
    int easing;
    // For easing -1: either four curve points including both ends, or just the two pulls between
    // them. Both forms must give the same curve.
    std::vector<Vec2> points;
    int frame;
    float expectedX; // keys: (0, 0) at frame 0, (200, 400) at frame 40
};

TEST_F(TimelinePlay, PositionTweensBetweenKeysWithItsEasing)
{
    // Linear at frame 10 is 200 * 10 / 40 = 50. At frame 20 the progress is 0.5, so sine out gives
    // 200 * sin(pi / 4), about 141.4, quadratic in gives 200 * 0.25 = 50 and cubic out gives 200 *
    // (1 - 0.125) = 175. The custom rows use frame 5 because its progress is 5 / 40 = 1/8, where
    // the curve can be solved by hand with s = 1/2.
    const std::vector<TweenCase> cases = {
        {"linear, a quarter in", 0, {}, 10, 50.0f},
        {"linear, half way", 0, {}, 20, 100.0f},
        {"linear, on the last key", 0, {}, 40, 200.0f},
        {"an unknown easing number is linear", 99, {}, 20, 100.0f},
        {"sine out, half way", 2, {}, 20, 200.0f * std::sin(0.25f * 3.14159265f)},
        {"quadratic in, half way", 4, {}, 20, 50.0f},
        {"cubic out, half way", 8, {}, 20, 200.0f * 0.875f},
        // x(s) = s^3 and y(s) = 3s - 3s^2 + s^3 for pulls (0, 1), (0, 1): x 1/8 gives y 7/8.
        {"custom, four points", -1, {{0, 0}, {0, 1}, {0, 1}, {1, 1}}, 5, 175.0f},
        {"custom, two points", -1, {{0, 1}, {0, 1}}, 5, 175.0f},
        {"custom without points is linear", -1, {}, 20, 100.0f},
    };
    for (const TweenCase& c : cases) {
        SCOPED_TRACE(c.name);
        ActionTimeline* timeline = ActionTimeline::create();
        // Longer than the last key at 40, so the play is still under way when the case for that
        // key is checked.
        timeline->setDuration(60);
        timeline->addTimeline(track(kTag, {positionKey(0, {0, 0}, true, c.easing, c.points),
                                           positionKey(40, {200, 400})}));
        run(timeline);
        timeline->gotoFrameAndPlay(0, false);
        advance(c.frame);
        EXPECT_EQ(timeline->getCurrentFrame(), c.frame);
        EXPECT_NEAR(m_node->getPositionX(), c.expectedX, 0.05f);
        EXPECT_NEAR(m_node->getPositionY(), 2.0f * c.expectedX, 0.1f);
        // The timeline has frames left at this point and would go on moving the node during the
        // next case.
        m_root->stopAllActions();
    }
}

TEST_F(TimelinePlay, HoldsKeysThatDoNotTweenAndLeavesTheNodeBeforeTheFirstKey)
{
    // A position that none of the keys has, so an untouched node can be told from one that a key
    // has set.
    m_node->setPosition(-5.0f, -5.0f);
    ActionTimeline* timeline = ActionTimeline::create();
    timeline->setDuration(30);
    // The key at 10 does not tween, so x stays 10 up to frame 19 and jumps to 100 at frame 20.
    timeline->addTimeline(track(kTag, {positionKey(10, {10, 10}, false), positionKey(20, {100, 100})}));
    run(timeline);
    timeline->gotoFrameAndPlay(0, false);

    struct Probe {
        int frame;
        Vec2 expected;
    };
    const std::vector<Probe> probes = {{5, {-5, -5}}, {10, {10, 10}}, {15, {10, 10}},
                                       {19, {10, 10}}, {20, {100, 100}}, {30, {100, 100}}};
    int at = 0;
    for (const Probe& p : probes) {
        // The first probe takes one step more, as advance() does: 5 - 0 + 1 = 6 steps reach frame
        // 5, then 10 - 5 = 5 steps reach frame 10. Probes must be in rising order and none may be
        // at frame 0, because `at` would stay 0 and the extra step would be added again.
        frames(p.frame - at + (at == 0 ? 1 : 0));
        at = p.frame;
        EXPECT_EQ(timeline->getCurrentFrame(), p.frame);
        EXPECT_EQ(m_node->getPosition(), p.expected) << "frame " << p.frame;
    }
}

TEST_F(TimelinePlay, KeysAddedOutOfOrderAreSorted)
{
    ActionTimeline* timeline = ActionTimeline::create();
    timeline->setDuration(20);
    // Adding sorts at once: the first and last key are already right before the timeline is run.
    Timeline* t = track(kTag, {positionKey(20, {200, 0}), positionKey(0, {0, 0}), positionKey(10, {50, 0})});
    ASSERT_EQ(t->getFrames().size(), 3u);
    EXPECT_EQ(t->getFirstFrame()->getFrameIndex(), 0);
    EXPECT_EQ(t->getLastFrame()->getFrameIndex(), 20);
    // Changing an index after adding is put right when the timeline starts.
    t->getFrames()[1]->setFrameIndex(30);
    // A negative index is refused and the key stays at 0. The final check relies on that, since a
    // key at -1 would shift the value at frame 10 to about 104.8.
    EXPECT_FALSE(t->getFrames()[0]->setFrameIndex(-1));
    timeline->addTimeline(t);
    run(timeline);
    // After the edit above the sorted order is 0, 20, 30, with x at 0, 200 and 50. Frame 10 is
    // therefore half way to 200. In the old order the key now at 30 would still follow the one at
    // 0 and the value would differ.
    timeline->gotoFrameAndPlay(0, 20, false);
    advance(10);
    EXPECT_NEAR(m_node->getPositionX(), 100.0f, 0.01f); // 0 -> 200 over frames 0..20
}

TEST_F(TimelinePlay, NamedRangeLoopsAndCallsLastFrameOncePerPass)
{
    ActionTimeline* timeline = ActionTimeline::create();
    timeline->setDuration(60);
    // Both ends of the stretch before the range have x 0, and the key at 60 has 999, so a playhead
    // that runs past frame 20 shows up as a value above 100.
    timeline->addTimeline(track(kTag, {positionKey(0, {0, 0}), positionKey(10, {0, 0}),
                                       positionKey(20, {100, 0}), positionKey(60, {999, 0})}));
    ASSERT_TRUE(timeline->addAnimationInfo("blink", 10, 20));
    int lastFrames = 0;
    timeline->setLastFrameCallback([&] { ++lastFrames; });
    run(timeline);
    // An unknown name is reported by the result and starts nothing; the next play is then started
    // by a known name.
    EXPECT_FALSE(timeline->play("missing", true));
    ASSERT_TRUE(timeline->play("blink", true));
    // The playhead is on the range's first frame as soon as play() returns, before a step is
    // taken.
    EXPECT_EQ(timeline->getCurrentFrame(), 10);

    advance(5);
    EXPECT_NEAR(m_node->getPositionX(), 50.0f, 0.01f);
    // Frame 20 is part of the pass: the end pose is shown for a step and the callback comes in
    // that same step, not when the next pass begins.
    frames(5);
    EXPECT_EQ(timeline->getCurrentFrame(), 20);
    EXPECT_NEAR(m_node->getPositionX(), 100.0f, 0.01f);
    EXPECT_EQ(lastFrames, 1);
    frames(1); // the next pass begins; never beyond the range
    EXPECT_EQ(timeline->getCurrentFrame(), 10);
    EXPECT_NEAR(m_node->getPositionX(), 0.0f, 0.01f);
    // A pass takes 11 steps, frames 10 to 20 inclusive. From frame 10 of the second pass, the end
    // is reached after 10, 21 and 32 steps, and 11 * 3 - 1 = 32 lands exactly on the fourth call.
    frames(11 * 3 - 1);
    EXPECT_EQ(lastFrames, 4);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_FALSE(timeline->isDone());
    EXPECT_EQ(m_root->getNumberOfRunningActions(), 1u);
}

TEST_F(TimelinePlay, OnceThroughEndsTheActionAfterOneLastFrameCall)
{
    ActionTimeline* timeline = ActionTimeline::create();
    timeline->setDuration(10);
    timeline->addTimeline(track(kTag, {positionKey(0, {0, 0}), positionKey(10, {10, 0})}));
    int lastFrames = 0;
    timeline->setLastFrameCallback([&] { ++lastFrames; });
    run(timeline);
    timeline->gotoFrameAndPlay(0, false);
    advance(10);
    EXPECT_EQ(lastFrames, 1);
    EXPECT_TRUE(timeline->isDone());
    // Being done shows in the step that reaches the end, while the removal from the node is
    // checked after further steps. Those steps must not call the callback again, and the node
    // keeps its last pose.
    frames(5);
    EXPECT_EQ(lastFrames, 1);
    EXPECT_EQ(m_root->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(m_node->getPositionX(), 10.0f);
}

TEST_F(TimelinePlay, FrameEventsFireWithTheirTextWhenReached)
{
    ActionTimeline* timeline = ActionTimeline::create();
    timeline->setDuration(30);
    // The two keys at 12 must fire in the order in which they were added, so sorting has to leave
    // equal indices in place.
    timeline->addTimeline(track(kTag, {eventKey(5, "ding"), eventKey(12, "dong"), eventKey(12, "again")}));
    std::vector<std::string> events;
    std::vector<Node*> nodes;
    timeline->setFrameEventCallback([&](const std::string& event, Node* node) {
        // Each entry notes where the playhead is at the moment of the call, for example "ding@5".
        // This is what tells a key reached exactly from one that a long step passed over.
        events.push_back(event + "@" + std::to_string(timeline->getCurrentFrame()));
        nodes.push_back(node);
    });
    run(timeline);
    timeline->gotoFrameAndPlay(0, false);
    advance(4);
    EXPECT_TRUE(events.empty());
    frames(1);
    EXPECT_EQ(events, std::vector<std::string>({"ding@5"}));
    frames(20);
    EXPECT_EQ(events, std::vector<std::string>({"ding@5", "dong@12", "again@12"}));
    // Has to be checked before the replay below, which goes on adding to `nodes`.
    EXPECT_EQ(nodes, std::vector<Node*>(3, m_node));

    // A long step passes both keys: both fire, in order.
    events.clear();
    timeline->gotoFrameAndPlay(0, false);
    // The first step of a new play leaves the playhead at 0, so the long step after it covers
    // exactly 15 / 60 s, which is 15 frames.
    m_stage->stepFrame();
    m_stage->stepFrame(15.0f / 60.0f);
    // The playhead is moved to its new place before the events go out, so the callback sees 15 for
    // each of them and not the key's own index.
    EXPECT_EQ(events, std::vector<std::string>({"ding@15", "dong@15", "again@15"}));

    // Pausing past a key shows the pose but does not fire; landing on it does.
    events.clear();
    timeline->gotoFrameAndPause(7);
    EXPECT_TRUE(events.empty());
    timeline->gotoFrameAndPause(5);
    EXPECT_EQ(events, std::vector<std::string>({"ding@5"}));
}

TEST_F(TimelinePlay, CallbacksMayStopOrReplayTheTimeline)
{
    ActionTimeline* timeline = ActionTimeline::create();
    timeline->setDuration(20);
    timeline->addTimeline(track(kTag, {eventKey(5, "stop"), positionKey(0, {0, 0}), positionKey(20, {20, 0})}));
    // A second track for the same node, so the timeline that is removed during its step has more
    // than the event's own track. Its object outlives the removal through the reference that run()
    // took.
    timeline->addTimeline(track(kTag, {positionKey(0, {0, 0}), positionKey(20, {20, 0})}));
    int calls = 0;
    timeline->setFrameEventCallback([&](const std::string&, Node*) {
        ++calls;
        m_root->stopAllActions(); // removes the running timeline from inside its own step
    });
    run(timeline);
    timeline->gotoFrameAndPlay(0, false);
    advance(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m_root->getNumberOfRunningActions(), 0u);

    ActionTimeline* replay = ActionTimeline::create();
    replay->setDuration(10);
    replay->addTimeline(track(kTag, {positionKey(0, {0, 0}), positionKey(10, {10, 0})}));
    int ends = 0;
    replay->setLastFrameCallback([&] {
        // The first two ends start the timeline again from inside the callback, and the third lets
        // it finish. The new play must win over the end being handled, or `ends` would stay at 1.
        if (++ends < 3) replay->gotoFrameAndPlay(0, false);
    });
    run(replay);
    replay->gotoFrameAndPlay(0, false);
    // Three passes of 10 frames need about 3 * 11 = 33 steps, which leaves some over for the
    // action to be removed.
    frames(40);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(m_root->getNumberOfRunningActions(), 0u);
}

TEST_F(TimelinePlay, GotoFrameAndPauseSetsThePoseAtOnce)
{
    ActionTimeline* timeline = ActionTimeline::create();
    timeline->setDuration(40);
    // Keys with no call of setFrameIndex(), like this one, `red` and `skew`, rely on a new key's
    // index being 0.
    TimelineFrame* alpha0 = TimelineFrame::create(TimelineFrameKind::Alpha);
    alpha0->setIntValue(0);
    TimelineFrame* alpha40 = TimelineFrame::create(TimelineFrameKind::Alpha);
    alpha40->setFrameIndex(40);
    alpha40->setIntValue(200);
    TimelineFrame* hidden = TimelineFrame::create(TimelineFrameKind::Visibility);
    hidden->setFrameIndex(10);
    hidden->setBoolValue(false);
    TimelineFrame* z = TimelineFrame::create(TimelineFrameKind::ZOrder);
    z->setFrameIndex(20);
    z->setIntValue(42);
    TimelineFrame* red = TimelineFrame::create(TimelineFrameKind::Color);
    red->setColorValue(Color3B(255, 0, 0));
    TimelineFrame* blue = TimelineFrame::create(TimelineFrameKind::Color);
    blue->setFrameIndex(40);
    blue->setColorValue(Color3B(0, 0, 255));
    TimelineFrame* scale = TimelineFrame::create(TimelineFrameKind::Scale);
    scale->setFrameIndex(0);
    scale->setVec2Value({1, 1});
    TimelineFrame* scale40 = TimelineFrame::create(TimelineFrameKind::Scale);
    scale40->setFrameIndex(40);
    scale40->setVec2Value({3, 5});
    TimelineFrame* skew = TimelineFrame::create(TimelineFrameKind::RotationSkew);
    skew->setVec2Value({0, 0});
    TimelineFrame* skew40 = TimelineFrame::create(TimelineFrameKind::RotationSkew);
    skew40->setFrameIndex(40);
    skew40->setVec2Value({90, 45});
    TimelineFrame* anchor = TimelineFrame::create(TimelineFrameKind::AnchorPoint);
    anchor->setFrameIndex(30);
    anchor->setVec2Value({0.25f, 0.75f});
    timeline->addTimeline(track(kTag, {alpha0, alpha40}));
    timeline->addTimeline(track(kTag, {hidden}));
    timeline->addTimeline(track(kTag, {z}));
    timeline->addTimeline(track(kTag, {red, blue}));
    timeline->addTimeline(track(kTag, {scale, scale40}));
    timeline->addTimeline(track(kTag, {skew, skew40}));
    timeline->addTimeline(track(kTag, {anchor}));
    timeline->addTimeline(track(kTag, {positionKey(0, {0, 0}), positionKey(40, {400, 0})}));
    // The tracks have no nodes until the timeline runs, so this must come before the jump that
    // sets the pose.
    run(timeline);

    // No step follows before the checks: the pose has to be in place when the call returns. Frame
    // 20 is half way for the tracks keyed at 0 and 40, past the visibility key at 10 and exactly
    // on the z-order key.
    timeline->gotoFrameAndPause(20);
    EXPECT_EQ(m_node->getPositionX(), 200.0f);
    EXPECT_EQ(m_node->getOpacity(), 100);
    EXPECT_FALSE(m_node->isVisible());
    EXPECT_EQ(m_node->getLocalZOrder(), 42);
    // Red falls and blue rises through 127.5, and both are rounded to 128 instead of being cut to
    // 127.
    EXPECT_EQ(m_node->getColor(), Color3B(128, 0, 128));
    // Each axis tweens by itself: x from 1 to 3 gives 2, y from 1 to 5 gives 3.
    EXPECT_FLOAT_EQ(m_node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(m_node->getScaleY(), 3.0f);
    EXPECT_FLOAT_EQ(m_node->getRotationSkewX(), 45.0f);
    EXPECT_FLOAT_EQ(m_node->getRotationSkewY(), 22.5f);
    EXPECT_EQ(m_node->getAnchorPoint(), Vec2(0.0f, 0.0f)); // its only key is at 30
    frames(10);
    EXPECT_EQ(timeline->getCurrentFrame(), 20); // paused stays paused
    EXPECT_FALSE(timeline->isDone());

    // Going back before a key restores the earlier key's pose.
    timeline->gotoFrameAndPause(35);
    EXPECT_EQ(m_node->getAnchorPoint(), Vec2(0.25f, 0.75f));
    timeline->gotoFrameAndPause(0);
    EXPECT_EQ(m_node->getPositionX(), 0.0f);
    EXPECT_EQ(m_node->getColor(), Color3B(255, 0, 0));
}

TEST_F(TimelinePlay, CloneRunsIndependently)
{
    ActionTimeline* original = ActionTimeline::create();
    original->setDuration(20);
    ASSERT_TRUE(original->setTimeSpeed(2.0f));
    original->addAnimationInfo("all", 0, 20);
    original->addTimeline(track(kTag, {positionKey(0, {0, 0}), positionKey(20, {200, 0})}));
    int originalEnds = 0;
    // Set before cloning on purpose: if clone() took the callback along, the copy's passes would
    // be counted here too.
    original->setLastFrameCallback([&] { ++originalEnds; });

    ActionTimeline* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDuration(), 20);
    EXPECT_EQ(copy->getTimeSpeed(), 2.0f);
    EXPECT_TRUE(copy->hasAnimationInfo("all"));
    ASSERT_EQ(copy->getTimelines().size(), 1u);
    // The copy is deep, with tracks and keys of its own. Sharing either would let the edit below
    // change the original's movement.
    EXPECT_NE(copy->getTimelines()[0], original->getTimelines()[0]);
    EXPECT_NE(copy->getTimelines()[0]->getFrames()[0], original->getTimelines()[0]->getFrames()[0]);

    // Editing the copy leaves the original alone.
    copy->getTimelines()[0]->getLastFrame()->setVec2Value({-200, 0});
    copy->removeAnimationInfo("all");
    EXPECT_TRUE(original->hasAnimationInfo("all"));

    // A second tree with the same tag, next to m_root under the scene. Each timeline searches
    // below its own target, so the equal tags do not clash.
    Node* other = Node::create();
    other->setUserData(kTag);
    Node* otherRoot = Node::create();
    otherRoot->addChild(other);
    m_root->getParent()->addChild(otherRoot);
    run(original);
    run(copy, otherRoot);
    original->gotoFrameAndPlay(0, false);
    copy->gotoFrameAndPlay(0, 20, true);
    advance(5); // speed 2: ten frames in
    // Ten of 20 frames is half way, so x is 100 here and -100 in the copy, whose last key was
    // changed to -200.
    EXPECT_NEAR(m_node->getPositionX(), 100.0f, 0.01f);
    EXPECT_NEAR(other->getPositionX(), -100.0f, 0.01f);
    // Ten steps at speed 2 are 20 more frames. The original ends after five of them and is
    // removed, while the copy passes its own end and loops.
    frames(10);
    EXPECT_EQ(originalEnds, 1); // the copy has no callback of its own
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_EQ(m_root->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(otherRoot->getNumberOfRunningActions(), 1u);
}

TEST_F(TimelinePlay, ZeroSpeedAndEmptyTimelinesAreSafe)
{
    ActionTimeline* timeline = ActionTimeline::create();
    // Zero, negative and NaN speeds are refused by the result and the old speed of 1 stays. At
    // that speed 30 frames last 0.5 s, so the timeline counts 60 frames a second.
    EXPECT_FALSE(timeline->setTimeSpeed(0.0f));
    EXPECT_FALSE(timeline->setTimeSpeed(-1.0f));
    EXPECT_FALSE(timeline->setTimeSpeed(std::nanf("")));
    EXPECT_EQ(timeline->getTimeSpeed(), 1.0f);
    EXPECT_TRUE(std::isfinite(timeline->framesToSeconds(30)));
    EXPECT_FLOAT_EQ(timeline->framesToSeconds(30), 0.5f);

    // No tracks, no duration: a play ends at once, loop or not.
    int ends = 0;
    timeline->setLastFrameCallback([&] { ++ends; });
    run(timeline);
    // With a length of 0 the loop flag does not count: the timeline is done before a step is
    // taken, and the end is still reported exactly once.
    timeline->gotoFrameAndPlay(0, true);
    EXPECT_TRUE(timeline->isDone());
    frames(3);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(m_root->getNumberOfRunningActions(), 0u);

    // Empty tracks and a zero-length looping range.
    ActionTimeline* hollow = ActionTimeline::create();
    hollow->setDuration(10);
    hollow->addTimeline(track(kTag, {}));
    // A range may start and end on the same frame, but not end before it starts.
    hollow->addAnimationInfo("point", 4, 4);
    EXPECT_FALSE(hollow->addAnimationInfo("backwards", 5, 4));
    EXPECT_FALSE(hollow->addAnimationInfo("", 0, 4));
    run(hollow);
    // Looping over a single frame would have no length to run through, so this play ends within
    // two steps in spite of the loop flag.
    ASSERT_TRUE(hollow->play("point", true));
    frames(2);
    EXPECT_EQ(m_root->getNumberOfRunningActions(), 0u);

    // A huge step in a loop lands inside the range instead of running it many times.
    ActionTimeline* looping = ActionTimeline::create();
    looping->setDuration(10);
    looping->addTimeline(track(kTag, {positionKey(0, {0, 0}), positionKey(10, {10, 0})}));
    int passes = 0;
    looping->setLastFrameCallback([&] { ++passes; });
    run(looping);
    looping->gotoFrameAndPlay(0, true);
    m_stage->stepFrame();
    // 1000 s are 60000 frames, or 6000 times the timeline's length. The callback comes once for
    // the whole step, so the work does not grow with the length of a stall.
    m_stage->stepFrame(1000.0f);
    EXPECT_EQ(passes, 1);
    EXPECT_GE(looping->getCurrentFrame(), 0);
    EXPECT_LE(looping->getCurrentFrame(), 10);
}

TEST_F(TimelinePlay, BindsByTagOnlyUnderTheTargetAndReleasesOnStop)
{
    Node* stranger = Node::create();
    stranger->setUserData(kTag);
    m_root->getParent()->addChild(stranger); // same tag, outside the target
    Node* untagged = Node::create();
    m_root->addChild(untagged);

    ActionTimeline* timeline = ActionTimeline::create();
    timeline->setDuration(10);
    Timeline* mine = track(kTag, {positionKey(0, {7, 7})});
    // No node has this tag. Such a track stays without a node and must not disturb the others when
    // the pose is set.
    Timeline* nobody = track(99, {positionKey(0, {8, 8})});
    timeline->addTimeline(mine);
    timeline->addTimeline(nobody);
    EXPECT_EQ(timeline->getTimelinesByTag(kTag), std::vector<Timeline*>({mine}));
    run(timeline);
    EXPECT_EQ(mine->getNode(), m_node);
    EXPECT_EQ(nobody->getNode(), nullptr);
    timeline->gotoFrameAndPause(0);
    EXPECT_EQ(m_node->getPosition(), Vec2(7, 7));
    EXPECT_EQ(stranger->getPosition(), Vec2(0, 0));
    EXPECT_EQ(untagged->getPosition(), Vec2(0, 0));

    // Stopping clears the link from track to node. `mine` can still be read afterwards because
    // m_kept holds the timeline.
    m_root->stopAllActions();
    EXPECT_EQ(mine->getNode(), nullptr);
}

TEST_F(TimelinePlay, TracksAndKeysCanBeEditedAfterReading)
{
    ActionTimeline* timeline = ActionTimeline::create();
    timeline->setDuration(40);
    Timeline* moves = track(kTag, {positionKey(0, {0, 0}), positionKey(10, {10, 0}),
                                   positionKey(30, {30, 0}), positionKey(40, {40, 0})});
    Timeline* events = track(kTag, {eventKey(35, "late")});
    timeline->addTimeline(moves);
    timeline->addTimeline(events);

    // The limits belong to what is kept: the keys at 10 and 30 stay, those at 0 and 40 go.
    moves->removeFramesOutside(10, 30);
    ASSERT_EQ(moves->getFrames().size(), 2u);
    EXPECT_EQ(moves->getFirstFrame()->getFrameIndex(), 10);
    EXPECT_EQ(moves->getLastFrame()->getFrameIndex(), 30);
    moves->getLastFrame()->setVec2Value({110, 0});
    // The result tells whether the track was there, so a second removal gives false.
    EXPECT_TRUE(timeline->removeTimeline(events));
    EXPECT_FALSE(timeline->removeTimeline(events));
    EXPECT_FALSE(moves->removeFrame(nullptr));

    bool fired = false;
    timeline->setFrameEventCallback([&](const std::string&, Node*) { fired = true; });
    m_node->setPosition(-1, -1);
    run(timeline);
    timeline->gotoFrameAndPlay(0, false);
    advance(5);
    EXPECT_EQ(m_node->getPosition(), Vec2(-1, -1)); // before the first remaining key
    // Frame 20 lies half way between the key at 10 with x 10 and the edited key at 30 with x 110:
    // 10 + 100 / 2 = 60.
    frames(15);
    EXPECT_NEAR(m_node->getPositionX(), 60.0f, 0.01f);
    // Runs past the end at 40, and so past frame 35, where the removed track had its event.
    frames(25);
    EXPECT_FALSE(fired);
    EXPECT_EQ(m_node->getPositionX(), 110.0f);
}

// Writes a 2 x 2 picture of one colour into the stage's folder.
std::string writePicture(const test::TestStage& stage, const std::string& name, uint8_t red)
{
    // Four bytes for each of the four pixels, and each byte holds `red`, so the other channels get
    // the same value.
    const std::vector<uint8_t> pixels(2 * 2 * 4, red);
    Image* image = Image::createWithRawData(2, 2, pixels.data());
    const std::string path = stage.getDataFolder() + "/" + name;
    // On a failure the path is still returned; the caller then stops at its own check for a null
    // sprite or texture.
    EXPECT_TRUE(image && image->saveToFile(path));
    return path;
}

TEST_F(TimelinePlay, TextureKeysSwapTheSpritesPicture)
{
    const std::string first = writePicture(*m_stage, "first.png", 40);
    const std::string second = writePicture(*m_stage, "second.png", 200);
    Sprite* sprite = Sprite::create(first);
    ASSERT_NE(sprite, nullptr);
    // The same tag as m_node, so two nodes below the root match the track: one can show a picture,
    // the other cannot.
    sprite->setUserData(kTag);
    m_root->addChild(sprite);
    Texture2D* firstTexture = sprite->getTexture();

    // Loaded ahead of time so that the key naming this path can be compared by pointer: the cache
    // must hand out the same texture again.
    Texture2D* framed = TextureCache::getInstance()->addImage(second);
    ASSERT_NE(framed, nullptr);
    // Covers one pixel of the 2 x 2 picture. The texture is the same for the path and for the
    // frame, so only the width, 2 or 1, tells which key is showing.
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(framed, Rect(0, 0, 1, 1)),
                                                    "timeline_test_frame");

    TimelineFrame* toSecond = TimelineFrame::create(TimelineFrameKind::Texture);
    toSecond->setFrameIndex(5);
    toSecond->setTextValue(second);
    TimelineFrame* toFrame = TimelineFrame::create(TimelineFrameKind::Texture);
    toFrame->setFrameIndex(10);
    toFrame->setTextValue("timeline_test_frame");
    TimelineFrame* missing = TimelineFrame::create(TimelineFrameKind::Texture);
    missing->setFrameIndex(15);
    missing->setTextValue(m_stage->getDataFolder() + "/no-such.png");

    ActionTimeline* timeline = ActionTimeline::create();
    timeline->setDuration(20);
    timeline->addTimeline(track(kTag, {toSecond, toFrame, missing}));
    run(timeline);
    timeline->gotoFrameAndPlay(0, false);
    advance(4);
    EXPECT_EQ(sprite->getTexture(), firstTexture);
    frames(1);
    EXPECT_NE(sprite->getTexture(), firstTexture);
    EXPECT_EQ(sprite->getTexture(), framed);
    EXPECT_EQ(sprite->getTextureRect().size.width, 2.0f);
    // The text of a texture key may be a file path or the name of a cached sprite frame; this step
    // reaches the key that uses a name.
    frames(5);
    EXPECT_EQ(sprite->getTexture(), framed);
    EXPECT_EQ(sprite->getTextureRect().size.width, 1.0f);
    frames(5); // a missing picture keeps the current one
    EXPECT_EQ(sprite->getTexture(), framed);
    EXPECT_EQ(m_node->getPosition(), Vec2(0, 0)); // a plain node ignores texture keys
    // The frame cache is shared by the whole process, so the entry would otherwise still be there
    // for later tests.
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("timeline_test_frame");
}

// Nested animations cut to what is left of the parent timeline.
TEST(InnerActionFrameLimit, CutsToTheParentsRemainingFrames)
{
    struct Case {
        // start and end are the nested animation's own range, frameIndex is where its key sits in
        // the parent, and expected is the end that is left after the cut.
        int start, end, frameIndex, parentDuration, expected;
    };
    // The rows follow one rule: the end is at most start + (parentDuration - frameIndex) and not
    // below start. The first gives 0 + (60 - 50) = 10, the third 10 + 30 = 40, and the fourth
    // would give -10 and is held at 0.
    const std::vector<Case> cases = {
        {0, 30, 50, 60, 10},  // 30 frames asked at 50 of 60: 10 play
        {5, 15, 0, 60, 15},   // fits
        {10, 40, 30, 60, 40}, // exactly fits
        {0, 30, 70, 60, 0},   // the key lies past the parent's end
        {8, 3, 0, 60, 8},     // a backwards range is empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(InnerActionFrame::limitEndToParent(c.start, c.end, c.frameIndex, c.parentDuration), c.expected)
            << c.start << ".." << c.end << " at " << c.frameIndex;

    InnerActionFrame* frame = InnerActionFrame::create();
    frame->setPlayMode(InnerActionFrame::PlayMode::SingleFrame);
    frame->setAnimationName("wave");
    frame->setFrameIndex(12);
    // The cast shows that clone() keeps the derived type; a plain frame would lose the play mode
    // and the animation name.
    auto* copy = dynamic_cast<InnerActionFrame*>(frame->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPlayMode(), InnerActionFrame::PlayMode::SingleFrame);
    EXPECT_EQ(copy->getAnimationName(), "wave");
    // Nothing here sets this flag directly: setAnimationName() turns it on, and the clone has to
    // carry it over.
    EXPECT_TRUE(copy->isAnimationNameUsed());
    EXPECT_EQ(copy->getFrameIndex(), 12);
    // There is no stage in this test, so it empties the pool itself. `frame` and `copy` must not
    // be used after this.
    AutoreleasePool::getInstance()->clear();
}

} // namespace
