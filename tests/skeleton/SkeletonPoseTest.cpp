/*
 * Checks the skeleton runtime's geometry without a node or a screen: world transforms, skins,
 * bounds, texture corners and what bones inherit. Local values are changed by hand or by applying
 * an animation state, and updateWorldTransform() then turns them into the world values that are
 * compared; without that call the old ones would be read. The ArmPose tests use the arm from the
 * data folder with a new Skeleton for each test, while the last two tests bring their own atlas or
 * JSON as text.
 */
#include <gtest/gtest.h>

#include "skeleton/AnimationState.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/AtlasRegion.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Skeleton.h"

#include "tests/skeleton/SkeletonTestSupport.h"

#include <cmath>

namespace {

using skeleton::Skeleton;
using skeleton_test::Loaded;

class ArmPose : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_arm = skeleton_test::loadArm();
        // A fatal failure here makes gtest skip the test body, so the tests can use m_pose without
        // checking it.
        ASSERT_TRUE(m_arm.data) << m_arm.error;
        m_pose = std::make_unique<Skeleton>(*m_arm.data);
    }

    const skeleton::Bone& bone(const char* name) { return *m_pose->findBone(name); }
    std::string shown(const char* slot)
    {
        const skeleton::Attachment* a = m_pose->findSlot(slot)->getAttachment();
        return a ? a->getName() : "";
    }

    Loaded m_arm;
    // Built on a reference to m_arm's data and therefore declared after it: members are destroyed
    // in reverse order, so the pose goes first.
    std::unique_ptr<Skeleton> m_pose;
};

TEST_F(ArmPose, AnimatedArmReachesTheExpectedWorldPositions)
{
    // Both joints turn from 0 to 90 degrees over one second, each arm part 100 long.
    struct Case {
        float time;
        float elbowX, elbowY, handX, handY, handRotation;
    };
    // With both joints at 90t degrees the elbow is at 100 (cos 90t, sin 90t), and the hand lies
    // 100 further on at twice the angle. At t = 0.25 that is (92.388, 38.268) for 22.5 degrees
    // plus (70.711, 70.711) for 45, so (163.099, 108.979).
    const Case cases[] = {
        {0.0f, 100.0f, 0.0f, 200.0f, 0.0f, 0.0f},
        {0.25f, 92.388f, 38.268f, 163.099f, 108.979f, 45.0f},
        {0.5f, 70.711f, 70.711f, 70.711f, 170.711f, 90.0f},
        {1.0f, 0.0f, 100.0f, -100.0f, 100.0f, 180.0f},
        {1.5f, 0.0f, 100.0f, -100.0f, 100.0f, 180.0f}, // held at the end
    };
    skeleton::AnimationStateData mixes(*m_arm.data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // A new state starts its track at zero, so c.time is the whole track time and not a sum
        // over the cases.
        skeleton::AnimationState state(mixes);
        ASSERT_TRUE(state.setAnimation(0, "wave", false));
        state.update(c.time);
        state.apply(*m_pose);
        m_pose->updateWorldTransform();
        EXPECT_NEAR(bone("fore").getWorldX(), c.elbowX, 1e-3f);
        EXPECT_NEAR(bone("fore").getWorldY(), c.elbowY, 1e-3f);
        EXPECT_NEAR(bone("hand").getWorldX(), c.handX, 1e-3f);
        EXPECT_NEAR(bone("hand").getWorldY(), c.handY, 1e-3f);
        // At half a turn, 180 and -180 are the same direction and rounding can pick either, so the
        // sign is dropped.
        EXPECT_NEAR(std::fabs(bone("hand").getWorldRotationX()), c.handRotation, 1e-3f);
        EXPECT_NEAR(bone("hand").getWorldScaleX(), 1.0f, 1e-5f);
    }
}

TEST_F(ArmPose, SkeletonPlacementMovesAndMirrorsTheRoot)
{
    m_pose->setPosition(10.0f, 5.0f);
    m_pose->setScale(-1.0f, 2.0f);
    m_pose->findBone("upper")->getLocal().rotation = 90.0f;
    m_pose->updateWorldTransform();
    // With the upper arm pointing up, the forearm starts at (0, 100). Mirroring in x and doubling
    // in y gives (0, 200), and the position makes it (10, 205).
    EXPECT_NEAR(bone("fore").getWorldX(), 10.0f, 1e-4f);
    EXPECT_NEAR(bone("fore").getWorldY(), 205.0f, 1e-4f);
    // The hand sits 100 along the forearm and is not turned against it, so its (3, 4) is (103, 4)
    // there. Going out to the world and back must cancel both the mirroring and the uneven scale.
    const engine::Vec2 back =
        bone("fore").worldToLocal(bone("hand").localToWorld(engine::Vec2(3, 4)));
    EXPECT_NEAR(back.x, 103.0f, 1e-3f); // the hand's point, in the forearm's space
    EXPECT_NEAR(back.y, 4.0f, 1e-3f);
}

TEST_F(ArmPose, SkinSwitchReplacesOnlyWhatTheOldSkinShowed)
{
    EXPECT_EQ(shown("hat"), "");           // the setup attachment lives in the skins
    EXPECT_EQ(shown("hand"), "hand_open"); // default skin

    ASSERT_TRUE(m_pose->setSkin("red"));
    EXPECT_EQ(shown("hat"), "hat_red");
    // This picture is chosen by hand and is not one that red put up, so the switch to blue leaves
    // it alone while the hat changes.
    ASSERT_TRUE(m_pose->setAttachment("hand", "hand_closed"));
    ASSERT_TRUE(m_pose->setSkin("blue"));
    EXPECT_EQ(shown("hat"), "hat_blue");
    EXPECT_EQ(shown("hand"), "hand_closed");

    // A slot emptied by hand stays empty through a skin switch.
    ASSERT_TRUE(m_pose->setAttachment("hat", ""));
    ASSERT_TRUE(m_pose->setSkin("red"));
    EXPECT_EQ(shown("hat"), "");

    // A refused name changes nothing: red stays the current skin, and the hand keeps its picture
    // through the two failed calls that follow.
    EXPECT_FALSE(m_pose->setSkin("green"));
    EXPECT_EQ(m_pose->getSkin()->getName(), "red");
    EXPECT_FALSE(m_pose->setAttachment("hand", "hat_blue")); // not for this slot
    EXPECT_FALSE(m_pose->setAttachment("tail", "hand_open"));
    EXPECT_EQ(shown("hand"), "hand_closed");
    // The setup pose takes the current skin into account.
    m_pose->setToSetupPose();
    EXPECT_EQ(shown("hat"), "hat_red");
    EXPECT_EQ(shown("hand"), "hand_open");
}

TEST_F(ArmPose, BoundsCoverTheShownPictures)
{
    struct Case {
        const char* name;
        const char* skin;
        float upperRotation;
        engine::Rect expected;
    };
    // The hat covers x -20..20 and y 130..170, so together with the arm's x 0..210, y -10..10 the
    // box is 230 wide and 180 high. It hangs on the root and stays put when the arm turns.
    const Case cases[] = {
        // Upper arm 0..100, forearm 100..200, hand 190..210; all 20 high around y = 0.
        {"setup, no skin", "", 0.0f, {0, -10, 210, 20}},
        // The hat (40 x 40 at (0, 150) on the root) joins.
        {"red skin", "red", 0.0f, {-20, -10, 230, 180}},
        // Arm pointing up: x -10..10, y 0..210; the hat reaches x = -20..20, y to 170.
        {"arm up", "red", 90.0f, {-20, 0, 40, 210}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pose of its own keeps one case's skin and rotation out of the next.
        Skeleton pose(*m_arm.data);
        ASSERT_TRUE(pose.setSkin(c.skin));
        pose.findBone("upper")->getLocal().rotation = c.upperRotation;
        pose.updateWorldTransform();
        engine::Rect bounds;
        ASSERT_TRUE(pose.getBounds(bounds));
        EXPECT_NEAR(bounds.origin.x, c.expected.origin.x, 1e-3f);
        EXPECT_NEAR(bounds.origin.y, c.expected.origin.y, 1e-3f);
        EXPECT_NEAR(bounds.size.width, c.expected.size.width, 1e-3f);
        EXPECT_NEAR(bounds.size.height, c.expected.size.height, 1e-3f);
    }
    for (skeleton::Slot& slot : m_pose->getSlots())
        slot.setAttachment(nullptr);
    engine::Rect none;
    EXPECT_FALSE(m_pose->getBounds(none));
    EXPECT_EQ(none, engine::Rect::ZERO);
}

TEST_F(ArmPose, RotatedAtlasRegionMapsItsCornersOnItsSide)
{
    const auto* fore =
        static_cast<const skeleton::RegionAttachment*>(m_pose->findSlot("fore")->getAttachment());
    ASSERT_TRUE(fore);
    ASSERT_TRUE(fore->getRegion()->isRotated());
    float uvs[8];
    fore->computeUVs(uvs);
    // On a 256 x 128 page the 100 x 20 picture lies at (100, 0) as 20 x 100.
    const float u = 100.0f / 256.0f, v = 0.0f, u2 = 120.0f / 256.0f, v2 = 100.0f / 128.0f;
    // The corners run bottom left, top left, top right, bottom right, as in getOffsets(). The
    // picture's left edge lies along v2 and its top edge along u, so it is packed a quarter turn
    // counterclockwise.
    const float expected[8] = {u2, v2, u, v2, u, v, u2, v};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(uvs[i], expected[i]) << i;
}

TEST(RegionGeometry, TrimmedAndTurnedPicturesKeepTheirPlace)
{
    constexpr const char* kAtlas = R"(
p.png
size: 64,64
format: RGBA8888
filter: Linear,Linear
repeat: none
trimmed
  rotate: false
  xy: 0, 0
  size: 20, 20
  orig: 40, 40
  offset: 10, 5
  index: -1
)";
    std::shared_ptr<skeleton::Atlas> atlas = skeleton::Atlas::createFromText(kAtlas, "", nullptr);
    ASSERT_TRUE(atlas);
    struct Case {
        const char* name;
        float x, y, rotation, scaleX;
        float corners[8];
    };
    // Corners are measured from the centre of the untrimmed picture: left is 10 - 20 = -10 and
    // bottom 5 - 20 = -15. Doubled and moved, the left edge is -10 * 2 + 3 = -17. A turn of 90
    // takes (x, y) to (-y, x), so (-10, -15) becomes (15, -10).
    const Case cases[] = {
        // The 40 x 40 picture keeps only a 20 x 20 part at (10, 5) from its bottom left.
        {"trimmed", 0, 0, 0, 1, {-10, -15, -10, 5, 10, 5, 10, -15}},
        {"trimmed, moved and doubled", 3, 4, 0, 2, {-17, -11, -17, 9, 23, 9, 23, -11}},
        {"trimmed, turned 90", 0, 0, 90, 1, {15, -10, -5, -10, -5, 10, 15, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        skeleton::RegionAttachment picture("trimmed", atlas->findRegion("trimmed"));
        picture.setSize(40, 40);
        picture.setPosition(c.x, c.y);
        picture.setRotation(c.rotation);
        picture.setScale(c.scaleX, 1.0f);
        // Has to follow the setters, as it works their values into the corners read below.
        picture.updateOffset();
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(picture.getOffsets()[i], c.corners[i], 1e-4f) << i;
    }
}

TEST(TransformModes, ChildrenInheritWhatTheirModeSays)
{
    // A parent turned 90 degrees and scaled 2 (or mirrored), each child 10 along its x axis.
    constexpr const char* kJson = R"({"bones": [
        {"name": "root"},
        {"name": "parent", "parent": "root", "rotation": 90, "scaleX": 2, "scaleY": 2},
        {"name": "normal", "parent": "parent", "x": 10},
        {"name": "onlyTranslation", "parent": "parent", "x": 10, "transform": "onlyTranslation"},
        {"name": "noRotation", "parent": "parent", "x": 10, "transform": "noRotationOrReflection"},
        {"name": "noScale", "parent": "parent", "x": 10, "transform": "noScale"},
        {"name": "noScaleOrReflection", "parent": "parent", "x": 10, "transform": "noScaleOrReflection"},
        {"name": "oldFlags", "parent": "parent", "x": 10, "inheritRotation": false}
    ]})";
    // These bones carry no pictures, so an atlas with one page and no regions is enough.
    Loaded loaded = skeleton_test::load("\np.png\nsize: 1,1\n", kJson);
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton pose(*loaded.data);
    pose.updateWorldTransform();

    struct Case {
        const char* bone;
        float rotation, scaleX;
    };
    // In each mode the child's x of 10 is doubled to 20 and turned to (0, 20); the modes differ in
    // the turn and scale of the child's own axes.
    const Case cases[] = {
        {"normal", 90, 2},  {"onlyTranslation", 0, 1},      {"noRotation", 0, 2},
        {"noScale", 90, 1}, {"noScaleOrReflection", 90, 1}, {"oldFlags", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        const skeleton::Bone& b = *pose.findBone(c.bone);
        EXPECT_NEAR(b.getWorldX(), 0.0f, 1e-4f); // position always follows the parent
        EXPECT_NEAR(b.getWorldY(), 20.0f, 1e-4f);
        EXPECT_NEAR(b.getWorldRotationX(), c.rotation, 1e-3f);
        EXPECT_NEAR(b.getWorldScaleX(), c.scaleX, 1e-4f);
    }

    // Mirrored parent: "noScale" keeps the reflection, "noScaleOrReflection" turns instead.
    skeleton::Bone& parent = *pose.findBone("parent");
    parent.getLocal().rotation = 0.0f;
    parent.getLocal().scaleX = -1.0f;
    parent.getLocal().scaleY = 1.0f;
    pose.updateWorldTransform();
    // The sign tells a mirrored matrix from a merely turned one: under a parent with scaleX -1 the
    // result is -1 if the reflection reached the child and 1 if it did not.
    auto determinant = [&](const char* name) {
        const skeleton::Bone& b = *pose.findBone(name);
        return b.getA() * b.getD() - b.getB() * b.getC();
    };
    EXPECT_NEAR(determinant("normal"), -1.0f, 1e-4f);
    EXPECT_NEAR(determinant("noScale"), -1.0f, 1e-4f);
    EXPECT_NEAR(determinant("noScaleOrReflection"), 1.0f, 1e-4f);
    EXPECT_NEAR(determinant("noRotation"), 1.0f, 1e-4f);
}

} // namespace
