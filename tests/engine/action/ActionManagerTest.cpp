#include "tests/engine/action/ActionStage.h"

#include <new>
#include <string>

#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"

using namespace engine;
using actiontest::ActionStage;
using actiontest::Kept;
using actiontest::ProbeAction;

namespace {

using Log = std::vector<std::string>;

// A node that reports its destruction.
class WatchedNode : public Node {
public:
    static WatchedNode* create(bool* destroyed)
    {
        auto* node = new (std::nothrow) WatchedNode();
        if (!node) return nullptr;
        node->m_destroyed = destroyed;
        if (!node->init()) {
            node->release();
            return nullptr;
        }
        node->autorelease();
        return node;
    }

protected:
    WatchedNode() = default;
    ~WatchedNode() override { *m_destroyed = true; }

private:
    bool* m_destroyed = nullptr;
};

CallFunc* logCallFor(Log* log, const std::string& text)
{
    return CallFunc::create([log, text] { log->push_back(text); });
}

} // namespace

class ActionManagerTest : public ActionStage {
protected:
    WatchedNode* addWatched(bool* destroyed)
    {
        WatchedNode* node = WatchedNode::create(destroyed);
        m_scene->addChild(node);
        return node;
    }
};

// Tags: found while the action runs, gone once it ends; stop by tag takes the first match,
// stop all by tag takes every one; other tags stay.
TEST_F(ActionManagerTest, TagsFindAndStop)
{
    Node* node = addNode();
    auto tagged = [](Action* action, int tag) {
        action->setTag(tag);
        return action;
    };
    Action* shortOne = node->runAction(tagged(DelayTime::create(0.2f), 3101));
    node->runAction(tagged(DelayTime::create(1.0f), 3101));
    node->runAction(tagged(DelayTime::create(1.0f), 9681));
    node->runAction(tagged(DelayTime::create(1.0f), 6387));
    EXPECT_EQ(node->getActionByTag(3101), shortOne);
    EXPECT_EQ(node->getNumberOfRunningActions(), 4u);

    steps(3, 0.1f); // the short one ends
    ASSERT_NE(node->getActionByTag(3101), nullptr);
    EXPECT_NE(node->getActionByTag(3101), shortOne);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);

    node->runAction(tagged(DelayTime::create(1.0f), 3101));
    node->stopActionByTag(3101);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u) << "only the first match";
    node->stopAllActionsByTag(3101);
    EXPECT_EQ(node->getActionByTag(3101), nullptr);
    EXPECT_NE(node->getActionByTag(9681), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);

    // Stopping a tag nobody has, or on a node without actions, changes nothing.
    node->stopActionByTag(42);
    addNode()->stopAllActionsByTag(42);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
}

// Replacing a running action: stop the tag, run the new one. The old one no longer moves
// the node, not even on the frame of the replacement.
TEST_F(ActionManagerTest, ReplaceATaggedAction)
{
    constexpr int kTagScroll = 3101;
    Node* node = addNode();
    auto scrollTo = [node](float x) {
        node->stopActionByTag(kTagScroll);
        Action* move = MoveTo::create(0.4f, Vec2(x, 0));
        move->setTag(kTagScroll);
        node->runAction(move);
    };
    scrollTo(100.0f);
    steps(3, 0.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    scrollTo(-50.0f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    step(0.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f) << "the new move starts where the old one left";
    steps(4, 0.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), -50.0f);
}

// Actions run before the node is on stage wait, then start from time 0 when it enters;
// leaving the stage pauses them, coming back resumes them where they were.
TEST_F(ActionManagerTest, OffStageActionsWait)
{
    Kept<Node> node(Node::create());
    int calls = 0;
    node->runAction(MoveTo::create(0.4f, Vec2(40, 0)));
    node->runAction(
        Sequence::create({DelayTime::create(0.2f), CallFunc::create([&calls] { ++calls; })}));
    steps(5, 0.1f);
    EXPECT_EQ(node->getPosition(), Vec2::ZERO);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);

    m_scene->addChild(node.get());
    step(0.1f);
    EXPECT_EQ(node->getPosition(), Vec2::ZERO) << "the first frame on stage counts as time 0";
    step(0.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);

    node->removeFromParentAndCleanup(false);
    steps(5, 0.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);
    EXPECT_EQ(calls, 0);

    Node* otherParent = addNode();
    otherParent->addChild(node.get());
    step(0.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 20.0f);
    EXPECT_EQ(calls, 1);
    steps(2, 0.1f);
    EXPECT_EQ(node->getPosition(), Vec2(40, 0));

    // A node built inside a scene before the scene runs keeps its actions until it does.
    Kept<Scene> next(Scene::create());
    Node* inNext = Node::create();
    next->addChild(inNext);
    inNext->runAction(MoveBy::create(0.1f, Vec2(0, 5)));
    steps(3, 0.1f);
    EXPECT_FLOAT_EQ(inNext->getPositionY(), 0.0f);
    Director::getInstance()->replaceScene(next.get());
    steps(3, 0.1f);
    EXPECT_FLOAT_EQ(inNext->getPositionY(), 5.0f);
}

// The manager keeps a node alive while it has actions: a node moved out of the tree without
// clean-up survives the pool drain, and dies when its last action goes.
TEST_F(ActionManagerTest, KeepsTheTargetWhileItHasActions)
{
    bool destroyed = false;
    WatchedNode* node = addWatched(&destroyed);
    node->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    node->removeFromParentAndCleanup(false);
    steps(3, 0.1f);
    ASSERT_FALSE(destroyed);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);

    // Back into the tree and out again with clean-up: the manager lets go.
    m_scene->addChild(node);
    steps(2, 0.1f);
    EXPECT_FALSE(destroyed);
    node->removeFromParent();
    EXPECT_TRUE(destroyed);

    // A node whose action ends off the tree (run by nobody but the manager) is freed then.
    bool freed = false;
    WatchedNode* loose = WatchedNode::create(&freed);
    manager()->addAction(DelayTime::create(0.2f), loose, false);
    steps(2, 0.1f);
    EXPECT_FALSE(freed);
    step(0.1f);
    EXPECT_TRUE(freed);
}

// RemoveSelf in the middle of a sequence: the node leaves with clean-up, the steps after it
// never run, the node is freed after its step returns, and other nodes go on.
TEST_F(ActionManagerTest, RemoveSelfMidSequence)
{
    bool destroyed = false;
    int after = 0;
    WatchedNode* node = addWatched(&destroyed);
    Node* other = addNode();
    node->runAction(Sequence::create({
        DelayTime::create(0.1f),
        RemoveSelf::create(),
        CallFunc::create([&after] { ++after; }),
    }));
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    other->runAction(MoveBy::create(0.4f, Vec2(40, 0)));
    step(0.1f);
    EXPECT_FALSE(destroyed);
    step(0.1f);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(m_scene->getChildrenCount(), 1u);
    EXPECT_FLOAT_EQ(other->getPositionX(), 10.0f) << "the next target is stepped in the same frame";
    steps(3, 0.1f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 40.0f);
    EXPECT_EQ(after, 0);

    // Without clean-up the node leaves the tree and its actions go on while it is kept.
    Node* kept = addNode();
    Kept<Node> holder(kept);
    int later = 0;
    kept->runAction(
        Sequence::create({RemoveSelf::create(false), CallFunc::create([&later] { ++later; })}));
    step(0.1f);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(later, 1) << "no clean-up: the sequence goes on within the frame";
}

// Actions that remove their own node, another node, or actions of their node.
TEST_F(ActionManagerTest, StepsThatRemoveThingsAreSafe)
{
    Log& log = m_log;
    bool firstGone = false;
    bool secondGone = false;
    WatchedNode* first = addWatched(&firstGone);
    WatchedNode* second = addWatched(&secondGone);

    // The first node's action removes both nodes in one step; the second node is never
    // stepped after its removal.
    first->runAction(CallFunc::create([&, first, second] {
        log.push_back("remove both");
        second->removeFromParent();
        first->removeFromParent();
    }));
    second->runAction(ProbeAction::create(0.5f, "second", &log));
    step(0.1f);
    EXPECT_TRUE(firstGone);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(log, (Log{"second:start", "remove both", "second:stop"}));

    // An action that stops a later action of its node: that one is not stepped this frame.
    log.clear();
    Node* node = addNode();
    Action* later = ProbeAction::create(0.1f, "later", &log, true);
    node->runAction(CallFunc::create([node, later] { node->stopAction(later); }));
    node->runAction(later);
    node->runAction(ProbeAction::create(0.1f, "survivor", &log, true));
    step(0.1f);
    EXPECT_EQ(log, (Log{"later:start", "survivor:start", "later:stop", "survivor:0.000000"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(Action::kInvalidTag), nullptr)
        << "the invalid tag finds nothing";

    // A step that clears the whole manager: the rest of the frame steps nothing.
    node->stopAllActions();
    log.clear();
    Node* a = addNode();
    Node* b = addNode();
    a->runAction(CallFunc::create([this] { manager()->removeAllActions(); }));
    b->runAction(ProbeAction::create(0.5f, "b", &log, true));
    step(0.1f);
    EXPECT_EQ(log, (Log{"b:start", "b:stop"}));
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

// Running an action that already runs would step it twice a frame; it is refused.
TEST_F(ActionManagerTest, RunningARunningActionAgainIsRefused)
{
    std::vector<std::string> lines;
    setLogHook([&lines](const std::string& text) { lines.push_back(text); });
    Node* node = addNode();
    Node* other = addNode();
    Action* move = MoveBy::create(1.0f, Vec2(100, 0));
    node->runAction(move);
    node->runAction(move);
    other->runAction(move);
    manager()->addAction(nullptr, node, false);
    manager()->addAction(DelayTime::create(1.0f), nullptr, false);
    setLogHook({});
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    steps(2, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.0f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 0.0f);
}

// An action added during the update starts stepping on the next update.
TEST_F(ActionManagerTest, AddedDuringUpdateStepsNextFrame)
{
    Log& log = m_log;
    Node* node = addNode();
    Node* other = addNode(); // has actions already, stepped after the adder
    Node* fresh = addNode(); // gets its first action from the adder: stepped after it
    node->runAction(CallFunc::create([&log, node, other, fresh] {
        node->runAction(ProbeAction::create(0.2f, "own", &log, true));
        other->runAction(ProbeAction::create(0.2f, "other", &log, true));
        fresh->runAction(ProbeAction::create(0.2f, "fresh", &log, true));
    }));
    other->runAction(DelayTime::create(10.0f));
    step(0.1f);
    EXPECT_EQ(log, (Log{"own:start", "other:start", "fresh:start"}));
    step(0.1f);
    EXPECT_EQ(log, (Log{"own:start", "other:start", "fresh:start", "own:0.000000", "other:0.000000",
                        "fresh:0.000000"}));
}

// Targets are stepped in the order they got their first action; a target's actions in the
// order they were run.
TEST_F(ActionManagerTest, SteppingOrder)
{
    Log& log = m_log;
    Node* late = addNode();
    Node* early = addNode();
    early->runAction(logCallFor(&log, "early 1"));
    late->runAction(logCallFor(&log, "late 1"));
    early->runAction(logCallFor(&log, "early 2"));
    step(0.1f);
    EXPECT_EQ(log, (Log{"early 1", "early 2", "late 1"}));
}
