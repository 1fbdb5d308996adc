// Picture variant names, circling a node and positions across node spaces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTLayer.h"
#include "game/MUtils.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Node;
using engine::Vec2;

constexpr float kPi = 3.14159265f;
constexpr float kNear = 1e-3f;

// Takes a tolerance as its twin in the particle test does not, with the common one as default.
void expectNear(const Vec2& actual, const Vec2& expected, float tolerance = kNear)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(MUtilsImageName, KeyReplacesTheCharactersBeforeTheExtension)
{
    struct Case {
        const char* name;
        const char* path;
        const char* key;
        const char* expected;
    };
    // The last four characters are cut unseen, then as many as the key has. "dress/item01.jpeg"
    // loses "jpeg", then "1." gives way to "07", which makes "dress/item007" plus ".png".
    // "dress/item01" loses "em01", then "t" gives way to "7". Only an exact ".jpg" ending
    // survives; the others come out as ".png".
    const Case cases[] = {
        {"png variant", "03_spa/01_washHair/conditioner01.png", "02",
         "03_spa/01_washHair/conditioner02.png"},
        {"jpg kept", "dress/item01.jpg", "07", "dress/item07.jpg"},
        {"jpg compared exactly", "dress/item01.JPG", "07", "dress/item07.png"},
        {"other extension cut as four characters", "dress/item01.jpeg", "07", "dress/item007.png"},
        {"no extension becomes png", "dress/item01", "7", "dress/i7.png"},
        {"longer key eats more", "a/box_1.png", "Sign2", "a/Sign2.png"},
        {"empty key keeps the name", "a/x1.png", "", "a/x1.png"},
        {"path exactly key and extension", "01.png", "02", "02.png"},
        // Too short to hold key and extension: nothing to replace.
        {"shorter than key and extension", "1.png", "02", "1.png"},
        {"empty path", "", "02", ""},
    };
    // Has to exist before the calls, because its log is searched after the loop.
    test::TestStage stage(96, 170);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MUtils::newImageFilePath(c.path, c.key), c.expected);
    }
    EXPECT_TRUE(stage.logContains("MUtils::newImageFilePath"));
}

// ---------------------------------------------------------------------------------------
class MUtilsNodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(96, 170);
        m_scene = m_stage->runScene();
    }
    void TearDown() override { m_stage.reset(); }

    std::unique_ptr<test::TestStage> m_stage;
    engine::Scene* m_scene = nullptr;
};

TEST_F(MUtilsNodeTest, CirclingJumpsAroundTheCentreAndKeepsItsStateOnTheNode)
{
    constexpr float kStepSec = 0.5f;
    constexpr float kRadius = 80.0f;
    struct Case {
        const char* name;
        float radiansPerSec;
        // A step turns by pi/2 * 0.5 = pi/4, so y changes by 80 * sin(pi/4), about 56.57, up or
        // down with the sign of the speed.
        float firstStepY; // y after one step, from the centre's y
    };
    const Case cases[] = {
        {"positive speed turns anticlockwise", kPi / 2.0f, kRadius * std::sin(kPi / 4.0f)},
        {"negative speed turns clockwise", -kPi / 2.0f, -kRadius * std::sin(kPi / 4.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A framework node is needed here: circling keeps the centre in its saved position and the
        // current angle in its user tag.
        KTLayer* node = KTLayer::create();
        ASSERT_NE(node, nullptr);
        node->setPosition({200, 300});
        m_scene->addChild(node);

        // An offset of minus the radius starts the circle where the node stands.
        MUtils::runActionCircle(node, kStepSec, kRadius, c.radiansPerSec, {-kRadius, 0});
        // The centre is the node's position plus the offset, (200 - 80, 300). Angle 0 points to
        // the right of it, so the start is (120 + 80, 300) and the node does not jump when the
        // action begins.
        const Vec2 centre(120, 300);
        expectNear(node->getSavedPosition(), centre);
        expectNear(node->getPosition(), {200, 300});
        EXPECT_FLOAT_EQ(node->getUserTag(), 0.0f);
        ASSERT_NE(node->getActionByTag(MUtils::kCircleActionTag), nullptr);

        // It moves in jumps: nothing before the first step time is over.
        m_stage->stepSeconds(0.25f);
        expectNear(node->getPosition(), {200, 300});

        // (An action's first frame counts no time, hence the extra frames.)
        m_stage->stepSeconds(0.25f + 2.0f * test::TestStage::kFrameSec);
        // The tag holds the angle in radians, signed like the speed, and grows by speed times step
        // time with each jump.
        EXPECT_NEAR(node->getUserTag(), c.radiansPerSec * kStepSec, kNear);
        expectNear(node->getPosition(),
                   {centre.x + kRadius * std::cos(kPi / 4.0f), centre.y + c.firstStepY});

        // A quarter turn after two steps: straight above or below the centre.
        m_stage->stepSeconds(0.5f);
        EXPECT_NEAR(node->getUserTag(), 2.0f * c.radiansPerSec * kStepSec, kNear);
        expectNear(node->getPosition(),
                   {centre.x, centre.y + (c.radiansPerSec > 0 ? kRadius : -kRadius)});

        // Stopping leaves it where it is.
        const Vec2 stoppedAt = node->getPosition();
        MUtils::stopActionCircle(node);
        EXPECT_EQ(node->getActionByTag(MUtils::kCircleActionTag), nullptr);
        m_stage->stepSeconds(1.0f);
        EXPECT_EQ(node->getPosition(), stoppedAt);
        // The scene is shared by both cases, so the node is taken off before the next one starts.
        node->removeFromParent();
    }
}

TEST_F(MUtilsNodeTest, CirclingIgnoresNodesThatAreNotFrameworkNodes)
{
    Node* plain = Node::create();
    plain->setPosition({10, 20});
    m_scene->addChild(plain);
    // With no offset, circling would put the node at (10 + 50, 20) at angle 0, so even a single
    // placement would show up in the check below.
    MUtils::runActionCircle(plain, 0.1f, 50.0f, 1.0f, {0, 0});
    MUtils::runActionCircle(nullptr, 0.1f, 50.0f, 1.0f, {0, 0});
    MUtils::stopActionCircle(nullptr);
    EXPECT_EQ(plain->getActionByTag(MUtils::kCircleActionTag), nullptr);
    // Long enough for more than one step of 0.1 s, had an action been started.
    m_stage->stepSeconds(0.3f);
    EXPECT_EQ(plain->getPosition(), Vec2(10, 20));
}

TEST_F(MUtilsNodeTest, PositionsConvertBetweenNodesOfDifferentParents)
{
    // a at (100, 50) scaled 2, b at (300, 400) scaled 0.5; the child at (10, 20) of a is
    // at (120, 90) in the world and at (-360, -620) in b.
    Node* a = Node::create();
    a->setPosition({100, 50});
    a->setScale(2.0f);
    Node* b = Node::create();
    b->setPosition({300, 400});
    b->setScale(0.5f);
    Node* child = Node::create();
    child->setPosition({10, 20});
    a->addChild(child);
    m_scene->addChild(a);
    m_scene->addChild(b);

    expectNear(MUtils::getWorldPosition(child), {120, 90});
    expectNear(MUtils::getNodePosition(child, b), {-360, -620});
    // Without a node to convert into, the child's own position comes back, not its world position
    // (120, 90).
    expectNear(MUtils::getNodePosition(child, nullptr), {10, 20});
    // The destination comes before the source: the point is given in the last node's space and
    // returned in that of the middle argument.
    expectNear(MUtils::getPositionFromTo({10, 20}, b, a), {-360, -620});
    // The way back: (300 - 0.5 * 360, 400 - 0.5 * 620) = (120, 90) in the world, then ((120 - 100)
    // / 2, (90 - 50) / 2) = (10, 20).
    expectNear(MUtils::getPositionFromTo({-360, -620}, a, b), {10, 20});

    // With a rotated parent the way there and back still meets.
    a->setRotation(90.0f);
    const Vec2 inB = MUtils::getNodePosition(child, b);
    expectNear(MUtils::getPositionFromTo(inB, a, b), {10, 20});
    // The round trip alone would also pass if both directions were wrong in the same way, so the
    // place is compared in the world as well.
    expectNear(b->convertToWorldSpace(inB), MUtils::getWorldPosition(child));
}

TEST_F(MUtilsNodeTest, PositionsOfMissingNodesAndParents)
{
    Node* b = Node::create();
    b->setPosition({300, 400});
    b->setScale(0.5f);
    m_scene->addChild(b);
    // Not yet in the tree: it stands where its own position says.
    Node* orphan = Node::create();
    orphan->setPosition({7, 8});

    // A missing node counts as standing at the origin, and the result is not converted into the
    // other node's space.
    expectNear(MUtils::getWorldPosition(nullptr), {0, 0});
    expectNear(MUtils::getNodePosition(nullptr, b), {0, 0});
    expectNear(MUtils::getWorldPosition(orphan), {7, 8});
    expectNear(MUtils::getNodePosition(orphan, nullptr), {7, 8});
    // The orphan's position is taken as a world position, and dividing by the scale 0.5 doubles
    // the distance: (-586, -784).
    expectNear(MUtils::getNodePosition(orphan, b), {(7 - 300) * 2.0f, (8 - 400) * 2.0f});
    // A null source means that the point is already in world space.
    expectNear(MUtils::getPositionFromTo({1, 2}, b, nullptr), {(1 - 300) * 2.0f, (2 - 400) * 2.0f});
    // A null destination means a world result, (300 + 0.5 * 1, 400 + 0.5 * 2), unlike
    // getNodePosition, which then stays in the parent's space.
    expectNear(MUtils::getPositionFromTo({1, 2}, nullptr, b), {300.5f, 401});
}

} // namespace
