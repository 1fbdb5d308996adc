/*
 * Checks who is asked about a touch, in which order, and who hears of its later phases. Each test
 * builds a small tree, registers listeners that log their callbacks, pushes fingers through the
 * input queue and compares the log. Listeners with a negative fixed priority come first, then
 * those on nodes from front to back, then those with a positive one. A listener that returns true
 * from its began callback claims that finger and receives its moves and its end. One that also
 * swallows hides the touch from those behind.
 */
#include <functional>
#include <map>

#include "tests/engine/event/EventTestStage.h"

namespace {

using eventtest::EventStage;
using eventtest::Log;

class TouchDispatchOrder : public EventStage {};

// A node of a case's tree: its parent by name ("" for the root), local and global z.
struct NodeSpec {
    const char* name;
    // Must name a node listed earlier in the case. An unknown name would look up as null, and
    // addNode would then quietly attach the node to the root.
    const char* parent;
    int localZ;
    float globalZ;
};

// A listener: on the named node, or with a fixed priority when `node` is null.
struct ListenerSpec {
    const char* name;
    // An empty name stands for the root here too, so a listener can sit on the root itself.
    const char* node;
    // Read for fixed listeners; for one on a node the value has no effect.
    int priority;
};

struct OrderCase {
    const char* title;
    std::vector<NodeSpec> nodes;         // added in this order (their order of arrival)
    std::vector<ListenerSpec> listeners; // registered in this order
    Log asked;                           // began callbacks, first asked first
};

TEST_F(TouchDispatchOrder, FrontMostAndLowestPriorityAreAskedFirst)
{
    // In the last case D leads the nodes through its global z of 1. E follows with local z 5, its
    // children in front of it and the later E2 before E1. B covers A's whole branch, which runs A2
    // (1), A, A1 (-1). The root comes before C, whose z of -2 puts it behind its parent. The fixed
    // listeners enclose all of that, -5 and -1 ahead, 2 and 7 after.
    const std::vector<OrderCase> cases = {
        {"fixed priorities straddle the scene graph, lowest first",
         {{"n", "", 0, 0.0f}},
         {{"f7", nullptr, 7},
          {"f-1", nullptr, -1},
          {"n", "n", 0},
          {"f2", nullptr, 2},
          {"f-5", nullptr, -5}},
         {"f-5:began", "f-1:began", "n:began", "f2:began", "f7:began"}},
        {"equal fixed priorities keep registration order",
         {},
         {{"b", nullptr, 3}, {"a", nullptr, 3}, {"c", nullptr, -3}, {"d", nullptr, -3}},
         {"c:began", "d:began", "b:began", "a:began"}},
        {"siblings: higher z in front, equal z the later one in front",
         {{"low", "", -1, 0.0f},
          {"first", "", 0, 0.0f},
          {"high", "", 4, 0.0f},
          {"second", "", 0, 0.0f}},
         {{"low", "low", 0}, {"first", "first", 0}, {"high", "high", 0}, {"second", "second", 0}},
         {"high:began", "second:began", "first:began", "low:began"}},
        {"nested: children above 0 over the parent, the parent over children below 0",
         {{"p", "", 0, 0.0f},
          {"under", "p", -1, 0.0f},
          {"over", "p", 1, 0.0f},
          {"zero", "p", 0, 0.0f}},
         {{"under", "under", 0}, {"p", "p", 0}, {"zero", "zero", 0}, {"over", "over", 0}},
         {"over:began", "zero:began", "p:began", "under:began"}},
        {"a later sibling covers every descendant of an earlier one",
         {{"a", "", 0, 0.0f}, {"a1", "a", 10, 0.0f}, {"a11", "a1", 10, 0.0f}, {"b", "", 0, 0.0f}},
         {{"a11", "a11", 0}, {"b", "b", 0}, {"a1", "a1", 0}},
         {"b:began", "a11:began", "a1:began"}},
        {"a higher global z is in front whatever the tree says",
         {{"back", "", -5, 1.0f}, {"front", "", 5, 0.0f}, {"deep", "front", 1, 2.0f}},
         {{"front", "front", 0}, {"back", "back", 0}, {"deep", "deep", 0}},
         {"deep:began", "back:began", "front:began"}},
        {"two listeners on one node keep registration order",
         {{"n", "", 0, 0.0f}, {"m", "", 1, 0.0f}},
         {{"n-second", "n", 0}, {"m", "m", 0}, {"n-third", "n", 0}},
         {"m:began", "n-second:began", "n-third:began"}},
        {"everything together",
         {{"D", "", 0, 1.0f},
          {"A", "", 0, 0.0f},
          {"A1", "A", -1, 0.0f},
          {"A2", "A", 1, 0.0f},
          {"B", "", 0, 0.0f},
          {"C", "", -2, 0.0f},
          {"E", "", 5, 0.0f},
          {"E1", "E", 0, 0.0f},
          {"E2", "E", 0, 0.0f}},
         {{"f7", nullptr, 7},
          {"A", "A", 0},
          {"f-1", nullptr, -1},
          {"C", "C", 0},
          {"E1", "E1", 0},
          {"f2", nullptr, 2},
          {"A1", "A1", 0},
          {"D", "D", 0},
          {"root", "", 0},
          {"E2", "E2", 0},
          {"B", "B", 0},
          {"f-5", nullptr, -5},
          {"A2", "A2", 0},
          {"E", "E", 0}},
         {"f-5:began", "f-1:began", "D:began", "E2:began", "E1:began", "E:began", "B:began",
          "A2:began", "A:began", "A1:began", "root:began", "C:began", "f2:began", "f7:began"}},
    };

    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case needs an empty stage. The old root has to be released before SetUp replaces
        // the pointer to it, and the framework's own TearDown takes care of the last one.
        TearDown();
        SetUp();
        // The root is entered under the empty name, so the lookups for parents and for listeners
        // need no special case.
        std::map<std::string, engine::Node*> nodes{{"", m_root}};
        for (const NodeSpec& spec : c.nodes) {
            engine::Node* node = addNode(spec.name, nodes[spec.parent], spec.localZ);
            node->setGlobalZOrder(spec.globalZ);
            nodes[spec.name] = node;
        }
        for (const ListenerSpec& spec : c.listeners) {
            if (spec.node)
                m_dispatcher->addEventListenerWithSceneGraphPriority(
                    makeListener(spec.name, false, false), nodes[spec.node]);
            else
                listenFixed(spec.name, spec.priority);
        }
        // None of these listeners claims or swallows, so the touch passes through the whole list
        // and the log shows the complete order.
        down(1);
        EXPECT_EQ(takeLog(), c.asked);
        up(1);
    }
}

// Re-ordering a node after its listener was registered changes who is in front.
TEST_F(TouchDispatchOrder, OrderFollowsTheTreeAsItIsAtTheTouch)
{
    engine::Node* a = addNode("a");
    engine::Node* b = addNode("b");
    listenOnNode(a);
    listenOnNode(b);
    down(1);
    EXPECT_EQ(takeLog(), (Log{"b:began", "a:began"}));
    up(1);

    // Both nodes started at z 0 with the later b in front. Raising a to 3 reverses that without
    // registering anything again.
    a->setLocalZOrder(3);
    down(2);
    EXPECT_EQ(takeLog(), (Log{"a:began", "b:began"}));
}

// The order is worked out once and kept until the tree or the listeners change: each kind of
// change between two touches must be seen by the second one, and a touch after nothing
// changed gets the same order again.
TEST_F(TouchDispatchOrder, EveryKindOfTreeChangeReordersTheNextTouch)
{
    engine::Node* a = addNode("a");
    engine::Node* b = addNode("b");
    engine::Node* holder = addNode("holder", nullptr, -2);
    listenOnNode(a);
    listenOnNode(b);
    struct Step {
        const char* change;
        std::function<void()> apply;
        Log asked;
    };
    // Declared outside the steps because one step creates the node and a later one removes it.
    engine::Node* c = nullptr;
    // The steps build on each other, so their order matters. For instance, a still has local z 3
    // when it moves under the holder, yet falls behind b because the holder itself is at -2.
    // Raising the holder to 9 later carries a past c, which is at 5.
    const Step steps[] = {
        {"nothing", [] {}, {"b:began", "a:began"}},
        {"nothing again", [] {}, {"b:began", "a:began"}},
        {"local z", [&] { a->setLocalZOrder(3); }, {"a:began", "b:began"}},
        {"global z", [&] { b->setGlobalZOrder(1.0f); }, {"b:began", "a:began"}},
        {"global z back", [&] { b->setGlobalZOrder(0.0f); }, {"a:began", "b:began"}},
        {"moved under a node behind",
         [&] {
             // Taking the node from its parent may drop the last reference, so this one carries it
             // over to the new parent. Its listener is not registered again and is still asked
             // afterwards.
             a->retain();
             a->removeFromParent();
             holder->addChild(a);
             a->release();
         },
         {"b:began", "a:began"}},
        {"a new node in front",
         [&] {
             c = addNode("c", nullptr, 5);
             listenOnNode(c);
         },
         {"c:began", "b:began", "a:began"}},
        {"the holder brought to the front",
         [&] { holder->setLocalZOrder(9); },
         {"a:began", "c:began", "b:began"}},
        {"removed", [&] { c->removeFromParent(); }, {"a:began", "b:began"}},
    };
    int finger = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        down(finger);
        EXPECT_EQ(takeLog(), step.asked);
        up(finger++);
        (void)takeLog();
    }
}

struct SwallowCase {
    const char* title;
    bool frontClaims;
    bool frontSwallows;
    Log asked; // the began log; "all" is the multi-touch listener behind them
};

// Claiming and swallowing have to come together: either one alone leaves the touch visible to the
// others.
TEST_F(TouchDispatchOrder, ASwallowingClaimerHidesTheTouchFromEveryoneBehind)
{
    const SwallowCase cases[] = {
        {"claims and swallows", true, true, {"front:began"}},
        {"claims without swallowing", true, false, {"front:began", "back:began", "all:began"}},
        {"swallows but does not claim", false, true, {"front:began", "back:began", "all:began"}},
        {"neither", false, false, {"front:began", "back:began", "all:began"}},
    };
    for (const SwallowCase& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        // Added first at the same z, so the node added next lies in front of it.
        listenOnNode(addNode("back"));
        listenOnNode(addNode("front"), c.frontClaims, c.frontSwallows);
        auto* all = engine::EventListenerTouchAllAtOnce::create();
        all->onTouchesBegan = [this](const std::vector<engine::Touch*>&, engine::Event*) {
            m_log.push_back("all:began");
        };
        // A positive priority places this listener after the scene graph, where it can notice
        // whether the touch got past both nodes.
        m_dispatcher->addEventListenerWithFixedPriority(all, 1);
        down(1);
        EXPECT_EQ(takeLog(), c.asked);
    }
}

TEST_F(TouchDispatchOrder, MovesAndEndsGoOnlyToTheClaimersOfThatFinger)
{
    engine::Node* front = addNode("front");
    engine::Node* middle = addNode("middle", nullptr, -1);
    engine::Node* back = addNode("back", nullptr, -2);
    listenOnNode(front, false); // asked, never claims
    // middle claims only finger 1, back claims every finger; nobody swallows.
    auto* middleListener = listenOnNode(middle);
    // Replaces the callback that did the logging, so it has to write its own entry. The moved,
    // ended and cancelled callbacks stay as they were.
    middleListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        m_log.push_back("middle:began");
        return touch->getId() == 1;
    };
    listenOnNode(back, true);

    down(1);
    down(2);
    // Claims are kept for each finger separately. Finger 2 is offered to all three again although
    // two of them already hold finger 1, and there only the back listener takes it.
    EXPECT_EQ(takeLog(), (Log{"front:began", "middle:began", "back:began", "front:began",
                              "middle:began", "back:began"}));
    move(1);
    EXPECT_EQ(takeLog(), (Log{"middle:moved", "back:moved"}));
    move(2);
    EXPECT_EQ(takeLog(), (Log{"back:moved"}));
    up(2);
    EXPECT_EQ(takeLog(), (Log{"back:ended"}));
    // The stage has helpers for down, move and up but none for a cancel, so this goes to the queue
    // directly.
    engine::InputQueue::getInstance()->pushTouchesCancelled({{1, engine::Vec2(0.0f, 0.0f)}});
    deliver();
    EXPECT_EQ(takeLog(), (Log{"middle:cancelled", "back:cancelled"}));
    // Nothing is left claimed: a late move of either finger reaches nobody.
    move(1);
    move(2);
    EXPECT_EQ(takeLog(), Log{});
    EXPECT_TRUE(middleListener->getClaimedTouchIds().empty());
}

TEST_F(TouchDispatchOrder, SwallowingChangedWhileRegisteredTakesEffectAtTheNextEvent)
{
    auto* front = listenOnNode(addNode("front"), true, false);
    // Both listeners claim and neither swallows, so they hold the same finger together.
    listenOnNode(addNode("back", nullptr, -1), true, false);

    down(1);
    EXPECT_EQ(takeLog(), (Log{"front:began", "back:began"}));
    // The finger is down and both hold it; from now on the front one keeps it to itself.
    front->setSwallowTouches(true);
    move(1);
    EXPECT_EQ(takeLog(), (Log{"front:moved"}));
    // Swallowing covers the end as well: the back listener claimed this finger but is not told
    // that it was lifted.
    up(1);
    EXPECT_EQ(takeLog(), (Log{"front:ended"}));
    down(2);
    EXPECT_EQ(takeLog(), (Log{"front:began"}));
    up(2);
    takeLog();

    // Switching it off works in the same way, and the next finger reaches both again.
    front->setSwallowTouches(false);
    down(3);
    EXPECT_EQ(takeLog(), (Log{"front:began", "back:began"}));
}

TEST_F(TouchDispatchOrder, FixedPriorityChangedWhileRegisteredMovesTheListener)
{
    // Both priorities are positive, so these two start out behind the listener on the node, the
    // smaller number first.
    auto* moved = listenFixed("moved", 2);
    listenFixed("stays", 1);
    listenOnNode(addNode("node"));

    down(1);
    EXPECT_EQ(takeLog(), (Log{"node:began", "stays:began", "moved:began"}));
    up(1);

    // Crossing from 2 to -3 takes the listener from behind the scene graph to ahead of it while it
    // stays registered.
    m_dispatcher->setPriority(moved, -3);
    down(2);
    EXPECT_EQ(takeLog(), (Log{"moved:began", "node:began", "stays:began"}));
    up(2);

    // 0 belongs to the scene graph: the listener keeps its priority.
    m_dispatcher->setPriority(moved, 0);
    EXPECT_EQ(moved->getFixedPriority(), -3);
}

TEST_F(TouchDispatchOrder, SceneGraphListenerIgnoresAFixedPriority)
{
    engine::Node* a = addNode("a");
    auto* onA = listenOnNode(a);
    listenFixed("fixed", -1);
    // If this were honoured, -10 would put the node's listener before the fixed one at -1. The
    // order below shows that it is not.
    m_dispatcher->setPriority(onA, -10);
    down(1);
    EXPECT_EQ(takeLog(), (Log{"fixed:began", "a:began"}));
}

TEST_F(TouchDispatchOrder, DisabledListenerIsSkippedAndKeepsItsPlace)
{
    auto* a = listenOnNode(addNode("a"), true, true);
    listenOnNode(addNode("b", nullptr, -1), true, true);
    // The front listener claims and swallows, so while disabled it must neither be asked nor keep
    // the touch from the one behind.
    a->setEnabled(false);
    down(1);
    EXPECT_EQ(takeLog(), (Log{"b:began"}));
    up(1);
    a->setEnabled(true);
    // Discards the ended entry that b received when its finger was lifted.
    takeLog();
    down(2);
    // Enabled again, the listener is back in front without a new registration, and it swallows the
    // touch before b sees it.
    EXPECT_EQ(takeLog(), (Log{"a:began"}));
}

TEST_F(TouchDispatchOrder, BeganSeesTheEventAndCanStopIt)
{
    auto* front = listenOnNode(addNode("front"));
    listenOnNode(addNode("back", nullptr, -1));
    engine::Node* seenTarget = nullptr;
    front->onTouchBegan = [this, &seenTarget](engine::Touch*, engine::Event* event) {
        m_log.push_back("front:began");
        // The cast relies on the event being a touch event, which the type check below confirms.
        auto* touchEvent = static_cast<engine::EventTouch*>(event);
        EXPECT_EQ(event->getType(), engine::Event::Type::Touch);
        EXPECT_EQ(touchEvent->getEventCode(), engine::EventTouch::EventCode::Began);
        seenTarget = event->getCurrentTarget();
        // The listener neither claims nor swallows, so stopping the event is the sole reason that
        // the back one is not asked.
        event->stopPropagation();
        return false;
    };
    down(1);
    EXPECT_EQ(takeLog(), (Log{"front:began"}));
    // Stays null if the callback never ran, so this has to stop the test before the name is read.
    ASSERT_NE(seenTarget, nullptr);
    EXPECT_EQ(seenTarget->getName(), "front");
}

} // namespace
