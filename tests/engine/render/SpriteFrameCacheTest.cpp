/*
 * Feeds sprite sheets to the sprite frame cache and checks which frames can then be looked up,
 * with what geometry and on which texture. Sheets are nested value maps put together by two
 * helpers, and are either handed over in memory with the fixture's texture or written to a
 * temporary folder as list files that lead to pictures on disk. The frame cache and the texture
 * cache are singletons, so each test ends by destroying both. Inside a test, cases run one after
 * another on the same cache and see what earlier ones left, unless the test empties it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/RenderTestStage.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// Elements of an initializer list are const, so the values are copied into the map, not moved. A
// key listed twice keeps its last value.
ValueMap frameDictionary(std::initializer_list<std::pair<const char*, Value>> fields)
{
    ValueMap map;
    for (const auto& field : fields)
        map[field.first] = field.second;
    return map;
}

// Builds the root map the cache expects: the frames under one key, the format number and optional
// picture name under another. The frames come in by value and are moved on, so a caller can build
// several sheets from one map, as the case tables below do.
ValueMap sheet(int format, ValueMap frames, const std::string& textureFile = "")
{
    ValueMap metadata;
    metadata["format"] = Value(format);
    // Without a name the key is left out, not stored empty. This is how a list gets to the cache
    // with no picture named, so that the picture has to be found from the list's own file name.
    if (!textureFile.empty()) metadata["textureFileName"] = Value(textureFile);
    ValueMap root;
    root["frames"] = Value(std::move(frames));
    root["metadata"] = Value(std::move(metadata));
    return root;
}

class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(rendertest::sharedView(), nullptr) << "no headless GL context";
        m_texture = rendertest::solidTexture(Color4B::WHITE, 64, 64);
        // The fixture's own reference: the texture outlives a pool clear in the middle of a test
        // and whatever the frames release. TearDown gives it back.
        m_texture->retain();
    }
    void TearDown() override
    {
        // Both caches go before the fixture's reference, so their frames and textures are let go
        // while the texture is still held, and the next test starts with empty singletons.
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        m_texture->release();
        AutoreleasePool::getInstance()->clear();
    }
    Texture2D* m_texture = nullptr;
};

TEST_F(SpriteFrameCacheTest, BothSheetFormatsGiveRectRotationOffsetAndSize)
{
    ValueMap format2;
    format2["a.png"] = Value(frameDictionary({{"frame", Value("{{2,4},{10,20}}")},
                                              {"offset", Value("{1,-2}")},
                                              {"rotated", Value(true)},
                                              {"sourceSize", Value("{12,24}")}}));
    ValueMap format3;
    // The same facts as in format 2 under other key names. The spaces inside the braces and the
    // fractions 8.5 and 0.5 also have to get through the parser.
    format3["b.png"] = Value(frameDictionary({{"textureRect", Value("{{ 30 , 0 }, { 8.5, 6 }}")},
                                              {"spriteOffset", Value("{0,0.5}")},
                                              {"textureRotated", Value(false)},
                                              {"spriteSourceSize", Value("{9,7}")},
                                              {"aliases", Value(ValueVector{Value("b-alias")})}}));
    struct Case {
        const char* name;
        ValueMap dictionary;
        const char* frame;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    };
    const Case cases[] = {
        {"format 2", sheet(2, format2), "a.png", Rect(2, 4, 10, 20), true, Vec2(1, -2),
         Size(12, 24)},
        {"format 3", sheet(3, format3), "b.png", Rect(30, 0, 8.5f, 6), false, Vec2(0, 0.5f),
         Size(9, 7)},
        {"format 3 alias", sheet(3, format3), "b-alias", Rect(30, 0, 8.5f, 6), false, Vec2(0, 0.5f),
         Size(9, 7)},
    };
    // The cache is not emptied between cases, so the third adds a sheet whose frames are already
    // there. That must still succeed, and the alias must give the same geometry as the frame it
    // stands for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        ASSERT_TRUE(cache->addSpriteFramesWithDictionary(c.dictionary, m_texture));
        SpriteFrame* frame = cache->getSpriteFrameByName(c.frame);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getTexture(), m_texture);
        // A rotated frame keeps its rectangle as written: "a.png" stays 10 wide and 20 high, with
        // the rotation told only by the flag.
        EXPECT_EQ(frame->getRectInPixels(), c.rect);
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_EQ(frame->getOffsetInPixels(), c.offset);
        EXPECT_EQ(frame->getOriginalSizeInPixels(), c.original);
    }
}

TEST_F(SpriteFrameCacheTest, BrokenFramesAreSkippedAndTheRestLoads)
{
    ValueMap frames;
    frames["good"] = Value(frameDictionary({{"frame", Value("{{0,0},{4,4}}")},
                                            {"offset", Value("{0,0}")},
                                            {"sourceSize", Value("{4,4}")}}));
    // Each text spoils the rectangle in another way, such as a size of one or three numbers, or
    // letters for digits. "nan" needs its own case because the standard number conversions accept
    // it, so a successful parse alone does not prove a usable size.
    const char* brokenRects[] = {"{{0,0},{4}}", "", "{{a,b},{c,d}}", "{{0,0},{4,4,4}}",
                                 "{{0,0},{nan,4}}"};
    int index = 0;
    for (const char* rect : brokenRects) {
        frames["broken" + std::to_string(index++)] = Value(frameDictionary(
            {{"frame", Value(rect)}, {"offset", Value("{0,0}")}, {"sourceSize", Value("{4,4}")}}));
    }
    // The text would be a valid rectangle; the entry is broken because a string stands where a
    // dictionary belongs.
    frames["not a dictionary"] = Value("{{0,0},{4,4}}");
    rendertest::LogCapture log;
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet(2, frames),
                                                                               m_texture));
    EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("good"), nullptr);
    for (int i = 0; i < index; ++i)
        EXPECT_EQ(
            SpriteFrameCache::getInstance()->getSpriteFrameByName("broken" + std::to_string(i)),
            nullptr);
    // Five broken rectangles and one entry of the wrong type make six lines, one per skipped
    // frame.
    EXPECT_EQ(log.countContaining("broken frame"), static_cast<size_t>(index) + 1);

    // An unknown format or a map without frames refuses the whole sheet, even though "good" is
    // among the frames of the first one.
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet(7, frames),
                                                                                m_texture));
    EXPECT_FALSE(
        SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(ValueMap(), m_texture));
}

TEST_F(SpriteFrameCacheTest, SheetFileNamesItsPictureBesideIt)
{
    // The process id in the folder name keeps test processes running side by side out of each
    // other's files.
    const fs::path root =
        fs::temp_directory_path() / ("kt_sprite_frames_" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(root / "sheets", ec);
    FileUtils::getInstance()->setContentRoot(root.string());
    // The contents do not matter here: only the identity of the loaded texture is compared.
    const uint8_t pixels[16 * 16 * 4] = {};
    ASSERT_TRUE(Image::createWithRawData(16, 16, pixels)
                    ->saveToFile((root / "sheets" / "art.png").string()));
    ASSERT_TRUE(Image::createWithRawData(16, 16, pixels)
                    ->saveToFile((root / "sheets" / "plain.png").string()));
    ValueMap frames;
    frames["icon"] = Value(frameDictionary({{"frame", Value("{{1,1},{8,8}}")},
                                            {"offset", Value("{0,0}")},
                                            {"sourceSize", Value("{8,8}")}}));
    FileUtils* files = FileUtils::getInstance();
    ASSERT_TRUE(files->writeValueMapToFile(sheet(2, frames, "art.png"),
                                           (root / "sheets" / "named.plist").string()));
    ASSERT_TRUE(
        files->writeValueMapToFile(sheet(2, frames), (root / "sheets" / "plain.plist").string()));
    ASSERT_TRUE(files->writeValueMapToFile(sheet(2, frames, "gone.png"),
                                           (root / "sheets" / "lost.plist").string()));

    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    struct Case {
        const char* name;
        const char* plist;
        bool ok;
        const char* picture;
    };
    const Case cases[] = {
        {"picture named in the metadata", "sheets/named.plist", true, "sheets/art.png"},
        {"picture named after the list", "sheets/plain.plist", true, "sheets/plain.png"},
        {"picture missing", "sheets/lost.plist", false, nullptr},
        {"list missing", "sheets/none.plist", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the lists define "icon". Without this, the frame of a case that loaded would still
        // be found in the cases that must fail.
        cache->removeSpriteFrames();
        rendertest::LogCapture log;
        EXPECT_EQ(cache->addSpriteFramesWithFile(c.plist), c.ok);
        // A failed load must not be remembered as loaded.
        EXPECT_EQ(cache->isSpriteFramesWithFileLoaded(c.plist), c.ok);
        SpriteFrame* frame = cache->getSpriteFrameByName("icon");
        if (!c.ok) {
            EXPECT_EQ(frame, nullptr);
            EXPECT_GE(log.lines().size(), 1u);
            continue;
        }
        ASSERT_NE(frame, nullptr);
        // The metadata says just "art.png", yet the texture is found as "sheets/art.png": the name
        // is taken relative to the list's folder, not to the content root.
        EXPECT_EQ(frame->getTexture(), TextureCache::getInstance()->getTextureForKey(c.picture));
    }
    FileUtils::getInstance()->reset();
    fs::remove_all(root, ec);
}

TEST_F(SpriteFrameCacheTest, UnusedFramesGoAndHeldOnesStay)
{
    ValueMap frames;
    for (const char* name : {"held", "dropped"}) {
        frames[name] = Value(frameDictionary(
            {{"textureRect", Value("{{0,0},{4,4}}")},
             {"spriteOffset", Value("{0,0}")},
             {"spriteSourceSize", Value("{4,4}")},
             {"aliases", Value(ValueVector{Value(std::string(name) + "-alias")})}}));
    }
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithDictionary(sheet(3, frames), m_texture));
    // Drops references still waiting in the pool, which would otherwise make "dropped" look used.
    // From here on the cache alone keeps it.
    AutoreleasePool::getInstance()->clear();
    SpriteFrame* held = cache->getSpriteFrameByName("held");
    held->retain(); // a sprite shows it

    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("held"), held);
    EXPECT_EQ(cache->getSpriteFrameByName("held-alias"), held);
    EXPECT_EQ(cache->getSpriteFrameByName("dropped"), nullptr);
    // An alias must go together with its frame, or it would lead to a frame that is no longer
    // held.
    EXPECT_EQ(cache->getSpriteFrameByName("dropped-alias"), nullptr);
    held->release();
}

} // namespace
