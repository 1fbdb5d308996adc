#include <gtest/gtest.h>

#include <functional>

#include "skeleton/SkeletonNode.h"

#include "engine/scene/Node.h"

#include "tests/skeleton/SkeletonNodeStage.h"

namespace {

using engine::Color3B;
using engine::Rect;
using skeleton::SkeletonNode;
using skeleton_test::kBlendsJson;
using skeleton_test::kPairJson;

const Color3B kBlack(0, 0, 0);
const Color3B kRed(255, 0, 0);
const Color3B kGreen(0, 255, 0);

// Inner parts of the two 12 x 12 squares of the pair skeleton in the setup pose: the red
// one covers (6..18, 6..18), the green one (30..42, 6..18).
const Rect kRedInside(8, 8, 8, 8);
// Both probes stay 2 pixels inside their squares, so colour checks do not depend on how the edges
// are drawn.
const Rect kGreenInside(32, 8, 8, 8);

using SkeletonNodeDrawing = skeleton_test::SkeletonNodeStage;

TEST_F(SkeletonNodeDrawing, SquaresSitOnTheirBonesAndFollowAnAnimatedBone)
{
    SkeletonNode* node = addNode(kPairJson);
    ASSERT_NE(node, nullptr);
    render();
    // Exactly the 12 x 12 boxes around the bones, nothing between or beside them.
    EXPECT_TRUE(regionIs(Rect(6, 6, 12, 12), kRed));
    EXPECT_TRUE(regionIs(Rect(30, 6, 12, 12), kGreen));
    // The three black strips touch the squares: the column left of the red one, the gap between
    // the two, and the row at y 18 just past both.
    EXPECT_TRUE(regionIs(Rect(5, 6, 1, 12), kBlack));
    EXPECT_TRUE(regionIs(Rect(18, 6, 12, 12), kBlack));
    EXPECT_TRUE(regionIs(Rect(6, 18, 36, 1), kBlack));

    // "rise" lifts the right bone by 24 over one second; the red square stays.
    ASSERT_NE(node->setAnimation(0, "rise", false), nullptr);
    step(0.5f);
    render();
    EXPECT_TRUE(regionIs(Rect(32, 20, 8, 8), kGreen)); // half way: centred at y 24
    // At half time the square spans y 18 to 30, so the lower part of its old place has to be empty
    // again.
    EXPECT_TRUE(regionIs(Rect(32, 6, 8, 5), kBlack));
    step(0.5f);
    render();
    EXPECT_TRUE(regionIs(kRedInside, kRed));
    EXPECT_TRUE(regionIs(kGreenInside, kBlack));
    // After the full second the centre is at y 12 + 24 = 36 and the square spans 30 to 42.
    EXPECT_TRUE(regionIs(Rect(32, 32, 8, 8), kGreen));
}

TEST_F(SkeletonNodeDrawing, SlotNodeAndParentColoursMultiplyIntoTheSquares)
{
    struct Case {
        const char* name;
        std::function<void(SkeletonNode&, engine::Node& parent)> change;
        Color3B red;   // what the red square shows
        Color3B green; // what the green square shows
    };
    // A factor of 0.5, or 128 of 255, turns 255 into about 128 over the black background. Factors
    // multiply: the skeleton colour in the seventh case has green 0.5 and alpha 0.5, so the green
    // square shows 255 * 0.5 * 0.5, about 64, while the red one loses only the alpha half and
    // shows 128.
    const Case cases[] = {
        {"setup colours", [](SkeletonNode&, engine::Node&) {}, kRed, kGreen},
        {"slot alpha 0 hides only that slot",
         [](SkeletonNode& n, engine::Node&) {
             n.findSlot("red")->setColor(engine::Color4F(1, 1, 1, 0));
         },
         kBlack, kGreen},
        {"slot alpha half fades only that slot",
         [](SkeletonNode& n, engine::Node&) {
             n.findSlot("red")->setColor(engine::Color4F(1, 1, 1, 0.5f));
         },
         Color3B(128, 0, 0), kGreen},
        {"node opacity fades both", [](SkeletonNode& n, engine::Node&) { n.setOpacity(128); },
         Color3B(128, 0, 0), Color3B(0, 128, 0)},
        {"a cascading parent's opacity fades both",
         [](SkeletonNode&, engine::Node& parent) {
             // A plain parent gets this switched on explicitly, whereas the skeleton parent in the
             // next test hands its opacity and colour down without such a call.
             parent.setCascadeOpacityEnabled(true);
             parent.setOpacity(128);
         },
         Color3B(128, 0, 0), Color3B(0, 128, 0)},
        {"node colour tints both",
         [](SkeletonNode& n, engine::Node&) { n.setColor(Color3B(128, 255, 255)); },
         Color3B(128, 0, 0), kGreen},
        {"skeleton colour multiplies every slot",
         [](SkeletonNode& n, engine::Node&) {
             n.getSkeleton().setColor(engine::Color4F(1, 0.5f, 1, 0.5f));
         },
         Color3B(128, 0, 0), Color3B(0, 64, 0)},
        {"an invisible node draws nothing",
         [](SkeletonNode& n, engine::Node&) { n.setVisible(false); }, kBlack, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new parent and node, so no colour or opacity is left over from the
        // case before.
        engine::Node* parent = engine::Node::create();
        m_scene->addChild(parent);
        SkeletonNode* node = makeNode(kPairJson);
        ASSERT_NE(node, nullptr);
        parent->addChild(node);
        c.change(*node, *parent);
        render();
        EXPECT_TRUE(regionIs(kRedInside, c.red));
        EXPECT_TRUE(regionIs(kGreenInside, c.green));
        parent->removeFromParent();
    }
}

TEST_F(SkeletonNodeDrawing, ASkeletonPassesItsOpacityAndColourToItsChildren)
{
    SkeletonNode* parent = addNode(kPairJson);
    SkeletonNode* child = makeNode(kPairJson);
    ASSERT_TRUE(parent && child);
    parent->addChild(child);
    child->setPosition(0.0f, 30.0f); // its red square covers (6..18, 36..48)
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 255)); // keeps red, drops green
    render();
    EXPECT_TRUE(regionIs(kRedInside, Color3B(128, 0, 0)));
    EXPECT_TRUE(regionIs(Rect(8, 38, 8, 8), Color3B(128, 0, 0)));
    // The child's green square is multiplied by a tint without green, which leaves nothing to see.
    EXPECT_TRUE(regionIs(Rect(32, 38, 8, 8), kBlack));
}

TEST_F(SkeletonNodeDrawing, SlotBlendModesCombineWithWhatIsBelow)
{
    SkeletonNode* node = addNode(kBlendsJson);
    ASSERT_NE(node, nullptr);
    // Tint (200, 100, 0) over grey 128; "half" is white at alpha 128, premultiplied on load.
    render(engine::Color4F(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f));
    struct Case {
        const char* name;
        Rect inside;
        Color3B expected;
    };
    // Additive gives 200 + 128, held at 255, then 228 and 128. Multiply gives 200 * 128 / 255 =
    // 100, then 50 and 0. Screen adds both and takes away their product: 200 + 128 - 100 = 228,
    // then 178 and 128. "half" adds its stored 128 to 128 * (1 - 128 / 255), about 64, which makes
    // 192.
    const Case cases[] = {
        {"normal covers", Rect(4, 28, 8, 8), Color3B(200, 100, 0)},
        {"additive adds", Rect(20, 28, 8, 8), Color3B(255, 228, 128)},
        {"multiply multiplies", Rect(36, 28, 8, 8), Color3B(100, 50, 0)},
        {"screen lightens", Rect(52, 28, 8, 8), Color3B(228, 178, 128)},
        {"half alpha blends premultiplied", Rect(4, 48, 8, 8), Color3B(192, 192, 192)},
        {"background between", Rect(14, 28, 2, 8), Color3B(128, 128, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(regionIs(c.inside, c.expected));
    }
}

TEST_F(SkeletonNodeDrawing, NodeTransformAndGlobalZPlaceTheDrawing)
{
    struct Case {
        const char* name;
        float firstGlobalZ;
        Color3B onTop; // the red square where the two nodes overlap
    };
    // The second node is tinted half grey: whichever draws last shows.
    const Case cases[] = {
        {"the later node draws on top", 0.0f, Color3B(128, 0, 0)},
        {"a higher global z lifts the earlier node", 1.0f, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkeletonNode* first = addNode(kPairJson);
        SkeletonNode* second = addNode(kPairJson);
        ASSERT_TRUE(first && second);
        first->setGlobalZOrder(c.firstGlobalZ);
        second->setColor(Color3B(128, 128, 128));
        render();
        EXPECT_TRUE(regionIs(kRedInside, c.onTop));
        // Nodes left in the scene would cover or mix with those of the next case.
        first->removeFromParent();
        second->removeFromParent();
    }

    SkeletonNode* node = addNode(kPairJson);
    ASSERT_NE(node, nullptr);
    node->setPosition(20.0f, 24.0f);
    render();
    EXPECT_TRUE(regionIs(kRedInside, kBlack));
    // The offset (20, 24) moves the red centre from (12, 12) to (32, 36) and the green one from
    // (36, 12) to (56, 36).
    EXPECT_TRUE(regionIs(Rect(28, 32, 8, 8), kRed));
    EXPECT_TRUE(regionIs(Rect(52, 32, 8, 8), kGreen));
}

// The pair skeleton behind a clipping slot whose polygon is an L (concave): 40 wide and 12
// high along the bottom, 12 wide and 40 high up the left, in the root's space.
constexpr const char* kClippedPairJson = R"({
"bones": [
  { "name": "root" },
  { "name": "left", "parent": "root", "x": 12, "y": 12 },
  { "name": "right", "parent": "root", "x": 36, "y": 12 }
],
"slots": [
  { "name": "clip", "bone": "root", "attachment": "ell" },
  { "name": "red", "bone": "left", "attachment": "red" },
  { "name": "green", "bone": "right", "attachment": "green" }
],
"skins": { "default": {
  "clip": { "ell": { "type": "clipping", "vertexCount": 6,
                     "vertices": [0, 0, 40, 0, 40, 12, 12, 12, 12, 40, 0, 40] } },
  "red": { "red": { "width": 12, "height": 12 } },
  "green": { "green": { "width": 12, "height": 12 } }
} }
})";

TEST_F(SkeletonNodeDrawing, AClippingPolygonShowsNothingOutsideIt)
{
    SkeletonNode* node = addNode(kClippedPairJson);
    ASSERT_NE(node, nullptr);
    render();
    struct Case {
        const char* name;
        Rect rect;
        Color3B expected;
    };
    // Red covers (6..18, 6..18): the L keeps all but its top right quarter. Green covers
    // (30..42, 6..18): the L keeps x below 40 and y below 12.
    const Case cases[] = {
        {"red, lower left", Rect(6, 6, 6, 6), kRed},
        {"red, lower right", Rect(12, 6, 6, 6), kRed},
        {"red, upper left", Rect(6, 12, 6, 6), kRed},
        {"red, upper right cut away", Rect(12, 12, 6, 6), kBlack},
        {"green, inside the L", Rect(30, 6, 10, 6), kGreen},
        {"green, above the L", Rect(30, 12, 12, 6), kBlack},
        {"green, right of the L", Rect(40, 6, 2, 6), kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(regionIs(c.rect, c.expected));
    }
}

// One slot showing the red cell with two-colour tint: light white, dark blue.
constexpr const char* kTwoColorJson = R"({
"bones": [ { "name": "root" }, { "name": "at", "parent": "root", "x": 16, "y": 16 } ],
"slots": [ { "name": "red", "bone": "at", "attachment": "red", "color": "ffffffff",
             "dark": "0000ff" },
           { "name": "plain", "bone": "root", "attachment": "red" } ],
"skins": { "default": {
  "red": { "red": { "width": 12, "height": 12 } },
  "plain": { "red": { "x": 48, "y": 48, "width": 12, "height": 12 } }
} },
"animations": { "shade": { "slots": { "red": { "twoColor": [
  { "time": 0, "light": "ffffffff", "dark": "0000ff" },
  { "time": 1, "light": "808080ff", "dark": "00ff00" } ] } } } }
})";

TEST_F(SkeletonNodeDrawing, ATwoColourSlotsDarkColourShowsInThePixels)
{
    SkeletonNode* node = addNode(kTwoColorJson);
    ASSERT_NE(node, nullptr);
    render();
    // Red (1, 0, 0) tinted: light * colour + dark * (1 - colour) = (1, 0, 1).
    EXPECT_TRUE(regionIs(Rect(12, 12, 8, 8), Color3B(255, 0, 255)));
    // A slot without a dark colour draws plainly.
    EXPECT_TRUE(regionIs(Rect(44, 44, 8, 8), kRed));

    // Keyed: at the end light (0.5, 0.5, 0.5) and dark (0, 1, 0): (0.5, 1, 0).
    ASSERT_NE(node->setAnimation(0, "shade", false), nullptr);
    step(1.0f);
    render();
    EXPECT_TRUE(regionIs(Rect(12, 12, 8, 8), Color3B(128, 255, 0)));

    // Node opacity fades both colours with the picture.
    node->setOpacity(128);
    render();
    EXPECT_TRUE(regionIs(Rect(12, 12, 8, 8), Color3B(64, 128, 0)));
    EXPECT_TRUE(regionIs(Rect(44, 44, 8, 8), Color3B(128, 0, 0)));
}

} // namespace
