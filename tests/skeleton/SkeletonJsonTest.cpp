/*
 * Checks what the skeleton JSON reader makes of valid, unknown and malformed text. Most tests pass
 * atlas and JSON text to load and inspect the returned data or error. Those that need the reader
 * itself, for its scale, error text or list of skipped content, build an Atlas, an
 * AtlasAttachmentLoader and a SkeletonJson in that order. Where the meaning of keys matters, a
 * Skeleton is posed from the data and its local or world values are compared with hand-worked
 * numbers.
 */
#include <gtest/gtest.h>

#include "skeleton/Animation.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Skeleton.h"

#include "skeleton/ClippingAttachment.h"
#include "skeleton/PathAttachment.h"
#include "skeleton/PointAttachment.h"

#include "engine/base/Log.h"

#include "tests/skeleton/SkeletonTestSupport.h"
#include "tests/support/TemporaryFolder.h"

#include <cmath>
#include <sstream>
#include <vector>

namespace {

using skeleton::Attachment;
using skeleton::AttachmentType;
using skeleton_test::load;
using skeleton_test::Loaded;
using skeleton_test::readData;

using skeleton_test::kDotAtlas;

// The arm's skins in the array form of later files, otherwise the same as data/arm.json.
constexpr const char* kArmSkinsAsArray = R"("skins": [
	{ "name": "default", "attachments": {
		"upper": { "upper": { "x": 50, "width": 100, "height": 20 } },
		"fore": { "fore": { "x": 50, "width": 100, "height": 20 } },
		"hand": {
			"hand_open": { "width": 20, "height": 20 },
			"hand_closed": { "width": 20, "height": 20 }
		}
	} },
	{ "name": "red", "attachments": {
		"hat": { "hat": { "name": "hat_red", "y": 150, "width": 40, "height": 40 } }
	} },
	{ "name": "blue", "attachments": {
		"hat": { "hat": { "name": "hat_blue", "y": 150, "width": 40, "height": 40 } }
	} }
],)";

// Everything about a skin that drawing depends on, as text.
std::string describeSkins(const skeleton::SkeletonData& data)
{
    // Two descriptions match only if skins and their entries are also visited in the same order,
    // so a comparison covers order as well as content.
    std::ostringstream out;
    for (const auto& skin : data.getSkins()) {
        out << "skin " << skin->getName() << "\n";
        skin->forEach([&](int slot, const std::string& key, Attachment& attachment) {
            out << slot << " " << key << " -> " << attachment.getName();
            if (attachment.getType() == AttachmentType::Region) {
                // The cast is valid because the type was checked just above; other attachment
                // types are described by slot, key and name alone.
                const auto& region = static_cast<const skeleton::RegionAttachment&>(attachment);
                out << " " << region.getRegion()->getName();
                for (float v : region.getOffsets())
                    out << " " << v;
            }
            out << "\n";
        });
    }
    return out.str();
}

// Cuts from the first startKey up to, but not including, the first endKey and puts the replacement
// there. The first endKey must come after the first startKey. If either is missing the result is
// empty, which callers have to check, since an empty text would otherwise be loaded as a test
// file.
std::string replaceSection(std::string json, const std::string& startKey, const std::string& endKey,
                           const std::string& replacement)
{
    const size_t start = json.find(startKey);
    const size_t end = json.find(endKey);
    if (start == std::string::npos || end == std::string::npos) return std::string();
    return json.replace(start, end - start, replacement);
}

TEST(SkeletonJson, ReadsTheArmFile)
{
    Loaded arm = skeleton_test::loadArm();
    ASSERT_TRUE(arm.data) << arm.error;
    const skeleton::SkeletonData& data = *arm.data;
    EXPECT_EQ(data.getVersion(), "3.8.99");
    ASSERT_EQ(data.getBones().size(), 4u);
    // The parent is kept as an index into the bones, so it is compared with an index and not with
    // a name.
    EXPECT_EQ(data.findBone("hand")->parentIndex, data.findBoneIndex("fore"));
    EXPECT_FLOAT_EQ(data.findBone("fore")->x, 100.0f);
    const skeleton::SlotData* fore = data.findSlot("fore");
    ASSERT_TRUE(fore);
    EXPECT_NEAR(fore->color.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(data.findSlot("hand")->blendMode, skeleton::BlendMode::Additive);
    // The slot stores the skin key, not the picture's name. Both "red" and "blue" define "hat" for
    // this slot, so the same key leads to a different attachment in each skin.
    EXPECT_EQ(data.findSlot("hat")->attachmentName, "hat");
    ASSERT_TRUE(data.getDefaultSkin());
    EXPECT_EQ(data.getSkins().size(), 3u);
    // The skin key is "hat"; the attachment is named after its picture.
    const Attachment* hat = data.findSkin("red")->getAttachment(data.findSlotIndex("hat"), "hat");
    ASSERT_TRUE(hat);
    EXPECT_EQ(hat->getName(), "hat_red");
    const skeleton::EventData* hit = data.findEvent("hit");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->intValue, 7);
    EXPECT_FLOAT_EQ(data.findAnimation("wave")->getDuration(), 1.0f);
    EXPECT_FLOAT_EQ(data.findAnimation("reach")->getDuration(), 2.0f);
    // With a null string the first "hit" matches, at 0.25. With "clap" the search passes over that
    // one and finds the key at 0.75. An event that is not in the animation gives -1, the value
    // passed last.
    EXPECT_FLOAT_EQ(data.findAnimation("wave")->findEventTime("hit", nullptr, -1), 0.25f);
    const std::string clap = "clap";
    EXPECT_FLOAT_EQ(data.findAnimation("wave")->findEventTime("hit", &clap, -1), 0.75f);
    EXPECT_FLOAT_EQ(data.findAnimation("wave")->findEventTime("miss", nullptr, -1), -1.0f);
}

TEST(SkeletonJson, BothSkinFormsReadTheSame)
{
    const std::string objectForm = readData("arm.json");
    const std::string arrayForm =
        replaceSection(objectForm, "\"skins\"", "\"events\"", kArmSkinsAsArray);
    // Empty means a section key was not found, and unchanged text would compare the file with
    // itself. Both are ruled out before the two forms are loaded.
    ASSERT_FALSE(arrayForm.empty());
    ASSERT_NE(arrayForm, objectForm);
    Loaded a = load(readData("arm.atlas"), objectForm);
    Loaded b = load(readData("arm.atlas"), arrayForm);
    ASSERT_TRUE(a.data) << a.error;
    ASSERT_TRUE(b.data) << b.error;
    EXPECT_EQ(describeSkins(*a.data), describeSkins(*b.data));
    // Two empty descriptions would be equal too, so a name known to be in the last skin shows that
    // the skins were really described.
    EXPECT_NE(describeSkins(*a.data).find("hat_blue"), std::string::npos);
}

// The x position of a bone translated from 0 to 100 over one second with the given curve.
std::string curveFile(const std::string& curve)
{
    // The curve text is pasted straight after the first key's x, so it must begin with its own
    // comma. An empty string leaves a plain key, which moves linearly.
    return R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root"}],
        "animations": {"move": {"bones": {"b": {"translate": [
            {"time": 0, "x": 0)" +
           curve + R"(}, {"time": 1, "x": 100}]}}}}})";
}

// Builds a new Skeleton for each sample, so no earlier time can affect it. Bone "b" has a setup x
// of 0, which makes the local x equal to the keyed value, and local values need no
// updateWorldTransform.
float positionAt(const skeleton::SkeletonData& data, float time)
{
    skeleton::Skeleton pose(data);
    data.findAnimation("move")->apply(pose, time, false);
    return pose.findBone("b")->getLocal().x;
}

TEST(SkeletonJson, BothBezierEncodingsGiveTheSameCurve)
{
    // The array holds both control points as x1, y1, x2, y2. In the number form "curve" is x1 and
    // "c3" is x2, and the absent y values must come out as 0 and 1 for the two to agree.
    Loaded arrayCurve = load(kDotAtlas, curveFile(R"(, "curve": [0.25, 0, 0.75, 1])"));
    Loaded numberCurve = load(kDotAtlas, curveFile(R"(, "curve": 0.25, "c3": 0.75)"));
    Loaded linear = load(kDotAtlas, curveFile(""));
    Loaded straightBezier =
        load(kDotAtlas, curveFile(R"(, "curve": [0.3333333, 0.3333333, 0.6666667, 0.6666667])"));
    Loaded stepped = load(kDotAtlas, curveFile(R"(, "curve": "stepped")"));
    for (const Loaded* l : {&arrayCurve, &numberCurve, &linear, &straightBezier, &stepped}) {
        ASSERT_TRUE(l->data) << l->error;
    }
    for (float t : {0.1f, 0.25f, 0.5f, 0.8f}) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(positionAt(*arrayCurve.data, t), positionAt(*numberCurve.data, t), 1e-4f);
        EXPECT_NEAR(positionAt(*linear.data, t), 100.0f * t, 1e-4f);
        // Control points on the diagonal make the Bezier a straight line.
        EXPECT_NEAR(positionAt(*straightBezier.data, t), 100.0f * t, 1e-2f);
        // A stepped key holds its value until the next key's time, so x is still 0 at 0.8 s. The
        // jump to 100 comes exactly at 1 s, as the last check of this test shows.
        EXPECT_FLOAT_EQ(positionAt(*stepped.data, t), 0.0f);
    }
    // The ease-in-out curve is symmetric about its middle and slow at the start.
    const float quarter = positionAt(*arrayCurve.data, 0.25f);
    // Linear motion would be at 25 here; the slow start leaves the curve at about 18.
    EXPECT_LT(quarter, 20.0f);
    EXPECT_NEAR(positionAt(*arrayCurve.data, 0.5f), 50.0f, 1e-3f);
    // Symmetry about (0.5, 50) means that positions at t and 1 - t add up to 100. This holds
    // without knowing either value exactly.
    EXPECT_NEAR(quarter + positionAt(*arrayCurve.data, 0.75f), 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(positionAt(*stepped.data, 1.0f), 100.0f);
}

TEST(SkeletonJson, RotationKeysTurnTheShortWay)
{
    // From 170 to -170 degrees is 20 degrees through 180, not 340 back through 0.
    const char* json = R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root"}],
        "animations": {"turn": {"bones": {"b": {"rotate": [
            {"time": 0, "angle": 170}, {"time": 1, "angle": -170}]}}}}})";
    Loaded loaded = load(kDotAtlas, json);
    ASSERT_TRUE(loaded.data) << loaded.error;
    struct Case {
        float time;
        float degrees;
    };
    // The short way adds 20 degrees to 170 over one second: 170 + 0.25 * 20 = 175, and 185 at
    // three quarters. Going the long way would pass through 0 at half time.
    const Case cases[] = {{0.25f, 175.0f}, {0.5f, 180.0f}, {0.75f, 185.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        skeleton::Skeleton pose(*loaded.data);
        loaded.data->findAnimation("turn")->apply(pose, c.time, false);
        // Angles are compared by cosine and sine because 185 and -175 are the same direction. The
        // pose may hold either one, so comparing degrees would fail for a correct turn.
        const float radians = pose.findBone("b")->getLocal().rotation * 3.14159265f / 180.0f;
        const float expected = c.degrees * 3.14159265f / 180.0f;
        EXPECT_NEAR(std::cos(radians), std::cos(expected), 1e-4f);
        EXPECT_NEAR(std::sin(radians), std::sin(expected), 1e-4f);
    }
}

TEST(SkeletonJson, MeshesWeightedAndLinked)
{
    const char* json = R"({
        "bones": [{"name": "root"}, {"name": "tip", "parent": "root", "x": 10, "rotation": 90}],
        "slots": [{"name": "s", "bone": "root", "attachment": "plain"}],
        "skins": {"default": {"s": {
            "plain": {"type": "mesh", "path": "dot", "uvs": [0, 0, 1, 0, 1, 1],
                      "triangles": [0, 1, 2], "vertices": [0, 0, 8, 0, 8, 8], "hull": 3},
            "bent": {"type": "mesh", "path": "dot", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                     "vertices": [1, 0, 5, 5, 1,   1, 1, 2, 0, 1,   2, 0, 4, 0, 0.5, 1, 4, 0, 0.5]},
            "copy": {"type": "linkedmesh", "parent": "plain", "path": "dot", "color": "ff000080"}
        }}}
    })";
    Loaded loaded = load(kDotAtlas, json);
    ASSERT_TRUE(loaded.data) << loaded.error;
    skeleton::Skeleton pose(*loaded.data);
    pose.updateWorldTransform();
    const skeleton::Slot& slot = *pose.findSlot("s");

    // Bone "tip" sits at (10, 0) turned 90 degrees: its (x, y) is the root's (10 - y, x).
    struct Case {
        const char* attachment;
        float world[6];
    };
    // In "bent", vertex 0 is on the root and stays at (5, 5). Vertex 1 is (2, 0) on "tip", which
    // gives (10 - 0, 2) = (10, 2). "copy" has no vertices of its own and must match "plain".
    const Case cases[] = {
        {"plain", {0, 0, 8, 0, 8, 8}},
        {"bent", {5, 5, 10, 2, 7, 2}}, // the last vertex is halfway between (4, 0) and (10, 4)
        {"copy", {0, 0, 8, 0, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attachment);
        // The mesh is looked up by slot index and key, so the slot can go on showing "plain" while
        // the other two are computed. The pointer and then the type are asserted before the cast
        // result is used as a mesh.
        const auto* mesh =
            static_cast<const skeleton::MeshAttachment*>(pose.getAttachment(0, c.attachment));
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->getType(), AttachmentType::Mesh);
        // The world array below has room for three vertices, so the count must be confirmed before
        // computeWorldVertices writes into it.
        ASSERT_EQ(mesh->getVertexCount(), 3u);
        float world[6];
        mesh->computeWorldVertices(pose, slot, world);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(world[i], c.world[i], 1e-4f) << i;
    }
    const auto* copy = static_cast<const skeleton::MeshAttachment*>(pose.getAttachment(0, "copy"));
    // A linked mesh points to its parent and takes the triangles from there, but keeps its own
    // colour: the alpha "80" is 128 of 255.
    EXPECT_EQ(copy->getParentMesh(), pose.getAttachment(0, "plain"));
    EXPECT_EQ(copy->getTriangles().size(), 3u);
    EXPECT_NEAR(copy->getColor().a, 128.0f / 255.0f, 1e-6f);
    float uvs[6];
    copy->computeUVs(uvs);
    // Index 4 is the u of vertex 2, which is 1 in the file and so falls on the region's right
    // edge: 8 / 64 = 0.125. The region's place on the page is applied by computeUVs, not stored in
    // the file's uvs.
    EXPECT_FLOAT_EQ(uvs[4], 0.125f); // the 8-pixel region of a 64-pixel page
}

TEST(SkeletonJson, MalformedFilesAreRefusedWithAReason)
{
    // The arm file serves as a valid base: cases made from it differ from a readable file in one
    // place, so the error can be traced to that change.
    const std::string arm = readData("arm.json");
    // The reason is a piece of the expected message, not the whole of it, so wording around it can
    // change without breaking the case.
    struct Case {
        const char* name;
        std::string json;
        const char* reason;
    };
    // Several cases sit just past a limit. Three vertices allow triangle indices 0 to 2, so 3 is
    // refused; with one bone, bone index 4 does not exist. The shortened weighted list announces
    // two bones for its second vertex and ends before the first is complete. With one slot, a draw
    // order offset of 3 leads to place 3, while 0 is the only one. "parent after child" shows that
    // bones must be listed with parents first.
    const Case cases[] = {
        {"empty text", "", "JSON error"},
        {"truncated", arm.substr(0, arm.size() / 2), "JSON error"},
        {"trailing garbage", arm + "}", "JSON error"},
        {"not an object", "[1, 2]", "must hold a JSON object"},
        {"no bones", R"({"slots": []})", "no bones"},
        {"bones not an array", R"({"bones": {"name": "root"}})", "must be an array"},
        {"bone name not a string", R"({"bones": [{"name": 5}]})", "must be a string"},
        {"bone x not a number", R"({"bones": [{"name": "r", "x": "left"}]})",
         "\"x\" must be a number"},
        {"unknown parent bone", R"({"bones": [{"name": "r"}, {"name": "c", "parent": "ghost"}]})",
         "unknown parent bone \"ghost\""},
        {"parent after child", R"({"bones": [{"name": "c", "parent": "r"}, {"name": "r"}]})",
         "unknown parent bone"},
        {"unknown transform", R"({"bones": [{"name": "r", "transform": "sideways"}]})",
         "transform"},
        {"slot on unknown bone",
         R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "x"}]})", "unknown bone"},
        {"bad slot colour",
         R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "color": "ff00zz00"}]})",
         "colour"},
        {"unknown blend",
         R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "blend": "glow"}]})",
         "blend"},
        {"missing region",
         replaceSection(arm, "\"upper\": { \"upper\"", "\"fore\": { \"fore\"",
                        R"("upper": { "upper": { "path": "elbow" } }, )"),
         "region \"elbow\" not found"},
        {"skin for unknown slot",
         R"({"bones": [{"name": "r"}], "skins": {"default": {"nope": {}}}})", "unknown slot"},
        {"triangle past the vertices",
         R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}],
            "skins": {"default": {"s": {"m": {"type": "mesh", "path": "dot", "uvs": [0, 0, 1, 0, 1, 1],
            "triangles": [0, 1, 3], "vertices": [0, 0, 1, 0, 1, 1]}}}}})",
         "does not exist"},
        {"weighted vertex on unknown bone",
         R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}],
            "skins": {"default": {"s": {"m": {"type": "mesh", "path": "dot", "uvs": [0, 0, 1, 0, 1, 1],
            "triangles": [0, 1, 2], "vertices": [1, 4, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1]}}}}})",
         "bone that does not exist"},
        {"weighted vertices cut short",
         R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}],
            "skins": {"default": {"s": {"m": {"type": "mesh", "path": "dot", "uvs": [0, 0, 1, 0, 1, 1],
            "triangles": [0, 1, 2], "vertices": [1, 0, 0, 0, 1, 2, 0, 1]}}}}})",
         "vertices"},
        {"linked mesh without parent mesh",
         R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}],
            "skins": {"default": {"s": {"l": {"type": "linkedmesh", "path": "dot", "parent": "nope"}}}}})",
         "parent mesh"},
        {"curve of three numbers",
         R"({"bones": [{"name": "r"}], "animations": {"a": {"bones": {"r": {"rotate": [
            {"time": 0, "angle": 0, "curve": [0.1, 0.2, 0.3]}, {"time": 1, "angle": 10}]}}}}})",
         "4 numbers"},
        {"keys out of order",
         R"({"bones": [{"name": "r"}], "animations": {"a": {"bones": {"r": {"rotate": [
            {"time": 1, "angle": 0}, {"time": 0.5, "angle": 10}]}}}}})",
         "time order"},
        {"animation on unknown bone",
         R"({"bones": [{"name": "r"}], "animations": {"a": {"bones": {"q": {}}}}})",
         "unknown bone"},
        {"unknown event key",
         R"({"bones": [{"name": "r"}], "animations": {"a": {"events": [{"time": 0, "name": "boom"}]}}})",
         "unknown event"},
        {"draw order offsets out of slot order", R"({"bones": [{"name": "r"}],
            "slots": [{"name": "a", "bone": "r"}, {"name": "b", "bone": "r"}],
            "animations": {"x": {"drawOrder": [{"time": 0, "offsets": [{"slot": "b", "offset": -1},
            {"slot": "a", "offset": 1}]}]}}})",
         "slot order"},
        {"draw order offset past the end",
         R"({"bones": [{"name": "r"}], "slots": [{"name": "a", "bone": "r"}],
            "animations": {"x": {"drawOrder": [{"time": 0, "offsets": [{"slot": "a", "offset": 3}]}]}}})",
         "out of range"},
        {"later format version", R"({"skeleton": {"spine": "4.1.07"}, "bones": [{"name": "r"}]})",
         "version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // replaceSection returns an empty string when the arm file no longer has the keys it looks
        // for. This stops such a case from quietly testing empty text, and leaves out the one case
        // that is meant to be empty.
        ASSERT_FALSE(c.json.empty() && std::string(c.name) != "empty text");
        // The two atlas texts are joined so that one atlas has the arm's regions as well as "dot".
        // A case then fails for its own fault and not for a region it never meant to test.
        Loaded loaded = load(skeleton_test::readData("arm.atlas") + kDotAtlas, c.json);
        // The atlas must have been read, or the missing data would say nothing about the JSON.
        ASSERT_TRUE(loaded.atlas);
        EXPECT_FALSE(loaded.data);
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << loaded.error;
    }
}

// With no file to open there is no JSON to complain about, so the path in the error is what tells
// a user which file was meant.
TEST(SkeletonJson, MissingFileNamesTheFile)
{
    std::shared_ptr<skeleton::Atlas> atlas =
        skeleton::Atlas::createFromText(kDotAtlas, "", nullptr);
    skeleton::AtlasAttachmentLoader loader(atlas);
    skeleton::SkeletonJson reader(loader);
    EXPECT_FALSE(reader.readSkeletonDataFile("/nonexistent/ghost.json"));
    EXPECT_NE(reader.getError().find("ghost.json"), std::string::npos);
}

// A file with an attachment type and timelines this runtime does not know: the rest loads.
constexpr const char* kWithUnknowns =
    R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
  "slots": [{"name": "s", "bone": "root", "attachment": "d"}],
  "skins": {"default": {"s": {"d": {"path": "dot", "width": 8, "height": 8},
                              "holo": {"type": "hologram"}, "holo2": {"type": "hologram"}}}},
  "animations": {
    "wave": {"bones": {"arm": {"rotate": [{"time": 1, "angle": 30}], "wobble": [{"time": 2}]}},
             "slots": {"s": {"glow": [{"time": 3}]}},
             "sparkles": {"whatever": true}},
    "again": {"bones": {"arm": {"wobble": [{"time": 2}]}}}}})";

TEST(SkeletonJson, UnknownContentIsSkippedAndReportedOncePerFile)
{
    std::shared_ptr<skeleton::Atlas> atlas =
        skeleton::Atlas::createFromText(kDotAtlas, "", nullptr);
    skeleton::AtlasAttachmentLoader loader(atlas);
    skeleton::SkeletonJson reader(loader);
    // The text is written to a real file because the log line has to name the file, which a read
    // from memory could not do.
    test::TemporaryFolder folder;
    ASSERT_TRUE(folder.make("skipped"));
    const std::string path = folder.writeFile("unknowns.json", kWithUnknowns);
    ASSERT_FALSE(path.empty());

    std::vector<std::string> lines;
    // The hook holds a reference to "lines", so it must be removed before that vector goes away.
    // It is reset straight after the read and ahead of the assertions, because a failed ASSERT
    // leaves the test at once and would leave the hook in place for later tests. Output to
    // standard error is switched back at the same point for the same reason.
    engine::setLogHook([&](const std::string& text) { lines.push_back(text); });
    engine::setLogToStandardError(false);
    std::unique_ptr<skeleton::SkeletonData> data = reader.readSkeletonDataFile(path);
    engine::setLogHook({});
    engine::setLogToStandardError(true);

    ASSERT_TRUE(data) << reader.getError();
    // Everything known is there: the region, the rotate keys and their duration.
    EXPECT_NE(data->getDefaultSkin()->getAttachment(0, "d"), nullptr);
    // A skipped attachment leaves no entry under its key, so looking it up gives null, just as for
    // a key that was never in the file.
    EXPECT_EQ(data->getDefaultSkin()->getAttachment(0, "holo"), nullptr);
    const skeleton::Animation* wave = data->findAnimation("wave");
    ASSERT_NE(wave, nullptr);
    // Only "rotate" becomes a timeline. The skipped "wobble" and "glow" keys at 2 s and 3 s must
    // not lengthen the animation, so its duration stays at 1 s.
    EXPECT_EQ(wave->getTimelines().size(), 1u);
    EXPECT_FLOAT_EQ(wave->getDuration(), 1.0f);

    // One line for the file, naming it and each thing skipped.
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_NE(line.find("unknowns.json"), std::string::npos) << line;
    for (const char* what : {"\"hologram\"", "\"wobble\"", "\"glow\"", "\"sparkles\""})
        EXPECT_NE(line.find(what), std::string::npos) << what << " in " << line;
    // "wobble" in two animations, "hologram" twice in one slot: each is named where it is.
    EXPECT_EQ(reader.getSkipped().size(), 6u);
    for (const std::string& skipped : reader.getSkipped())
        EXPECT_NE(line.find(skipped), std::string::npos) << skipped;

    // A file with nothing to skip writes no line.
    lines.clear();
    const std::string clean = folder.writeFile("clean.json", R"({"bones": [{"name": "root"}]})");
    engine::setLogHook([&](const std::string& text) { lines.push_back(text); });
    EXPECT_TRUE(reader.readSkeletonDataFile(clean));
    engine::setLogHook({});
    EXPECT_TRUE(lines.empty());
    // The same reader is used for both files, so this also shows that the skipped list starts
    // afresh with each read and does not carry over the six entries.
    EXPECT_TRUE(reader.getSkipped().empty());
}

TEST(SkeletonJson, SkinOnlyBonesAndConstraintsAreReadAlwaysActiveAndSaidSo)
{
    std::shared_ptr<skeleton::Atlas> atlas =
        skeleton::Atlas::createFromText(kDotAtlas, "", nullptr);
    skeleton::AtlasAttachmentLoader loader(atlas);
    skeleton::SkeletonJson reader(loader);
    // Membership in a skin is given in two ways here: the "skin" flag on the bone and on the
    // constraint, and the lists inside the skin itself. All four places are ignored but reported,
    // while the bone and the constraint are kept as ordinary ones.
    std::unique_ptr<skeleton::SkeletonData> data = reader.readSkeletonData(R"({"bones": [
        {"name": "root"}, {"name": "tail", "parent": "root", "skin": true}],
      "ik": [{"name": "k", "bones": ["tail"], "target": "root", "skin": true}],
      "skins": [{"name": "fancy", "bones": ["tail"], "ik": ["k"], "attachments": {}}]})");
    ASSERT_TRUE(data) << reader.getError();
    EXPECT_EQ(data->getBones().size(), 2u);
    EXPECT_EQ(data->getIkConstraints().size(), 1u);
    const std::vector<std::string>& skipped = reader.getSkipped();
    // The count is asserted before indexing. The order checked below follows the reading order,
    // bones, then constraints, then skins, so reading the sections in another order would break
    // these checks.
    ASSERT_EQ(skipped.size(), 4u);
    EXPECT_NE(skipped[0].find("bone \"tail\""), std::string::npos) << skipped[0];
    EXPECT_NE(skipped[1].find("constraint \"k\""), std::string::npos) << skipped[1];
    EXPECT_NE(skipped[2].find("bones of skin \"fancy\""), std::string::npos) << skipped[2];
    EXPECT_NE(skipped[3].find("ik of skin \"fancy\""), std::string::npos) << skipped[3];
}

TEST(SkeletonJson, ScaleMultipliesLengthsAndPositions)
{
    std::shared_ptr<skeleton::Atlas> atlas =
        skeleton::Atlas::createFromText(kDotAtlas, "", nullptr);
    skeleton::AtlasAttachmentLoader loader(atlas);
    skeleton::SkeletonJson reader(loader);
    // The scale has to be set before reading, because it is applied to the values as they are
    // stored; data that has already been read does not change.
    reader.setScale(2.0f);
    std::unique_ptr<skeleton::SkeletonData> data = reader.readSkeletonData(R"({
      "bones": [{"name": "root", "x": 10, "y": -5, "length": 30, "scaleX": 3},
                {"name": "goal", "parent": "root"}],
      "slots": [{"name": "s", "bone": "root", "attachment": "d"}],
      "transform": [{"name": "t", "bones": ["goal"], "target": "root", "x": 4, "y": 6,
                     "rotation": 15, "scaleX": 0.5}],
      "skins": {"default": {"s": {
        "d": {"path": "dot", "x": 1, "y": 2, "width": 8, "height": 4, "rotation": 30},
        "p": {"type": "point", "x": 3, "y": 4, "rotation": 45},
        "c": {"type": "clipping", "vertexCount": 3, "vertices": [0, 0, 10, 0, 0, 10]}}}},
      "animations": {"a": {"bones": {"root": {
        "translate": [{"time": 0, "x": 7, "y": 8}],
        "scale": [{"time": 0, "x": 2, "y": 2}],
        "rotate": [{"time": 0, "angle": 50}]}}}}})");
    ASSERT_TRUE(data) << reader.getError();
    const skeleton::BoneData& root = data->getBones()[0];
    EXPECT_FLOAT_EQ(root.x, 20.0f);
    EXPECT_FLOAT_EQ(root.y, -10.0f);
    EXPECT_FLOAT_EQ(root.length, 60.0f);
    EXPECT_FLOAT_EQ(root.scaleX, 3.0f); // scales and angles stay
    // A constraint mixes both kinds of value: the x and y offsets are distances and double from 4
    // and 6 to 8 and 12, while the rotation of 15 and the scale offset of 0.5 are kept.
    const skeleton::TransformConstraintData& t = data->getTransformConstraints()[0];
    EXPECT_FLOAT_EQ(t.offsetX, 8.0f);
    EXPECT_FLOAT_EQ(t.offsetY, 12.0f);
    EXPECT_FLOAT_EQ(t.offsetRotation, 15.0f);
    EXPECT_FLOAT_EQ(t.offsetScaleX, 0.5f);
    // These casts rely on the keys: "d", "p" and "c" are a region, a point and a clipping polygon
    // in the text above. Changing a type there means changing the cast here.
    const auto* region = static_cast<const skeleton::RegionAttachment*>(
        data->getDefaultSkin()->getAttachment(0, "d"));
    EXPECT_FLOAT_EQ(region->getX(), 2.0f);
    EXPECT_FLOAT_EQ(region->getY(), 4.0f);
    // Both the position and the size of a region are lengths, so 8 by 4 becomes 16 by 8. Scaling
    // one without the other would shift or shrink the picture against its bone.
    EXPECT_FLOAT_EQ(region->getWidth(), 16.0f);
    EXPECT_FLOAT_EQ(region->getHeight(), 8.0f);
    EXPECT_FLOAT_EQ(region->getRotation(), 30.0f);
    const auto* point = static_cast<const skeleton::PointAttachment*>(
        data->getDefaultSkin()->getAttachment(0, "p"));
    EXPECT_FLOAT_EQ(point->getX(), 6.0f);
    EXPECT_FLOAT_EQ(point->getRotation(), 45.0f);
    const auto* clip = static_cast<const skeleton::ClippingAttachment*>(
        data->getDefaultSkin()->getAttachment(0, "c"));
    // The clipping polygon is scaled point by point, so its 10-unit sides become 20 and it still
    // fits the artwork it cuts.
    EXPECT_EQ(clip->getVertices(), (std::vector<float>{0, 0, 20, 0, 0, 20}));

    // Posed: the translate key is scaled, the scale and rotate keys are not.
    skeleton::Skeleton pose(*data);
    data->findAnimation("a")->apply(pose, 0.0f, false);
    // Translate keys are added to the setup position: 10 * 2 + 7 * 2 = 34 for x and -5 * 2 + 8 * 2
    // = 6 for y. If the key were left unscaled, x would be 27.
    EXPECT_FLOAT_EQ(pose.getBones()[0].getLocal().x, 20.0f + 14.0f);
    EXPECT_FLOAT_EQ(pose.getBones()[0].getLocal().y, -10.0f + 16.0f);
    // Scale keys multiply the setup scale, 3 * 2 = 6, and the rotation is the setup 0 plus 50.
    // Applying the reader's scale to either would give 12 or 100.
    EXPECT_FLOAT_EQ(pose.getBones()[0].getLocal().scaleX, 6.0f);
    EXPECT_FLOAT_EQ(pose.getBones()[0].getLocal().rotation, 50.0f);
}

TEST(SkeletonJson, ReadsEventAudioPathAndClippingAttachments)
{
    Loaded loaded = load(kDotAtlas, R"({
      "bones": [{"name": "root"}, {"name": "a", "parent": "root"}],
      "slots": [{"name": "clip", "bone": "root", "attachment": "c"},
                {"name": "art", "bone": "root"}, {"name": "track", "bone": "root"}],
      "path": [{"name": "p", "bones": ["a"], "target": "track", "positionMode": "fixed",
                "spacingMode": "percent", "rotateMode": "chainScale", "position": 3,
                "spacing": 0.5, "rotation": 12, "rotateMix": 0.25, "translateMix": 0.75}],
      "skins": {"default": {
        "clip": {"c": {"type": "clipping", "end": "art", "vertexCount": 3,
                       "vertices": [0, 0, 10, 0, 0, 10]}},
        "track": {"line": {"type": "path", "closed": true, "constantSpeed": false,
                           "vertexCount": 3, "vertices": [0, 0, 1, 1, 2, 2], "lengths": [9]}}}},
      "events": {"boom": {"int": 3, "audio": "sounds/boom.ogg", "volume": 0.5, "balance": -0.25}},
      "animations": {"a": {"events": [{"time": 0.5, "name": "boom", "volume": 0.75},
                                      {"time": 1, "name": "boom", "balance": 1}]}}})");
    ASSERT_TRUE(loaded.data) << loaded.error;
    // The event's own values are the defaults for its keys, so they are checked first; the keys
    // below take over whatever they do not set.
    const skeleton::EventData* boom = loaded.data->findEvent("boom");
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->audioPath, "sounds/boom.ogg");
    EXPECT_FLOAT_EQ(boom->volume, 0.5f);
    EXPECT_FLOAT_EQ(boom->balance, -0.25f);
    // Events are the only timeline in this animation, which is why index 0 can be used without a
    // search.
    const std::vector<skeleton::Event>& keys =
        loaded.data->findAnimation("a")->getTimelines()[0].getEvents();
    ASSERT_EQ(keys.size(), 2u);
    // The first key sets volume and inherits the balance of -0.25; the second sets balance and
    // inherits the volume of 0.5. Together they show that the two fall back separately.
    EXPECT_FLOAT_EQ(keys[0].volume, 0.75f);
    EXPECT_FLOAT_EQ(keys[0].balance, -0.25f);
    EXPECT_FLOAT_EQ(keys[1].volume, 0.5f);
    EXPECT_FLOAT_EQ(keys[1].balance, 1.0f);

    const auto* clip = static_cast<const skeleton::ClippingAttachment*>(
        loaded.data->getDefaultSkin()->getAttachment(0, "c"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getType(), AttachmentType::Clipping);
    // The end slot is named in the file but kept as an index: "art" is the second slot, so 1.
    EXPECT_EQ(clip->getEndSlotIndex(), 1);
    // Slot index 2 is "track", the slot that the path constraint names as its target. A path
    // constraint follows a slot, unlike IK and transform constraints, whose targets are bones.
    const auto* path = static_cast<const skeleton::PathAttachment*>(
        loaded.data->getDefaultSkin()->getAttachment(2, "line"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->getType(), AttachmentType::Path);
    EXPECT_TRUE(path->isClosed());
    EXPECT_FALSE(path->isConstantSpeed());
    EXPECT_EQ(path->getLengths(), std::vector<float>{9});

    // The five numbers all differ, so a value stored in the wrong field would show up in the
    // checks below.
    const skeleton::PathConstraintData& p = loaded.data->getPathConstraints()[0];
    EXPECT_EQ(p.positionMode, skeleton::PositionMode::Fixed);
    EXPECT_EQ(p.spacingMode, skeleton::SpacingMode::Percent);
    EXPECT_EQ(p.rotateMode, skeleton::RotateMode::ChainScale);
    EXPECT_FLOAT_EQ(p.position, 3.0f);
    EXPECT_FLOAT_EQ(p.spacing, 0.5f);
    EXPECT_FLOAT_EQ(p.offsetRotation, 12.0f);
    EXPECT_FLOAT_EQ(p.rotateMix, 0.25f);
    EXPECT_FLOAT_EQ(p.translateMix, 0.75f);
}

TEST(SkeletonJson, MalformedConstraintsAndKeysAreRefused)
{
    // The shared start of each case: "a" and "b" are both children of "root" and not of each
    // other, which the IK cases depend on. It has no outer braces because the loop adds them
    // together with the case's own section.
    const std::string bones = R"("bones": [{"name": "root"}, {"name": "a", "parent": "root"},
        {"name": "b", "parent": "root"}], "slots": [{"name": "s", "bone": "root"}])";
    struct Case {
        const char* name;
        std::string rest;
        const char* reason;
    };
    // IK over "a" and "b" is refused since the second bone must be a child of the first. A path
    // needs its vertices in groups of three, so two are too few. A region has no vertices for
    // deform keys to move. The clipping polygon has 3 vertices, so 6 numbers; starting at 4 and
    // writing 3 would reach 7, one past the end.
    const Case cases[] = {
        {"IK on an unknown bone", R"("ik": [{"name": "k", "bones": ["x"], "target": "a"}])",
         "unknown bone \"x\""},
        {"IK without bones", R"("ik": [{"name": "k", "bones": [], "target": "a"}])", "bones"},
        {"IK over unrelated bones",
         R"("ik": [{"name": "k", "bones": ["a", "b"], "target": "root"}])", "child"},
        {"IK with three bones",
         R"("ik": [{"name": "k", "bones": ["root", "a", "b"], "target": "root"}])", "one or two"},
        {"transform on an unknown target",
         R"("transform": [{"name": "t", "bones": ["a"], "target": "zz"}])", "unknown bone"},
        {"path on an unknown slot", R"("path": [{"name": "p", "bones": ["a"], "target": "zz"}])",
         "unknown slot"},
        {"path with a bad mode",
         R"("path": [{"name": "p", "bones": ["a"], "target": "s", "rotateMode": "spin"}])",
         "rotate mode"},
        {"path vertices not in threes",
         R"("skins": {"default": {"s": {"p": {"type": "path", "vertexCount": 2,
            "vertices": [0, 0, 1, 1]}}}})",
         "three vertices"},
        {"clipping ends at an unknown slot",
         R"("skins": {"default": {"s": {"c": {"type": "clipping", "end": "zz", "vertexCount": 3,
            "vertices": [0, 0, 1, 0, 0, 1]}}}})",
         "unknown end slot"},
        {"keys for an unknown IK constraint",
         R"("animations": {"a": {"ik": {"ghost": [{"time": 0}]}}})", "unknown IK constraint"},
        {"deform keys for a region",
         R"("skins": {"default": {"s": {"d": {"path": "dot"}}}},
            "animations": {"a": {"deform": {"default": {"s": {"d": [{"time": 0}]}}}}})",
         "no vertices"},
        {"deform vertices past the end",
         R"("skins": {"default": {"s": {"c": {"type": "clipping", "vertexCount": 3,
            "vertices": [0, 0, 1, 0, 0, 1]}}}},
            "animations": {"a": {"deform": {"default": {"s": {"c": [
              {"time": 0, "offset": 4, "vertices": [1, 2, 3]}]}}}}})",
         "run past"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Joins the shared bones and the case's section into one object. The comma is fixed here,
        // so the case text must not be empty or start with a comma; that would be a JSON error
        // instead of the reason expected.
        Loaded loaded = load(kDotAtlas, "{" + bones + ", " + c.rest + "}");
        EXPECT_FALSE(loaded.data);
        // Checking the reason as well as the refusal makes sure that the case failed at the
        // intended rule and not at an earlier one.
        EXPECT_NE(loaded.error.find(c.reason), std::string::npos) << loaded.error;
    }
}

} // namespace
