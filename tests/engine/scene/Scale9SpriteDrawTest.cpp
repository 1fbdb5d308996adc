/*
 * Draws a 6 x 6 picture of nine coloured patches through Scale9Sprite and compares pixels of the
 * finished frame with the patch expected there. The drawing tests take their sprite from
 * makeNinePatch, which puts it in the scene, then change its settings and call drawFrame, so a
 * setting has to be made before the frame that should show it. The file test sends the same pixels
 * through a PNG on disk instead and checks the loaded sprite without drawing. Textures left in the
 * cache are dropped after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/DrawStage.h"

namespace {

using drawtest::kBlack;
using drawtest::kBlue;
using drawtest::kGreen;
using drawtest::kRed;
using drawtest::kWhite;
using drawtest::near;
using drawtest::pixelUp;
using drawtest::regionIs;
using engine::Color4B;
using engine::Image;
using engine::Rect;
using engine::Scale9Sprite;
using engine::Size;
using engine::Vec2;

// The nine patch colours all differ from each other and from the black background, so a patch
// drawn in the wrong place cannot pass for its neighbour.
constexpr Color4B kTopEdge{255, 255, 0, 255};
constexpr Color4B kBottomEdge{255, 0, 255, 255};
constexpr Color4B kLeftEdge{0, 255, 255, 255};
constexpr Color4B kRightEdge{128, 128, 128, 255};
constexpr Color4B kCentre{255, 128, 0, 255};

// 6 x 6: 2 x 2 corners (TL red, TR green, BL blue, BR white), edges and centre of their own.
std::vector<Color4B> ninePatchPixels()
{
    std::vector<Color4B> pixels;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Integer halving maps pixels 0-1, 2-3 and 4-5 to patches 0, 1 and 2. Rows count from
            // the top, so x 3, y 5 gives column 1, row 2: the bottom edge.
            const int column = x / 2;
            const int row = y / 2;
            const Color4B grid[3][3] = {{kRed, kTopEdge, kGreen},
                                        {kLeftEdge, kCentre, kRightEdge},
                                        {kBlue, kBottomEdge, kWhite}};
            pixels.push_back(grid[row][column]);
        }
    }
    return pixels;
}

class Scale9Draw : public drawtest::DrawFixture {
protected:
    void TearDown() override
    {
        // Empties the cache while the fixture is still up, before the base class tears down.
        engine::TextureCache::getInstance()->removeAllTextures();
        drawtest::DrawFixture::TearDown();
    }

    Scale9Sprite* makeNinePatch()
    {
        Scale9Sprite* sprite =
            Scale9Sprite::createWithTexture(drawtest::makeTexture(6, 6, ninePatchPixels()));
        // ASSERT macros need a void function, so failure is passed on as null and each caller
        // asserts on it.
        if (!sprite) return nullptr;
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(10, 10);
        // The table test calls this once per case within one scene; without the removal, earlier
        // sprites would stay and show around a smaller one.
        m_scene->removeAllChildren();
        m_scene->addChild(sprite);
        return sprite;
    }
};

// A frame pixel, with y counted upwards, and the colour it should have.
struct Probe {
    int x, y;
    Color4B expected;
};

TEST_F(Scale9Draw, CornersKeepTheirSizeWhileEdgesAndCentreStretch)
{
    // Drawn at (10, 10), 30 x 20: corners 2 x 2 at the four ends.
    const std::vector<Probe> sliced = {
        {10, 10, kBlue},   {11, 11, kBlue},   {12, 10, kBottomEdge}, {37, 11, kBottomEdge},
        {38, 10, kWhite},  {39, 11, kWhite},  {10, 12, kLeftEdge},   {11, 27, kLeftEdge},
        {10, 28, kRed},    {11, 29, kRed},    {12, 29, kTopEdge},    {37, 28, kTopEdge},
        {38, 28, kGreen},  {39, 29, kGreen},  {38, 12, kRightEdge},  {39, 27, kRightEdge},
        {12, 12, kCentre}, {25, 20, kCentre}, {37, 27, kCentre},     {40, 20, kBlack},
        {25, 30, kBlack},
    };
    struct Case {
        const char* name;
        Rect insets;
        bool nineSlice;
        Size size;
        std::vector<Probe> probes;
    };
    // Zero insets share the first case's probes because a third of 6 is 2, the same cap size.
    const std::vector<Case> cases = {
        {"insets of two", Rect(2, 2, 2, 2), true, Size(30, 20), sliced},
        {"zero insets mean thirds", Rect::ZERO, true, Size(30, 20), sliced},
        // Each texel 5 x 3.33 pixels: the blue corner reaches x 20 and y 16.
        {"nine-slice off stretches the picture",
         Rect(2, 2, 2, 2),
         false,
         Size(30, 20),
         {{15, 13, kBlue},
          {22, 13, kBottomEdge},
          {15, 18, kLeftEdge},
          {35, 27, kGreen},
          {25, 20, kCentre}}},
        // Too small for the caps: they shrink to a pixel each and the rest vanishes.
        {"smaller than the caps",
         Rect(2, 2, 2, 2),
         true,
         Size(2, 2),
         {{10, 10, kBlue}, {11, 10, kWhite}, {10, 11, kRed}, {11, 11, kGreen}, {12, 10, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scale9Sprite* sprite = makeNinePatch();
        ASSERT_NE(sprite, nullptr);
        // Before a preferred size is set, the sprite has the picture's own size.
        EXPECT_EQ(sprite->getContentSize(), Size(6, 6));
        sprite->setCapInsets(c.insets);
        sprite->setScale9Enabled(c.nineSlice);
        sprite->setPreferredSize(c.size);
        Image* frame = drawFrame();
        for (const Probe& p : c.probes) {
            EXPECT_TRUE(near(pixelUp(frame, p.x, p.y), p.expected))
                << "at (" << p.x << "," << p.y << ")";
        }
    }
}

TEST_F(Scale9Draw, GreyStateDrawsGreyAndComesBack)
{
    Scale9Sprite* sprite = makeNinePatch();
    ASSERT_NE(sprite, nullptr);
    sprite->setCapInsets(Rect(2, 2, 2, 2));
    sprite->setPreferredSize(Size(30, 20));

    sprite->setGrayEnabled(true);
    Image* frame = drawFrame();
    // The expected greys show weighted channels: full red gives 76 and full green 150, where a
    // plain average would give 85 for both.
    EXPECT_TRUE(regionIs(frame, Rect(10, 28, 2, 2), Color4B(76, 76, 76, 255)));    // red corner
    EXPECT_TRUE(regionIs(frame, Rect(38, 28, 2, 2), Color4B(150, 150, 150, 255))); // green corner

    sprite->setGrayEnabled(false);
    EXPECT_EQ(sprite->getProgramState(), nullptr); // back to the standard program
    frame = drawFrame();
    EXPECT_TRUE(regionIs(frame, Rect(10, 28, 2, 2), kRed));
    EXPECT_TRUE(regionIs(frame, Rect(38, 28, 2, 2), kGreen));
}

TEST_F(Scale9Draw, OpacityCascadesToTheChildren)
{
    Scale9Sprite* sprite = makeNinePatch();
    ASSERT_NE(sprite, nullptr);
    engine::Sprite* child =
        engine::Sprite::createWithTexture(drawtest::makeTexture(1, 1, {kWhite}));
    child->setAnchorPoint(Vec2::ZERO);
    // Relative to the parent at (10, 10), so the 8 x 8 child covers x 30 to 37 and y 10 to 17,
    // clear of the parent's 6 x 6 picture. The region checked below stays one pixel inside its
    // border.
    child->setPosition(20, 0);
    child->setScale(8.0f);
    sprite->addChild(child);
    // Set on the parent alone: the child's white can only drop to 128 over black if the opacity is
    // passed down.
    sprite->setOpacity(128);
    Image* frame = drawFrame();
    EXPECT_TRUE(regionIs(frame, Rect(31, 11, 6, 6), Color4B(128, 128, 128, 255), 4));
    EXPECT_TRUE(
        regionIs(frame, Rect(10, 10, 2, 2), Color4B(0, 0, 128, 255), 4)); // its own blue corner
}

TEST_F(Scale9Draw, FilesLoadAtThePicturesSizeOrGiveNull)
{
    std::vector<uint8_t> rgba;
    for (const Color4B& c : ninePatchPixels())
        rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    const std::string path = m_stage->getDataFolder() + "nine.png";
    // Asserted so that a failed save is not mistaken for a failed load.
    ASSERT_TRUE(Image::createWithRawData(6, 6, rgba.data())->saveToFile(path));

    Scale9Sprite* sprite = Scale9Sprite::create(path, false);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(6, 6));
    // Passing false leaves this texture's alpha straight, and the next check shows that the global
    // load setting is still on afterwards.
    EXPECT_FALSE(sprite->getTexture()->hasPremultipliedAlpha());
    EXPECT_TRUE(Image::isPremultiplyOnLoad());
    EXPECT_EQ(Scale9Sprite::create(m_stage->getDataFolder() + "missing.png"), nullptr);
}

} // namespace
