/*
 * Checks how far deform keys move mesh vertices and how long an animation is taken to last. A
 * deform test builds skeleton text with meshFile, loads it, applies the "lift" animation to a
 * fresh Skeleton and reads the result back through worldVertices. The duration tests load their
 * text and ask the animation, without posing anything. Loaded data is asserted before use, because
 * a refused file leaves it null.
 */
#include <gtest/gtest.h>

#include "skeleton/Animation.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/Skeleton.h"

#include "tests/skeleton/SkeletonTestSupport.h"

#include <string>
#include <vector>

namespace {

using skeleton::Skeleton;
using skeleton_test::load;
using skeleton_test::Loaded;

using skeleton_test::kDotAtlas;

// A triangle mesh "tri" (0,0) (100,0) (0,100) on bone "root", plain or weighted to "root"
// and "side" (at x 200), shown in slot "s"; slot "t" holds another "tri" and shows "copy",
// a linked mesh of it. Then the animations given.
std::string meshFile(bool weighted, const std::string& animations)
{
    // A weighted list gives a bone count per vertex, then bone index, x, y and weight for each
    // bone, so "1, 0, 0, 0, 1" is one bone, index 0, at (0, 0) with weight 1. The indices follow
    // the order of "bones" below: 0 is "root", 1 is "side".
    const std::string vertices =
        weighted ? R"("vertices": [1, 0, 0, 0, 1,   2, 0, 100, 0, 0.5, 1, -100, 0, 0.5,
                                   1, 0, 0, 100, 1])"
                 : R"("vertices": [0, 0, 100, 0, 0, 100])";
    return R"({"bones": [{"name": "root"}, {"name": "side", "parent": "root", "x": 200}],
      "slots": [{"name": "s", "bone": "root", "attachment": "tri"},
                {"name": "t", "bone": "root", "attachment": "copy"}],
      "skins": {"default": {
        "s": {"tri": {"type": "mesh", "path": "dot", "uvs": [0, 0, 1, 0, 0, 1],
                      "triangles": [0, 1, 2], )" +
           vertices + R"(}},
        "t": {"tri": {"type": "mesh", "path": "dot", "uvs": [0, 0, 1, 0, 0, 1],
                      "triangles": [0, 1, 2], "vertices": [0, 0, 100, 0, 0, 100]},
              "copy": {"type": "linkedmesh", "path": "dot", "parent": "tri"}}}},
      "animations": )" +
           animations + "}";
}

// The slot must exist and show a mesh, since neither the lookup nor the cast is checked. The
// result holds x and y in turn, so vertex 1 is at [2] and [3].
std::vector<float> worldVertices(const Skeleton& pose, const char* slotName)
{
    const skeleton::Slot& slot = *pose.findSlot(slotName);
    const auto& mesh = static_cast<const skeleton::MeshAttachment&>(*slot.getAttachment());
    std::vector<float> out(mesh.getVertexCount() * 2);
    mesh.computeWorldVertices(pose, slot, out.data());
    return out;
}

// Vertex 1 moves by (0, 40) from 0 s to 2 s (offset 2: the keys start at its x), in both
// slots' "tri".
constexpr const char* kLift = R"({"lift": {"deform": {"default": {
    "s": {"tri": [{"time": 0}, {"time": 2, "offset": 2, "vertices": [0, 40]}]},
    "t": {"tri": [{"time": 0}, {"time": 2, "offset": 2, "vertices": [0, 40]}]}}}}})";

TEST(Deform, AKeyMovesOneVertexHalfWayAtHalfTime)
{
    // Weighted keys hold an offset per vertex and bone: vertex 1's two come after vertex 0's.
    constexpr const char* kWeightedLift = R"({"lift": {"deform": {"default": {"s": {"tri": [
        {"time": 0}, {"time": 2, "offset": 2, "vertices": [0, 40, 0, 40]}]}}}}})";
    for (bool weighted : {false, true}) {
        SCOPED_TRACE(weighted ? "weighted" : "plain");
        Loaded loaded = load(kDotAtlas, meshFile(weighted, weighted ? kWeightedLift : kLift));
        ASSERT_TRUE(loaded.data) << loaded.error;
        const skeleton::Animation* lift = loaded.data->findAnimation("lift");
        ASSERT_NE(lift, nullptr);
        Skeleton pose(*loaded.data);
        // Read before any updateWorldTransform call, so a new Skeleton must already hold its setup
        // world transforms; without them the weighted vertex would miss the 200 of "side".
        const std::vector<float> setup = worldVertices(pose, "s");
        // Weighted: vertex 1 is half (100,0) from root and half (-100,0) from side at 200.
        EXPECT_NEAR(setup[2], 100.0f, 1e-3f);
        // Time 1 is halfway between the keys at 0 and 2, so the lift of 40 gives 20. In the
        // weighted mesh both bones' offsets are 20 and the weights share them: 0.5 * 20 + 0.5 * 20
        // = 20.
        lift->apply(pose, 1.0f, false);
        pose.updateWorldTransform();
        const std::vector<float> moved = worldVertices(pose, "s");
        EXPECT_NEAR(moved[2], 100.0f, 1e-3f);
        EXPECT_NEAR(moved[3], 20.0f, 1e-3f);
        // The others stay.
        for (size_t i : {0u, 1u, 4u, 5u})
            EXPECT_NEAR(moved[i], setup[i], 1e-3f) << i;
    }
}

TEST(Deform, ALinkedMeshTakesItsParentsKeysUnlessItSaysNot)
{
    for (bool inherit : {true, false}) {
        SCOPED_TRACE(inherit ? "inherits" : "does not inherit");
        std::string json = meshFile(false, kLift);
        // The bone's parent is "root", so this text matches the linked mesh alone and the flag
        // lands inside "copy".
        if (!inherit) {
            const std::string parent = R"("parent": "tri")";
            const size_t at = json.find(parent);
            ASSERT_NE(at, std::string::npos);
            json.insert(at + parent.size(), R"(, "deform": false)");
        }
        Loaded loaded = load(kDotAtlas, json);
        ASSERT_TRUE(loaded.data) << loaded.error;
        Skeleton pose(*loaded.data);
        loaded.data->findAnimation("lift")->apply(pose, 2.0f, false);
        pose.updateWorldTransform();
        // Slot "t" shows "copy" while the keys name "tri", so a y of 40 at the last key can come
        // only through the parent mesh.
        EXPECT_NEAR(worldVertices(pose, "t")[3], inherit ? 40.0f : 0.0f, 1e-3f);
    }
}

TEST(Deform, ShowingAnotherAttachmentDropsTheDeform)
{
    Loaded loaded = load(kDotAtlas, meshFile(false, kLift));
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton pose(*loaded.data);
    loaded.data->findAnimation("lift")->apply(pose, 2.0f, false);
    skeleton::Slot& slot = *pose.findSlot("s");
    EXPECT_FALSE(slot.getDeform().empty());
    skeleton::Attachment* shown = slot.getAttachment();
    // Going through null makes both calls real changes. Returning to the same mesh must not bring
    // its old offsets back, so vertex 1 ends at y 0, not 40.
    slot.setAttachment(nullptr);
    slot.setAttachment(shown);
    EXPECT_TRUE(slot.getDeform().empty());
    EXPECT_NEAR(worldVertices(pose, "s")[3], 0.0f, 1e-3f);
}

TEST(Deform, MixingFromTheSetupPoseBlendsTheVertices)
{
    Loaded loaded = load(kDotAtlas, meshFile(false, kLift));
    ASSERT_TRUE(loaded.data) << loaded.error;
    Skeleton pose(*loaded.data);
    // The last argument is the mix: a quarter of the way from the setup y of 0 to the keyed 40 is
    // 10.
    loaded.data->findAnimation("lift")->apply(pose, 2.0f, false, 0.25f);
    EXPECT_NEAR(worldVertices(pose, "s")[3], 10.0f, 1e-3f);
}

TEST(Durations, CountEveryTimelineRead)
{
    struct Case {
        const char* name;
        const char* animations;
        float duration;
    };
    // The latest key wins whichever kind of timeline holds it: 1.75 beats the rotate key at 0.5,
    // and 2.5 beats the deform key at 1. Deform keys without vertices count as well.
    const Case cases[] = {
        {"the last key is a deform key",
         R"({"a": {"bones": {"root": {"rotate": [{"time": 0.5, "angle": 10}]}},
                 "deform": {"default": {"s": {"tri": [{"time": 0}, {"time": 1.75}]}}}}})",
         1.75f},
        {"deform keys only", R"({"a": {"deform": {"default": {"s": {"tri": [{"time": 3}]}}}}})",
         3.0f},
        {"a bone key later than the deform keys",
         R"({"a": {"bones": {"root": {"rotate": [{"time": 2.5, "angle": 10}]}},
                 "deform": {"default": {"s": {"tri": [{"time": 1}]}}}}})",
         2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded loaded = load(kDotAtlas, meshFile(false, c.animations));
        ASSERT_TRUE(loaded.data) << loaded.error;
        EXPECT_FLOAT_EQ(loaded.data->findAnimation("a")->getDuration(), c.duration);
    }
}

// The IK keys end at 4 s, well after the rotate key at 0.5 s, so a duration taken from bone
// timelines alone would fail here.
TEST(Durations, AConstraintKeyCountsToo)
{
    Loaded loaded = load(kDotAtlas, R"({"bones": [{"name": "root"}, {"name": "a", "parent": "root"},
        {"name": "goal", "parent": "root"}],
      "ik": [{"name": "aim", "bones": ["a"], "target": "goal"}],
      "animations": {"a": {"bones": {"a": {"rotate": [{"time": 0.5, "angle": 10}]}},
                           "ik": {"aim": [{"time": 0, "mix": 1}, {"time": 4, "mix": 0}]}}}})");
    ASSERT_TRUE(loaded.data) << loaded.error;
    EXPECT_FLOAT_EQ(loaded.data->findAnimation("a")->getDuration(), 4.0f);
}

} // namespace
