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

const Color4B kRed(255, 0, 0, 255), kBlue(0, 0, 255, 255), kGreen(0, 255, 0, 255),
    kBlack(0, 0, 0, 255);

// Cells of a 3 x 2 map, top row first: tile 1, tile 2, empty / empty, tile 1 mirrored, tile 2.
const std::vector<uint32_t> kCells = {1, 2, 0, 0, 1 | TMXTiledMap::kFlippedHorizontally, 2};

std::string csv(const std::vector<uint32_t>& cells)
{
    std::string text = "\n";
    for (size_t i = 0; i < cells.size(); ++i) {
        text += std::to_string(cells[i]);
        if (i + 1 < cells.size()) text += (i % 3 == 2) ? ",\n" : ",";
    }
    return text + "\n";
}

std::vector<uint8_t> littleEndian(const std::vector<uint32_t>& cells)
{
    std::vector<uint8_t> bytes;
    for (uint32_t gid : cells) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(gid >> shift));
    }
    return bytes;
}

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

const std::string kTileset =
    " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\" columns=\"2\">\n"
    "  <image source=\"tiles/set.png\" width=\"16\" height=\"8\"/>\n </tileset>\n";

class TileMap : public scene_test::InkFixture {
protected:
    void SetUp() override
    {
        InkFixture::SetUp();
        // Tile 1: left half red, right half blue. Tile 2: green.
        std::vector<uint8_t> rgba(16 * 8 * 4);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                const Color4B c = x < 4 ? kRed : (x < 8 ? kBlue : kGreen);
                uint8_t* p = rgba.data() + (y * 16 + x) * 4;
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        }
        m_folder.write("tiles/set.tsx",
                       "<?xml version=\"1.0\"?>\n<tileset name=\"t\" tilewidth=\"8\" "
                       "tileheight=\"8\" columns=\"2\"><image source=\"set.png\"/></tileset>\n");
        Image* picture = Image::createWithRawData(16, 8, rgba.data());
        ASSERT_TRUE(picture && picture->saveToFile(m_folder.at("tiles/set.png")));
    }
    void TearDown() override
    {
        TextureCache::getInstance()->removeTextureForKey(m_folder.at("tiles/set.png"));
        InkFixture::TearDown();
    }

    platform_test::TempFolder m_folder;
    int m_files = 0;
};

TEST_F(TileMap, EveryLayerEncodingGivesTheSameTilesInTheirCells)
{
    struct Case {
        const char* name;
        std::string tileset;
        std::string data;
    };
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
        EXPECT_EQ(map->getContentSize(), Size(24, 16));
        EXPECT_EQ(map->getLayerNames(), std::vector<std::string>{"ground"});
        EXPECT_EQ(map->getTileGIDAt("ground", 1, 0), 2u);
        EXPECT_EQ(map->getTileGIDAt("ground", 1, 1), 1u) << "flip bits are not part of the gid";
        EXPECT_EQ(map->getTileGIDAt("ground", 3, 0), 0u);
        EXPECT_EQ(map->getProperty("theme"), "sea");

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
    EXPECT_TRUE(regionIs(Rect(16, 16, 8, 8), Color4B(0, 128, 0, 255), 3));
    map->setLayerVisible("ground", false);
    drawAlone(map);
    EXPECT_TRUE(readInk().empty());
}

// Tile sizes, spacing and gids far beyond the picture put a tile past any int: the map still
// loads, and such tiles are left out as any tile past the picture.
TEST_F(TileMap, TilesFarPastThePictureAreLeftOut)
{
    const std::string tileset =
        " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"2000000000\" tileheight=\"8\""
        " spacing=\"2000000000\" margin=\"2000000000\">\n"
        "  <image source=\"tiles/set.png\"/>\n </tileset>\n";
    const std::string data = "<data encoding=\"csv\">1,2,536870911,0,300000000,2</data>";
    TMXTiledMap* map = TMXTiledMap::create(m_folder.write("far.tmx", mapText(tileset, data)));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getTileGIDAt("ground", 2, 0), 536870911u);
    drawAlone(map);
    EXPECT_TRUE(regionIs(Rect(0, 0, 24, 16), kBlack, 8));
}

TEST_F(TileMap, UnreadableMapsGiveNoNode)
{
    const std::string good = "<data encoding=\"csv\">" + csv(kCells) + "</data>";
    struct Case {
        const char* name;
        std::string text; // empty: no file at all
        const char* logged;
    };
    const Case cases[] = {
        {"missing file", "", "missing file"},
        {"not xml", "map width=3", "broken XML"},
        {"isometric", mapText(kTileset, good, "isometric"), "only orthogonal"},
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
        rendertest::LogCapture log;
        const std::string file =
            c.text.empty() ? m_folder.at("none.tmx")
                           : m_folder.write("bad" + std::to_string(++m_files) + ".tmx", c.text);
        EXPECT_EQ(TMXTiledMap::create(file), nullptr);
        EXPECT_GE(log.countContaining(c.logged), 1u);
    }
}

} // namespace
