/*
 * Poses small skeletons written as JSON strings and checks where inverse kinematics, transform and
 * path constraints put their bones. The builder functions splice a case's constraint fields into a
 * fixed skeleton, loadJson turns the text into skeleton data, and a Skeleton made from that data
 * answers for world positions, rotations and scales. Constraints take effect in
 * updateWorldTransform, so local values and animations must be written to the pose before that
 * call and world values read after it. The tests share only constants and helpers, so none depends
 * on another having run.
 */
#include <gtest/gtest.h>

#include "skeleton/Animation.h"
#include "skeleton/AnimationState.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/Skeleton.h"

#include "tests/skeleton/SkeletonTestSupport.h"

#include <cmath>
#include <string>

namespace {

using skeleton::Bone;
using skeleton::Skeleton;
using skeleton_test::load;
using skeleton_test::Loaded;

// onCircle and the chord and circumference figures use this one value, so expected angles and arc
// lengths agree with each other.
constexpr float kPi = 3.14159265f;

// These skeletons show no pictures; the atlas only has to be one.
constexpr const char* kAtlas =
    "\nnone.png\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";

// A failed load comes back as a Loaded without data and with its error text, so callers assert on
// data before dereferencing it.
Loaded loadJson(const std::string& json)
{
    return load(kAtlas, json);
}

// The world direction of a bone's x axis, in -180..180.
float rotationOf(const Bone& bone)
{
    // Half a turn can read as 180 or -180, so tests that expect such a direction compare without
    // the sign or modulo 360.
    return bone.getWorldRotationX();
}

// An arm: "upper" at the origin and "fore" at (100, 0) on it, both 100 long, and a free
// "goal" bone the IK constraint reaches for.
std::string armWithIk(const std::string& ikFields)
{
    // ikFields lands inside the constraint object right after "target", so it must be empty or
    // begin with a comma. "fore" sits at the tip of "upper", which gives the arm a reach of 100 +
    // 100 = 200.
    return R"({"bones": [
        {"name": "root"},
        {"name": "upper", "parent": "root", "length": 100},
        {"name": "fore", "parent": "upper", "x": 100, "length": 100},
        {"name": "goal", "parent": "root"}],
      "ik": [{"name": "reach", "bones": ["upper", "fore"], "target": "goal")" +
           ikFields + "}]}";
}

// For the goal (100, 100) the distance is 141.4 and both bones are 100 long, so each makes 45
// degrees with the line to the goal, which itself points at 45. One bend gives upper 45 - 45 = 0
// and fore 45 + 45 = 90; the other bend swaps the two.
TEST(IkConstraint, TwoBonesReachInsideAndPointOutsideOfReach)
{
    struct Case {
        const char* name;
        const char* fields;
        // The root stays at the origin unturned, so these local coordinates of "goal" are also its
        // world position.
        float goalX, goalY;
        // The rotation of "fore" includes that of "upper": a straight arm pointing up reads 90 and
        // 90, not 90 and 0.
        float upper, fore; // world rotations, degrees
    };
    // Inside reach at (100, 100): the triangle (0,0) (100,0) (100,100) or its mirror
    // (0,0) (0,100) (100,100). Outside reach the arm lies straight towards the goal.
    const Case cases[] = {
        {"inside, bend positive", "", 100, 100, 0, 90},
        {"inside, bend negative", R"(, "bendPositive": false)", 100, 100, 90, 0},
        {"outside along x", "", 300, 0, 0, 0},
        {"outside straight up", "", 0, 300, 90, 90},
        {"outside straight up, bend negative", R"(, "bendPositive": false)", 0, 300, 90, 90},
        // Half of the way from the setup pose (both at 0): upper 45, fore 45 + 0.
        {"outside, mix 0.5", R"(, "mix": 0.5)", 0, 300, 45, 45},
        // Half of (upper 90, fore -90 relative): upper 45, fore 45 - 45 = 0 in the world.
        {"inside, bend negative, mix 0.5", R"(, "bendPositive": false, "mix": 0.5)", 100, 100, 45,
         0},
        {"mix 0 leaves the pose", R"(, "mix": 0)", 100, 100, 0, 0},
        {"out of reach, stretch", R"(, "stretch": true)", 0, 300, 90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads its own skeleton, because the constraint's fields are part of the JSON.
        Loaded loaded = loadJson(armWithIk(c.fields));
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton pose(*loaded.data);
        // The goal has to move before updateWorldTransform, which solves the constraint against
        // the goal's place at that moment.
        pose.findBone("goal")->getLocal().x = c.goalX;
        pose.findBone("goal")->getLocal().y = c.goalY;
        pose.updateWorldTransform();
        EXPECT_NEAR(rotationOf(*pose.findBone("upper")), c.upper, 0.01f);
        EXPECT_NEAR(rotationOf(*pose.findBone("fore")), c.fore, 0.01f);
    }
}

// The goal (-60, 130) is about 143 from the shoulder, inside the reach of 200, so both bends have
// an exact solution. Only the tip is compared, since the elbow differs between them.
TEST(IkConstraint, TheTipReachesATargetInReachWhateverTheBend)
{
    for (const char* bend : {"", R"(, "bendPositive": false)"}) {
        SCOPED_TRACE(bend);
        Loaded loaded = loadJson(armWithIk(bend));
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton pose(*loaded.data);
        pose.findBone("goal")->getLocal().x = -60.0f;
        pose.findBone("goal")->getLocal().y = 130.0f;
        pose.updateWorldTransform();
        // "fore" is 100 long along its own x axis, so its local point (100, 0) is the tip of the
        // arm.
        const engine::Vec2 tip = pose.findBone("fore")->localToWorld(engine::Vec2(100, 0));
        EXPECT_NEAR(tip.x, -60.0f, 0.01f);
        EXPECT_NEAR(tip.y, 130.0f, 0.01f);
    }
}

// Stretching must land the tip on the goal, not just near it: with the factor 300 / 200 = 1.5,
// "upper" covers 0 to 150 and "fore" 150 to 300.
TEST(IkConstraint, TwoBonesStretchToATargetBeyondTheArm)
{
    // The arm is 200 long; a goal 300 away stretches the parent by 1.5 (and the child, which
    // inherits its scale), uniformly when asked.
    for (bool uniform : {false, true}) {
        SCOPED_TRACE(uniform ? "uniform" : "x only");
        Loaded loaded = loadJson(
            armWithIk(uniform ? R"(, "stretch": true, "uniform": true)" : R"(, "stretch": true)"));
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton pose(*loaded.data);
        // The goal's x stays 0 from the setup pose, so the target lies straight up at (0, 300).
        pose.findBone("goal")->getLocal().y = 300.0f;
        pose.updateWorldTransform();
        const engine::Vec2 tip = pose.findBone("fore")->localToWorld(engine::Vec2(100, 0));
        EXPECT_NEAR(tip.x, 0.0f, 0.01f);
        EXPECT_NEAR(tip.y, 300.0f, 0.01f);
        // The x scale lengthens the bone and is 1.5 either way. The y scale only thickens it, so
        // that is where uniform stretching shows.
        EXPECT_NEAR(pose.findBone("upper")->getWorldScaleX(), 1.5f, 0.001f);
        EXPECT_NEAR(pose.findBone("upper")->getWorldScaleY(), uniform ? 1.5f : 1.0f, 0.001f);
    }
}

// With a single bone the scale is the goal's distance over the bone's length of 100: 200 / 100 = 2
// when stretching, 50 / 100 = 0.5 when compressing. Without the matching option the bone turns but
// keeps scale 1.
TEST(IkConstraint, OneBonePointsStretchesAndCompresses)
{
    struct Case {
        const char* name;
        const char* fields;
        float goalX, goalY;
        // The rotation is held as a size without sign, in degrees; the scales are world scales.
        float rotation, scaleX, scaleY;
    };
    const Case cases[] = {
        {"points", "", 0, 50, 90, 1, 1},
        {"does not stretch unasked", "", 0, 200, 90, 1, 1},
        {"stretches", R"(, "stretch": true)", 0, 200, 90, 2, 1},
        {"stretches uniformly", R"(, "stretch": true, "uniform": true)", 0, 200, 90, 2, 2},
        {"compresses", R"(, "compress": true)", -50, 0, 180, 0.5f, 1},
        {"stretch does not compress", R"(, "stretch": true)", -50, 0, 180, 1, 1},
        {"mix 0.5 turns half way", R"(, "mix": 0.5)", 0, 50, 45, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = loadJson(std::string(R"({"bones": [
            {"name": "root"}, {"name": "stick", "parent": "root", "length": 100},
            {"name": "goal", "parent": "root"}],
          "ik": [{"name": "aim", "bones": ["stick"], "target": "goal")") +
                                 c.fields + "}]}");
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton pose(*loaded.data);
        pose.findBone("goal")->getLocal().x = c.goalX;
        pose.findBone("goal")->getLocal().y = c.goalY;
        pose.updateWorldTransform();
        const Bone& stick = *pose.findBone("stick");
        // A bone pointing along negative x may read as 180 or -180, so the sign is dropped before
        // comparing.
        EXPECT_NEAR(std::fabs(rotationOf(stick)), c.rotation, 0.01f);
        EXPECT_NEAR(stick.getWorldScaleX(), c.scaleX, 0.001f);
        EXPECT_NEAR(stick.getWorldScaleY(), c.scaleY, 0.001f);
    }
}

// A flip reverses the sense of rotation, so a solver that ignored it would put the elbow on the
// wrong side, at (0, 100) instead of (-100, 0).
TEST(IkConstraint, AMirroredSkeletonBendsTheMirroredWay)
{
    Loaded loaded = loadJson(armWithIk(""));
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton pose(*loaded.data);
    // The flip covers the whole skeleton, goal included: its local (100, 100) lands at world
    // (-100, 100), which is where the tip is expected below.
    pose.setScale(-1.0f, 1.0f);
    pose.findBone("goal")->getLocal().x = 100.0f;
    pose.findBone("goal")->getLocal().y = 100.0f;
    pose.updateWorldTransform();
    // The mirror image of (0,0) (100,0) (100,100): the elbow at (-100, 0), the tip at (-100, 100).
    EXPECT_NEAR(pose.findBone("fore")->getWorldX(), -100.0f, 0.01f);
    // The origin of "fore" is the elbow, so its world position tells which way the arm bent; the
    // tip alone would be the same for both bends.
    EXPECT_NEAR(pose.findBone("fore")->getWorldY(), 0.0f, 0.01f);
    const engine::Vec2 tip = pose.findBone("fore")->localToWorld(engine::Vec2(100, 0));
    EXPECT_NEAR(tip.x, -100.0f, 0.01f);
    EXPECT_NEAR(tip.y, 100.0f, 0.01f);
}

// "follower" copies the rotation of "leader" (at 90 degrees), with the fields given.
std::string transformPair(const std::string& fields, float leaderRotation = 90.0f)
{
    // The leader differs from the follower in place, rotation and x scale, so each mix has a
    // visible effect of its own. As in armWithIk, fields must be empty or begin with a comma.
    return R"({"bones": [
        {"name": "root"},
        {"name": "leader", "parent": "root", "x": 50, "y": 20, "rotation": )" +
           std::to_string(leaderRotation) + R"(, "scaleX": 2},
        {"name": "follower", "parent": "root", "x": 10, "rotation": 10},
        {"name": "child", "parent": "follower", "x": 30}],
      "transform": [{"name": "copy", "bones": ["follower"], "target": "leader")" +
           fields + "}]}";
}

// An absolute copy moves the follower's value towards the leader's: at half mix 10 + (90 - 10) / 2
// = 50, and x 10 + (50 - 10) / 2 = 30. A relative copy adds the leader's value to the follower's
// own: 10 + 90 = 100 in full, 10 + 45 = 55 at half. An offset joins the leader's side first, 90 -
// 30 = 60.
TEST(TransformConstraint, CopiesRotationByItsMix)
{
    struct Case {
        const char* name;
        const char* fields;
        // World values of the follower. Its setup pose is rotation 10 at (10, 0) with scale 1, so
        // a part whose mix is 0 must still show those numbers.
        float rotation, x, y, scaleX;
    };
    // A mix that is left out counts as full, which is why a case that tests one part sets the
    // others to 0 by name.
    const Case cases[] = {
        {"rotation only, full", R"(, "translateMix": 0, "scaleMix": 0, "shearMix": 0)", 90, 10, 0,
         1},
        {"rotation only, half", R"(, "rotateMix": 0.5, "translateMix": 0, "scaleMix": 0,
                                    "shearMix": 0)",
         50, 10, 0, 1},
        {"rotation with an offset", R"(, "rotation": -30, "translateMix": 0, "scaleMix": 0,
                                         "shearMix": 0)",
         60, 10, 0, 1},
        {"translation half", R"(, "rotateMix": 0, "translateMix": 0.5, "scaleMix": 0,
                                  "shearMix": 0)",
         10, 30, 10, 1},
        {"scale", R"(, "rotateMix": 0, "translateMix": 0, "shearMix": 0)", 10, 10, 0, 2},
        {"local, half", R"(, "local": true, "rotateMix": 0.5, "translateMix": 0, "scaleMix": 0,
                            "shearMix": 0)",
         50, 10, 0, 1},
        {"local relative, half", R"(, "local": true, "relative": true, "rotateMix": 0.5,
                                     "translateMix": 0, "scaleMix": 0, "shearMix": 0)",
         55, 10, 0, 1},
        {"world relative", R"(, "relative": true, "translateMix": 0, "scaleMix": 0,
                              "shearMix": 0)",
         100, 10, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = loadJson(transformPair(c.fields));
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton pose(*loaded.data);
        pose.updateWorldTransform();
        const Bone& follower = *pose.findBone("follower");
        EXPECT_NEAR(rotationOf(follower), c.rotation, 0.01f);
        EXPECT_NEAR(follower.getWorldX(), c.x, 0.01f);
        EXPECT_NEAR(follower.getWorldY(), c.y, 0.01f);
        EXPECT_NEAR(follower.getWorldScaleX(), c.scaleX, 0.001f);
        // The child follows its constrained parent.
        const engine::Vec2 child = follower.localToWorld(engine::Vec2(30, 0));
        EXPECT_NEAR(pose.findBone("child")->getWorldX(), child.x, 0.01f);
        EXPECT_NEAR(pose.findBone("child")->getWorldY(), child.y, 0.01f);
    }
}

// The mix is keyed from 0 at time 0 to 1 at time 2, so time 1 gives 0.5 and the follower stands at
// 10 + 0.5 * 80 = 50 degrees.
TEST(TransformConstraint, AKeyedMixMovesHalfWayAtHalfTime)
{
    std::string json = transformPair(R"(, "translateMix": 0, "scaleMix": 0, "shearMix": 0)");
    // The last character is the brace closing the whole object. Dropping it lets the animations be
    // appended as one more member, and the added text closes the object again. This relies on
    // transformPair ending exactly with that brace.
    json.pop_back();
    json += R"(, "animations": {"fade": {"transform": {"copy": [
        {"time": 0, "rotateMix": 0, "translateMix": 0, "scaleMix": 0, "shearMix": 0},
        {"time": 2, "rotateMix": 1, "translateMix": 0, "scaleMix": 0, "shearMix": 0}]}}}})";
    Loaded loaded = loadJson(json);
    ASSERT_TRUE(loaded.data) << loaded.error;
    const skeleton::Animation* fade = loaded.data->findAnimation("fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 2.0f); // the constraint key counts
    Skeleton pose(*loaded.data);
    // Applying the animation only sets the constraint's mixes on the pose; the follower turns in
    // the updateWorldTransform that follows.
    fade->apply(pose, 1.0f, false);
    pose.updateWorldTransform();
    EXPECT_NEAR(rotationOf(*pose.findBone("follower")), 50.0f, 0.01f);
}

// The "order" numbers count across both kinds of constraint, so a transform constraint can run
// before an IK one although the file lists the IK first.
TEST(Constraints, RunInTheFilesOrder)
{
    // "b" copies "a"'s rotation; an IK turns "a" towards the goal straight above. When the IK
    // comes first, "b" copies the turned "a" (90); when the copy comes first, the setup one (0).
    struct Case {
        // The constraint with the lower number runs first.
        int ikOrder, copyOrder;
        float copied;
    };
    for (const Case& c : {Case{0, 1, 90.0f}, Case{1, 0, 0.0f}}) {
        SCOPED_TRACE(c.ikOrder);
        Loaded loaded = loadJson(std::string(R"({"bones": [
            {"name": "root"}, {"name": "a", "parent": "root", "length": 10},
            {"name": "b", "parent": "root", "x": 50}, {"name": "goal", "parent": "root", "y": 40}],
          "ik": [{"name": "aim", "order": )") +
                                 std::to_string(c.ikOrder) +
                                 R"(, "bones": ["a"], "target": "goal"}],
          "transform": [{"name": "copy", "order": )" +
                                 std::to_string(c.copyOrder) +
                                 R"(, "bones": ["b"], "target": "a", "translateMix": 0,
                         "scaleMix": 0, "shearMix": 0}]})");
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton pose(*loaded.data);
        pose.updateWorldTransform();
        // "a" ends at 90 in both cases because the IK runs at some point either way; only the
        // value "b" picked up shows which ran first.
        EXPECT_NEAR(rotationOf(*pose.findBone("a")), 90.0f, 0.01f);
        EXPECT_NEAR(rotationOf(*pose.findBone("b")), c.copied, 0.01f);
    }
}

// Three bones of length 50 on a path in slot "track". `path` is the path attachment's JSON,
// `fields` the constraint's.
std::string onPath(const std::string& path, const std::string& fields)
{
    // The constraint targets the slot, and the path is the attachment shown in it. The slot hangs
    // on the root, so the path's points are in the root's space. The bones form a chain, each
    // starting at its parent's tip, which means moving one carries the later ones unless the
    // constraint places them too.
    return R"({"bones": [
        {"name": "root"},
        {"name": "b1", "parent": "root", "length": 50},
        {"name": "b2", "parent": "b1", "x": 50, "length": 50},
        {"name": "b3", "parent": "b2", "x": 50, "length": 50}],
      "slots": [{"name": "track", "bone": "root", "attachment": "line"}],
      "path": [{"name": "follow", "bones": ["b1", "b2", "b3"], "target": "track")" +
           fields + R"(}],
      "skins": {"default": {"track": {"line": )" +
           path + "}}}}";
}

// From (0, 0) to (300, 0), handles on the line: one straight curve 300 long.
constexpr const char* kStraightPath = R"({"type": "path", "vertexCount": 6,
    "vertices": [-10, 0, 0, 0, 100, 0, 200, 0, 300, 0, 310, 0], "lengths": [300]})";

// A closed circle of radius 100 round the origin from four Bezier quarters (handles 55.23
// long), starting at (100, 0) and running counter-clockwise.
constexpr const char* kCirclePath = R"({"type": "path", "closed": true, "vertexCount": 12,
    "vertices": [100, -55.23, 100, 0, 100, 55.23,   55.23, 100, 0, 100, -55.23, 100,
                 -100, 55.23, -100, 0, -100, -55.23,   -55.23, -100, 0, -100, 55.23, -100],
    "lengths": [157.08, 314.16, 471.24, 628.32]})";

// Where a bone is expected in the world: its origin, and the direction of its x axis in degrees.
struct Placed {
    float x, y, rotation;
};

// Taking the array by reference with its size makes a list of any other length a compile error.
// The tolerance covers positions only; rotations are in degrees and have their own fixed limit.
void expectPlaced(Skeleton& pose, const Placed (&expected)[3], float tolerance)
{
    const char* names[] = {"b1", "b2", "b3"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const Bone& bone = *pose.findBone(names[i]);
        EXPECT_NEAR(bone.getWorldX(), expected[i].x, tolerance);
        EXPECT_NEAR(bone.getWorldY(), expected[i].y, tolerance);
        // Equal directions can be written a full turn apart. The circle's arc 578.32 expects
        // 331.35 + 90 = 421.35 degrees where the bone reads 61.35; the remainder of the difference
        // -360 is 0.
        const float turn = std::remainder(rotationOf(bone) - expected[i].rotation, 360.0f);
        EXPECT_NEAR(turn, 0.0f, 0.2f) << "rotation " << rotationOf(bone);
    }
}

// The first bone sits at the position and each next one a spacing further on. Percent values are
// shares of the 300 long path: 0.25 is 75, giving 10, 85, 160, and position 0.5 is 150.
TEST(PathConstraint, PlacesBonesAlongAStraightPathInEachSpacingMode)
{
    struct Case {
        const char* name;
        const char* fields;
        // In chain order: b1, b2, b3.
        Placed bones[3];
    };
    // A case without "positionMode" gets percent positions. In the translate mix case b2 goes from
    // its setup place 50 half way to 100, giving 75; counted from where the moved b1 would carry
    // it, 50 + 50, it would stay at 100.
    const Case cases[] = {
        {"length spacing (the bones' 50)",
         R"(, "positionMode": "fixed", "position": 10, "spacingMode": "length")",
         {{10, 0, 0}, {60, 0, 0}, {110, 0, 0}}},
        {"length spacing plus 5",
         R"(, "positionMode": "fixed", "position": 10, "spacingMode": "length", "spacing": 5)",
         {{10, 0, 0}, {65, 0, 0}, {120, 0, 0}}},
        {"fixed spacing 80",
         R"(, "positionMode": "fixed", "position": 10, "spacingMode": "fixed", "spacing": 80)",
         {{10, 0, 0}, {90, 0, 0}, {170, 0, 0}}},
        {"percent spacing 0.25 of 300",
         R"(, "positionMode": "fixed", "position": 10, "spacingMode": "percent", "spacing": 0.25)",
         {{10, 0, 0}, {85, 0, 0}, {160, 0, 0}}},
        {"percent position 0.5",
         R"(, "position": 0.5, "spacingMode": "fixed", "spacing": 20)",
         {{150, 0, 0}, {170, 0, 0}, {190, 0, 0}}},
        {"past the end the path runs on straight",
         R"(, "positionMode": "fixed", "position": 250, "spacingMode": "fixed", "spacing": 40)",
         {{250, 0, 0}, {290, 0, 0}, {330, 0, 0}}},
        // Each bone moves half way from where its setup pose put it (0, 50, 100) to 100.
        {"translate mix 0.5 moves half way",
         R"(, "positionMode": "fixed", "position": 100, "spacingMode": "fixed", "spacing": 0,
            "translateMix": 0.5, "rotateMix": 0)",
         {{50, 0, 0}, {75, 0, 0}, {100, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = loadJson(onPath(kStraightPath, c.fields));
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton pose(*loaded.data);
        pose.updateWorldTransform();
        expectPlaced(pose, c.bones, 0.01f);
    }
}

// The point at arc length s on the circle, and the tangent direction there, in degrees.
Placed onCircle(float s, float extraTurn = 90.0f)
{
    // On radius 100 an arc of length s spans s / 100 radians.
    const float angle = s / 100.0f;
    // The tangent of a counter-clockwise circle is 90 degrees ahead of the radius. For s = 50 the
    // angle is 0.5 radians, so the point is (87.76, 47.94) and the direction 28.65 + 90 = 118.65
    // degrees.
    return {100.0f * std::cos(angle), 100.0f * std::sin(angle), angle * 180.0f / kPi + extraTurn};
}

TEST(PathConstraint, PlacesBonesAlongACurvedPathInEachSpacingAndRotateMode)
{
    // Chord from arc s to arc s + d turns d / 2 radians further than the tangent at s.
    const float chordTurn = 90.0f + 25.0f / kPi * 180.0f / 100.0f; // d = 50
    // About 628.32, the same as the last entry of the path's "lengths", so a percent spacing of
    // 0.1 is 62.83 and a percent position of 0.25 is 157.08, the end of the first quarter.
    const float circumference = 2.0f * kPi * 100.0f;
    struct Case {
        const char* name;
        const char* fields;
        Placed bones[3];
    };
    // In chain mode b3 has no bone after it, yet it is expected to turn by the same 104.32
    // degrees, towards the point one spacing further along. On the closed path position -50 counts
    // back from the start, to arc 628.32 - 50 = 578.32.
    const Case cases[] = {
        {"length spacing, tangent",
         R"(, "positionMode": "fixed", "spacingMode": "length")",
         {onCircle(0), onCircle(50), onCircle(100)}},
        {"fixed spacing 60, tangent",
         R"(, "positionMode": "fixed", "position": 20, "spacingMode": "fixed", "spacing": 60)",
         {onCircle(20), onCircle(80), onCircle(140)}},
        {"percent spacing 0.1, tangent",
         R"(, "positionMode": "fixed", "spacingMode": "percent", "spacing": 0.1)",
         {onCircle(0), onCircle(0.1f * circumference), onCircle(0.2f * circumference)}},
        {"percent position 0.25 (a quarter round)",
         R"(, "position": 0.25, "spacingMode": "fixed", "spacing": 50)",
         {onCircle(0.25f * circumference), onCircle(0.25f * circumference + 50),
          onCircle(0.25f * circumference + 100)}},
        {"chain: each bone turns to the next",
         R"(, "positionMode": "fixed", "spacingMode": "fixed", "spacing": 50,
            "rotateMode": "chain")",
         {onCircle(0, chordTurn), onCircle(50, chordTurn), onCircle(100, chordTurn)}},
        {"closed path wraps round",
         R"(, "positionMode": "fixed", "position": -50, "spacingMode": "fixed", "spacing": 50)",
         {onCircle(circumference - 50), onCircle(0), onCircle(50)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = loadJson(onPath(kCirclePath, c.fields));
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton pose(*loaded.data);
        pose.updateWorldTransform();
        // Looser than for the straight path: four Bezier quarters only come close to a true
        // circle, and the lengths given with them are rounded.
        expectPlaced(pose, c.bones, 0.1f);
    }
}

TEST(PathConstraint, WithoutConstantSpeedDistancesSpreadOverTheCurvesParameter)
{
    // Both handles on the start: x(t) = 300 t^3 along a 300 long line. At constant speed a
    // distance is an arc length; otherwise 150 of the curve's 300 is t = 0.5, x = 37.5.
    struct Case {
        // Kept as text because it goes into the JSON as a bare true or false.
        const char* constantSpeed;
        float x;
    };
    // At constant speed 150 units along the line is x = 150, reached at t = 0.794, the cube root
    // of one half. Otherwise the share 150 / 300 is used as t itself and 300 * 0.5 * 0.5 * 0.5 =
    // 37.5.
    for (const Case& c : {Case{"true", 150.0f}, Case{"false", 37.5f}}) {
        SCOPED_TRACE(c.constantSpeed);
        const std::string path = std::string(R"({"type": "path", "constantSpeed": )") +
                                 c.constantSpeed + R"(, "vertexCount": 6,
            "vertices": [0, 0, 0, 0, 0, 0, 0, 0, 300, 0, 310, 0], "lengths": [300]})";
        // Spacing 0 puts the bones on one spot and rotateMix 0 keeps their directions out of it,
        // so b1's place alone shows how the distance was read.
        Loaded loaded = loadJson(onPath(path, R"(, "positionMode": "fixed", "position": 150,
            "spacingMode": "fixed", "spacing": 0, "rotateMix": 0)"));
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton pose(*loaded.data);
        pose.updateWorldTransform();
        EXPECT_NEAR(pose.findBone("b1")->getWorldX(), c.x, 0.05f);
        EXPECT_NEAR(pose.findBone("b1")->getWorldY(), 0.0f, 0.01f);
    }
}

// Besides turning each bone towards the next point, this mode sets its length to the gap: the
// chord is about 77.88, so a 50 long bone needs the scale 1.558.
TEST(PathConstraint, ChainScaleStretchesEachBoneToTheNext)
{
    Loaded loaded = loadJson(onPath(kCirclePath, R"(, "positionMode": "fixed",
        "spacingMode": "fixed", "spacing": 80, "rotateMode": "chainScale")"));
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton pose(*loaded.data);
    pose.updateWorldTransform();
    // The chord of an 80-long arc of radius 100: 200 sin(0.4); the bones are 50 long.
    const float chord = 200.0f * std::sin(0.4f);
    for (const char* name : {"b1", "b2", "b3"}) {
        SCOPED_TRACE(name);
        // The same scale is expected for all three although they are parent and child. If a child
        // multiplied its parent's stretch into its own, b2 would show about 2.43.
        EXPECT_NEAR(pose.findBone(name)->getWorldScaleX(), chord / 50.0f, 0.005f);
    }
}

// Half way between the keys the position is 50, so b1 stands at 50 and b3 two spacings on, at 50 +
// 2 * 10 = 70.
TEST(PathConstraint, PositionKeysMoveTheBonesAlong)
{
    std::string json = onPath(kStraightPath, R"(, "positionMode": "fixed",
        "spacingMode": "fixed", "spacing": 10)");
    // onPath also ends with the brace of the whole object, so removing it makes room for the
    // animations, whose text closes the object again.
    json.pop_back();
    json += R"(, "animations": {"slide": {"paths": {"follow": {"position": [
        {"time": 0, "position": 0}, {"time": 1, "position": 100}]}}}}})";
    Loaded loaded = loadJson(json);
    ASSERT_TRUE(loaded.data) << loaded.error;
    const skeleton::Animation* slide = loaded.data->findAnimation("slide");
    ASSERT_NE(slide, nullptr);
    EXPECT_FLOAT_EQ(slide->getDuration(), 1.0f);
    Skeleton pose(*loaded.data);
    slide->apply(pose, 0.5f, false);
    pose.updateWorldTransform();
    EXPECT_NEAR(pose.findBone("b1")->getWorldX(), 50.0f, 0.01f);
    EXPECT_NEAR(pose.findBone("b3")->getWorldX(), 70.0f, 0.01f);
}

// A weighted point is five numbers here: one bone, its index 0, x and y in that bone's space, and
// the weight. The thirty numbers therefore still make six points, matching vertexCount.
TEST(PathConstraint, WeightedPathFollowsItsBones)
{
    // The straight path's points bound to "root" (weight 1) by the weighted form, and the
    // root moved up by 40: the bones ride along.
    Loaded loaded = loadJson(onPath(R"({"type": "path", "vertexCount": 6, "vertices": [
        1, 0, -10, 0, 1,  1, 0, 0, 0, 1,  1, 0, 100, 0, 1,
        1, 0, 200, 0, 1,  1, 0, 300, 0, 1,  1, 0, 310, 0, 1], "lengths": [300]})",
                                    R"(, "positionMode": "fixed", "position": 10,
                                       "spacingMode": "fixed", "spacing": 20)"));
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton pose(*loaded.data);
    // The root moves after loading and before the update, so the path's points must be worked out
    // from the bone's current place, not its setup one.
    pose.findBone("root")->getLocal().y = 40.0f;
    pose.updateWorldTransform();
    const Placed expected[3] = {{10, 40, 0}, {30, 40, 0}, {50, 40, 0}};
    expectPlaced(pose, expected, 0.01f);
}

// The constraint's mix is blended between two animations just as a bone's value would be, and the
// IK then solves with the blended mix.
TEST(IkConstraint, KeyedMixesCrossfadeThroughTheAnimationState)
{
    // "off" keys the mix to 0, "on" to 1; a one-second crossfade half done mixes 0.5, so the
    // stick turns half way (45 degrees) towards the goal straight above.
    Loaded loaded = loadJson(R"({"bones": [
        {"name": "root"}, {"name": "stick", "parent": "root", "length": 100},
        {"name": "goal", "parent": "root", "y": 50}],
      "ik": [{"name": "aim", "bones": ["stick"], "target": "goal"}],
      "animations": {"off": {"ik": {"aim": [{"time": 0, "mix": 0}]}},
                     "on": {"ik": {"aim": [{"time": 0, "mix": 1}]}}}})");
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton pose(*loaded.data);
    skeleton::AnimationStateData mixes(*loaded.data);
    // The mix length must be known before "on" is set, since that call starts the crossfade from
    // "off".
    mixes.setMix("off", "on", 1.0f);
    skeleton::AnimationState state(mixes);
    // Each call moves the same state on, so the times add up. The order matters: update advances
    // the clock, apply writes the keyed mix to the pose, and updateWorldTransform solves the IK
    // with it.
    auto poseAfter = [&](float seconds) {
        state.update(seconds);
        state.apply(pose);
        pose.updateWorldTransform();
        return rotationOf(*pose.findBone("stick"));
    };
    ASSERT_NE(state.setAnimation(0, "off", true), nullptr);
    // This short step also gets "off" applied once; an entry replaced before it was ever applied
    // is not mixed from, and there would be no crossfade to measure.
    EXPECT_NEAR(poseAfter(0.1f), 0.0f, 0.01f);
    ASSERT_NE(state.setAnimation(0, "on", true), nullptr);
    EXPECT_NEAR(poseAfter(0.5f), 45.0f, 0.01f);
    // By now 0.5 + 0.6 = 1.1 seconds have passed since "on" began, beyond the one-second mix, so
    // it counts in full.
    EXPECT_NEAR(poseAfter(0.6f), 90.0f, 0.01f);
    // The mix must stop at exactly 1 and not run on with the time to 1.1.
    EXPECT_FLOAT_EQ(pose.findIkConstraint("aim")->mix, 1.0f);
}

} // namespace
