/*
 * Loads small JSON page layouts through KTLayerJson::create and checks the node tree, the registry
 * of named nodes and the look-ups that result. A typical test wraps its objects with layout(),
 * writes the text under the content root, loads it, and reads values back from the nodes by name.
 * Pictures and nested layout files have to be written before the load that refers to them. Later
 * tests go beyond loading: they tap on a running scene, include layouts in each other, replace and
 * remove registered nodes, and attach click callbacks. The fixture is built anew for each test, so
 * its stage and content root are not shared between tests.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJson2x.h"
#include "framework/touch/KTBase.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTLayer.h"
#include "framework/touch/KTScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTSpriteImageView.h"
#include "framework/touch/KTVScrollLayer.h"
#include "tests/framework/layout/LayerJsonTestSupport.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Node;
using engine::Vec2;
using layouttest::layout;

class LayerJson2xLoadTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the stage exists before the
    // content root and outlives it.
    test::TestStage stage{768, 1363};
    layouttest::ContentRoot content;

    // Writes the document, then loads it from the same path. Tests that call this in a loop reuse
    // the default path, so they depend on each call reading the text just written and not an
    // earlier document of that name. The result is null when the text is no layout. The caller
    // gets no reference of its own, so a page that must survive until it joins a scene needs a
    // retain().
    KTLayerJson* load(const std::string& text, const std::string& file = "json/page.json")
    {
        content.write(file, text);
        return KTLayerJson::create(file);
    }
};

// An editor-only object and one of an unknown ctype are both dropped, and the unknown one takes
// its child "lost" with it. That leaves four registered nodes out of the seven objects in the
// document.
TEST_F(LayerJson2xLoadTest, RegistryKeepsDuplicatesInDocumentOrderAndEditorOnlyLeavesNoZGap)
{
    KTLayerJson* page = load(layout(R"(
        {"ctype":"SpriteObjectData","Name":"item","Tag":1},
        {"ctype":"SpriteObjectData","Name":"ghost","EditorOnly":true},
        {"ctype":"UnknownObjectData","Name":"alien","Children":[{"ctype":"SpriteObjectData","Name":"lost"}]},
        {"ctype":"SpriteObjectData","Name":"item","Tag":2},
        {"ctype":"PanelObjectData","Name":"box","Children":[{"ctype":"SpriteObjectData","Name":"inner"}]}
    )"));
    ASSERT_NE(page, nullptr);
    // The general factory has to pick the 2.x loader for this document shape; the tests below rely
    // on that choice.
    ASSERT_NE(dynamic_cast<KTLayerJson2x*>(page), nullptr);

    // A parent is registered before its children, so "inner" follows "box". The two nodes called
    // "item" keep separate entries.
    const std::vector<std::string> expected = {"item", "item", "box", "inner"};
    ASSERT_EQ(page->getSubNodeCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < page->getSubNodeCount(); ++i) EXPECT_STREQ(page->getSubKeyByIndex(i), expected[i].c_str());

    // Look-ups find the first of a name.
    EXPECT_EQ(page->getSubNode("item")->getTag(), 1);
    // The second "item" is hidden from look-ups by name; its index is the way to reach it.
    EXPECT_EQ(page->getSubNodeByIndex(1)->getTag(), 2);
    for (const char* absent : {"ghost", "alien", "lost", "Scene"}) EXPECT_EQ(page->getSubNode(absent), nullptr) << absent;

    // Only created children take a z slot.
    EXPECT_EQ(page->getSubNodeByIndex(0)->getLocalZOrder(), 10);
    // Z orders count up in tens per parent. This node is the fourth object in the document but the
    // second one created, so it gets 20 and not 40. The count starts again inside "box", which is
    // why "inner" has 10.
    EXPECT_EQ(page->getSubNodeByIndex(1)->getLocalZOrder(), 20);
    EXPECT_EQ(page->getSubNode("box")->getLocalZOrder(), 30);
    EXPECT_EQ(page->getSubNode("inner")->getLocalZOrder(), 10);
    EXPECT_EQ(page->getSubNode("inner")->getParent(), page->getSubNode("box"));
    // Direct children only: two items and the box. "inner" is in the page's registry but hangs
    // under "box".
    EXPECT_EQ(page->getChildrenCount(), 3u);

    // The layout values are what a page restores later.
    EXPECT_EQ(page->getSubBase("box")->getSavedZOrder(), 30);
}

// Values are cut towards zero, not rounded: -1.239 becomes -1.23 and 100.129 becomes 100.12. The
// cases of 3.0e10 and -5.0e12 lie outside the range of a 32-bit integer, so a cut that went
// through an int would ruin them; they must come back unchanged.
TEST_F(LayerJson2xLoadTest, FloatsAreCutToTwoDecimalsWithoutIntegerOverflow)
{
    const struct {
        float in;
        float out;
    } cases[] = {{100.129f, 100.12f}, {-1.239f, -1.23f}, {1.239f, 1.23f}, {0.0f, 0.0f},
                 {3.0e10f, 3.0e10f}, {-5.0e12f, -5.0e12f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(KTLayerJson2x::truncate2(c.in), c.out) << c.in;

    // The same cut has to reach position, scale and anchor alike: 1.255 gives 1.25, -0.999 gives
    // -0.99 and 0.505 gives 0.5. In "far", X is large but fits a float, while 1.0e300 does not.
    KTLayerJson* page = load(layout(R"(
        {"ctype":"SpriteObjectData","Name":"a","Position":{"X":100.129,"Y":-1.239},
         "Scale":{"ScaleX":1.255,"ScaleY":-0.999},"AnchorPoint":{"ScaleX":0.505,"ScaleY":0.5}},
        {"ctype":"SpriteObjectData","Name":"far","Position":{"X":3.0e10,"Y":1.0e300}}
    )"));
    ASSERT_NE(page, nullptr);
    Node* a = page->getSubNode("a");
    EXPECT_FLOAT_EQ(a->getPositionX(), 100.12f);
    EXPECT_FLOAT_EQ(a->getPositionY(), -1.23f);
    EXPECT_FLOAT_EQ(a->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(a->getScaleY(), -0.99f);
    EXPECT_FLOAT_EQ(a->getAnchorPoint().x, 0.5f);
    // A number beyond the float range is no number for us: the default.
    EXPECT_FLOAT_EQ(page->getSubNode("far")->getPositionX(), 3.0e10f);
    EXPECT_FLOAT_EQ(page->getSubNode("far")->getPositionY(), 0.0f);
}

// When the two skews differ by less than 0.25, the Y skew takes the value of X, whichever is
// larger: 30 and 29.8 both become 30. At 30 and 30.3 the gap is 0.3, so both stay as written. The
// limit itself is exclusive, and 30 and 29.75 are exact in binary, so that row tests the boundary
// without rounding noise.
TEST_F(LayerJson2xLoadTest, SkewsCloserThanAQuarterDegreeAreMadeEqual)
{
    const struct {
        const char* x;
        const char* y;
        float skewX;
        float skewY;
    } cases[] = {
        {"30", "30.2", 30.0f, 30.0f},
        {"30", "30.3", 30.0f, 30.3f},
        {"30", "29.8", 30.0f, 30.0f},
        {"30", "29.75", 30.0f, 29.75f}, // exactly a quarter apart: kept
        {"-10", "-10.249", -10.0f, -10.0f},
    };
    std::string children;
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (i) children += ",";
        // Each object also carries a Rotation of 45. The expected skews show no trace of it, so
        // the skew keys must win when both are present.
        children += R"({"ctype":"SpriteObjectData","Name":"s)" + std::to_string(i) +
                    R"(","Rotation":45,"RotationSkewX":)" + cases[i].x + R"(,"RotationSkewY":)" + cases[i].y + "}";
    }
    KTLayerJson* page = load(layout(children));
    ASSERT_NE(page, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        Node* node = page->getSubNode("s" + std::to_string(i));
        ASSERT_NE(node, nullptr);
        EXPECT_FLOAT_EQ(node->getRotationSkewX(), cases[i].skewX) << i;
        EXPECT_FLOAT_EQ(node->getRotationSkewY(), cases[i].skewY) << i;
    }
}

// Naming a pressed picture is not enough to turn the press look off. "same" repeats the normal
// picture and keeps both the click effect and the colour effect; "other" names a different file
// and loses both; "pressedOnly" has no normal picture to differ from and keeps its click effect.
TEST_F(LayerJson2xLoadTest, PressedPictureReplacesThePressLookOnlyWhenItDiffers)
{
    content.picture("ui/play.png", 20, 10);
    content.picture("ui/play_down.png", 20, 10);
    KTLayerJson* page = load(layout(R"(
        {"ctype":"ButtonObjectData","Name":"same","NormalFileData":{"Path":"ui/play.png"},
         "PressedFileData":{"Path":"ui/play.png"}},
        {"ctype":"ButtonObjectData","Name":"other","NormalFileData":{"Path":"ui/play.png"},
         "PressedFileData":{"Path":"ui/play_down.png"}},
        {"ctype":"ButtonObjectData","Name":"pressedOnly","PressedFileData":{"Path":"ui/play_down.png"}}
    )"));
    ASSERT_NE(page, nullptr);
    KTButton* same = page->getSubButton("same");
    KTButton* other = page->getSubButton("other");
    KTButton* pressedOnly = page->getSubButton("pressedOnly");
    ASSERT_TRUE(same && other && pressedOnly);
    EXPECT_TRUE(same->isClickEffect());
    EXPECT_TRUE(same->isEffectColorEnabled());
    EXPECT_FALSE(other->isClickEffect());
    EXPECT_FALSE(other->isEffectColorEnabled());
    EXPECT_TRUE(pressedOnly->isClickEffect());
    EXPECT_EQ(other->getNormalFileName(), "ui/play.png");
    // The JSON gives no Size, so the width of 20 comes from the picture.
    EXPECT_FLOAT_EQ(other->getContentSize().width, 20.0f);
}

// A CallBackName makes the sprite clickable at load time, before code attaches a callback. It also
// gets a touch rectangle of its own, while the press effect stays off.
TEST_F(LayerJson2xLoadTest, CallBackNameMakesAClickTargetWithoutPressEffect)
{
    content.picture("ui/star.png", 40, 40);
    KTLayerJson* page = load(layout(R"(
        {"ctype":"SpriteObjectData","Name":"star","CallBackName":"onStar",
         "FileData":{"Path":"ui/star.png"},"Position":{"X":100,"Y":100}},
        {"ctype":"SpriteObjectData","Name":"plain",
         "FileData":{"Path":"ui/star.png"},"Position":{"X":300,"Y":100}}
    )"));
    ASSERT_NE(page, nullptr);
    KTBase* star = page->getSubBase("star");
    KTBase* plain = page->getSubBase("plain");
    ASSERT_TRUE(star && plain);
    EXPECT_TRUE(star->isClickAble());
    EXPECT_FALSE(star->isClickEffect());
    EXPECT_TRUE(star->isCustomizeTouchRectEnabled());
    // The rectangle follows the 40 pixel wide picture, as the object has no Size.
    EXPECT_FLOAT_EQ(star->getCustomizeTouchRect().size.width, 40.0f);
    EXPECT_FALSE(plain->isClickAble());

    // A clickable floor behind the page sees every tap nothing in front of it took.
    int floorClicks = 0;
    // Nothing owns the page between its load and addChild(), so this reference keeps it alive
    // while the scene is set up. It is given back once the scene holds the page.
    page->retain();
    engine::Scene* scene = stage.runScene();
    KTLayer* floor = KTLayer::create();
    floor->setContentSize(engine::Size(768.0f, 1363.0f));
    floor->setCustomizeTouchRect(engine::Rect(0.0f, 0.0f, 768.0f, 1363.0f), true);
    // The callback refers to a local counter, so no tap may be delivered after this test body
    // ends.
    floor->setOnClick([&](Node*, KTTouchEvent*) { ++floorClicks; });
    scene->addChild(floor, 0);
    // The page sits at z 1 above the floor at z 0, so its nodes are offered a tap first.
    scene->addChild(page, 1);
    page->release();
    stage.stepFrame();

    // The star's picture covers 100 to 140 on both axes, so 120 is inside it. The floor count
    // staying at 0 shows that the tap was swallowed.
    stage.tap({120, 120}); // the star takes the tap without any callback
    stage.stepFrames(2);
    EXPECT_EQ(floorClicks, 0);
    stage.tap({320, 120}); // the plain sprite does not
    stage.stepFrames(2);
    EXPECT_EQ(floorClicks, 1);

    int starClicks = 0;
    star->setOnClick([&](Node*, KTTouchEvent*) { ++starClicks; });
    // The point lies just inside the far corner at 140. With a callback set, the star counts this
    // tap and the floor still does not see it.
    stage.tap({139, 139});
    stage.stepFrames(2);
    EXPECT_EQ(starClicks, 1);
    EXPECT_EQ(floorClicks, 1);
}

// A panel's background is not an ordinary child: it lives in the protected node under the tag
// 32020 and is centred in the panel. An AnchorPoint in the file makes the panel respect its anchor
// for positioning; without one the anchor is ignored.
TEST_F(LayerJson2xLoadTest, LayerBackgroundsSitInTheProtectedNodeAndAnchorsCountWhenSet)
{
    content.picture("ui/bg.png", 16, 16);
    KTLayerJson* page = load(layout(R"(
        {"ctype":"PanelObjectData","Name":"colour","Size":{"X":100,"Y":50},"ClipAble":true,
         "ComboBoxIndex":1,"SingleColor":{"R":10,"G":20,"B":30},"BackColorAlpha":128,
         "AnchorPoint":{"ScaleX":0.5,"ScaleY":0.5}},
        {"ctype":"PanelObjectData","Name":"picture","Size":{"X":40,"Y":60},"FileData":{"Path":"ui/bg.png"}},
        {"ctype":"PanelObjectData","Name":"bare"},
        {"ctype":"TextBMFontObjectData","Name":"digits","CColor":{"R":1,"G":2,"B":3}})"));
    ASSERT_NE(page, nullptr);
    KTLayer* colour = page->getSubLayer("colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_FALSE(colour->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(colour->isClipAreaEnabled());
    // The clip width is taken from the panel's own Size.
    EXPECT_FLOAT_EQ(colour->getClipArea().size.width, 100.0f);
    ASSERT_TRUE(colour->hasProtectedNode());
    Node* fill = colour->getProtectedNode()->getChildByTag(32020);
    ASSERT_NE(fill, nullptr);
    // Half of 100 by 50. The fill's colour comes from SingleColor and its opacity from
    // BackColorAlpha, not from the panel's general colour options.
    EXPECT_EQ(fill->getPosition(), Vec2(50.0f, 25.0f));
    EXPECT_EQ(fill->getColor().g, 20);
    EXPECT_EQ(fill->getOpacity(), 128);

    Node* picture = page->getSubLayer("picture")->getProtectedNode()->getChildByTag(32020);
    ASSERT_NE(picture, nullptr);
    // Centred by the panel's 40 by 60, not by the 16 by 16 picture.
    EXPECT_EQ(picture->getPosition(), Vec2(20.0f, 30.0f));
    EXPECT_TRUE(page->getSubLayer("picture")->isIgnoreAnchorPointForPosition());
    // With neither colour nor picture no protected node is made, so callers have to check
    // hasProtectedNode() before using it.
    EXPECT_FALSE(page->getSubLayer("bare")->hasProtectedNode());
    // Bitmap-font texts take the node colour.
    EXPECT_EQ(page->getSubLabel("digits")->getColor().b, 3);
}

// The key that sets the direction depends on the type. A scroll view reads ScrollDirectionType and
// ignores DirectionType, as the fourth row shows, while a list view reads DirectionType. A missing
// key or a value of the wrong type, such as 7, means horizontal. Of the types tried here, the page
// view alone switches page mode on.
TEST_F(LayerJson2xLoadTest, ScrollLayersAreHorizontalUnlessTheFileSaysVertical)
{
    const struct {
        const char* object;
        bool horizontal;
        bool pageMode;
    } cases[] = {
        {R"({"ctype":"ScrollViewObjectData","Name":"v","ScrollDirectionType":"Horizontal"})", true, false},
        {R"({"ctype":"ScrollViewObjectData","Name":"v"})", true, false},
        {R"({"ctype":"ScrollViewObjectData","Name":"v","ScrollDirectionType":"Vertical"})", false, false},
        {R"({"ctype":"ScrollViewObjectData","Name":"v","DirectionType":"Vertical"})", true, false},
        {R"({"ctype":"ListViewObjectData","Name":"v","DirectionType":"Vertical"})", false, false},
        {R"({"ctype":"ListViewObjectData","Name":"v","DirectionType":7})", true, false},
        {R"({"ctype":"PageViewObjectData","Name":"v"})", true, true},
    };
    for (const auto& c : cases) {
        KTLayerJson* page = load(layout(c.object));
        ASSERT_NE(page, nullptr) << c.object;
        KTScrollLayer* scroll = page->getSubScrollLayer("v");
        ASSERT_NE(scroll, nullptr) << c.object;
        EXPECT_EQ(scroll->isHScrollbox(), c.horizontal) << c.object;
        // The flag and the concrete class are decided from the same file value and must agree, so
        // both are checked.
        EXPECT_EQ(dynamic_cast<KTHScrollLayer*>(scroll) != nullptr, c.horizontal) << c.object;
        EXPECT_EQ(scroll->isPageMode(), c.pageMode) << c.object;
    }
}

// The overshoot of 20 is taken off both items: 190 becomes 170 and 100 becomes 80, which keeps the
// 90 between them. Only a vertical list does this; the horizontal one leaves both values alone.
TEST_F(LayerJson2xLoadTest, VerticalListMovesItsItemsDownSoTheFirstStartsAtTheTop)
{
    // First item: centre at 190 and 60 high, so its top (220) is 20 above the list's 200.
    const std::string items = R"("Children":[
        {"ctype":"ImageViewObjectData","Name":"first","Size":{"X":50,"Y":60},
         "AnchorPoint":{"ScaleX":0.5,"ScaleY":0.5},"Position":{"X":50,"Y":190}},
        {"ctype":"ImageViewObjectData","Name":"second","Size":{"X":50,"Y":60},
         "AnchorPoint":{"ScaleX":0.5,"ScaleY":0.5},"Position":{"X":50,"Y":100}}])";
    const struct {
        const char* direction;
        float firstY;
        float secondY;
    } cases[] = {{"Vertical", 170.0f, 80.0f}, {"Horizontal", 190.0f, 100.0f}};
    for (const auto& c : cases) {
        // The shared items text stops after the Children array, so the closing brace of the list
        // object is added here.
        KTLayerJson* page = load(layout(R"({"ctype":"ListViewObjectData","Name":"list","DirectionType":")" +
                                        std::string(c.direction) + R"(","Size":{"X":100,"Y":200},)" + items + "}"));
        ASSERT_NE(page, nullptr);
        KTBase* first = page->getSubBase("first");
        KTBase* second = page->getSubBase("second");
        ASSERT_TRUE(first && second);
        // The saved position is read because it must hold the shifted value too; otherwise
        // restoring the layout would undo the shift.
        EXPECT_FLOAT_EQ(first->getSavedPosition().y, c.firstY) << c.direction;
        EXPECT_FLOAT_EQ(second->getSavedPosition().y, c.secondY) << c.direction;
    }

    // Items that fit leave the list as it is.
    KTLayerJson* fits = load(layout(R"({"ctype":"ListViewObjectData","Name":"list","DirectionType":"Vertical",
        "Size":{"X":100,"Y":400},)" + items + "}"));
    // At a height of 400 the first item's top of 220 is already inside the list, so nothing moves.
    ASSERT_NE(fits, nullptr);
    EXPECT_FLOAT_EQ(fits->getSubBase("first")->getSavedPosition().y, 190.0f);
}

// Bad data must cost no more than the value or entry it sits in. The page still loads, keys of the
// wrong type count as unset, and entries that are not objects are passed over. An object whose
// ctype is a number gives no node, but one whose Name is a number is still created.
TEST_F(LayerJson2xLoadTest, WrongTypesAtKeysGiveTheDefaults)
{
    KTLayerJson* page = load(layout(R"(
        {"ctype":"SpriteObjectData","Name":"odd","Tag":"seven","Position":5,
         "Scale":{"ScaleX":"big","ScaleY":null},"Alpha":true,"CColor":{"R":"red","G":[],"B":300},
         "ActionTag":{},"UserData":12,"FileData":"ui/none.png","Children":{"a":1},
         "Rotation":"x","RotationSkewX":[1]},
        5, "text", null, [],
        {"ctype":7,"Name":"typeless"},
        {"ctype":"SpriteObjectData","Name":42},
        {"ctype":"ListViewObjectData","Name":"list","DirectionType":"Vertical","Size":{"X":-50,"Y":"tall"},
         "Children":[3]},
        {"ctype":"ButtonObjectData","Name":"button","FontSize":100000000,"ButtonText":7,
         "NormalFileData":{"Path":7}},
        {"ctype":"TextObjectData","Name":"text","FontSize":-3,"LabelText":["x"],"IsCustomSize":true,
         "Size":{"X":1e30,"Y":-1}},
        {"ctype":"QNSpineObjectData","Name":"skeleton","JsonFile":{"Path":"anim/fish.skel"}},
        {"ctype":"ProjectNodeObjectData","Name":"nested","FileData":{"Path":"json/missing.json"}}
    )", R"("Animation":{"Duration":"long","Timelines":{}},"AnimationList":7)"));
    ASSERT_NE(page, nullptr);
    Node* odd = page->getSubNode("odd");
    ASSERT_NE(odd, nullptr);
    // -1 is the tag of a node whose file sets none.
    EXPECT_EQ(odd->getTag(), -1);
    EXPECT_EQ(odd->getPosition(), Vec2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(odd->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(odd->getScaleY(), 1.0f);
    // A boolean is not taken as a number, so Alpha falls back to fully opaque.
    EXPECT_EQ(odd->getOpacity(), 255);
    EXPECT_EQ(odd->getColor().r, 255);
    // 300 is a proper number, so it does not fall back to 255. It is cut to its low byte, which
    // gives 44, and is not clamped.
    EXPECT_EQ(odd->getColor().b, 300 & 0xFF);
    EXPECT_FLOAT_EQ(odd->getRotationSkewX(), 0.0f);
    EXPECT_EQ(page->getSubBase("odd")->getAnimationActionTag(), 0);
    EXPECT_EQ(page->getSubBase("odd")->getUserString(), "");
    EXPECT_TRUE(odd->getChildren().empty());

    EXPECT_EQ(page->getSubNode("typeless"), nullptr);
    EXPECT_NE(page->getSubNode(""), nullptr); // a name of the wrong type is no name
    ASSERT_NE(page->getSubScrollLayer("list"), nullptr);
    // The file asks for a width of -50; a negative size must not reach the layer.
    EXPECT_GE(page->getSubScrollLayer("list")->getContentSize().width, 0.0f);
    ASSERT_NE(page->getSubButton("button"), nullptr);
    ASSERT_NE(page->getSubLabel("text"), nullptr);
    EXPECT_EQ(page->getSubLabel("text")->getString(), "");
    // A skeleton file without the ".json" extension has no atlas: no node, one line.
    EXPECT_EQ(page->getSubNode("skeleton"), nullptr);
    EXPECT_TRUE(stage.logContains("no atlas for anim/fish.skel"));
    // A nested file that cannot be read leaves an empty nested layout.
    ASSERT_NE(page->getSubLayerJson("nested"), nullptr);
    EXPECT_EQ(page->getSubLayerJson("nested")->getSubNodeCount(), 0);
    // The malformed animation section leaves the page without a timeline, and the load still
    // succeeds.
    EXPECT_EQ(page->getActionTimeline(), nullptr);
}

// A key written twice in one object: the first counts, for every option a node reads
// (its type, name and children, the general options and the picture alike).
TEST_F(LayerJson2xLoadTest, ARepeatedKeyCountsByItsFirstValue)
{
    // The two pictures differ in size, so the sprite's content size tells later which file was
    // used.
    content.picture("ui/red.png", 4, 2);
    content.picture("ui/blue.png", 8, 8);
    KTLayerJson* page = load(layout(R"(
        {"ctype":"SpriteObjectData","ctype":"ButtonObjectData","Name":"first","Name":"second",
         "Tag":3,"Tag":4,"Position":{"X":10,"Y":20},"Position":{"X":1,"Y":2},"Alpha":100,"Alpha":200,
         "VisibleForFrame":false,"VisibleForFrame":true,"UserData":"one","UserData":"two",
         "FileData":{"Path":"ui/red.png"},"FileData":{"Path":"ui/blue.png"},"FlipX":true,"FlipX":false,
         "Children":[{"ctype":"SpriteObjectData","Name":"kept"}],
         "Children":[{"ctype":"SpriteObjectData","Name":"ignored"}]}
    )"));
    ASSERT_NE(page, nullptr);
    KTSprite* sprite = page->getSubSprite("first");
    ASSERT_NE(sprite, nullptr);
    // Rules out that the second ctype, the button, decided the class.
    EXPECT_EQ(dynamic_cast<KTButton*>(sprite), nullptr);
    EXPECT_EQ(page->getSubNode("second"), nullptr);
    EXPECT_EQ(sprite->getTag(), 3);
    EXPECT_EQ(sprite->getPosition(), Vec2(10.0f, 20.0f));
    EXPECT_EQ(sprite->getOpacity(), 100);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(page->getSubBase("first")->getUserString(), "one");
    EXPECT_EQ(sprite->getContentSize(), engine::Size(4.0f, 2.0f));
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_NE(page->getSubNode("kept"), nullptr);
    EXPECT_EQ(page->getSubNode("ignored"), nullptr);
}

// Null stands for text that is not JSON, a root that is not an object, or a Content that is not an
// object at either level. An inner Content that is an empty object is still a valid layout.
TEST_F(LayerJson2xLoadTest, FilesThatAreNoLayoutGiveNull)
{
    const char* documents[] = {"", "{", "[1,2]", "42", R"({"Content":5})", R"({"Content":{"Content":[]}})"};
    for (const char* text : documents) EXPECT_EQ(load(text), nullptr) << text;
    EXPECT_EQ(KTLayerJson::create("json/never-written.json"), nullptr);
    EXPECT_EQ(KTLayerJson::create(""), nullptr);
    // A layout without an object tree is an empty layer.
    KTLayerJson* empty = load(R"({"Content":{"Content":{}}})");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getSubNodeCount(), 0);
}

// The loader itself plays the root, so the root's ctype must not change what it is or stop the
// load.
TEST_F(LayerJson2xLoadTest, RootOfAnotherNodeTypeLeavesTheLoaderALayer)
{
    content.picture("ui/star.png", 40, 40);
    const char* ctypes[] = {"SpriteObjectData", "ButtonObjectData", "ImageViewObjectData", "TextObjectData",
                            "TextBMFontObjectData", "ScrollViewObjectData", "ListViewObjectData",
                            "ParticleObjectData", "QNSpineObjectData", "GameMapObjectData",
                            "ProjectNodeObjectData"};
    for (const char* ctype : ctypes) {
        // These options would do harm if the root were handled by its ctype: EditorOnly would drop
        // it, and FileData names the very file being loaded, so a project node root would include
        // itself.
        const std::string extra = R"(,"FileData":{"Path":"json/page.json"},"EditorOnly":true,"LayoutOnly":true,
            "NormalFileData":{"Path":"ui/star.png"},"LabelText":"x","Size":{"X":10,"Y":10},
            "JsonFile":{"Path":"anim/a.json"},"Position":{"X":7,"Y":8})";
        KTLayerJson* page = load(layout(R"({"ctype":"SpriteObjectData","Name":"child"})", "", ctype, extra));
        ASSERT_NE(page, nullptr) << ctype;
        EXPECT_NE(page->getSubSprite("child"), nullptr) << ctype;
        EXPECT_EQ(page->getSubNodeCount(), 1) << ctype;
        // Only the options every node has reach the loader.
        EXPECT_EQ(page->getPosition(), Vec2(7.0f, 8.0f)) << ctype;
        EXPECT_NE(dynamic_cast<KTLayer*>(page), nullptr);
    }
}

// A nested layout is refused when its file is already being loaded further up the chain. From
// a.json, "self" is refused at once, "toB" loads, and inside it "backToA" is refused because
// a.json is still open. The refused node is left out and the layouts around it stay usable.
TEST_F(LayerJson2xLoadTest, ProjectNodesThatIncludeTheirOwnAncestorAreSkipped)
{
    content.write("json/a.json", layout(R"(
        {"ctype":"SpriteObjectData","Name":"inA"},
        {"ctype":"ProjectNodeObjectData","Name":"self","FileData":{"Path":"json/a.json"}},
        {"ctype":"ProjectNodeObjectData","Name":"toB","FileData":{"Path":"json/b.json"}})"));
    content.write("json/b.json", layout(R"(
        {"ctype":"SpriteObjectData","Name":"inB"},
        {"ctype":"ProjectNodeObjectData","Name":"backToA","FileData":{"Path":"json/a.json"}})"));

    KTLayerJson* a = KTLayerJson::create("json/a.json");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getSubNode("self"), nullptr);
    KTLayerJson* b = a->getSubLayerJson("toB");
    ASSERT_NE(b, nullptr);
    // Each nested layout keeps its own registry.
    EXPECT_EQ(a->getSubNode("inB"), nullptr);
    EXPECT_NE(b->getSubNode("inB"), nullptr);
    EXPECT_EQ(b->getSubNode("backToA"), nullptr);
    EXPECT_TRUE(stage.logContains("json/a.json"));

    // The chain is per load: b alone may include a once, which may not include b again.
    KTLayerJson* fromB = KTLayerJson::create("json/b.json");
    ASSERT_NE(fromB, nullptr);
    KTLayerJson* nestedA = fromB->getSubLayerJson("backToA");
    ASSERT_NE(nestedA, nullptr);
    EXPECT_NE(nestedA->getSubNode("inA"), nullptr);
    // Here the chain is b, then a, so the step back to b is the one refused.
    EXPECT_EQ(nestedA->getSubNode("toB"), nullptr);

    // Two siblings of the same file are no cycle.
    content.write("json/twice.json", layout(R"(
        {"ctype":"ProjectNodeObjectData","Name":"one","FileData":{"Path":"json/b.json"}},
        {"ctype":"ProjectNodeObjectData","Name":"two","FileData":{"Path":"json/b.json"}})"));
    // A file has to leave the chain once its load ends. If it stayed, "two" would be refused
    // because "one" had already used b.json.
    KTLayerJson* twice = KTLayerJson::create("json/twice.json");
    ASSERT_NE(twice, nullptr);
    EXPECT_NE(twice->getSubLayerJson("one"), nullptr);
    EXPECT_NE(twice->getSubLayerJson("two"), nullptr);
}

// The return value is the registry index: "before" is 0, "box" is 1 and "item" is 2. The new node
// goes under the old one's parent, not under the page. With the last argument true it also takes
// over position, scale and opacity.
TEST_F(LayerJson2xLoadTest, ReplaceSubNodeTakesTheOldPlaceAndRegistryEntry)
{
    KTLayerJson* page = load(layout(R"(
        {"ctype":"SpriteObjectData","Name":"before"},
        {"ctype":"PanelObjectData","Name":"box","Children":[
          {"ctype":"SpriteObjectData","Name":"item","Tag":5,"Position":{"X":30,"Y":40},
           "Scale":{"ScaleX":2,"ScaleY":3},"Alpha":128}]})"));
    ASSERT_NE(page, nullptr);
    Node* old = page->getSubNode("item");
    Node* box = page->getSubNode("box");
    // The replacement detaches the old node, so this reference keeps it valid for the getParent()
    // check below.
    old->retain();

    KTSprite* fresh = KTSprite::create();
    ASSERT_EQ(page->replaceSubNode("item", fresh, true), 2);
    EXPECT_EQ(page->getSubNode("item"), fresh);
    EXPECT_EQ(fresh->getParent(), box);
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_EQ(fresh->getLocalZOrder(), 10);
    EXPECT_EQ(fresh->getTag(), 5);
    EXPECT_EQ(fresh->getName(), "item");
    EXPECT_EQ(fresh->getPosition(), Vec2(30.0f, 40.0f));
    EXPECT_FLOAT_EQ(fresh->getScaleY(), 3.0f);
    EXPECT_EQ(fresh->getOpacity(), 128);
    old->release();

    // Without the look the new node keeps its own; the same node again changes nothing.
    KTSprite* plain = KTSprite::create();
    plain->setPosition(Vec2(1.0f, 2.0f));
    EXPECT_EQ(page->replaceSubNode("item", plain, false), 2);
    EXPECT_EQ(plain->getPosition(), Vec2(1.0f, 2.0f));
    // Replacing a node by itself must not detach it, so the parent is checked afterwards.
    EXPECT_EQ(page->replaceSubNode("item", plain, true), 2);
    EXPECT_EQ(plain->getParent(), box);
    // An unknown name or a null node gives -1. The entry for "item" survives both calls, as the
    // removal below still finds it.
    EXPECT_EQ(page->replaceSubNode("nobody", KTSprite::create(), true), -1);
    EXPECT_EQ(page->replaceSubNode("item", nullptr, true), -1);

    page->removeSubNode("item", true);
    EXPECT_EQ(page->getSubNode("item"), nullptr);
    EXPECT_EQ(plain->getParent(), nullptr);
    // Removal clears the registry entry as well as the parent link, leaving "before" and "box".
    EXPECT_EQ(page->getSubNodeCount(), 2);
}

// A typed look-up gives null when the node exists but is of another class. An image view also
// passes as a sprite, but a plain sprite does not pass as an image view.
TEST_F(LayerJson2xLoadTest, TypedLookUpsAndClickHooksCheckTheClass)
{
    KTLayerJson* page = load(layout(R"(
        {"ctype":"SpriteObjectData","Name":"sprite"},
        {"ctype":"SpriteObjectData","Name":"shell","LayoutOnly":true},
        {"ctype":"ImageViewObjectData","Name":"view"},
        {"ctype":"TextObjectData","Name":"text","LabelText":"hello","CColor":{"R":10,"G":20,"B":30}},
        {"ctype":"SingleNodeObjectData","Name":"layer","ActionTag":77})"));
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->getSubSprite("sprite"), nullptr);
    EXPECT_EQ(page->getSubImageView("sprite"), nullptr);
    EXPECT_NE(page->getSubSprite("view"), nullptr);
    EXPECT_NE(page->getSubImageView("view"), nullptr);
    EXPECT_EQ(page->getSubButton("view"), nullptr);
    EXPECT_EQ(page->getSubLayer("sprite"), nullptr);
    EXPECT_EQ(page->getSubLabel("sprite"), nullptr);
    ASSERT_NE(page->getSubLabel("text"), nullptr);
    EXPECT_EQ(page->getSubLabel("text")->getString(), "hello");
    // A text's colour is its text colour; the node stays white.
    EXPECT_EQ(page->getSubLabel("text")->getColor().r, 255);
    EXPECT_EQ(page->getSubLayer("layer")->getAnimationActionTag(), 77);

    // A plain node stands in for a layout-only sprite; its action tag goes to its user data.
    Node* shell = page->getSubNode("shell");
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(convertToKTBase(shell), nullptr);
    EXPECT_EQ(page->setSubNodeOnClick("shell", [](Node*, KTTouchEvent*) {}, 1, 0, true), nullptr);
    ASSERT_TRUE(shell->getUserData().has_value());
    // The file sets no ActionTag for "shell", so the stored tag is 0. It is held as an int, and
    // reading it as another type would throw.
    EXPECT_EQ(std::any_cast<int>(shell->getUserData()), 0);

    // The last three arguments are the click effect, the touch priority and whether touches are
    // swallowed. Each is given a value that can be read back from the node: off, 3 and off.
    KTBase* hooked = page->setSubNodeOnClick("sprite", [](Node*, KTTouchEvent*) {}, 0, 3, false);
    ASSERT_NE(hooked, nullptr);
    EXPECT_FALSE(hooked->isClickEffect());
    EXPECT_FALSE(hooked->isTouchSwallowsTouches());
    EXPECT_EQ(hooked->getTouchPriority(), 3);
    EXPECT_EQ(page->setSubNodeOnClick("nobody", [](Node*, KTTouchEvent*) {}, 0, 0, true), nullptr);
}

} // namespace
