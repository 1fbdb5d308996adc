/*
 * Drives the shared Director frame by frame and checks how it fits the design area to a screen,
 * swaps scenes, runs fades, stops, ends and resets. Recording scenes and nodes write their stage
 * callbacks to a log, and most scene tests compare that log with an exact sequence. Scene requests
 * are queued and carried out at the start of a later frame, so a test asks first, then steps
 * frames, then looks. Time comes from the stepped frames, 60 to the second, so durations turn into
 * exact frame counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/action/IntervalActions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/director/TransitionFade.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/InputQueue.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/StageFixture.h"

namespace {

using engine::Director;
using engine::Node;
using engine::ResolutionPolicy;
using engine::Scene;
using engine::TransitionFade;
using engine::Vec2;
using stage_test::kFrameSec;
using stage_test::RecordingNode;
using stage_test::RecordingScene;

using Lines = std::vector<std::string>;

// Matches whole entries, so looking for "late enter" is not satisfied by "late enter-finished".
bool contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class DirectorTest : public stage_test::StageFixture {
protected:
    static Director* director() { return Director::getInstance(); }
    // Steps frames until `line` shows in the log; the number of frames, or -1 after `limit`.
    static int framesUntil(const Lines& log, const std::string& line, int limit = 600)
    {
        // The log is looked at after each step, not before the first. A line that is already there
        // therefore still costs one frame and gives 1, and a result above 0 means the line was
        // found.
        for (int i = 1; i <= limit; ++i) {
            stepFrames(1);
            if (contains(log, line)) return i;
        }
        return -1;
    }
};

TEST_F(DirectorTest, DesignAreaIsFittedToTheScreenByPolicy)
{
    struct Case {
        const char* name;
        float frameW, frameH;
        ResolutionPolicy policy;
        float scaleX, scaleY;
        float visibleW, visibleH;
        float originX, originY;
        float viewportX, viewportY;
    };
    // NoBorder takes the larger of the two axis scales, ShowAll the smaller, and ExactFit one for
    // each axis. For the phone, 1080 / 768 = 1.40625 and 1920 / 1363 = 1.40866, so NoBorder uses
    // 1.40866. The visible width is then 1080 / 1.40866 = 766.688, the origin (768 - 766.688) / 2
    // = 0.656, and the viewport starts at -0.656 * 1.40866 = -0.924 pixels. For ShowAll on the
    // tablet the design width covers 768 * 1.50257 = 1153.97 pixels, leaving a bar of 191.014 on
    // either side.
    const Case cases[] = {
        {"phone, no border", 1080, 1920, ResolutionPolicy::NoBorder, 1.40866f, 1.40866f, 766.688f, 1363, 0.656f, 0,
         -0.924f, 0},
        {"tablet, no border", 1536, 2048, ResolutionPolicy::NoBorder, 2, 2, 768, 1024, 0, 169.5f, 0, -339},
        {"tall phone, no border", 720, 1600, ResolutionPolicy::NoBorder, 1.17388f, 1.17388f, 613.35f, 1363, 77.325f,
         0, -90.77f, 0},
        {"landscape, no border", 1920, 1080, ResolutionPolicy::NoBorder, 2.5f, 2.5f, 768, 432, 0, 465.5f, 0,
         -1163.75f},
        {"the design size itself", 768, 1363, ResolutionPolicy::NoBorder, 1, 1, 768, 1363, 0, 0, 0, 0},
        {"tablet, show all", 1536, 2048, ResolutionPolicy::ShowAll, 1.50257f, 1.50257f, 768, 1363, 0, 0, 191.014f, 0},
        {"tablet, exact fit", 1536, 2048, ResolutionPolicy::ExactFit, 2, 1.50257f, 768, 1363, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director()->setFrameSize(c.frameW, c.frameH);
        director()->setDesignResolutionSize(768, 1363, c.policy);
        EXPECT_NEAR(director()->getScaleX(), c.scaleX, 1e-4f);
        EXPECT_NEAR(director()->getScaleY(), c.scaleY, 1e-4f);
        EXPECT_NEAR(director()->getVisibleSize().width, c.visibleW, 1e-2f);
        EXPECT_NEAR(director()->getVisibleSize().height, c.visibleH, 1e-2f);
        EXPECT_NEAR(director()->getVisibleOrigin().x, c.originX, 1e-2f);
        EXPECT_NEAR(director()->getVisibleOrigin().y, c.originY, 1e-2f);
        EXPECT_NEAR(director()->getViewportRect().origin.x, c.viewportX, 1e-2f);
        EXPECT_NEAR(director()->getViewportRect().origin.y, c.viewportY, 1e-2f);
        // The visible area never exceeds the design area and stays centred in it.
        EXPECT_LE(director()->getVisibleSize().width, 768.0f);
        EXPECT_LE(director()->getVisibleSize().height, 1363.0f);
        const engine::Rect visible = director()->getVisibleRect();
        EXPECT_NEAR(visible.getMidX(), 384.0f, 1e-2f);
        EXPECT_NEAR(visible.getMidY(), 681.5f, 1e-2f);
        EXPECT_EQ(director()->getWinSize(), engine::Size(768, 1363));
    }
}

TEST_F(DirectorTest, ScreenCornersAreTheCornersOfTheVisibleArea)
{
    struct Case {
        const char* name;
        float frameW, frameH;
    };
    const Case cases[] = {{"phone", 1080, 1920}, {"tablet", 1536, 2048}, {"tall phone", 720, 1600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The design size and policy are not set again here, so a new frame size alone has to
        // update the scale and the visible area.
        director()->setFrameSize(c.frameW, c.frameH);
        const engine::Rect visible = director()->getVisibleRect();
        // Screen y grows downwards and design y upwards, so the screen's origin meets the smallest
        // x but the largest y of the visible area.
        const Vec2 topLeft = director()->convertScreenToDesign(Vec2(0, 0));
        const Vec2 bottomRight = director()->convertScreenToDesign(Vec2(c.frameW, c.frameH));
        EXPECT_NEAR(topLeft.x, visible.getMinX(), 1e-2f);
        EXPECT_NEAR(topLeft.y, visible.getMaxY(), 1e-2f);
        EXPECT_NEAR(bottomRight.x, visible.getMaxX(), 1e-2f);
        EXPECT_NEAR(bottomRight.y, visible.getMinY(), 1e-2f);
        const Vec2 back = director()->convertDesignToScreen(Vec2(100, 200));
        EXPECT_TRUE(director()->convertScreenToDesign(back).fuzzyEquals(Vec2(100, 200), 1e-2f));
    }
}

TEST_F(DirectorTest, UnusableSizesAndIntervalsAreRefused)
{
    // This valid size is the state that the refused calls below must leave untouched. The scale
    // stays at 1536 / 768 = 2 under NoBorder.
    director()->setFrameSize(1536, 2048);
    director()->setFrameSize(0, 2048);
    director()->setFrameSize(-5, 100);
    director()->setDesignResolutionSize(768, 0, ResolutionPolicy::ShowAll);
    director()->setAnimationInterval(0.0);
    director()->setAnimationInterval(-1.0);
    // One unusable dimension is enough to refuse the whole call: neither the usable height in (0,
    // 2048) nor the ShowAll policy passed along with the zero height is taken over.
    EXPECT_EQ(director()->getFrameSize(), engine::Size(1536, 2048));
    EXPECT_EQ(director()->getWinSize(), engine::Size(768, 1363));
    EXPECT_EQ(director()->getResolutionPolicy(), ResolutionPolicy::NoBorder);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_NEAR(director()->getScaleX(), 2.0f, 1e-5f);
}

TEST_F(DirectorTest, ProjectionMapsTheDesignAreaOntoClipSpace)
{
    // The lower left design corner goes to (-1, -1) and the upper right one to (1, 1), which fixes
    // the direction of both axes as well as the scale.
    const engine::Mat4 projection = director()->getProjectionMatrix();
    EXPECT_TRUE(projection.transformPoint(Vec2(0, 0)).fuzzyEquals(Vec2(-1, -1), 1e-5f));
    EXPECT_TRUE(projection.transformPoint(Vec2(768, 1363)).fuzzyEquals(Vec2(1, 1), 1e-5f));
}

TEST_F(DirectorTest, ADirectReplacementTakesEffectAtTheNextFrameStart)
{
    Lines& log = makeLog();
    RecordingScene* first = RecordingScene::create("first", &log);
    director()->runWithScene(first);
    // Even the first scene is merely queued by runWithScene, so nothing is running until a frame
    // has started.
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), first);
    EXPECT_EQ(log, (Lines{"first enter", "first enter-finished"}));

    log.clear();
    RecordingScene* second = RecordingScene::create("second", &log);
    int secondRuns = 0;
    // What the entering scene schedules runs from the frame after its first one.
    second->onCallback = [second, &secondRuns](const std::string& callback) {
        if (callback == "enter-finished") second->scheduleOnce([&secondRuns](float) { ++secondRuns; }, 0.0f, "prepare");
    };
    director()->replaceScene(second);
    EXPECT_EQ(director()->getRunningScene(), first);
    EXPECT_TRUE(log.empty());

    stepFrames(1);
    // The outgoing scene is taken down completely, and even freed, before the next one enters, so
    // the two are never on stage together in a direct replacement.
    EXPECT_EQ(log, (Lines{"first exit-starting", "first exit", "first cleanup", "first freed", "second enter",
                          "second enter-finished"}));
    EXPECT_EQ(director()->getRunningScene(), second);
    EXPECT_EQ(secondRuns, 0);
    stepFrames(1);
    EXPECT_EQ(secondRuns, 1);
}

TEST_F(DirectorTest, OnlyTheLastSceneAskedForBeforeAFrameRuns)
{
    Lines& log = makeLog();
    director()->runWithScene(RecordingScene::create("skipped", &log));
    // A direct replacement displaces a waiting scene that has not started yet, unlike a fade,
    // which queues up behind one.
    director()->replaceScene(RecordingScene::create("shown", &log));
    stepFrames(1);
    // The skipped one never enters; the pool frees it at the end of the frame.
    EXPECT_EQ(log, (Lines{"shown enter", "shown enter-finished", "skipped freed"}));
}

TEST_F(DirectorTest, AFadeRunsTheStageCallbacksInOrderAndTheIncomingSceneDuringIt)
{
    Lines& log = makeLog();
    director()->runWithScene(RecordingScene::create("old", &log));
    stepFrames(1);
    log.clear();

    // Built ahead, as pages do: its schedule and action wait until it enters.
    RecordingScene* incoming = RecordingScene::create("new", &log);
    int incomingTicks = 0;
    // Both the schedule and the action below are set up while the scene is off stage, and their
    // counts at the end show from which frame they began to run.
    incoming->schedule([&incomingTicks](float) { ++incomingTicks; }, "tick");
    Node* mover = Node::create();
    incoming->addChild(mover);
    mover->runAction(engine::MoveBy::create(1.6f, Vec2(96, 0)));

    TransitionFade* fade = TransitionFade::create(0.8f, incoming);
    ASSERT_NE(fade, nullptr);
    // The extra reference keeps the fade alive to the end of the test, beyond the frame in which
    // the director exchanges it for the incoming scene.
    fade->retain();
    director()->replaceScene(fade);
    // A fade counts as a transition from the moment it is asked for, before its first frame has
    // run.
    EXPECT_TRUE(director()->isInTransition());

    stepFrames(1);   // the fade starts
    // The old scene only starts to exit here. It has to stay on stage for the first half of the
    // fade, so its exit and cleanup wait for the end.
    EXPECT_EQ(log, (Lines{"old exit-starting", "new enter"}));
    EXPECT_EQ(director()->getRunningScene(), fade);
    EXPECT_FALSE(director()->getEventDispatcher()->isTouchDispatchEnabled());

    log.clear();
    std::vector<int> opacities;
    std::vector<bool> showingIncoming;
    int frames = 0;
    while (!contains(log, "new enter-finished") && frames < 200) {
        // Samples are taken before the step, so index i holds the state after i frames of fading,
        // and index 0 belongs to the start frame.
        opacities.push_back(fade->getFadeOpacity());
        showingIncoming.push_back(fade->isShowingIncoming());
        stepFrames(1);
        ++frames;
    }
    // 0.8 s at 60 frames per second, counted from the frame after the start.
    EXPECT_EQ(frames, 48);
    EXPECT_EQ(log, (Lines{"old exit", "old cleanup", "old freed", "new enter-finished"}));
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_FALSE(director()->isInTransition());
    EXPECT_TRUE(director()->getEventDispatcher()->isTouchDispatchEnabled());

    // Through black: up to opaque at the half, the old scene before it, the new one after.
    ASSERT_EQ(opacities.size(), 48u);
    // Frame 24 of 48 is the half, where the cover is opaque. At index 47 one of the 24 fade-out
    // frames is left, about 255 / 24 = 10.6, hence the bound of 15.
    EXPECT_EQ(opacities.front(), 0);
    EXPECT_EQ(opacities[24], 255);
    EXPECT_LT(opacities[47], 15);
    EXPECT_TRUE(std::is_sorted(opacities.begin(), opacities.begin() + 25));
    // Read backwards, samples 47 down to 24 must rise, which means that the opacity falls through
    // the second half.
    EXPECT_TRUE(std::is_sorted(opacities.rbegin(), opacities.rbegin() + 24));
    EXPECT_EQ(std::count(showingIncoming.begin(), showingIncoming.end(), false), 24);
    // With false sorting before true, a sorted list means a single switch. Together with the count
    // of 24 it places the switch at index 24, when the screen is fully covered.
    EXPECT_TRUE(std::is_sorted(showingIncoming.begin(), showingIncoming.end()));

    // The incoming scene ran in the start frame and in every frame of the fade.
    EXPECT_EQ(incomingTicks, 49);
    // An action's first step counts no time, so 49 steps amount to 48 / 60 = 0.8 s, half of the 96
    // units.
    EXPECT_NEAR(mover->getPosition().x, 48.0f, 0.01f);   // 0.8 s of 1.6 s
    fade->release();
}

TEST_F(DirectorTest, AChildAddedDuringAFadeFinishesEnteringWithItsScene)
{
    Lines& log = makeLog();
    director()->runWithScene(Scene::create());
    stepFrames(1);
    RecordingScene* incoming = RecordingScene::create("new", &log);
    director()->replaceScene(TransitionFade::create(0.5f, incoming));
    stepFrames(10);

    // Ten frames into a fade of 30 the scene has entered but not finished entering. A child added
    // now enters at once and must wait for its scene before it finishes.
    incoming->addChild(RecordingNode::create("late", &log));
    EXPECT_TRUE(contains(log, "late enter"));
    EXPECT_FALSE(contains(log, "late enter-finished"));
    framesUntil(log, "new enter-finished");
    const auto sceneFinished = std::find(log.begin(), log.end(), "new enter-finished");
    const auto lateFinished = std::find(log.begin(), log.end(), "late enter-finished");
    // Has to come before the comparison: a missing entry would give the end iterator, which any
    // found position precedes, and the order check would pass for nothing.
    ASSERT_NE(lateFinished, log.end());
    EXPECT_LT(sceneFinished, lateFinished);
}

TEST_F(DirectorTest, AReplacementAskedForDuringAFadeWaitsForItsEnd)
{
    Lines& log = makeLog();
    director()->runWithScene(RecordingScene::create("old", &log));
    stepFrames(1);
    director()->replaceScene(TransitionFade::create(0.5f, RecordingScene::create("middle", &log)));
    stepFrames(10);

    // The fade takes 30 frames and ten have run, so this request arrives in the middle of it.
    director()->replaceScene(RecordingScene::create("last", &log));
    EXPECT_GT(framesUntil(log, "middle enter-finished"), 0);
    EXPECT_FALSE(contains(log, "last enter"));

    log.clear();
    stepFrames(1);
    // The middle scene gets to finish entering first. The waiting replacement then goes through
    // the usual complete exchange at the start of the next frame.
    EXPECT_EQ(log, (Lines{"middle exit-starting", "middle exit", "middle cleanup", "middle freed", "last enter",
                          "last enter-finished"}));
}

// A hand-over: a fade asked for while another waits its turn (or runs) is carried out after
// it, never dropped; the waiting fades enter one after the other, in the order asked for.
TEST_F(DirectorTest, FadesAskedForWhileAnotherWaitsRunInTurn)
{
    Lines& log = makeLog();
    director()->runWithScene(RecordingScene::create("old", &log));
    stepFrames(1);
    director()->replaceScene(TransitionFade::create(0.3f, RecordingScene::create("first", &log)));
    director()->replaceScene(TransitionFade::create(0.3f, RecordingScene::create("second", &log)));
    // No frame has run since either request, so both fades are still waiting.
    EXPECT_EQ(director()->getPendingSceneCount(), 2u);
    EXPECT_GT(framesUntil(log, "first enter-finished"), 0);
    EXPECT_FALSE(contains(log, "second enter"));
    // The first fade is over, yet the director still reports a transition because the second one
    // is queued.
    EXPECT_TRUE(director()->isInTransition());

    // A third asked for during the second fade follows it.
    stepFrames(3);
    // A fade of 0.3 s takes 18 frames, so three frames on the second one is still running.
    director()->replaceScene(TransitionFade::create(0.3f, RecordingScene::create("third", &log)));
    EXPECT_GT(framesUntil(log, "second enter-finished"), 0);
    EXPECT_GT(framesUntil(log, "third enter-finished"), 0);
    EXPECT_EQ(director()->getPendingSceneCount(), 0u);
    EXPECT_FALSE(director()->isInTransition());
}

TEST_F(DirectorTest, AskingDuringAFadeForTheSceneItBringsInKeepsThatScene)
{
    Lines& log = makeLog();
    director()->runWithScene(Scene::create());
    stepFrames(1);
    RecordingScene* incoming = RecordingScene::create("new", &log);
    director()->replaceScene(TransitionFade::create(0.2f, incoming));
    stepFrames(2);
    // Queued as an ordinary replacement, this would swap the scene for itself after the fade, with
    // an exit and a cleanup that leave it stripped.
    director()->replaceScene(incoming);
    framesUntil(log, "new enter-finished");
    log.clear();
    // Two more frames give a wrongly queued replacement the time to show up in the log.
    stepFrames(2);
    EXPECT_TRUE(log.empty());   // not taken off the stage and cleaned up
    EXPECT_EQ(director()->getRunningScene(), incoming);
}

TEST_F(DirectorTest, AFadeIsRefusedWithoutAnIncomingSceneOrWithANegativeTime)
{
    // A refused fade comes back as null, and the null scene handed to replaceScene further down is
    // ignored in the same spirit, leaving the stage as it was.
    EXPECT_EQ(TransitionFade::create(0.8f, nullptr), nullptr);
    EXPECT_EQ(TransitionFade::create(-1.0f, Scene::create()), nullptr);
    director()->replaceScene(nullptr);
    stepFrames(1);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
}

// Adverts stop the loop and restart it later: nothing may run in between, and the time
// spent stopped must not be replayed.
TEST_F(DirectorTest, AStoppedLoopRunsNothingUntilItIsStarted)
{
    director()->runWithScene(Scene::create());
    stepFrames(1);
    Scene* scene = director()->getRunningScene();
    int ticks = 0;
    bool delayedFired = false;
    scene->schedule([&ticks](float) { ++ticks; }, "tick");
    int keys = 0;
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [&keys](engine::KeyCode, engine::Event*) { ++keys; };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    stepFrames(1);
    EXPECT_EQ(ticks, 1);

    director()->stopAnimation();
    // The timer, the key and the pooled node are all created while the loop is stopped, so each
    // one shows separately that a part of the frame did not run.
    scene->scheduleOnce([&delayedFired](float) { delayedFired = true; }, 0.1f, "delayed");
    engine::InputQueue::getInstance()->pushKeyReleased(engine::KeyCode::Back);
    Node* pooled = Node::create();
    // Keeps the node alive after the pool lets go of it, so that its pointer can still be looked
    // up below.
    pooled->retain();
    stepFrames(30);
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(delayedFired);
    EXPECT_EQ(keys, 0);
    EXPECT_TRUE(engine::AutoreleasePool::getInstance()->contains(pooled));

    director()->startAnimation();
    director()->mainLoop(90.0f);   // the runner's clock went on while stopped
    // One more tick, not thousands: the 90 seconds are neither replayed as frames nor handed to
    // the timer, which would otherwise have fired at 0.1 s.
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(delayedFired);    // the first frame after a restart counts no time
    EXPECT_EQ(keys, 1);
    EXPECT_FALSE(engine::AutoreleasePool::getInstance()->contains(pooled));
    // Six frames of 1/60 s add up to the timer's 0.1 s.
    stepFrames(6);
    EXPECT_TRUE(delayedFired);
    pooled->release();
}

TEST_F(DirectorTest, NoFrameRunsAfterTheEnd)
{
    director()->runWithScene(Scene::create());
    stepFrames(1);
    int ticks = 0;
    // Scheduled before the end and due in the next frame, so the count of 0 shows that ending
    // stops work already set up.
    director()->getRunningScene()->schedule([&ticks](float) { ++ticks; }, "tick");
    director()->end();
    stepFrames(5);
    EXPECT_TRUE(director()->isEnded());
    EXPECT_EQ(ticks, 0);
}

TEST_F(DirectorTest, ActionsAreSteppedBeforeEveryOtherUpdate)
{
    director()->runWithScene(Scene::create());
    stepFrames(1);
    Node* node = Node::create();
    director()->getRunningScene()->addChild(node);
    node->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    std::vector<float> seen;
    int observer = 0;
    // The int merely lends its address as the key of the update. With such a low priority the
    // observer comes ahead of ordinary updates, so a position that has already moved proves that
    // the actions went first.
    director()->getScheduler()->scheduleUpdate(&observer, -1000000, false,
                                               [node, &seen](float) { seen.push_back(node->getPositionX()); });
    stepFrames(3);
    // The action's first step counts no time; each later frame moves it by one unit, seen
    // by the observer in the same frame.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.0f, 1e-3f);
    EXPECT_NEAR(seen[1], 1.0f, 1e-3f);
    EXPECT_NEAR(seen[2], 2.0f, 1e-3f);
    // The callback refers to locals of this test, so it must be gone before they are.
    director()->getScheduler()->unscheduleUpdate(&observer);
}

TEST_F(DirectorTest, ResetTakesTheRunningSceneOffTheStageAndRestoresTheDefaults)
{
    Lines& log = makeLog();
    director()->runWithScene(RecordingScene::create("scene", &log));
    stepFrames(1);
    // The frame size and the stopped loop are both moved away from their defaults, so that the
    // checks after the reset cannot pass by accident.
    director()->setFrameSize(1536, 2048);
    director()->stopAnimation();
    log.clear();

    director()->reset();
    // The running scene is taken down and freed inside the call itself, with no frame stepped in
    // between.
    EXPECT_EQ(log, (Lines{"scene exit-starting", "scene exit", "scene cleanup", "scene freed"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(director()->getFrameSize(), engine::Size(1080, 1920));
    EXPECT_NEAR(director()->getVisibleSize().width, 766.688f, 1e-2f);

    // Actions still run after a reset.
    director()->runWithScene(Scene::create());
    stepFrames(1);
    Node* node = Node::create();
    director()->getRunningScene()->addChild(node);
    node->runAction(engine::MoveBy::create(0.1f, Vec2(10, 0)));
    // The move needs seven steps, one that counts no time and six of 1/60 s. The remaining three
    // show that it stays at its target.
    stepFrames(10);
    EXPECT_NEAR(node->getPositionX(), 10.0f, 1e-3f);
}

TEST_F(DirectorTest, PurgeRunsTheHooksStillRegistered)
{
    Lines ran;
    const int kept = director()->addPurgeHook([&ran] { ran.push_back("kept"); });
    const int dropped = director()->addPurgeHook([&ran] { ran.push_back("dropped"); });
    int selfRemoving = 0;
    // The id is known only once addPurgeHook has returned, so the hook captures the variable by
    // reference and reads it when it runs. It then removes itself while the hooks are being run,
    // which must not disturb the others.
    selfRemoving = director()->addPurgeHook([&ran, &selfRemoving] {
        ran.push_back("once");
        Director::getInstance()->removePurgeHook(selfRemoving);
    });
    director()->removePurgeHook(dropped);

    director()->purgeCachedData();
    director()->purgeCachedData();
    // Hooks run in the order they were added. The first purge gives "kept" and "once", the second
    // "kept" alone.
    EXPECT_EQ(ran, (Lines{"kept", "once", "kept"}));
    // The hook writes to a local list, so it must not outlive the test on the shared director.
    director()->removePurgeHook(kept);
}

} // namespace
