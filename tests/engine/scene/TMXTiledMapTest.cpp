/*
 * Loads small TMX maps through TMXTiledMap::create and checks what comes back, both through the
 * map's queries and through the pixels it draws. The helpers at the top turn a list of cells into
 * the text of a map. The fixture writes the tile picture that the map texts name, and each test
 * writes its maps into the same temporary folder, so relative image paths resolve. Tests that look
 * at pixels draw the map alone and compare screen rectangles with flat colours. Tests of refused
 * or partly drawn maps capture the log and match its text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/TMXTiledMap.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/engine/scene/InkProbe.h"
#include "tests/engine/scene/TestEncoding.h"

namespace {

using namespace engine;

// Pure channel values, so a tile drawn in the wrong cell, mirrored wrongly or left out shows up as
// a clearly different colour. Black stands for a place where no tile is drawn.
const Color4B kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255),
    kBlack(0, 0, 0, 255);

// Cells of a 3 x 2 map, top row first: tile 1, tile 2, empty / empty, tile 1 mirrored, tile 2.
const std::vector<uint32_t> kCells = {1, 2, 0, 0, 1 | TMXTiledMap::kFlippedHorizontally, 2};

// Joins the cells three to a row, the width of the test maps. The comma stays at a row's end and
// only the last cell goes without one, so {1, 2, 0, 0, 1, 2} becomes "1,2,0," and then "0,1,2",
// with a newline before and after.
std::string csv(const std::vector<uint32_t>& cells)
{
    std::string text = "\n";
    for (size_t i = 0; i < cells.size(); ++i) {
        text += std::to_string(cells[i]);
        if (i + 1 < cells.size()) text += (i % 3 == 2) ? ",\n" : ",";
    }
    return text + "\n";
}

// Gives four bytes for each cell, lowest byte first, as the base64 encodings of TMX store them:
// 258 becomes 2, 1, 0, 0. The six cells of kCells make 24 bytes.
std::vector<uint8_t> littleEndian(const std::vector<uint32_t>& cells)
{
    std::vector<uint8_t> bytes;
    for (uint32_t gid : cells) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(gid >> shift));
    }
    return bytes;
}

// Wraps a tileset and a data element in a 3 x 2 map of 8 x 8 cells with one layer, "ground". The
// layer's width is separate from the map's, so that a case can ask for more cells than its data
// holds. Nothing is escaped, so the arguments must already be valid XML wherever the map is meant
// to load.
std::string mapText(const std::string& tileset, const std::string& data,
                    const char* orientation = "orthogonal", int layerWidth = 3)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
           "<map version=\"1.2\" orientation=\"" + orientation +
           "\" width=\"3\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">\n" +
           " <properties><property name=\"theme\" value=\"sea\"/></properties>\n" + tileset +
           " <layer name=\"ground\" width=\"" + std::to_string(layerWidth) +
           "\" height=\"2\">\n  " + data + "\n </layer>\n</map>\n";
}

// The first gid is 1, so gid 1 is the left 8 x 8 square of the 16 x 8 picture and gid 2 the right
// one; 0 stays free for an empty cell. The image path is relative to the map file, which lies in
// the root of the temporary folder.
const std::string kTileset =
    " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\" columns=\"2\">\n"
    "  <image source=\"tiles/set.png\" width=\"16\" height=\"8\"/>\n </tileset>\n";

// Each test gets its own fixture object, and with it a new folder object and a file counter that
// starts at 0.
class TileMap : public scene_test::InkFixture {
protected:
    void SetUp() override
    {
        InkFixture::SetUp();
        // Tile 1: left half red, right half blue. Tile 2: green.
        std::vector<uint8_t> rgba(16 * 8 * 4);
        for (int y = 0; y < 8; ++y) {
            // The colour depends on x alone, so each of the eight rows is the same and the picture
            // looks alike whichever way up its rows are read.
            for (int x = 0; x < 16; ++x) {
                const Color4B c = x < 4 ? kRed : (x < 8 ? kBlue : kGreen);
                uint8_t* p = rgba.data() + (y * 16 + x) * 4;
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        }
        // This tileset lies in tiles/ beside the picture, so it names the image "set.png" and not
        // "tiles/set.png". The external tileset case loads only if that path is resolved from the
        // tileset's folder and not from the map's.
        m_folder.write("tiles/set.tsx",
                       "<?xml version=\"1.0\"?>\n<tileset name=\"t\" tilewidth=\"8\" "
                       "tileheight=\"8\" columns=\"2\"><image source=\"set.png\"/></tileset>\n");
        Image* picture = Image::createWithRawData(16, 8, rgba.data());
        // A fatal failure here keeps the test body from running, so no test goes on without its
        // picture.
        ASSERT_TRUE(picture && picture->saveToFile(m_folder.at("tiles/set.png")));
    }
    void TearDown() override
    {
        // The texture is cached under the full path of the picture. It is dropped before the base
        // fixture is torn down, so that this test leaves no entry for it in the shared cache.
        TextureCache::getInstance()->removeTextureForKey(m_folder.at("tiles/set.png"));
        InkFixture::TearDown();
    }

    platform_test::TempFolder m_folder;
    // Counts up for each map written in a loop, so every case loads a file name of its own and not
    // one an earlier case has used.
    int m_files = 0;
};

// Writes the same six cells in each supported form and holds every form to one set of
// expectations, so a failure in a single case points to the decoder of that form.
TEST_F(TileMap, EveryLayerEncodingGivesTheSameTilesInTheirCells)
{
    struct Case {
        const char* name;
        std::string tileset;
        std::string data;
    };
    // In this form each cell is an element of its own, and the gid is written in decimal with its
    // flip bit still in it.
    std::string xmlTiles = "<data>";
    for (uint32_t gid : kCells)
        xmlTiles += "<tile gid=\"" + std::to_string(gid) + "\"/>";
    xmlTiles += "</data>";
    const Case cases[] = {
        {"csv", kTileset, "<data encoding=\"csv\">" + csv(kCells) + "</data>"},
        {"base64", kTileset,
         "<data encoding=\"base64\">\n" + scene_test::base64(littleEndian(kCells)) + "\n</data>"},
        {"base64 zlib", kTileset,
         "<data encoding=\"base64\" compression=\"zlib\">" +
             scene_test::base64(scene_test::deflateData(littleEndian(kCells), false)) + "</data>"},
        {"base64 gzip", kTileset,
         "<data encoding=\"base64\" compression=\"gzip\">" +
             scene_test::base64(scene_test::deflateData(littleEndian(kCells), true)) + "</data>"},
        {"tile elements", kTileset, xmlTiles},
        {"external tileset", " <tileset firstgid=\"1\" source=\"tiles/set.tsx\"/>\n",
         "<data encoding=\"csv\">" + csv(kCells) + "</data>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file =
            m_folder.write("map" + std::to_string(++m_files) + ".tmx", mapText(c.tileset, c.data));
        TMXTiledMap* map = TMXTiledMap::create(file);
        ASSERT_NE(map, nullptr);
        // 3 cells of 8 by 2 cells of 8 give 24 x 16.
        EXPECT_EQ(map->getContentSize(), Size(24, 16));
        EXPECT_EQ(map->getLayerNames(), std::vector<std::string>{"ground"});
        // The query takes column and row, with row 0 at the top: (1, 0) is the second entry of
        // kCells.
        EXPECT_EQ(map->getTileGIDAt("ground", 1, 0), 2u);
        EXPECT_EQ(map->getTileGIDAt("ground", 1, 1), 1u) << "flip bits are not part of the gid";
        // Column 3 is one past the last, and the answer is 0, the same as for an empty cell.
        EXPECT_EQ(map->getTileGIDAt("ground", 3, 0), 0u);
        EXPECT_EQ(map->getProperty("theme"), "sea");

        // With this shift, column c and row r of the map land at x = 8 + 8c and y = 16 - 8r on a
        // screen whose y grows upwards. The mirrored tile at column 1, row 1 is therefore at (16,
        // 8).
        map->setPosition(Vec2(8.0f, 8.0f));
        drawAlone(map);
        // Top row (y 16..24): red|blue, green, empty. Bottom row (y 8..16): empty, blue|red, green.
        EXPECT_TRUE(regionIs(Rect(8, 16, 4, 8), kRed, 8));
        EXPECT_TRUE(regionIs(Rect(12, 16, 4, 8), kBlue, 8));
        EXPECT_TRUE(regionIs(Rect(16, 16, 8, 8), kGreen, 8));
        EXPECT_TRUE(regionIs(Rect(24, 16, 8, 8), kBlack, 8));
        EXPECT_TRUE(regionIs(Rect(8, 8, 8, 8), kBlack, 8));
        EXPECT_TRUE(regionIs(Rect(16, 8, 4, 8), kBlue, 8)) << "the mirrored tile is not mirrored";
        EXPECT_TRUE(regionIs(Rect(20, 8, 4, 8), kRed, 8));
        EXPECT_TRUE(regionIs(Rect(24, 8, 8, 8), kGreen, 8));
    }
}

TEST_F(TileMap, HiddenLayerAndOpacity)
{
    const std::string file = m_folder.write(
        "plain.tmx", mapText(kTileset, "<data encoding=\"csv\">" + csv(kCells) + "</data>"));
    TMXTiledMap* map = TMXTiledMap::create(file);
    ASSERT_NE(map, nullptr);
    map->setPosition(Vec2(8.0f, 8.0f));
    map->setOpacity(128);
    drawAlone(map);
    // This is the green tile at column 1, row 0. Opacity 128 of 255 over black leaves 255 * 128 /
    // 255 = 128 in the green channel.
    EXPECT_TRUE(regionIs(Rect(16, 16, 8, 8), Color4B(0, 128, 0, 255), 3));
    map->setLayerVisible("ground", false);
    drawAlone(map);
    // The map has only this one layer, so hiding it must leave nothing drawn.
    EXPECT_TRUE(readInk().empty());
}

// Tile sizes, spacing and gids far beyond the picture put a tile past any int: the map still
// loads, and such tiles are left out as any tile past the picture.
TEST_F(TileMap, TilesFarPastThePictureAreLeftOut)
{
    // Tile 1 starts at the margin, 2000000000, already far outside the 16 pixel picture. Tile 2
    // starts at 2000000000 + (2000000000 + 2000000000) = 6000000000, which no 32-bit int can hold.
    const std::string tileset =
        " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"2000000000\" tileheight=\"8\""
        " spacing=\"2000000000\" margin=\"2000000000\">\n"
        "  <image source=\"tiles/set.png\"/>\n </tileset>\n";
    const std::string data = "<data encoding=\"csv\">1,2,268435455,0,300000000,2</data>";
    TMXTiledMap* map = TMXTiledMap::create(m_folder.write("far.tmx", mapText(tileset, data)));
    ASSERT_NE(map, nullptr);
    // 268435455 is 2^28 - 1. The gid must come back whole even though its tile has no place in the
    // picture.
    EXPECT_EQ(map->getTileGIDAt("ground", 2, 0), 268435455u);
    drawAlone(map);
    EXPECT_TRUE(regionIs(Rect(0, 0, 24, 16), kBlack, 8));
}

// Each case must give a null map and also log its reason, so a map refused for some other cause
// does not pass.
TEST_F(TileMap, UnreadableMapsGiveNoNode)
{
    const std::string good = "<data encoding=\"csv\">" + csv(kCells) + "</data>";
    struct Case {
        const char* name;
        std::string text; // empty: no file at all
        const char* logged;
    };
    // Cell counts must match width times height: "too few cells" has 3 where 3 x 2 needs 6, and
    // the layer that is 4 wide needs 8 but finds the 6 of kCells. The three orientations share
    // valid data, so only the orientation can be the cause of their refusal.
    const Case cases[] = {
        {"missing file", "", "missing file"},
        {"not xml", "map width=3", "broken XML"},
        {"isometric", mapText(kTileset, good, "isometric"),
         "only orthogonal maps are read, not isometric"},
        {"hexagonal", mapText(kTileset, good, "hexagonal"),
         "only orthogonal maps are read, not hexagonal"},
        {"staggered", mapText(kTileset, good, "staggered"),
         "only orthogonal maps are read, not staggered"},
        {"too few cells", mapText(kTileset, "<data encoding=\"csv\">1,2,0</data>"), "broken data"},
        {"not a number", mapText(kTileset, "<data encoding=\"csv\">1,x,0,0,1,2</data>"),
         "broken data"},
        {"layer wider than its data", mapText(kTileset, good, "orthogonal", 4), "broken data"},
        {"bad base64", mapText(kTileset, "<data encoding=\"base64\">***</data>"), "broken data"},
        {"truncated zlib",
         mapText(kTileset, "<data encoding=\"base64\" compression=\"zlib\">eJxjYGBg</data>"),
         "broken data"},
        {"unknown compression",
         mapText(kTileset, "<data encoding=\"base64\" compression=\"zstd\">AAAA</data>"),
         "unsupported compression"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps a line logged by an earlier one from satisfying this
        // one.
        rendertest::LogCapture log;
        const std::string file =
            c.text.empty() ? m_folder.at("none.tmx")
                           : m_folder.write("bad" + std::to_string(++m_files) + ".tmx", c.text);
        EXPECT_EQ(TMXTiledMap::create(file), nullptr);
        EXPECT_GE(log.countContaining(c.logged), 1u);
    }
}

// What editors write beyond the plain layer: each case is drawn right, or refused by name.
TEST_F(TileMap, OffsetsColourKeysGroupsAndTheHexagonalBit)
{
    // A keyed picture: one 8 x 8 tile, left half magenta (the key), right half green.
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = rgba.data() + (y * 8 + x) * 4;
            const bool key = x < 4;
            p[0] = key ? 255 : 0, p[1] = key ? 0 : 255, p[2] = key ? 255 : 0, p[3] = 255;
        }
    }
    Image* keyed = Image::createWithRawData(8, 8, rgba.data());
    ASSERT_TRUE(keyed && keyed->saveToFile(m_folder.at("tiles/keyed.png")));

    // One cell used per case: the top-left one, (8..16, 16..24) on the screen.
    auto layer = [](const std::string& name, uint32_t gid) {
        return "<layer name=\"" + name + "\" width=\"3\" height=\"2\"><data encoding=\"csv\">" +
               std::to_string(gid) + ",0,0,0,0,0</data></layer>";
    };
    // Unlike mapText, this leaves the whole body to the case, so that groups and several layers
    // can be nested freely.
    auto map = [](const std::string& body) {
        return std::string("<map orientation=\"orthogonal\" width=\"3\" height=\"2\" "
                           "tilewidth=\"8\" tileheight=\"8\">") +
               body + "</map>";
    };
    // The offset's y counts downwards, so the tile at (8, 16) on the screen moves to (8 + 4, 16 -
    // 8) = (12, 8).
    const std::string offsetSet =
        "<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\" columns=\"2\">"
        "<tileoffset x=\"4\" y=\"8\"/><image source=\"tiles/set.png\"/></tileset>";
    const std::string keyedSet =
        "<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\" columns=\"1\">"
        "<image source=\"tiles/keyed.png\" trans=\"ff00ff\"/></tileset>";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> layers;
        Rect green;     // where the green tile must be
        Rect black;     // where nothing may be drawn
        int greenLevel; // 255, or less for a group's opacity
    };
    // In the group case the offsets of both groups add up, 4 right and 8 down, and 0.5 * 255
    // rounds to 128. The invisible layer and the layer in the invisible group must still be listed
    // by name, in document order, while the black rectangle covers places where their green tiles
    // would show. The first case keeps its black rectangle one pixel clear of the moved tile.
    const Case cases[] = {
        {"tile offset moves the tiles right and down",
         map(offsetSet + layer("a", 2)),
         {"a"},
         Rect(12, 8, 8, 8),
         Rect(8, 17, 3, 7),
         255},
        {"trans colour is transparent",
         map(keyedSet + layer("a", 1)),
         {"a"},
         Rect(12, 16, 4, 8),
         Rect(8, 16, 4, 8),
         255},
        {"layers inside groups, offsets added, opacity applied",
         map(kTileset +
             "<layer name=\"top\" width=\"3\" height=\"2\" visible=\"0\"><data "
             "encoding=\"csv\">2,2,2,2,2,2</data></layer>"
             "<group offsetx=\"4\" opacity=\"0.5\"><group offsety=\"8\">" +
             layer("inner", 2) + "</group></group>" + "<group visible=\"0\">" + layer("hidden", 2) +
             "</group>"),
         {"top", "inner", "hidden"},
         Rect(12, 8, 8, 8),
         Rect(8, 16, 16, 8),
         128},
        {"hexagonal turn bit masked",
         map(kTileset + layer("a", 2 | TMXTiledMap::kRotatedHexagonal120)),
         {"a"},
         Rect(8, 16, 8, 8),
         Rect(16, 16, 8, 8),
         255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rendertest::LogCapture log;
        const std::string file =
            m_folder.write("editor" + std::to_string(++m_files) + ".tmx", c.text);
        TMXTiledMap* tiles = TMXTiledMap::create(file);
        ASSERT_NE(tiles, nullptr);
        EXPECT_EQ(tiles->getLayerNames(), c.layers);
        tiles->setPosition(Vec2(8.0f, 8.0f));
        drawAlone(tiles);
        EXPECT_TRUE(regionIs(c.green, Color4B(0, static_cast<uint8_t>(c.greenLevel), 0, 255), 3));
        EXPECT_TRUE(regionIs(c.black, kBlack, 3));
        // Nothing may be logged for these maps. The message after the check is evaluated only when
        // the check fails, so front() is not called on an empty list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
    // Takes the hexagonal case by its index, so it must stay fourth in the table. The query must
    // return 2 without the turn bit.
    EXPECT_EQ(
        TMXTiledMap::create(m_folder.write("hexbit.tmx", cases[3].text))->getTileGIDAt("a", 0, 0),
        2u);
    // A keyed picture is cached under its path plus the key colour, and TearDown removes only the
    // entry of set.png, so this one is dropped here.
    TextureCache::getInstance()->removeTextureForKey(m_folder.at("tiles/keyed.png") +
                                                     "#trans=ff00ff");
}

// What the map has and the node does not draw is said once for each kind, and the tiles
// are drawn all the same.
TEST_F(TileMap, WhatIsNotDrawnIsSaidOnceForEachKind)
{
    // Holds two object groups, one image layer inside a group and one animated tile: four things
    // of three kinds. They are passed in the tileset's place and so come before the layer.
    const std::string animated =
        " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\" columns=\"2\">\n"
        "  <image source=\"tiles/set.png\"/>\n"
        "  <tile id=\"0\"><animation><frame tileid=\"0\" duration=\"100\"/>"
        "<frame tileid=\"1\" duration=\"100\"/></animation></tile>\n </tileset>\n"
        " <objectgroup name=\"spots\"><object x=\"1\" y=\"2\"/></objectgroup>\n"
        " <objectgroup name=\"more\"/>\n"
        " <group><imagelayer name=\"sky\"><image source=\"tiles/set.png\"/></imagelayer></group>\n";
    const std::string file = m_folder.write(
        "extras.tmx", mapText(animated, "<data encoding=\"csv\">" + csv(kCells) + "</data>"));
    rendertest::LogCapture log;
    TMXTiledMap* map = TMXTiledMap::create(file);
    ASSERT_NE(map, nullptr);
    // The exact total shows that the second object group adds no line and that nothing else is
    // logged; the loop below then finds each kind once.
    EXPECT_EQ(log.lines().size(), 3u);
    for (const char* said : {"object groups are not read", "image layers are not drawn",
                             "tile animations are not played"}) {
        EXPECT_EQ(log.countContaining(said), 1u) << said;
    }
    EXPECT_EQ(map->getTileGIDAt("ground", 1, 0), 2u);
}

} // namespace
