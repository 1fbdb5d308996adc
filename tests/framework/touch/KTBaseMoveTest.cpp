/*
 * Plays finger sequences against a draggable node and checks where the node ends up, what its
 * events carry and how a callback can steer, end or drop the touch. Each test adds a node at
 * kNodeAt, presses it at kInside and moves the finger in steps. The stage delivers the steps to
 * the node, whose callbacks either record values or append to the fixture's m_journal, so the
 * order of events can be compared as a list. Touch-ending work may be deferred by a frame, which
 * makes the order of steps and checks matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/touch/TouchTestFixture.h"

namespace {

using engine::Vec2;
using touchtest::names;
using touchtest::TouchTestNode;

const Vec2 kNodeAt(300.0f, 500.0f);
// Lies (50, 50) away from kNodeAt, so a node that jumped to the finger instead of keeping its
// distance would be 50 off on both axes.
const Vec2 kInside(350.0f, 550.0f);

class KTBaseMove : public touchtest::TouchFixture {};

TEST_F(KTBaseMove, NodeFollowsTheFingerOnTheAllowedAxes)
{
    struct Case {
        const char* name;
        bool horizontal, vertical;
        Vec2 expected;
    };
    const Case cases[] = {
        {"both axes", true, true, kNodeAt + Vec2(50, 30)},
        {"horizontal only", true, false, kNodeAt + Vec2(50, 0)},
        {"vertical only", false, true, kNodeAt + Vec2(0, 30)},
        {"neither", false, false, kNodeAt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchTestNode* node = addNode(kNodeAt);
        node->setHorizontalMove(c.horizontal);
        node->setVerticalMove(c.vertical);
        // Overwritten by each moving event, so after the drag it holds the last one. The callback
        // refers to this local, so the node has to leave the scene before the iteration ends.
        Vec2 lastPoint;
        node->setOnMoving([&](engine::Node*, KTTouchEvent* e) { lastPoint = e->point; });
        stage().drag(kInside, kInside + Vec2(50, 30), 5);
        EXPECT_EQ(node->getPosition(), c.expected);
        // The moving event carries the new node position, or the finger when nothing moves.
        EXPECT_EQ(lastPoint, (c.horizontal || c.vertical) ? c.expected : kInside + Vec2(50, 30));
        node->removeFromParent();
    }
}

// Relative moves add each finger step to where the node is; absolute ones keep the offset
// from touch-down. They differ once a limit held the node back: 50 right, then 40 back,
// inside a rectangle 20 wide.
TEST_F(KTBaseMove, LimitRectangleAndRelativeMoves)
{
    struct Case {
        const char* name;
        engine::Rect limit;
        bool relative;
        Vec2 expected;
    };
    // With the 20 wide limit, x may run from 300 to 320. Relative: 325 is held at 320, the next 25
    // changes nothing, then 40 back gives 280, held at 300. Absolute: the last finger offset is
    // 10, so x is 310 whatever was held before. A height of 0 pins y to 500 in the second case,
    // while an all-zero rectangle means no limit.
    const Case cases[] = {
        {"no limit", engine::Rect(0, 0, 0, 0), true, kNodeAt + Vec2(10, 30)},
        {"width only limits both axes", engine::Rect(300, 500, 100, 0), true, Vec2(310, 500)},
        {"relative, held at the edge", engine::Rect(300, 500, 20, 100), true, Vec2(300, 530)},
        {"absolute, keeps the finger offset", engine::Rect(300, 500, 20, 100), false,
         Vec2(310, 530)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchTestNode* node = addNode(kNodeAt);
        node->setOnMoving(note("moving"));
        node->setMoveAbleRect(c.limit);
        node->setRelativeMove(c.relative);
        stage().touchDown(kInside);
        stage().touchMove(kInside + Vec2(25, 15));
        stage().touchMove(kInside + Vec2(50, 30));
        stage().touchMove(kInside + Vec2(10, 30));
        // Lifts at the place of the last move, so the release adds no further finger step.
        stage().touchUp(kInside + Vec2(10, 30));
        EXPECT_EQ(node->getPosition(), c.expected);
        node->removeFromParent();
    }
}

TEST_F(KTBaseMove, WillMoveToRewritesOrRefusesTheStep)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->setOnMoving(note("moving"));
    int step = 0;
    // The handler runs before the node moves and can write the target through e->point. Returning
    // true lets the step happen with the rewritten point, here (10, 20) instead of (330, 500);
    // returning false drops the step.
    node->setOnWillMoveTo([&](engine::Node*, KTTouchEvent* e) {
        ++step;
        if (step == 1) {
            e->point = Vec2(10, 20);
            return true;
        }
        return false;
    });
    stage().touchDown(kInside);
    stage().touchMove(kInside + Vec2(30, 0));
    EXPECT_EQ(node->getPosition(), Vec2(10, 20));
    stage().touchMove(kInside + Vec2(60, 0));
    EXPECT_EQ(node->getPosition(), Vec2(10, 20)) << "a refused step keeps the node still";
    EXPECT_EQ(m_journal, names({"moving"})) << "and fires no moving event";
}

// The node stops following the finger at once; click, move end and touch end arrive on the
// next frame with the location the touch had when the touch was ended.
TEST_F(KTBaseMove, EndThisTouchInAMovingCallback)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->setOnMoving([this](engine::Node* n, KTTouchEvent* e) {
        m_journal.push_back("moving");
        // The first move is already 30 from the start, so the touch is ended from within the first
        // moving event.
        if (e->offsetFromStartWorld.x >= 30) convertToKTBase(n)->endThisTouch(e->touch);
    });
    node->setOnMoveEnded([this](engine::Node*, KTTouchEvent* e) {
        m_journal.push_back("moveEnd at " +
                            std::to_string(static_cast<int>(e->offsetFromStartWorld.x)));
    });
    node->setOnTouchEnded(note("end"));
    stage().touchDown(kInside);
    stage().touchMove(kInside + Vec2(30, 0));
    // No end events yet: they must not fire from inside the moving callback that asked for them.
    EXPECT_EQ(m_journal, names({"moving"}));
    EXPECT_EQ(node->getPosition(), kNodeAt + Vec2(30, 0));
    stage().touchMove(kInside + Vec2(60, 0));
    EXPECT_EQ(node->getPosition(), kNodeAt + Vec2(30, 0)) << "no longer follows";
    // The finger is at 60 by now, but the end events report 30, the offset at the moment
    // endThisTouch was called.
    EXPECT_EQ(m_journal, names({"moving", "moveEnd at 30", "end"}));
    stage().touchUp(kInside + Vec2(60, 0));
    EXPECT_EQ(m_journal, names({"moving", "moveEnd at 30", "end"})) << "the real end is ignored";
    // This id is static and outlives the node, so a finished touch has to put it back to -1.
    EXPECT_EQ(KTBase::getGlobalMovingTouchId(), -1);
}

TEST_F(KTBaseMove, CancelThisTouchDropsItWithoutCallbacks)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->setOnMoving([this](engine::Node* n, KTTouchEvent* e) {
        m_journal.push_back("moving");
        convertToKTBase(n)->cancelThisTouch(e->touch);
    });
    node->setOnMoveEnded(note("moveEnd"));
    node->setOnTouchEnded(note("end"));
    stage().touchDown(kInside);
    EXPECT_EQ(node->getOpacity(), 200);
    stage().touchMove(kInside + Vec2(30, 0));
    EXPECT_EQ(node->getOpacity(), 255) << "the press effect goes away";
    stage().touchMove(kInside + Vec2(60, 0));
    stage().touchUp(kInside + Vec2(60, 0));
    // Ended touches report a frame late, so one more frame is stepped to show that a cancelled one
    // reports nothing even then.
    stage().stepFrame();
    EXPECT_EQ(m_journal, names({"moving"}));
    EXPECT_EQ(KTBase::getGlobalMovingTouchId(), -1);
    // The next touch is taken again.
    stage().tap(kInside + Vec2(30, 0));
    // The tap adds moveEnd and end but no moving, so the cancelling callback does not run again
    // and the touch finishes normally.
    EXPECT_EQ(m_journal, names({"moving", "moveEnd", "end"}));
}

// The event's offsets: from the start, from the last move, from where the drag turned.
TEST_F(KTBaseMove, EventOffsetsAndTheTurnPoint)
{
    TouchTestNode* node = addNode(kNodeAt);
    std::vector<KTTouchEvent> seen;
    // Keeps copies, so each event can be examined after the drag is over.
    node->setOnMoving([&](engine::Node*, KTTouchEvent* e) { seen.push_back(*e); });
    stage().touchDown(kInside);
    stage().touchMove(kInside + Vec2(30, 0));
    stage().touchMove(kInside + Vec2(60, 0));
    stage().touchMove(kInside + Vec2(30, -5)); // turns back left
    stage().touchMove(kInside + Vec2(0, 0));
    stage().touchUp(kInside);
    // Must stop the test on a mismatch, because the checks below index up to seen[3].
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].offsetFromLast, Vec2(30, 0));
    EXPECT_EQ(seen[2].offsetFromStartWorld, Vec2(30, -5));
    // The maximum is kept per axis and without sign: x stays at 60 from the second move, and y
    // becomes 5 from an offset of -5.
    EXPECT_EQ(seen[2].maxOffsetWorld, Vec2(60, 5));
    EXPECT_EQ(seen[2].offsetFromTurn, Vec2(30, -5)) << "measured before the turn is noticed";
    // The turn point is the last location before the direction changed, 60 right of the start. The
    // third event still measures from the start; the fourth, back at 0, gives 0 - 60 = -60.
    EXPECT_EQ(seen[3].offsetFromTurn, Vec2(-60, 0)) << "from where it turned";
    EXPECT_EQ(seen[3].maxOffsetWorld, Vec2(60, 5));
    EXPECT_GT(seen[3].elapsedMs, seen[0].elapsedMs);
}

} // namespace
