/*
 * Exercises the event dispatcher while its listeners and nodes are being added, removed, paused or
 * destroyed, in many tests from inside a touch callback that is still running. Each test registers
 * logging listeners through the shared stage, sends one finger at a time, and compares the log
 * with the callbacks it expects, in order. Reading the log also empties it, so an expectation
 * covers just what happened since the previous read. Order between listeners comes from node z or
 * fixed priority, which the tests choose so that the listener under question would be asked next
 * if the change went unnoticed.
 */
#include "tests/engine/event/EventTestStage.h"

namespace {

using eventtest::EventStage;
using eventtest::Log;

class DispatchDuringCallback : public EventStage {};

TEST_F(DispatchDuringCallback, ListenerRemovedDuringTheDispatchIsNotCalledAgain)
{
    // firstTouch is the log of the touch during which the removal happens, secondTouch that of the
    // touch after it.
    struct Case {
        const char* title;
        bool removeSelf;
        bool removeLater;
        Log firstTouch;
        Log secondTouch;
    };
    // Priority -1 puts "first" ahead of "later" at 1. In the second row "later" is gone before its
    // turn, so touch 1 logs just "first:began"; in the third row nobody is left for touch 2.
    const Case cases[] = {
        {"the caller removes itself", true, false, {"first:began", "later:began"}, {"later:began"}},
        {"the caller removes a later one", false, true, {"first:began"}, {"first:began"}},
        {"both", true, true, {"first:began"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The test framework has already run SetUp once and will run TearDown once at the end.
        // Tearing down first keeps the pairs matched, so each retained root is released.
        TearDown();
        SetUp();
        auto* first = listenFixed("first", -1);
        auto* later = listenFixed("later", 1);
        // The name is read after the removal: the listener (and this closure) must still be alive.
        const std::string name = "first";
        first->onTouchBegan = [this, c, first, later, name](engine::Touch*, engine::Event*) {
            if (c.removeLater) m_dispatcher->removeEventListener(later);
            if (c.removeSelf) m_dispatcher->removeEventListener(first);
            m_log.push_back(name + ":began");
            return false;
        };
        down(1);
        EXPECT_EQ(takeLog(), c.firstTouch);
        // Neither listener claimed the touch, so this end logs nothing and the next read sees
        // touch 2 alone.
        up(1);
        down(2);
        EXPECT_EQ(takeLog(), c.secondTouch);
    }
}

TEST_F(DispatchDuringCallback, ClaimerRemovedWhileHoldingATouchGetsNothingMore)
{
    auto* claimer = listenOnNode(addNode("claimer"), true, false);
    // Only the moved callback is replaced. The stock ended callback stays in place and would log
    // "claimer:ended" if the removed listener were still served.
    claimer->onTouchMoved = [this, claimer](engine::Touch*, engine::Event*) {
        m_log.push_back("claimer:moved");
        m_dispatcher->removeEventListener(claimer);
    };
    down(1);
    move(1);
    move(1);
    up(1);
    EXPECT_EQ(takeLog(), (Log{"claimer:began", "claimer:moved"}));
}

TEST_F(DispatchDuringCallback, ListenerAddedDuringTheDispatchWaitsForTheNextEvent)
{
    bool added = false;
    auto* adder = listenOnNode(addNode("adder"), true, false);
    adder->onTouchBegan = [this, &added](engine::Touch*, engine::Event*) {
        m_log.push_back("adder:began");
        // The flag limits the additions to touch 1; without it touch 2 would register a second
        // pair.
        if (!added) {
            added = true;
            // Both would be asked next for this touch if the addition took effect at once.
            listenFixed("newFixed", 5, true);
            listenOnNode(addNode("newNode", nullptr, -1), true);
        }
        return true;
    };
    down(1);
    EXPECT_EQ(takeLog(), (Log{"adder:began"}));
    move(1);
    up(1);
    // Both new listeners claim when asked, so had they been asked for touch 1, their names would
    // show up here too.
    EXPECT_EQ(takeLog(), (Log{"adder:moved", "adder:ended"}));
    down(2);
    // By touch 2 the normal order holds: adder at z 0, newNode behind it at z -1, then the
    // positive fixed priority 5.
    EXPECT_EQ(takeLog(), (Log{"adder:began", "newNode:began", "newFixed:began"}));
}

TEST_F(DispatchDuringCallback, ListenerRemovedAndAddedAgainDuringTheDispatchWaitsToo)
{
    auto* again = listenFixed("again", 2);
    auto* first = listenFixed("first", 1);
    first->onTouchBegan = [this, again](engine::Touch*, engine::Event*) {
        m_log.push_back("first:began");
        m_dispatcher->removeEventListener(again);
        // Priority 3 is still behind "first" at 1, so position alone would let it be asked for
        // this touch. Only the wait for the next event keeps it out of the log.
        m_dispatcher->addEventListenerWithFixedPriority(again, 3);
        return false;
    };
    down(1);
    EXPECT_EQ(takeLog(), (Log{"first:began"}));
}

// A node that removes itself from its parent in its own began dies inside the callback
// unless the dispatcher keeps it: the callback goes on using it, and the dispatcher goes on
// with the listeners behind it.
TEST_F(DispatchDuringCallback, NodeRemovedAndDestroyedInsideItsOwnBegan)
{
    // At z 5 the dialog is in front of "behind" at z 0 and is asked first.
    engine::Node* dialog = addNode("dialog", nullptr, 5);
    dialog->setTag(77);
    auto* behind = listenOnNode(addNode("behind"), true, true);
    auto* close = listenOnNode(dialog, true, true);
    int tagAfterRemoval = 0;
    close->onTouchBegan = [this, dialog, &tagAfterRemoval](engine::Touch*, engine::Event*) {
        m_log.push_back("dialog:began");
        dialog->removeFromParent(); // the parent held the only reference
        tagAfterRemoval = dialog->getTag();
        return true;
    };
    engine::AutoreleasePool::getInstance()->clear(); // only the parent keeps it now
    // If anything else held the dialog, the removal would not destroy it and the test would prove
    // nothing. A count of 1 also shows that registering the listener took no reference to the
    // node.
    ASSERT_EQ(dialog->getReferenceCount(), 1u);

    down(1);
    EXPECT_EQ(tagAfterRemoval, 77);
    // The claim swallowed the touch: the tap that closed the dialog does not reach below.
    EXPECT_EQ(takeLog(), (Log{"dialog:began"}));
    // The claimer went away with its node, and "behind" did not claim touch 1, so the rest of this
    // finger reaches nobody.
    move(1);
    up(1);
    EXPECT_EQ(takeLog(), Log{});
    EXPECT_EQ(m_dispatcher->getListenersForTarget(dialog).size(), 0u);

    down(2);
    EXPECT_EQ(takeLog(), (Log{"behind:began"}));
    EXPECT_TRUE(behind->isRegistered());
}

TEST_F(DispatchDuringCallback, NodeDestroyedByAnotherListenerIsSkipped)
{
    // At z -1 the victim is asked after the killer at z 0, so it dies while it is still waiting
    // for its turn.
    engine::Node* victim = addNode("victim", nullptr, -1);
    listenOnNode(victim);
    auto* killer = listenOnNode(addNode("killer"));
    killer->onTouchBegan = [this, victim](engine::Touch*, engine::Event*) {
        m_log.push_back("killer:began");
        victim->removeFromParent();
        return false;
    };
    // Drops the pool's reference, so that the removal inside the callback really destroys the
    // victim.
    engine::AutoreleasePool::getInstance()->clear();
    down(1);
    EXPECT_EQ(takeLog(), (Log{"killer:began"}));
}

TEST_F(DispatchDuringCallback, ListenersOfAnOffStageNodeWaitUntilItEnters)
{
    // Built by hand because addNode would put it on stage at once. The retain keeps it alive while
    // it has no parent.
    engine::Node* node = engine::Node::create();
    node->setName("node");
    node->retain();
    // This listener claims and swallows, and the fixed one at 1 comes after the scene graph. So
    // each touch logs exactly one of the two names, which tells whether the node was being served.
    listenOnNode(node, true, true);
    listenFixed("fixed", 1, true);

    down(1);
    EXPECT_EQ(takeLog(), (Log{"fixed:began"})); // never entered: paused
    up(1);
    // Discards the "ended" entry of whichever listener claimed the touch.
    takeLog();

    m_root->addChild(node);
    down(2);
    EXPECT_EQ(takeLog(), (Log{"node:began"}));
    up(2);
    takeLog();

    // Off stage without clean-up (it is moved elsewhere), then back.
    node->removeFromParentAndCleanup(false);
    down(3);
    EXPECT_EQ(takeLog(), (Log{"fixed:began"}));
    up(3);
    takeLog();
    m_root->addChild(node);
    down(4);
    EXPECT_EQ(takeLog(), (Log{"node:began"}));
    up(4);
    takeLog();

    // Paused while on stage.
    node->pause();
    down(5);
    EXPECT_EQ(takeLog(), (Log{"fixed:began"}));
    up(5);
    takeLog();
    node->resume();
    down(6);
    EXPECT_EQ(takeLog(), (Log{"node:began"}));
    node->release();
}

TEST_F(DispatchDuringCallback, AClaimHeldWhenTheNodeLeftTheStageDoesNotOutliveTheFinger)
{
    engine::Node* node = addNode("node");
    node->retain();
    auto* listener = listenOnNode(node, true, true);
    down(1);
    node->removeFromParentAndCleanup(false);
    up(1); // not delivered: the node is off stage
    m_root->addChild(node);
    // The end was not delivered, so the claim on id 1 has to be dropped some other way, or the
    // returned node would still hold a finger that is up.
    EXPECT_TRUE(listener->getClaimedTouchIds().empty());
    // A stray move of that id (straight to the dispatcher) finds no claimer.
    engine::EventTouch stray(engine::EventTouch::EventCode::Moved,
                             {engine::Touch::create(1, engine::Vec2(5.0f, 5.0f))});
    // Going around the input queue matters: the queue ignores moves of fingers that are not down,
    // so a push would not test the dispatcher.
    m_dispatcher->dispatchEvent(&stray);
    EXPECT_EQ(takeLog(), (Log{"node:began"}));
    node->release();
}

TEST_F(DispatchDuringCallback, RemovingForATargetReachesTheDescendantsOnlyWhenRecursive)
{
    struct Case {
        const char* title;
        bool recursive;
        Log asked;
    };
    // The child keeps its own listener unless the removal is recursive. It is asked before "other"
    // because its parent is at z 0 and "other" at z -1.
    const Case cases[] = {
        {"the node only", false, {"child:began", "other:began"}},
        {"the node and its descendants", true, {"other:began"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TearDown();
        SetUp();
        engine::Node* parent = addNode("parent");
        listenOnNode(parent);
        listenOnNode(addNode("child", parent, 1));
        listenOnNode(addNode("other", nullptr, -1));
        m_dispatcher->removeEventListenersForTarget(parent, c.recursive);
        down(1);
        EXPECT_EQ(takeLog(), c.asked);
    }
}

} // namespace
