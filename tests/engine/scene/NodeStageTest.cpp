/*
 * Follows nodes on and off the stage and checks their callbacks, schedules, actions and listeners
 * on the way. A scene handed to the director starts with the next frame, so tests call stepFrames
 * to let it enter and to pass time, at 1/60 s a frame. Recording nodes write each stage of their
 * life to a shared log, while counters show whether updates and scheduled callbacks ran. Several
 * tests retain a node or listener so that it can still be examined after its owner lets go, and
 * release it at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "engine/action/IntervalActions.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/StageFixture.h"

namespace {

using engine::Director;
using engine::Node;
using engine::Scene;
using engine::Vec2;
using stage_test::RecordingNode;
using stage_test::RecordingScene;

using Lines = std::vector<std::string>;

// Counts its per-frame updates.
class UpdateCounter : public Node {
public:
    static UpdateCounter* create()
    {
        auto* node = new (std::nothrow) UpdateCounter();
        if (node && node->init()) {
            node->autorelease();
            return node;
        }
        if (node) node->release();
        return nullptr;
    }
    // Called once a frame, but only after scheduleUpdate and while the node is on stage and not
    // paused.
    void update(float dt) override
    {
        ++updates;
        time += dt;
    }
    int updates = 0;
    float time = 0.0f;

protected:
    UpdateCounter() = default;
};

class NodeStage : public stage_test::StageFixture {
protected:
    // A running scene (entered and finished entering), owned by the director.
    Scene* runScene()
    {
        Scene* scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // One frame is enough for the scene to enter, so a child added afterwards enters at once.
        stepFrames(1);
        return scene;
    }
};

TEST_F(NodeStage, CallbacksReachTheWholeTreeInStageOrder)
{
    // Nodes write to this log until their own freeing, so it has to outlive them all.
    Lines& log = makeLog();
    RecordingScene* scene = RecordingScene::create("scene", &log);
    RecordingNode* child = RecordingNode::create("child", &log);
    child->addChild(RecordingNode::create("grandchild", &log));
    scene->addChild(child);

    Director::getInstance()->runWithScene(scene);
    EXPECT_TRUE(log.empty());   // the scene starts with the next frame
    stepFrames(1);
    // Each stage is a full walk of the tree, parents before children: the grandchild has entered
    // before the scene is told that entering has finished.
    EXPECT_EQ(log, (Lines{"scene enter", "child enter", "grandchild enter", "scene enter-finished",
                          "child enter-finished", "grandchild enter-finished"}));
    EXPECT_TRUE(child->isRunning());

    log.clear();
    Director::getInstance()->replaceScene(Scene::create());
    stepFrames(1);
    // Leaving takes three walks, exit-starting, exit and cleanup, and the nodes are freed only
    // after the last, so cleanup still finds the whole tree alive.
    EXPECT_EQ(log, (Lines{"scene exit-starting", "child exit-starting", "grandchild exit-starting", "scene exit",
                          "child exit", "grandchild exit", "scene cleanup", "child cleanup", "grandchild cleanup",
                          "scene freed", "child freed", "grandchild freed"}));
}

TEST_F(NodeStage, AChildAddedToARunningParentEntersAtOnceAndLeavesWhenRemoved)
{
    Scene* scene = runScene();
    Lines& log = makeLog();
    RecordingNode* late = RecordingNode::create("late", &log);
    late->addChild(RecordingNode::create("inner", &log));

    scene->addChild(late);
    EXPECT_EQ(log, (Lines{"late enter", "inner enter", "late enter-finished", "inner enter-finished"}));

    log.clear();
    // Keeps the node alive without a parent, so that it can be added a second time.
    late->retain();
    // Passing false leaves out the cleanup stage, so no cleanup lines appear in the log.
    late->removeFromParentAndCleanup(false);
    EXPECT_EQ(log, (Lines{"late exit-starting", "inner exit-starting", "late exit", "inner exit"}));
    EXPECT_FALSE(late->isRunning());

    log.clear();
    scene->addChild(late);
    // Removal with clean-up logs the same exit lines, followed by cleanup for the node and its
    // child.
    late->removeFromParent();
    EXPECT_EQ(log, (Lines{"late enter", "inner enter", "late enter-finished", "inner enter-finished",
                          "late exit-starting", "inner exit-starting", "late exit", "inner exit", "late cleanup",
                          "inner cleanup"}));
    late->release();
}

TEST_F(NodeStage, NodesAddedOrRemovedFromInsideAnEnterAreCalledOnce)
{
    Lines& log = makeLog();
    RecordingScene* scene = RecordingScene::create("scene", &log);
    RecordingNode* first = RecordingNode::create("first", &log);
    RecordingNode* second = RecordingNode::create("second", &log);
    scene->addChild(first);
    // The order matters: first must enter before second for its callback to remove second in time.
    scene->addChild(second);
    // The first child's enter adds a newcomer to the scene and removes its sibling.
    first->onCallback = [scene, second, &log](const std::string& callback) {
        if (callback != "enter") return;
        scene->addChild(RecordingNode::create("newcomer", &log));
        second->removeFromParent();
    };

    Director::getInstance()->runWithScene(scene);
    stepFrames(1);
    auto count = [&log](const std::string& line) { return std::count(log.begin(), log.end(), line); };
    // The newcomer joins while the scene is still entering its children, so it could be entered
    // both by addChild and by that walk; it must get each call once.
    EXPECT_EQ(count("newcomer enter"), 1);
    EXPECT_EQ(count("newcomer enter-finished"), 1);
    EXPECT_EQ(count("second enter"), 0);
    EXPECT_EQ(count("second freed"), 1);
    // What remains is first and the newcomer.
    EXPECT_EQ(scene->getChildrenCount(), 2u);
}

// Pages build their next scene ahead and run actions and schedules in its init.
TEST_F(NodeStage, ActionsAndSchedulesWaitOffStageUntilTheNodeEnters)
{
    Scene* scene = Scene::create();
    // Nothing else owns the scene during the frames before it runs, and the autorelease pool would
    // let it go.
    scene->retain();
    UpdateCounter* node = UpdateCounter::create();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&ticks](float) { ++ticks; }, "tick");
    node->scheduleUpdate();
    node->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));

    stepFrames(10);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(node->updates, 0);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));

    Director::getInstance()->runWithScene(scene);
    // The director holds the scene from here on.
    scene->release();
    stepFrames(31);
    // The frame that starts the scene already ticks, so 31 frames give 31 ticks, with none made up
    // for the ten spent off stage.
    EXPECT_EQ(ticks, 31);
    EXPECT_EQ(node->updates, 31);
    // The action's first step counts no time, so 30 frames of 1/60 s took it half way.
    EXPECT_NEAR(node->getPosition().x, 30.0f, 0.01f);
}

TEST_F(NodeStage, LeavingPausesAndCleanUpStopsActionsAndSchedules)
{
    Scene* scene = runScene();
    Node* node = Node::create();
    node->retain();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&ticks](float) { ++ticks; }, "tick");
    node->runAction(engine::MoveBy::create(10.0f, Vec2(100, 0)));
    stepFrames(2);
    EXPECT_EQ(ticks, 2);

    // Removed without clean-up: kept, but paused while off stage.
    node->removeFromParentAndCleanup(false);
    // The position to compare with: a paused action must neither move the node on nor put it back.
    const Vec2 parked = node->getPosition();
    stepFrames(3);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(node->getPosition(), parked);
    EXPECT_TRUE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    scene->addChild(node);
    stepFrames(2);
    // Two ticks from before plus two new ones; the three frames off stage are not caught up.
    EXPECT_EQ(ticks, 4);
    EXPECT_GT(node->getPosition().x, parked.x);

    // Removed with clean-up: gone for good, also after re-adding.
    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("tick"));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // Entering again resumes what is paused, so this shows that clean-up removed the schedule and
    // the action instead of leaving them paused.
    scene->addChild(node);
    stepFrames(2);
    EXPECT_EQ(ticks, 4);
    node->release();
}

TEST_F(NodeStage, CleanUpReachesTheChildrenOfTheRemovedNode)
{
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int ticks = 0;
    child->schedule([&ticks](float) { ++ticks; }, "tick");
    // Removing the parent may free it together with its children, and the child is still queried
    // below.
    child->retain();

    parent->removeFromParent();
    EXPECT_FALSE(child->isScheduled("tick"));
    stepFrames(2);
    EXPECT_EQ(ticks, 0);
    child->release();
}

TEST_F(NodeStage, ANodeMayRemoveItselfOrASiblingInsideItsScheduledCallback)
{
    Scene* scene = runScene();
    Lines& log = makeLog();
    RecordingNode* quitter = RecordingNode::create("quitter", &log);
    RecordingNode* victim = RecordingNode::create("victim", &log);
    Node* bystander = Node::create();
    scene->addChild(quitter);
    scene->addChild(victim);
    scene->addChild(bystander);
    stepFrames(1);   // the pool lets go: the scene alone owns them

    int quitterRuns = 0;
    int victimRuns = 0;
    int bystanderRuns = 0;
    // Scheduled before the other two, so it runs first in the tick and its removals happen while
    // the scheduler is still going through the rest.
    quitter->schedule(
        [&quitterRuns, quitter, victim](float) {
            ++quitterRuns;
            victim->removeFromParent();   // scheduled later in this tick: must not run
            quitter->removeFromParent();  // frees the node whose callback this is
        },
        "quit");
    victim->schedule([&victimRuns](float) { ++victimRuns; }, "victim");
    bystander->schedule([&bystanderRuns](float) { ++bystanderRuns; }, "stay");

    stepFrames(3);
    EXPECT_EQ(quitterRuns, 1);
    EXPECT_EQ(victimRuns, 0);
    // Removing two entries in the middle of a tick must not make the scheduler skip the one after
    // them: three frames, three runs.
    EXPECT_EQ(bystanderRuns, 3);
    EXPECT_NE(std::find(log.begin(), log.end(), "quitter freed"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "victim freed"), log.end());
}

// A node freed without clean-up must not leave its callbacks or listeners behind.
TEST_F(NodeStage, AFreedNodeTakesItsSchedulesAndListenersWithIt)
{
    Scene* scene = runScene();
    Node* node = Node::create();
    node->retain();
    scene->addChild(node);
    int ticks = 0;
    node->schedule([&ticks](float) { ++ticks; }, "tick");
    node->scheduleOnce([&ticks](float) { ++ticks; }, 0.5f, "later");
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    // The extra reference lets the test ask the listener whether it is registered once the node is
    // gone.
    listener->retain();
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    stepFrames(1);
    // Only the repeating callback has run; the one-off waits 0.5 s, about 30 frames.
    EXPECT_EQ(ticks, 1);

    node->removeFromParentAndCleanup(false);
    // Once the node is freed, the address serves only as the key to look up its schedules and must
    // not be dereferenced.
    const void* address = node;
    node->release();   // the last reference: the node dies here
    EXPECT_FALSE(listener->isRegistered());
    // Left behind, paused, they would wake up with the next object at this address.
    EXPECT_FALSE(Director::getInstance()->getScheduler()->isScheduled("tick", address));
    EXPECT_FALSE(Director::getInstance()->getScheduler()->isScheduled("later", address));
    // 60 frames are one second, well past the 0.5 s delay, so a surviving one-off would have
    // raised the count by now.
    stepFrames(60);
    EXPECT_EQ(ticks, 1);
    listener->release();
}

TEST_F(NodeStage, PauseAndResumeHoldEverythingOfTheNodeOnStage)
{
    Scene* scene = runScene();
    UpdateCounter* node = UpdateCounter::create();
    scene->addChild(node);
    node->scheduleUpdate();
    node->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    // Two updates, but only one unit of movement: the action's first step counts no time and the
    // second adds 60 / 60 = 1.
    stepFrames(2);

    node->pause();
    // Taken after the pause, while the node is still in the scene, so what holds it is the pause
    // itself and not leaving the stage.
    const Vec2 parked = node->getPosition();
    stepFrames(5);
    EXPECT_EQ(node->updates, 2);
    EXPECT_EQ(node->getPosition(), parked);

    node->resume();
    stepFrames(1);
    // One frame after resuming adds one update; the five paused frames are not made up.
    EXPECT_EQ(node->updates, 3);
    EXPECT_GT(node->getPosition().x, parked.x);
}

} // namespace
