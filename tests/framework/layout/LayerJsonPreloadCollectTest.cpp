// The collectors: which pictures, skeletons and nested layouts a layout file lists for the
// preloader. They run on worker threads over the parsed document alone.

#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "framework/layout/KTLayerJson1x.h"
#include "framework/layout/KTLayerJson2x.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "tests/framework/layout/LayerJsonPreloadTestFixture.h"

namespace preload_test {
namespace {

// Feeds small layout documents and atlas texts to the collectors and compares everything they
// gather in a PreloadJsonResourceInfo with an expected list. The fixture first puts placeholder
// pictures, an atlas and a nested layout on disk, because a picture is listed only if its file
// exists. Each table-driven test then builds a fresh document and result object per case, sets the
// requesting file where a layout root is parsed, runs one collector and checks the result. The
// tests cover the two layout formats and the atlas reader that skeletons lead to.
class PreloadCollectTest : public PreloadFilesFixture {
protected:
    // The base fixture is set up before anything is written through it. Pictures that a case
    // expects to be ignored, such as pics/x.png, are written too, so their absence from a result
    // proves the rule under test and not just a missing file.
    void SetUp() override
    {
        PreloadFilesFixture::SetUp();
        for (const char* name : {"pics/a.png", "pics/b.png", "pics/c.png", "pics/ok.png",
                                 "pics/normal.png", "pics/pressed.png", "pics/disabled.png",
                                 "pics/f1.png", "pics/f2.png", "pics/x.png", "spine/hero.png",
                                 "spine/hero2.png", "fonts/digits.png", "json/ui.png"})
            writePicture(name);
        // The text starts with a line feed because a page name counts only after an empty line.
        // Pages are named relative to the atlas, so hero.png here becomes spine/hero.png in the
        // results.
        writeFile("spine/hero.atlas", "\nhero.png\nsize: 4, 4\n\nhero2.png\nsize: 4, 4\n");
        writeFile("json/inner.json", layout2(""));
    }

    // Returning a set makes the order of the expected names irrelevant and folds duplicates,
    // matching resources.images, which holds full paths.
    std::set<std::string> fullPaths(const std::vector<std::string>& names) const
    {
        std::set<std::string> paths;
        for (const std::string& name : names) paths.insert(fullPath(name));
        return paths;
    }

    // Cases fill this by position: pictures, then skeleton file to atlas file, then nested
    // layouts. {{}, {}, {}} therefore means that nothing may be collected.
    struct Expected {
        std::vector<std::string> images; // relative to the content root
        std::map<std::string, std::string> skeletons;
        std::set<std::string> layouts;
    };

    // Whole containers are compared, so an unexpected extra entry fails just like a missing one.
    // Only pictures are turned into full paths; skeletons and layouts are expected exactly as the
    // document spells them.
    void expectCollected(const PreloadJsonResourceInfo& resources, const Expected& expected) const
    {
        EXPECT_EQ(resources.images, fullPaths(expected.images));
        EXPECT_EQ(resources.skeletons, expected.skeletons);
        EXPECT_EQ(resources.layouts, expected.layouts);
    }
};

// Version 2 nodes carry their type in the object data, and the type decides which members count. A
// button, for instance, lists its normal, pressed and disabled pictures but not its FileData, so
// pics/c.png stays out although it exists.
TEST_F(PreloadCollectTest, Version2ListsWhatEachNodeNeeds)
{
    const std::string sprite = "SpriteObjectData";
    const std::string hero = fileRef("JsonFile", "spine/hero.json");
    struct Case {
        const char* name;
        std::string document;
        Expected expected;
    };
    // Derived names depend on a final, case-sensitive suffix: spine/hero.json leads to
    // spine/hero.atlas, but spine/hero.JSON, spine.json/hero.skel and a bare .json lead nowhere.
    // In the same way fonts/digits.fnt gives fonts/digits.png, while fonts.fnt/digits gives
    // nothing. An EditorOnly or LayoutOnly node takes its children with it, whereas a project
    // node's own children are still visited. In the timeline only FileData tracks count: frames
    // f1, f2, f1 give two pictures, and the Position track's x.png is ignored.
    const Case cases[] = {
        {"three nodes sharing one picture list it once",
         layout2(node2(sprite, fileRef("FileData", "pics/a.png")) + "," +
                 node2("QNSpriteObjectData", fileRef("FileData", "pics/a.png")) + "," +
                 node2("ImageViewObjectData", fileRef("FileData", "pics/a.png"))),
         {{"pics/a.png"}, {}, {}}},
        {"layer, image view and the three button pictures",
         layout2(node2("PanelObjectData", fileRef("FileData", "pics/a.png"),
                       node2("ImageViewObjectData", fileRef("FileData", "pics/b.png")) + "," +
                           node2("ButtonObjectData",
                                 fileRef("NormalFileData", "pics/normal.png") + "," +
                                     fileRef("PressedFileData", "pics/pressed.png") + "," +
                                     fileRef("DisabledFileData", "pics/disabled.png") + "," +
                                     fileRef("FileData", "pics/c.png")))),
         {{"pics/a.png", "pics/b.png", "pics/normal.png", "pics/pressed.png", "pics/disabled.png"},
          {},
          {}}},
        {"missing pictures and empty paths are left out",
         layout2(node2(sprite, fileRef("FileData", "pics/none.png")) + "," +
                 node2(sprite, fileRef("FileData", "")) + "," + node2(sprite, "")),
         {{}, {}, {}}},
        {"editor-only and layout-only objects drop their subtrees",
         layout2(node2(sprite, "\"EditorOnly\": true," + fileRef("FileData", "pics/a.png"),
                       node2(sprite, fileRef("FileData", "pics/b.png"))) +
                 "," +
                 node2(sprite, "\"LayoutOnly\": true," + fileRef("FileData", "pics/c.png"),
                       node2(sprite, fileRef("FileData", "pics/b.png"))) +
                 "," + node2("QNSpineObjectData", "\"EditorOnly\": true," + hero) + "," +
                 node2(sprite, "\"EditorOnly\": false," + fileRef("FileData", "pics/ok.png"))),
         {{"pics/ok.png"}, {}, {}}},
        {"a skeleton lists its atlas pages and the file pair",
         layout2(node2("QNSpineObjectData", hero) + "," + node2("QNSpineObjectData", hero)),
         {{"spine/hero.png", "spine/hero2.png"}, {{"spine/hero.json", "spine/hero.atlas"}}, {}}},
        {"a skeleton file without a final .json has no atlas",
         layout2(node2("QNSpineObjectData", fileRef("JsonFile", "spine/hero.JSON")) + "," +
                 node2("QNSpineObjectData", fileRef("JsonFile", "spine.json/hero.skel")) + "," +
                 node2("QNSpineObjectData", fileRef("JsonFile", ".json"))),
         {{}, {}, {}}},
        {"a bitmap font lists the picture beside its .fnt file only",
         layout2(node2("TextBMFontObjectData", fileRef("LabelBMFontFile_CNB", "fonts/digits.fnt")) +
                 "," +
                 node2("TextBMFontObjectData", fileRef("LabelBMFontFile_CNB", "fonts.fnt/digits"))),
         {{"fonts/digits.png"}, {}, {}}},
        {"a project node is a nested layout, not a picture",
         layout2(node2("ProjectNodeObjectData", fileRef("FileData", "json/inner.json"),
                       node2(sprite, fileRef("FileData", "pics/a.png"))) +
                 "," + node2("ProjectNodeObjectData", fileRef("FileData", ""))),
         {{"pics/a.png"}, {}, {"json/inner.json"}}},
        {"picture tracks of the timeline list their frames",
         layout2("",
                 R"({"ActionTag": 1, "Property": "FileData", "Frames": [
                      {"FrameIndex": 0, "TextureFile": {"Type": "Normal", "Path": "pics/f1.png"}},
                      {"FrameIndex": 5, "TextureFile": {"Type": "Normal", "Path": "pics/f2.png"}},
                      {"FrameIndex": 9, "TextureFile": {"Type": "Normal", "Path": "pics/f1.png"}}]},
                    {"ActionTag": 1, "Property": "Position", "Frames": [
                      {"FrameIndex": 0, "TextureFile": {"Path": "pics/x.png"}}]},
                    {"Property": "FileData", "Frames": 7})"),
         {{"pics/f1.png", "pics/f2.png"}, {}, {}}},
        {"values of the wrong type are passed over",
         layout2(node2(sprite, "\"FileData\": \"pics/a.png\"") + "," +
                 node2(sprite, "\"FileData\": {\"Path\": 12}") + "," +
                 node2(sprite, "\"Children\": 5") + "," + "17, \"text\", null," +
                 node2("ButtonObjectData", "\"NormalFileData\": []") + "," +
                 node2("QNSpineObjectData", "\"JsonFile\": {\"Path\": true}")),
         {{}, {}, {}}},
        {"documents without the expected frame", "[1, 2, 3]", {{}, {}, {}}},
        {"a content of the wrong type", R"({"Content": {"Content": [ {"ObjectData": {}} ]}})",
         {{}, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document document;
        document.Parse(c.document.c_str());
        // A typo in a case's text would otherwise leave nothing to collect and let the cases that
        // expect empty results pass for the wrong reason. The assertion ends the whole test, so
        // later cases do not run.
        ASSERT_FALSE(document.HasParseError()) << c.document;
        PreloadJsonResourceInfo resources;
        // The layout sits in json/, yet the expected pictures start at the content root:
        // pics/a.png, not json/pics/a.png.
        resources.requestFile = "json/outer.json";
        KTLayerJson2x::parseJsonPreloadRoot(&resources, document);
        expectCollected(resources, c.expected);
    }
}

// Version 1 has two sources of pictures. Usable sheet lists replace the pictures of the nodes, but
// the tree is still walked for skeletons, whose atlas pages are listed in either case.
TEST_F(PreloadCollectTest, Version1ListsNodePicturesOrSheetPictures)
{
    // These are members without the outer braces, so that a case can put its sheet lists in front.
    // customProperty is JSON inside a string and needs a second parse; broken text or a number
    // there is passed over. The atlas is named explicitly in this format, so spine/x.json without
    // an AtlasFile yields nothing. The valid skeleton sits one Panel deeper to show that nested
    // children are reached.
    const std::string nodes = R"(
      "widgetTree": {"classname": "Panel", "options": {"classname": "Panel"}, "children": [
        {"classname": "ImageView", "options": {"fileNameData": {"path": "pics/a.png"}}},
        {"classname": "Button", "options": {"normalData": {"path": "pics/normal.png"},
                                             "pressedData": {"path": "pics/pressed.png"},
                                             "disabledData": {"path": "pics/none.png"}}},
        {"classname": "LabelBMFont", "options": {"fileNameData": {"path": "fonts/digits.fnt"}}},
        {"classname": "Panel", "options": {}, "children": [
          {"classname": "QNSpineView", "options": {"customProperty":
            "{\"JsonFile\": \"spine/hero.json\", \"AtlasFile\": \"spine/hero.atlas\"}"}}]},
        {"classname": "QNSpineView", "options": {"customProperty": "{\"JsonFile\": \"spine/x.json\"}"}},
        {"classname": "QNSpineView", "options": {"customProperty": "{not json"}},
        {"classname": "QNSpineView", "options": {"customProperty": 5}},
        {"classname": "Unknown", "options": {"fileNameData": {"path": "pics/b.png"}}},
        {"classname": "ImageView", "options": 3, "children": "none"}
      ]})";
    // Left out are pics/none.png, which is not on disk, and pics/b.png, which exists but belongs
    // to an unknown class.
    const std::vector<std::string> nodePictures = {
        "pics/a.png", "pics/normal.png", "pics/pressed.png", "fonts/digits.png",
        "spine/hero.png", "spine/hero2.png"};
    const std::map<std::string, std::string> skeletons = {{"spine/hero.json", "spine/hero.atlas"}};
    struct Case {
        const char* name;
        // A non-empty value must end with a comma, since the tree's members follow directly.
        std::string sheets; // members before the tree
        Expected expected;
    };
    // Sheets count only when both lists are non-empty and equally long. One plist with one picture
    // gives json/ui.png and drops pics/a.png and the other node pictures; two plists with one
    // picture, or two empty lists, fall back to the nodes.
    const Case cases[] = {
        {"without sheets every node picture", "", {nodePictures, skeletons, {}}},
        {"sheet pictures beside the layout, the tree for skeletons only",
         R"("textures": ["ui.plist"], "texturesPng": ["ui.png"],)",
         {{"json/ui.png", "spine/hero.png", "spine/hero2.png"}, skeletons, {}}},
        {"sheet lists of different lengths load no sheet",
         R"("textures": ["ui.plist", "more.plist"], "texturesPng": ["ui.png"],)",
         {nodePictures, skeletons, {}}},
        {"empty sheet lists load no sheet", R"("textures": [], "texturesPng": [],)",
         {nodePictures, skeletons, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "{" + c.sheets + nodes + "}";
        rapidjson::Document document;
        document.Parse(text.c_str());
        ASSERT_FALSE(document.HasParseError()) << text;
        PreloadJsonResourceInfo resources;
        // Sheet pictures are resolved against this file's directory, which is how ui.png becomes
        // json/ui.png.
        resources.requestFile = "json/old.json";
        KTLayerJson1x::parseJsonPreloadRoot(&resources, document);
        expectCollected(resources, c.expected);
    }
}

// Calls the atlas reader directly, without a layout around it, to pin down how it recognises page
// names.
TEST_F(PreloadCollectTest, AtlasPagesAreTheLinesAfterAnEmptyLine)
{
    writePicture("spine/pageA.png");
    writePicture("spine/pageB.png");
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> pages;
    };
    // A line is examined once its feed is found, so a final pageB.png without one is missed. A
    // carriage return is dropped first, which makes "\r\n" an empty line. After "\n\n\n" the
    // reader is still waiting for a page, so pageA.png is found; region lines such as "size: 4, 4"
    // follow a non-empty line and are skipped.
    const Case cases[] = {
        {"two pages, each after an empty line",
         "\npageA.png\nsize: 4, 4\nregion\n  xy: 0, 0\n\npageB.png\nsize: 4, 4\n",
         {"spine/pageA.png", "spine/pageB.png"}},
        {"a page name on the first line counts for nothing",
         "pageA.png\nsize: 4, 4\n\npageB.png\nsize: 4, 4\n", {"spine/pageB.png"}},
        {"carriage returns before the feeds are dropped", "\r\npageA.png\r\nsize: 4, 4\r\n",
         {"spine/pageA.png"}},
        {"a last line without a feed is not examined", "\npageA.png\nsize: 4, 4\n\npageB.png",
         {"spine/pageA.png"}},
        {"a page whose picture is missing is left out", "\nnone.png\nsize: 4, 4\n", {}},
        {"several empty lines before a page", "\n\n\npageA.png\n", {"spine/pageA.png"}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("spine/case.atlas", c.text);
        PreloadJsonResourceInfo resources;
        // The result is true even when no page is listed, so it says nothing about whether
        // pictures were found.
        EXPECT_TRUE(KTLayerJsonPreload::parseAtlasFile("spine/case.atlas", &resources));
        EXPECT_EQ(resources.images, fullPaths(c.pages));
        // Every case rewrites the same atlas name, so cached file entries are dropped before the
        // next one.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    // An absent atlas also returns true and adds nothing, just like an empty one; a caller cannot
    // tell the two apart.
    PreloadJsonResourceInfo missing;
    EXPECT_TRUE(KTLayerJsonPreload::parseAtlasFile("spine/absent.atlas", &missing));
    EXPECT_TRUE(missing.images.empty());
}

} // namespace
} // namespace preload_test
