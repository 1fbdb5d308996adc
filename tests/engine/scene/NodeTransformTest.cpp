/*
 * Checks how a node maps points between its own content, its parent and the world. makeNode turns
 * a Pose into a node through the setters, the tests push known points through the transform and
 * the conversion calls, and expectNear compares the results within kTolerance. Coordinates have y
 * up and positive angles turn clockwise, so a quarter turn sends (10, 0) to (0, -10). Scale,
 * rotation and skew pivot on the anchor even when the anchor is ignored for placement.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "tests/engine/scene/StageFixture.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

constexpr float kTolerance = 1e-3f;

// The tests fill this by position in braces, so the order of the fields matters: a new field in
// the middle would shift the values in the tables. Values left off the end keep the defaults, an
// unscaled, unrotated node of 100 x 50 anchored at its lower left corner.
struct Pose {
    Size size{100.0f, 50.0f};
    Vec2 anchor{0.0f, 0.0f};
    bool ignoreAnchor = false;
    Vec2 position{0.0f, 0.0f};
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float skewX = 0.0f;
    float skewY = 0.0f;
};

Node* makeNode(const Pose& pose)
{
    Node* node = Node::create();
    node->setContentSize(pose.size);
    node->setAnchorPoint(pose.anchor);
    node->setIgnoreAnchorPointForPosition(pose.ignoreAnchor);
    node->setPosition(pose.position);
    node->setScale(pose.scaleX, pose.scaleY);
    node->setRotationSkewX(pose.skewX);
    node->setRotationSkewY(pose.skewY);
    return node;
}

void expectNear(const Vec2& actual, const Vec2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
}

class NodeTransform : public stage_test::StageFixture {};

TEST_F(NodeTransform, ContentPointsLandWhereExpectedInTheParent)
{
    const Vec2 middle(0.5f, 0.5f);
    struct Case {
        const char* name;
        Pose pose;
        Vec2 local;
        Vec2 expected;
    };
    // In the doubled, centred case the corner lies (-50, -25) from the anchor, which scales to
    // (-100, -50) and lands at (0, 50) from position (100, 100). With the anchor ignored, the
    // position holds the unscaled corner, so the anchor sits at (150, 125) and the same offset
    // gives (50, 75).
    const Case cases[] = {
        {"plain offset", {{100, 50}, {0, 0}, false, {10, 20}}, {100, 50}, {110, 70}},
        {"the anchor sits on the position", {{100, 50}, middle, false, {100, 100}}, {50, 25}, {100, 100}},
        {"corner of a centred anchor", {{100, 50}, middle, false, {100, 100}}, {0, 0}, {50, 75}},
        {"ignored anchor puts the corner on the position", {{100, 50}, middle, true, {100, 100}}, {0, 0}, {100, 100}},
        {"scale pivots on the anchor", {{100, 50}, middle, false, {100, 100}, 2, 2}, {0, 0}, {0, 50}},
        {"scale pivots on an ignored anchor", {{100, 50}, middle, true, {100, 100}, 2, 2}, {0, 0}, {50, 75}},
        {"rotation turns the x axis clockwise", {{100, 50}, {0, 0}, false, {0, 0}, 1, 1, 90, 90}, {10, 0}, {0, -10}},
        {"rotation turns the y axis clockwise", {{100, 50}, {0, 0}, false, {0, 0}, 1, 1, 90, 90}, {0, 10}, {10, 0}},
        {"rotation by 30 degrees", {{100, 50}, {0, 0}, false, {0, 0}, 1, 1, 30, 30}, {10, 0}, {8.66025f, -5}},
        {"rotation pivots on the anchor", {{100, 50}, middle, false, {100, 100}, 1, 1, 90, 90}, {100, 25}, {100, 50}},
        {"skew X leans the y axis", {{100, 50}, {0, 0}, false, {0, 0}, 1, 1, 30, 0}, {0, 10}, {5, 8.66025f}},
        {"skew X keeps the x axis", {{100, 50}, {0, 0}, false, {0, 0}, 1, 1, 30, 0}, {10, 0}, {10, 0}},
        {"skew Y turns the x axis", {{100, 50}, {0, 0}, false, {0, 0}, 1, 1, 0, 30}, {10, 0}, {8.66025f, -5}},
        {"skew Y keeps the y axis", {{100, 50}, {0, 0}, false, {0, 0}, 1, 1, 0, 30}, {0, 10}, {0, 10}},
        {"negative scale X mirrors about the anchor", {{100, 50}, middle, false, {100, 100}, -1, 1}, {0, 0}, {150, 75}},
        {"negative scale Y flips", {{100, 50}, {0, 0}, false, {0, 0}, 1, -1}, {10, 10}, {10, -10}},
        {"half scale and half turn", {{100, 50}, middle, false, {0, 0}, 0.5f, 0.5f, 180, 180}, {100, 50}, {-25, -12.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = makeNode(c.pose);
        expectNear(node->getNodeToParentTransform().transformPoint(c.local), c.expected);
        // Without a parent, world space is the parent's space.
        expectNear(node->convertToWorldSpace(c.local), c.expected);
        // The way back needs an invertible transform, so no pose in the table may have a zero
        // scale.
        expectNear(node->convertToNodeSpace(c.expected), c.local);
    }
}

TEST_F(NodeTransform, WorldTransformComposesTheAncestors)
{
    Pose parentPose;
    parentPose.position = Vec2(100, 0);
    parentPose.skewX = parentPose.skewY = 90;   // clockwise quarter turn
    Node* parent = makeNode(parentPose);

    Pose childPose;
    childPose.position = Vec2(10, 0);
    childPose.scaleX = childPose.scaleY = 2;
    Node* child = makeNode(childPose);
    parent->addChild(child);

    // (5, 0) in the child is (20, 0) in the parent, which the quarter turn sends down.
    expectNear(child->convertToWorldSpace(Vec2(5, 0)), Vec2(100, -20));
    expectNear(child->convertToNodeSpace(Vec2(100, -20)), Vec2(5, 0));

    // Moving the parent moves the child in world space.
    parent->setPosition(0, 0);
    // The earlier conversions have already used the old transforms, and no setter is called on the
    // child, so a world transform remembered there would still give (100, -20).
    expectNear(child->convertToWorldSpace(Vec2(5, 0)), Vec2(0, -20));
}

TEST_F(NodeTransform, PointsRoundTripThroughWorldAndNodeSpace)
{
    // A round trip proves only that the two directions are inverses, not where a point lands. The
    // poses mix uneven and negative scales, an ignored anchor and unequal skews, yet stay
    // invertible: the axes fall on one line when the skews differ by 90 degrees, and here the
    // differences are 0, 55 and 320.
    Pose rootPose{{300, 200}, {0.3f, 0.7f}, false, {40, -25}, 1.5f, 0.75f, 30, 30};
    Pose middlePose{{80, 120}, {0.5f, 0.5f}, true, {-12, 60}, -1.25f, 2.0f, 15, -40};
    Pose leafPose{{10, 10}, {1, 0}, false, {7, 3}, 0.5f, -3.0f, -120, 200};
    Node* root = makeNode(rootPose);
    Node* middle = makeNode(middlePose);
    Node* leaf = makeNode(leafPose);
    root->addChild(middle);
    middle->addChild(leaf);

    const Vec2 points[] = {{0, 0}, {1, 1}, {-350, 12.5f}, {768, 1363}, {0.25f, -999}};
    for (const Vec2& p : points) {
        SCOPED_TRACE(testing::Message() << "point " << p.x << ", " << p.y);
        for (Node* node : {root, middle, leaf}) {
            expectNear(node->convertToWorldSpace(node->convertToNodeSpace(p)), p);
            expectNear(node->convertToNodeSpace(node->convertToWorldSpace(p)), p);
            expectNear(node->convertToWorldSpaceAR(node->convertToNodeSpaceAR(p)), p);
        }
    }
}

TEST_F(NodeTransform, AnchorRelativeConversionsMeasureFromTheAnchor)
{
    Node* parent = makeNode({{400, 400}, {0, 0}, false, {30, 40}, 2, 2});
    Node* node = makeNode({{100, 50}, {0.5f, 0.5f}, false, {100, 100}, 1, 1, 45, 45});
    parent->addChild(node);

    // The position is where the anchor sits in the parent, so it maps to (30 + 2 * 100, 40 + 2 *
    // 100) = (230, 240). The node's own 45 degree turn pivots there and cannot move it.
    const Vec2 anchorInWorld = parent->convertToWorldSpace(node->getPosition());
    expectNear(node->convertToNodeSpaceAR(anchorInWorld), Vec2(0, 0));
    expectNear(node->convertToWorldSpaceAR(Vec2(0, 0)), anchorInWorld);
    expectNear(node->convertToNodeSpace(anchorInWorld), Vec2(50, 25));
}

TEST_F(NodeTransform, BoundingBoxIsTheContentInTheParent)
{
    struct Case {
        const char* name;
        Pose pose;
        Rect expected;
    };
    // The quarter turn swaps the sides about (100, 100), giving 50 x 100 from (75, 50). In the
    // last case the ignored anchor sits at (50, 25), and doubling about it pushes the corner to
    // (-50, -25).
    const Case cases[] = {
        {"plain", {{100, 50}, {0, 0}, false, {10, 20}}, {10, 20, 100, 50}},
        {"quarter turn about the middle", {{100, 50}, {0.5f, 0.5f}, false, {100, 100}, 1, 1, 90, 90}, {75, 50, 50, 100}},
        {"mirrored keeps a positive size", {{100, 50}, {0, 0}, false, {0, 0}, -1, 1}, {-100, 0, 100, 50}},
        {"ignored anchor, doubled", {{100, 50}, {0.5f, 0.5f}, true, {0, 0}, 2, 2}, {-50, -25, 200, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rect box = makeNode(c.pose)->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.expected.origin.x, kTolerance);
        EXPECT_NEAR(box.origin.y, c.expected.origin.y, kTolerance);
        EXPECT_NEAR(box.size.width, c.expected.size.width, kTolerance);
        EXPECT_NEAR(box.size.height, c.expected.size.height, kTolerance);
    }
}

// A setter that forgets to drop the cached transform leaves the node drawn and hit-tested
// at its old place.
TEST_F(NodeTransform, EveryGeometrySetterRefreshesTheCachedTransform)
{
    struct Case {
        const char* name;
        std::function<void(Node*)> change;
    };
    const Case cases[] = {
        {"position", [](Node* n) { n->setPosition(5, 6); }},
        {"position x", [](Node* n) { n->setPositionX(5); }},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(1, 1)); }},
        {"content size under a centred anchor", [](Node* n) { n->setContentSize(Size(10, 10)); }},
        {"ignore the anchor", [](Node* n) { n->setIgnoreAnchorPointForPosition(true); }},
        {"scale", [](Node* n) { n->setScale(3); }},
        {"scale y", [](Node* n) { n->setScaleY(-1); }},
        {"rotation", [](Node* n) { n->setRotation(90); }},
        {"skew x", [](Node* n) { n->setRotationSkewX(45); }},
        {"skew y", [](Node* n) { n->setRotationSkewY(45); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case so that changes do not add up. The centred anchor matters:
        // with an anchor of (0, 0) a new content size or the ignore flag would move nothing.
        Node* node = makeNode({{100, 50}, {0.5f, 0.5f}, false, {100, 100}});
        // The far corner, off the anchor at (50, 25), because scaling and turning leave the anchor
        // itself in place. Shrinking the content to 10 x 10 puts the anchor at (5, 5) and takes
        // this point from (150, 125) to (195, 145).
        const Vec2 probe(100, 50);
        const Vec2 before = node->convertToWorldSpace(probe);   // fills the cache
        c.change(node);
        const Vec2 after = node->convertToWorldSpace(probe);
        EXPECT_FALSE(before.fuzzyEquals(after, kTolerance));
    }
}

TEST_F(NodeTransform, AnchorInPointsFollowsTheContentSize)
{
    Node* node = Node::create();
    node->setAnchorPoint(Vec2(0.5f, 0.25f));
    // Set after the anchor, so the anchor in points must be worked out again from the new size:
    // 0.5 * 200 = 100 and 0.25 * 80 = 20.
    node->setContentSize(Size(200, 80));
    EXPECT_EQ(node->getAnchorPointInPoints(), Vec2(100, 20));
    node->setPosition(300, 300);
    expectNear(node->convertToWorldSpace(Vec2(100, 20)), Vec2(300, 300));
}

} // namespace
