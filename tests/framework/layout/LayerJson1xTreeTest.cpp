/*
 * Checks how a version-1 layout file becomes a tree of nodes: which type is built, where it
 * stands, and what happens to options that are missing, mistyped or meant for another type. Tests
 * write JSON into a private content root, load it through the fixture and look the nodes up by
 * name on the returned page. Most of them run a table of cases, with a new file name per case and
 * the page removed at the end of it. Children are placed from their parent's anchor point, which
 * is why the usual root is anchored at its corner and adds no offset.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJson1x.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTLayer.h"
#include "framework/touch/KTScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "tests/framework/touch/PictureFixture.h"

namespace {

using engine::Vec2;

// Version-1 layout files written into the test's own content root and loaded onto the stage.
class LayerJson1xTree : public touchtest::PictureFixture {
protected:
    void TearDown() override
    {
        // Sprite frames are kept in a shared cache, so one test's sheets would otherwise still
        // answer for picture names in the next.
        engine::SpriteFrameCache::destroyInstance();
        PictureFixture::TearDown();
    }

    void writeText(const std::string& name, const std::string& text)
    {
        // A folder that cannot be made is not reported here. The write then fails as well, and the
        // test notices when its load returns null.
        std::error_code ignored;
        const std::filesystem::path path = m_root / name;
        std::filesystem::create_directories(path.parent_path(), ignored);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // anything reads it.
        std::ofstream(path) << text;
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    // A file of one root panel (400 x 300, anchored at its corner) with these children.
    KTLayerJson1x* loadChildren(const std::string& name, const std::string& children,
                                const std::string& topLevel = "")
    {
        // Both texts are pasted in unchanged. The top-level part must end with a comma if it is
        // not empty, and several children need commas between them.
        writeText(name, R"({)" + topLevel + R"("widgetTree": {"classname": "Panel",
            "options": {"classname": "Panel", "width": 400, "height": 300,
                        "anchorPointX": 0, "anchorPointY": 0},
            "children": [)" +
                            children + R"(]}})");
        return load(name);
    }

    KTLayerJson1x* load(const std::string& name)
    {
        KTLayerJson1x* layer = KTLayerJson1x::create(name);
        // A file that cannot be loaded gives null, which is returned without touching the scene.
        if (layer) m_scene->addChild(layer);
        return layer;
    }
};

void expectNear(const Vec2& actual, const Vec2& expected)
{
    // Positions are sums of float offsets, so they are compared with a small tolerance.
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(LayerJson1xTree, ChildrenStandOnTheirParentsAnchorPointInDocumentOrder)
{
    writePicture("pics/star.png", engine::Color4B(255, 255, 0, 255), 8, 8);
    // Two nodes share the name "star", one in the box and one on the root, to show what a repeated
    // name does. The ZOrder values run against the order of the file on purpose: they must not
    // change the order of registration.
    writeText("json/page.json", R"({"widgetTree": {"classname": "Panel",
        "options": {"classname": "Panel", "name": "root", "width": 400, "height": 300,
                    "anchorPointX": 0, "anchorPointY": 0, "tag": 7},
        "children": [
          {"classname": "Panel", "options": {"classname": "Panel", "name": "box", "x": 50,
             "y": 60, "width": 200, "height": 100, "ZOrder": 5},
           "children": [
             {"classname": "ImageView", "options": {"classname": "ImageView", "name": "star",
                "fileNameData": {"path": "pics/star.png"}, "ZOrder": 2}},
             {"classname": "Widget", "options": {"name": "ghost"},
              "children": [{"classname": "ImageView", "options": {"name": "ghostChild"}}]},
             {"classname": "Label", "options": {"classname": "Label", "name": "title",
                "x": -20, "y": 10, "text": "Hi", "ZOrder": -1}}]},
          {"classname": "ImageView", "options": {"classname": "ImageView", "name": "star",
             "x": 5, "y": 6}}]}})");
    KTLayerJson1x* page = load("json/page.json");
    ASSERT_NE(page, nullptr);

    // The root's options went to the loader, which is not a registry entry.
    EXPECT_EQ(page->getContentSize().width, 400.0f);
    EXPECT_EQ(page->getContentSize().height, 300.0f);
    EXPECT_EQ(page->getTag(), 7);
    // An index of -1 means that the name is not registered.
    EXPECT_EQ(page->getSubNodeIndexByKey("root"), -1);

    // Unknown classnames vanish with their subtrees; the rest register depth first.
    ASSERT_EQ(page->getSubNodeCount(), 4);
    // The box comes before its own children, and they come before the root's next child. The
    // repeated "star" gets a second entry and does not replace the first.
    const char* expectedKeys[] = {"box", "star", "title", "star"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(page->getSubKeyByIndex(i), expectedKeys[i]) << i;
    EXPECT_EQ(page->getSubNode("ghost"), nullptr);
    EXPECT_EQ(page->getSubNode("ghostChild"), nullptr);

    KTLayer* box = page->getSubLayer("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), page);
    EXPECT_EQ(box->getLocalZOrder(), 5);
    expectNear(box->getPosition(), Vec2(50, 60)); // the root is anchored at its corner

    // (0, 0) in the file is the centre of the 200 x 100 box.
    KTSprite* star = page->getSubSprite("star");
    // For a repeated name the lookup gives the entry registered first, the star inside the box.
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getParent(), box);
    EXPECT_EQ(star->getLocalZOrder(), 2);
    expectNear(star->getPosition(), Vec2(100, 50));
    // The saved position has to match the place the node was given, not the raw (0, 0) of the
    // file.
    expectNear(star->getSavedPosition(), Vec2(100, 50));
    EXPECT_EQ(shownPicture(star), "pics/star.png");

    engine::Label* title = page->getSubLabel("title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getLocalZOrder(), -1);
    EXPECT_EQ(title->getString(), "Hi");
    // The box's centre plus the offset in the file: (100 - 20, 50 + 10).
    expectNear(title->getPosition(), Vec2(80, 60));

    // The second "star" can be reached by its index, though the lookup by name does not return it.
    EXPECT_NE(page->getSubNodeByIndex(3), star);
    EXPECT_EQ(page->getSubNodeByIndex(3)->getParent(), page);
}

// A node is made for its own classname; options that name another type must not be read
// into it as if it were that type.
TEST_F(LayerJson1xTree, OptionsOfAnotherClassnameGiveOnlyTheNodesOwnOptions)
{
    writePicture("pics/star.png", engine::Color4B(255, 255, 0, 255), 8, 8);
    // The outer classname of each node differs from the one in its options. The outer one decides
    // what is built, and members belonging to the other type are left unread.
    KTLayerJson1x* page = loadChildren("json/mixed.json", R"(
        {"classname": "Panel", "options": {"classname": "ImageView", "name": "odd", "x": 30,
           "y": 40, "tag": 9, "width": 60, "height": 20, "opacity": 10, "colorR": 0,
           "fileNameData": {"path": "pics/star.png"}, "flipX": true, "ignoreSize": false}},
        {"classname": "Panel", "options": {"classname": "ScrollView", "name": "notScroll",
           "direction": 1, "width": 50, "height": 50}},
        {"classname": "ImageView", "options": {"classname": "Button", "name": "notButton",
           "normalData": {"path": "pics/star.png"}, "pressedData": {"path": "pics/star.png"}}})");
    ASSERT_NE(page, nullptr);

    KTLayer* odd = page->getSubLayer("odd");
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(page->getSubSprite("odd"), nullptr);
    expectNear(odd->getPosition(), Vec2(30, 40));
    EXPECT_EQ(odd->getTag(), 9);
    // The width is taken because the node really is a panel, whatever its options call themselves.
    EXPECT_EQ(odd->getContentSize().width, 60.0f);
    // The file asks for opacity 10 and red 0, so full opacity and white show that both were passed
    // over.
    EXPECT_EQ(odd->getOpacity(), 255); // panels take no opacity or colour
    EXPECT_EQ(odd->getColor(), engine::Color3B::WHITE);

    // No second node was made for the scroll options: the panel itself is registered.
    KTLayer* notScroll = page->getSubLayer("notScroll");
    ASSERT_NE(notScroll, nullptr);
    EXPECT_EQ(dynamic_cast<KTScrollLayer*>(notScroll), nullptr);
    EXPECT_EQ(notScroll->getParent(), page);
    // One node for each of the three entries. A scroll layer made in addition to the panel would
    // bring the count to four.
    EXPECT_EQ(page->getChildrenCount(), 3u);

    // A sprite does not take the button's pressed picture, so its press effect stays.
    KTSprite* sprite = page->getSubSprite("notButton");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(page->getSubButton("notButton"), nullptr);
    EXPECT_TRUE(sprite->isEffectColorEnabled());
    // The mismatch leaves a line in the log, so a layout's author can find out why the options had
    // no effect.
    EXPECT_TRUE(stage().logContains("options classname ImageView ignored for Panel"));
}

// The loader itself stands in for the root, so it cannot turn into a button or a label. It takes
// tag and position from any root, and the size only from a panel.
TEST_F(LayerJson1xTree, ARootOfAnotherTypeGivesTheLoaderOnlyTheCommonOptions)
{
    writePicture("pics/star.png", engine::Color4B(255, 255, 0, 255), 8, 8);
    struct Case {
        const char* classname;
        const char* optionsClassname;
        bool panelOptions; // the loader takes the 10 x 10 size
    };
    // The last two rows show that the root's own classname decides, not the one in its options: a
    // panel keeps its size even when the options name an image. "Mystery" shows that an unknown
    // root still gives a page, whereas an unknown child is dropped.
    const Case cases[] = {
        {"ImageView", "ImageView", false},   {"Button", "Button", false},
        {"ScrollView", "ScrollView", false}, {"QNSpineView", "QNSpineView", false},
        {"Label", "Label", false},           {"Mystery", "Mystery", false},
        {"Panel", "ImageView", true},        {"Panel", "Button", true},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classname) + " with options of " + c.optionsClassname);
        const std::string file = "json/root" + std::to_string(++fileNo) + ".json";
        // One options block carries members for all the types in the table, so every case has
        // something that a wrong reading would pick up.
        writeText(file, std::string(R"({"widgetTree": {"classname": ")") + c.classname +
                            R"(", "options": {"classname": ")" + c.optionsClassname + R"(",
            "x": 12, "y": 14, "tag": 3, "width": 10, "height": 10, "ignoreSize": false,
            "fileNameData": {"path": "pics/star.png"}, "normalData": {"path": "pics/star.png"},
            "pressedData": {"path": "pics/star.png"}, "direction": 1, "flipX": true,
            "customProperty": "{\"JsonFile\": \"a.json\", \"AtlasFile\": \"a.atlas\"}",
            "text": "root"},
            "children": [{"classname": "Panel", "options": {"name": "inside"}}]}})");
        KTLayerJson1x* page = load(file);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getTag(), 3);
        expectNear(page->getPosition(), Vec2(12, 14));
        // Compares two booleans: the width must be 10 for the panel rows and anything but 10 for
        // the others.
        EXPECT_EQ(page->getContentSize().width == 10.0f, c.panelOptions);
        EXPECT_TRUE(page->isEffectColorEnabled()); // no button options reached it
        // The children are built whatever the root's type is, even under "Mystery".
        EXPECT_NE(page->getSubLayer("inside"), nullptr);
        page->removeFromParent();
    }
}

TEST_F(LayerJson1xTree, APressedPictureAlwaysReplacesTheGreyPressEffect)
{
    writePicture("pics/btn.png", engine::Color4B(0, 255, 0, 255), 8, 8);
    writePicture("pics/btn_on.png", engine::Color4B(0, 0, 255, 255), 8, 8);
    struct Case {
        const char* name;
        const char* pressed; // the pressedData member, or ""
        bool greyEffect;
    };
    // What counts is that a pressed path is given, not that it differs from the normal one: naming
    // the same picture twice still turns the grey effect off. An empty path counts as no picture.
    const Case cases[] = {
        {"same picture as normal", R"("pressedData": {"path": "pics/btn.png"},)", false},
        {"another picture", R"("pressedData": {"path": "pics/btn_on.png"},)", false},
        {"no pressed picture", "", true},
        {"empty pressed path", R"("pressedData": {"path": ""},)", true},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The disabled picture is never written to disk, and the button must be built all the
        // same.
        KTLayerJson1x* page =
            loadChildren("json/button" + std::to_string(++fileNo) + ".json",
                         std::string(R"({"classname": "Button", "options": {"classname": "Button",
                "name": "go", "normalData": {"path": "pics/btn.png"}, )") +
                             c.pressed + R"("disabledData": {"path": "pics/btn_off.png"}}})");
        ASSERT_NE(page, nullptr);
        KTButton* button = page->getSubButton("go");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getSpriteFileName(), "pics/btn.png");
        EXPECT_EQ(button->getNormalFileName(), "pics/btn.png");
        // Both getters have to agree, since the grey tint and the click effect are switched
        // together.
        EXPECT_EQ(button->isEffectColorEnabled(), c.greyEffect);
        EXPECT_EQ(button->isClickEffect(), c.greyEffect);
        page->removeFromParent();
    }
}

TEST_F(LayerJson1xTree, ScrollDirectionOneIsVerticalAndEveryOtherValueHorizontal)
{
    struct Case {
        const char* name;
        const char* classname;
        const char* direction; // the member, or ""
        bool horizontal;
        bool pageMode;
    };
    // The value has to be the number 1 to give a vertical list. The text "1" is not a number, so
    // it counts as missing and gives a horizontal one. Page mode comes from the classname alone
    // and works with either direction.
    const Case cases[] = {
        {"direction 1", "ScrollView", R"("direction": 1,)", false, false},
        {"direction 0", "ScrollView", R"("direction": 0,)", true, false},
        {"direction 2", "ListView", R"("direction": 2,)", true, false},
        {"no direction", "ScrollView", "", true, false},
        {"direction as text", "ScrollView", R"("direction": "1",)", true, false},
        {"vertical pages", "PageView", R"("direction": 1,)", false, true},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTLayerJson1x* page = loadChildren(
            "json/scroll" + std::to_string(++fileNo) + ".json",
            std::string(R"({"classname": ")") + c.classname + R"(", "options": {"classname": ")" +
                c.classname + R"(", "name": "strip", )" + c.direction + R"( "width": 100,
                "height": 80, "editorClipAble": true, "anchorPointX": 0, "anchorPointY": 0},
             "children": [
               {"classname": "ImageView", "options": {"name": "a", "x": 10, "y": 10}},
               {"classname": "ImageView", "options": {"name": "b", "x": 60, "y": 50}}]})");
        ASSERT_NE(page, nullptr);
        // Scroll, list and page views are all found through this one lookup.
        KTScrollLayer* strip = page->getSubScrollLayer("strip");
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->isHScrollbox(), c.horizontal);
        EXPECT_EQ(strip->isPageMode(), c.pageMode);
        // The width comes from the options, so the two items do not stretch the view.
        EXPECT_EQ(strip->getContentSize().width, 100.0f);
        // Its framework children became its items, clipped to its rectangle.
        EXPECT_EQ(strip->getItemCount(), 2);
        EXPECT_TRUE(strip->isClipAreaEnabled());
        page->removeFromParent();
    }
}

// A vertical list measures how far its items reach above its top edge and lowers them all by that
// amount, which keeps the gaps between them.
TEST_F(LayerJson1xTree, AVerticalListMovesItsItemsDownToItsTopEdge)
{
    struct Case {
        const char* name;
        int direction;
        float firstY;
        float expectedFirstY, expectedSecondY;
    };
    // Items are 40 high, anchored at their centre; the list is 100 high.
    const Case cases[] = {
        {"reaching 20 above the top", 1, 100, 80, 30},
        {"inside the list", 1, 60, 60, 50},
        {"horizontal list", 2, 100, 100, 50},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTLayerJson1x* page = loadChildren(
            "json/list" + std::to_string(++fileNo) + ".json",
            R"({"classname": "ListView", "options": {"classname": "ListView", "name": "list",
                "direction": )" +
                std::to_string(c.direction) + R"(, "width": 100,
                "height": 100, "anchorPointX": 0, "anchorPointY": 0},
              "children": [
                {"classname": "ImageView", "options": {"name": "first", "x": 50, "y": )" +
                std::to_string(c.firstY) + R"(, "ignoreSize": false, "width": 40, "height": 40}},
                {"classname": "ImageView", "options": {"name": "second", "x": 50, "y": 50,
                   "ignoreSize": false, "width": 40, "height": 40}}]})");
        ASSERT_NE(page, nullptr);
        KTSprite* first = page->getSubSprite("first");
        KTSprite* second = page->getSubSprite("second");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Reads the position stored in the item, which must include the shift.
        EXPECT_NEAR(first->getSavedPosition().y, c.expectedFirstY, 1e-3f);
        EXPECT_NEAR(second->getSavedPosition().y, c.expectedSecondY, 1e-3f);
        page->removeFromParent();
    }
}

// The name "star.png" exists twice, as a loose file and as a frame in the first sheet. The picture
// the sprite shows therefore tells whether the sheets were used.
TEST_F(LayerJson1xTree, SpriteSheetsNeedAPictureForEveryList)
{
    writePicture("json/sheet.png", engine::Color4B(255, 0, 0, 255), 16, 16);
    writePicture("json/sheet2.png", engine::Color4B(0, 0, 255, 255), 16, 16);
    writePicture("star.png", engine::Color4B(255, 255, 0, 255), 8, 8);
    for (const char* sheet : {"json/sheet.plist", "json/sheet2.plist"}) {
        engine::ValueMap frame;
        // The frame is the 8 x 8 corner of a 16 x 16 sheet, with no trimming: its original size
        // equals its size and its offsets are 0.
        for (const char* key : {"x", "y", "offsetX", "offsetY"})
            frame[key] = engine::Value(0);
        for (const char* key : {"width", "height", "originalWidth", "originalHeight"}) {
            frame[key] = engine::Value(8);
        }
        engine::ValueMap frames;
        // Just the first sheet has the star. The second has another name, so the two cannot
        // compete for it.
        frames[std::string(sheet) == "json/sheet.plist" ? "star.png" : "moon.png"] =
            engine::Value(frame);
        engine::ValueMap metadata;
        metadata["format"] = engine::Value(0);
        engine::ValueMap root;
        root["frames"] = engine::Value(frames);
        root["metadata"] = engine::Value(metadata);
        ASSERT_TRUE(
            engine::FileUtils::getInstance()->writeValueMapToFile(root, (m_root / sheet).string()));
    }

    struct Case {
        const char* name;
        const char* textures;
        bool frameMode;
        const char* picture; // what the sprite shows
    };
    // Sheet mode needs as many pictures as lists. With one picture missing, neither sheet is used,
    // not even the complete first pair. Sheet names are looked up beside the layout in "json/",
    // while the sprite's own path starts at the content root.
    const Case cases[] = {
        {"two lists, two pictures",
         R"("textures": ["sheet.plist", "sheet2.plist"], "texturesPng": ["sheet.png", "sheet2.png"],)",
         true, "json/sheet.png"},
        {"two lists, one picture",
         R"("textures": ["sheet.plist", "sheet2.plist"], "texturesPng": ["sheet.png"],)", false,
         "star.png"},
        {"no lists", "", false, "star.png"},
        {"empty lists", R"("textures": [], "texturesPng": [],)", false, "star.png"},
        {"lists not arrays", R"("textures": "sheet.plist", "texturesPng": "sheet.png",)", false,
         "star.png"},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Frames loaded in the first case would still be cached in the second and could supply
        // "star.png" without any sheet being listed.
        engine::SpriteFrameCache::destroyInstance();
        KTLayerJson1x* page = loadChildren("json/sheets" + std::to_string(++fileNo) + ".json",
                                           R"({"classname": "ImageView", "options": {"name": "star",
                "fileNameData": {"path": "star.png"}}})",
                                           c.textures);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->isSpriteFrameMode(), c.frameMode);
        EXPECT_EQ(shownPicture(page->getSubSprite("star")), c.picture);
        page->removeFromParent();
    }
}

TEST_F(LayerJson1xTree, LabelAlignmentsAndTextBox)
{
    struct Case {
        const char* name;
        const char* options;
        engine::TextHAlignment h;
        engine::TextVAlignment v;
        float width, height;
    };
    // A text box counts only if both sides are above zero, and fractions are cut off: 120.7 x 30.2
    // becomes 120 x 30, while a width of 50 without a height gives no box. Alignments that are
    // missing or outside the known values become centred.
    const Case cases[] = {
        {"left top, box cut to whole units",
         R"("hAlignment": 0, "vAlignment": 0, "areaWidth": 120.7, "areaHeight": 30.2)",
         engine::TextHAlignment::Left, engine::TextVAlignment::Top, 120, 30},
        {"right bottom", R"("hAlignment": 2, "vAlignment": 2)", engine::TextHAlignment::Right,
         engine::TextVAlignment::Bottom, 0, 0},
        {"defaults centre, one side zero keeps no box", R"("areaWidth": 50)",
         engine::TextHAlignment::Center, engine::TextVAlignment::Center, 0, 0},
        {"unknown values centre, negative box ignored",
         R"("hAlignment": 7, "vAlignment": -3, "areaWidth": -40, "areaHeight": 20)",
         engine::TextHAlignment::Center, engine::TextVAlignment::Center, 0, 0},
    };
    int fileNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTLayerJson1x* page =
            loadChildren("json/label" + std::to_string(++fileNo) + ".json",
                         std::string(R"({"classname": "Label", "options": {"classname": "Label",
                "name": "caption", "text": "Hello", "colorR": 258, "colorG": 10, "colorB": 20,
                "opacity": 200, )") +
                             c.options + "}}");
        ASSERT_NE(page, nullptr);
        engine::Label* label = page->getSubLabel("caption");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "Hello");
        EXPECT_EQ(label->getHorizontalAlignment(), c.h);
        EXPECT_EQ(label->getVerticalAlignment(), c.v);
        EXPECT_EQ(label->getDimensions().width, c.width);
        EXPECT_EQ(label->getDimensions().height, c.height);
        // 258 is 256 + 2, so red becomes 2. The options' opacity does not enter the text colour,
        // whose alpha stays 255.
        EXPECT_EQ(label->getTextColor(), engine::Color4B(2, 10, 20, 255)); // low byte, opaque
        // The opacity is set on the node instead. Putting it into the colour too would fade the
        // text twice.
        EXPECT_EQ(label->getOpacity(), 200);
        page->removeFromParent();
    }
}

TEST_F(LayerJson1xTree, ASkeletonWithoutBothFilesIsSkippedWithItsChildren)
{
    // The rows lack one of the two files, hold text that is not JSON, hold no text, name files
    // that do not exist, or leave the property out. Each filled row ends with a comma because it
    // is pasted in front of "name".
    const char* properties[] = {
        R"("customProperty": "{\"JsonFile\": \"spine/a.json\"}",)",
        R"("customProperty": "{\"AtlasFile\": \"spine/a.atlas\"}",)",
        R"("customProperty": "not json",)",
        R"("customProperty": 12,)",
        R"("customProperty": "{\"JsonFile\": \"spine/missing.json\", \"AtlasFile\": \"spine/missing.atlas\"}",)",
        "",
    };
    int fileNo = 0;
    for (const char* property : properties) {
        SCOPED_TRACE(property);
        KTLayerJson1x* page = loadChildren(
            "json/spine" + std::to_string(++fileNo) + ".json",
            std::string(R"({"classname": "QNSpineView", "options": {"classname": "QNSpineView",)") +
                property + R"( "name": "fish"},
                "children": [{"classname": "Panel", "options": {"name": "fin"}}]},
             {"classname": "Panel", "options": {"name": "after"}})");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getSubNode("fish"), nullptr);
        // The child would have no parent to hang on, so it is skipped together with the skeleton.
        EXPECT_EQ(page->getSubNode("fin"), nullptr);
        // A skipped node must not end the walk: the sibling after it is still built.
        EXPECT_NE(page->getSubLayer("after"), nullptr);
        page->removeFromParent();
    }
}

// The caller asks the general class for a layer and gets the version-1 loader, chosen by the
// content of the file and not by its name.
TEST_F(LayerJson1xTree, TheGeneralLoaderPicksThisFormatByItsWidgetTree)
{
    writeText("json/old.json",
              R"({"widgetTree": {"classname": "Panel", "options": {"width": 10, "height": 10},
                   "children": [{"classname": "Panel", "options": {"name": "p"}}]}})");
    KTLayerJson* layer = KTLayerJson::create("json/old.json");
    ASSERT_NE(layer, nullptr);
    EXPECT_NE(dynamic_cast<KTLayerJson1x*>(layer), nullptr);
    EXPECT_NE(layer->getSubLayer("p"), nullptr);
    EXPECT_EQ(layer->getJsonFileName(), "json/old.json");

    // The text breaks off in the middle of an object. Broken and absent files both give null
    // rather than an empty page.
    writeText("json/broken.json", R"({"widgetTree": {)");
    EXPECT_EQ(KTLayerJson1x::create("json/broken.json"), nullptr);
    EXPECT_EQ(KTLayerJson1x::create("json/absent.json"), nullptr);
}

TEST_F(LayerJson1xTree, WrongTypesAtKeysGiveTheDefaults)
{
    // A value of the wrong type is treated as if the key were missing, and the rest of the node is
    // still read. The number given for "children" means no children, and neither the entry with a
    // numeric classname nor the bare string makes a node.
    KTLayerJson1x* page = loadChildren("json/types.json", R"(
        {"classname": "Panel", "options": {"name": "p", "x": "12", "scaleX": true, "tag": [1], "ZOrder": {}, "anchorPointX": null, "width": -50},
         "children": 5},
        {"classname": "ImageView", "options": 7},
        {"classname": 3, "options": {"name": "nope"}},
        "not an object",
        {"classname": "Button", "options": {"name": "b", "normalData": "pics/x.png",
           "pressedData": {"path": 4}, "fontSize": -3, "text": "t", "fontName": "Arial"}})");
    ASSERT_NE(page, nullptr);
    KTLayer* panel = page->getSubLayer("p");
    ASSERT_NE(panel, nullptr);
    // The x given as text is read as 0, and the corner-anchored root adds nothing to it.
    expectNear(panel->getPosition(), Vec2(0, 0));
    EXPECT_EQ(panel->getScaleX(), 1.0f);
    EXPECT_EQ(panel->getTag(), 0);
    EXPECT_EQ(panel->getLocalZOrder(), 0);
    // Null gives the default anchor at the centre, not 0.
    EXPECT_EQ(panel->getAnchorPoint().x, 0.5f);
    // A negative width is of the right type but out of range, and is raised to 0.
    EXPECT_EQ(panel->getContentSize().width, 0.0f);
    EXPECT_EQ(page->getSubNode("nope"), nullptr);
    // The sprite without options registers under an empty name.
    EXPECT_NE(page->getSubSprite(""), nullptr);
    KTButton* button = page->getSubButton("b");
    ASSERT_NE(button, nullptr);
    // The pressed path is a number, so the button has no pressed picture and keeps its grey
    // effect.
    EXPECT_TRUE(button->isEffectColorEnabled());
    ASSERT_NE(button->getTitleControl(), nullptr);
    // A font size of -3 cannot be used, so the title takes the default of 20.
    EXPECT_EQ(button->getTitleControl()->getSystemFontSize(), 20.0f);
}

} // namespace
