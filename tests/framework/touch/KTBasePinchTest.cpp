#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/event/InputQueue.h"
#include "tests/framework/touch/TouchTestFixture.h"

namespace {

using engine::InputQueue;
using engine::Vec2;
using touchtest::TouchTestNode;

const Vec2 kFirstFinger(400.0f, 600.0f); // finger 0 holds the node and stays put

class KTBasePinch : public touchtest::TouchFixture {
protected:
    // A 200 x 200 node under the first finger, held by it; the second finger down at `second`.
    // Its touch area is fixed on the screen, so mirrored and turned nodes are hit as well.
    TouchTestNode* holdWithTwoFingers(const Vec2& second,
                                      const std::function<void(TouchTestNode*)>& setUp)
    {
        TouchTestNode* node = addNode(Vec2(300, 500), engine::Size(200, 200));
        node->setCustomizeTouchRect(engine::Rect(300, 500, 200, 200), false);
        setUp(node);
        stage().touchDown(kFirstFinger, 0);
        stage().touchDown(second, 1);
        return node;
    }

    void moveSecond(const Vec2& to) { stage().touchMove(to, 1); }

    void liftBoth(const Vec2& second)
    {
        stage().touchUp(second, 1);
        stage().touchUp(kFirstFinger, 0);
    }
};

// Each move's factor is 1 + (distance change) / window width * 2; the first move only
// records the distance. The window is 768 wide: 384 more gives a factor of 2.
TEST_F(KTBasePinch, ZoomStaysWithinItsLimitsAndKeepsTheSign)
{
    struct Case {
        const char* name;
        float scaleX, scaleY;
        std::vector<float> secondFingerY; // the second finger above the first, x the same
        float expectedX, expectedY;
    };
    const Case cases[] = {
        {"doubles", 1, 1, {700, 1084}, 2, 2},
        {"stops at the upper limit", 1, 1, {700, 1084, 1184}, 2, 2},
        {"stops at the lower limit", 1, 1, {1000, 700}, 0.5f, 0.5f},
        {"mirrored x keeps its sign growing", -1, 1, {700, 1084}, -2, 2},
        {"mirrored x keeps its sign shrinking", -1, 1, {1000, 700}, -0.5f, 0.5f},
        {"mirrored both ways", -1, -1, {700, 1084}, -2, -2},
        {"closing more than half the window at once does not flip", 1, 1, {1100, 650}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 start(400, 650);
        TouchTestNode* node = holdWithTwoFingers(start, [&](TouchTestNode* n) {
            n->setZoomAble(true);
            n->setScaleX(c.scaleX);
            n->setScaleY(c.scaleY);
        });
        ASSERT_TRUE(node->isPinching());
        for (float y : c.secondFingerY)
            moveSecond(Vec2(400, y));
        EXPECT_FLOAT_EQ(node->getScaleX(), c.expectedX);
        EXPECT_FLOAT_EQ(node->getScaleY(), c.expectedY);
        liftBoth(Vec2(400, c.secondFingerY.back()));
        node->removeFromParent();
    }
}

// The second finger's direction from the first, in degrees counter-clockwise; the node turns
// the other way (engine rotations are clockwise). The first two moves record the distance and
// a 45 degree start; the last ones turn the node by (start - new angle).
TEST_F(KTBasePinch, RotationAngleOnTheAxesAndForFingersThatMeet)
{
    struct Case {
        const char* name;
        std::vector<Vec2> moves; // after the two that set up 45 degrees
        float expected;
    };
    const Case cases[] = {
        {"right on the row (0)", {{500, 600}}, 45},
        {"above on the column (90)", {{400, 700}}, 315},
        {"left on the row (180)", {{300, 600}}, 225},
        {"below on the column (270)", {{400, 500}}, 135},
        {"second quadrant (135)", {{300, 700}}, 270},
        {"fourth quadrant (315)", {{500, 500}}, 90},
        {"fingers meet: no turn", {{400, 600}}, 0},
        {"after meeting, the last direction is kept", {{400, 600}, {300, 600}, {299, 600}}, 225},
        {"one unit above the row, then on it: no flip", {{300, 601}, {300, 600}}, 225},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchTestNode* node =
            holdWithTwoFingers(Vec2(520, 720), [](TouchTestNode* n) { n->setRotateAble(true); });
        moveSecond(Vec2(510, 710)); // distance only
        moveSecond(Vec2(500, 700)); // 45 degrees
        for (const Vec2& to : c.moves)
            moveSecond(to);
        EXPECT_FALSE(std::isnan(node->getRotation()));
        EXPECT_NEAR(node->getRotation(), c.expected, 1e-3);
        liftBoth(c.moves.back());
        node->removeFromParent();
    }
}

TEST_F(KTBasePinch, PivotBetweenTheFingersWithoutAJump)
{
    struct Case {
        const char* name;
        engine::Size size;
        Vec2 expectedAnchor;
    };
    const Case cases[] = {
        {"content 200 x 200", engine::Size(200, 200), Vec2(0.5f, 1.0f)},
        {"no content size: the anchor stays", engine::Size(0, 0), Vec2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchTestNode* node = holdWithTwoFingers(Vec2(400, 800), [&](TouchTestNode* n) {
            n->setContentSize(c.size);
            n->setZoomAble(true, true);
        });
        // The fingers at (100, 100) and (100, 300) of the node: the pivot goes to (100, 200).
        const Vec2 anchor = node->getAnchorPoint();
        EXPECT_FALSE(std::isnan(anchor.x) || std::isnan(anchor.y));
        EXPECT_NEAR(anchor.x, c.expectedAnchor.x, 1e-5);
        EXPECT_NEAR(anchor.y, c.expectedAnchor.y, 1e-5);
        const Vec2 corner = node->convertToWorldSpace(Vec2(0, 0));
        EXPECT_NEAR(corner.x, 300, 1e-3);
        EXPECT_NEAR(corner.y, 500, 1e-3);
        liftBoth(Vec2(400, 800));
        node->removeFromParent();
    }
}

// After the second finger lifts, the touch is over as a click; a third finger starts no
// second pinch for the same touch.
TEST_F(KTBasePinch, OnePinchPerTouchAndNoClickAfterIt)
{
    TouchTestNode* node = holdWithTwoFingers(Vec2(400, 700), [this](TouchTestNode* n) {
        n->setZoomAble(true);
        n->setOnClick(note("click"));
        n->setOnTouchEnded(note("end"));
    });
    stage().touchUp(Vec2(400, 700), 1);
    EXPECT_FALSE(node->isPinching());
    stage().touchDown(Vec2(400, 800), 2);
    EXPECT_FALSE(node->isPinching());
    stage().touchUp(Vec2(400, 800), 2);
    stage().touchUp(kFirstFinger, 0);
    EXPECT_EQ(m_journal, touchtest::names({"end"}));
}

} // namespace
