/*
 * Draws sprites on a small stage and reads the frame back to check placement, blending, tinting,
 * reinitialising and sheet frames. A test builds a texture in memory or writes a PNG, makes a
 * sprite from it, puts it on the scene and compares the pixels of drawFrame() with the expected
 * colours. Screen coordinates run with y up, while lists of texels start with the top row. Many
 * checked regions lie a little inside the picture's edges, so they test the fill and not the
 * border.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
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
using engine::BlendFunc;
using engine::Color3B;
using engine::Color4B;
using engine::Image;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Texture2D;
using engine::Vec2;

class SpriteDraw : public drawtest::DrawFixture {
protected:
    // The texture and frame caches are singletons that outlive the fixture. They are emptied
    // before the base class takes its stage down, so that neither pictures nor the frame named
    // "turned" carry over into the next test.
    void TearDown() override
    {
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        drawtest::DrawFixture::TearDown();
    }

    // Only `node` on the scene.
    void show(engine::Node* node)
    {
        // Tests that loop over cases share one scene, so the sprite of the case before has to go
        // or it would still be in the frame.
        m_scene->removeAllChildren();
        m_scene->addChild(node);
    }

    // A PNG of the pixels (top row first, straight alpha) in the stage's folder.
    std::string writePicture(const std::string& name, int width, int height,
                             const std::vector<Color4B>& pixels)
    {
        // Flattened to four bytes per pixel in the order r, g, b, a, so a 2 x 2 picture gives 16
        // bytes.
        std::vector<uint8_t> rgba;
        for (const Color4B& c : pixels)
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        Image* image = Image::createWithRawData(width, height, rgba.data(), false);
        const std::string path = m_stage->getDataFolder() + name;
        // A fatal ASSERT needs a function that returns void, so a failed save is only recorded
        // here and the path is returned all the same.
        EXPECT_TRUE(image && image->saveToFile(path));
        return path;
    }
};

struct Probe {
    int x, y; // screen pixel, y up
    Color4B expected;
};

TEST_F(SpriteDraw, PositionAnchorScaleRotationAndFlipsPutTheQuadrantsWhereExpected)
{
    // One placement of the quadrant picture with the pixels to look at. Every transform is set in
    // each case, so no case leans on a sprite default.
    struct Case {
        const char* name;
        Vec2 position;
        Vec2 anchor;
        float scale;
        float rotation;
        bool flipX, flipY;
        std::vector<Probe> probes;
    };
    const Color4B bg = kBlack;
    // The picture is 8 x 8 with quadrants of 4 x 4: red and green on top, blue and white below.
    // Centred on (32, 32) it covers 28..36 on both axes, so (29, 34) is red, while x = 26 and x =
    // 37 lie outside. With a corner anchor at (10, 20) and scale 2 it covers 10..26 by 20..36.
    // With the top-right anchor at (40, 40) it covers 32..40, so pixel 40 is already background. A
    // turn of 90 is clockwise and takes red from top left to top right.
    const std::vector<Case> cases = {
        {"centre anchor",
         {32, 32},
         {0.5f, 0.5f},
         1,
         0,
         false,
         false,
         {{29, 34, kRed},
          {34, 34, kGreen},
          {29, 29, kBlue},
          {34, 29, kWhite},
          {26, 32, bg},
          {37, 32, bg}}},
        {"corner anchor, scale 2",
         {10, 20},
         {0, 0},
         2,
         0,
         false,
         false,
         {{11, 34, kRed},
          {24, 34, kGreen},
          {11, 21, kBlue},
          {24, 21, kWhite},
          {9, 21, bg},
          {27, 21, bg},
          {11, 19, bg}}},
        {"top-right anchor",
         {40, 40},
         {1, 1},
         1,
         0,
         false,
         false,
         {{33, 39, kRed}, {39, 39, kGreen}, {33, 33, kBlue}, {39, 33, kWhite}, {40, 39, bg}}},
        {"quarter turn clockwise",
         {32, 32},
         {0.5f, 0.5f},
         2,
         90,
         false,
         false,
         {{38, 38, kRed}, {38, 26, kGreen}, {26, 26, kWhite}, {26, 38, kBlue}}},
        {"flipped in x",
         {32, 32},
         {0.5f, 0.5f},
         1,
         0,
         true,
         false,
         {{29, 34, kGreen}, {34, 34, kRed}, {29, 29, kWhite}, {34, 29, kBlue}}},
        {"flipped in y",
         {32, 32},
         {0.5f, 0.5f},
         1,
         0,
         false,
         true,
         {{29, 34, kBlue}, {34, 34, kWhite}, {29, 29, kRed}, {34, 29, kGreen}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Sprite::createWithTexture(drawtest::quadrantTexture());
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f)); // the sprite's default
        sprite->setPosition(c.position);
        sprite->setAnchorPoint(c.anchor);
        sprite->setScale(c.scale);
        sprite->setRotation(c.rotation);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        show(sprite);
        Image* frame = drawFrame();
        // The coordinates go into the failure message because the trace names only the case, and a
        // case has several probes.
        for (const Probe& p : c.probes) {
            EXPECT_TRUE(near(pixelUp(frame, p.x, p.y), p.expected))
                << "at (" << p.x << "," << p.y << ")";
        }
    }
}

TEST_F(SpriteDraw, ASpriteWithoutTextureDrawsAWhiteRectangleOfItsRect)
{
    // Without a picture the sprite starts with an empty rect, so the first frame has to stay black
    // all over.
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    show(sprite);
    EXPECT_TRUE(regionIs(drawFrame(), Rect(0, 0, 64, 64), kBlack)); // empty rect: nothing

    // The rect alone gives the sprite its size: 10 x 10 at scale 2 from (4, 8) covers 4..24 by
    // 8..28. The black checks start at x = 25 and y = 29, one pixel clear of the edge.
    sprite->setTextureRect(Rect(0, 0, 10, 10));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(4, 8);
    sprite->setScale(2.0f);
    // The fill is white, so the tint comes out unchanged as pure red.
    sprite->setColor(Color3B(255, 0, 0));
    Image* frame = drawFrame();
    EXPECT_TRUE(regionIs(frame, Rect(4, 8, 20, 20), kRed));
    EXPECT_TRUE(regionIs(frame, Rect(25, 8, 10, 20), kBlack));
    EXPECT_TRUE(regionIs(frame, Rect(4, 29, 20, 5), kBlack));
}

// Half-transparent red drawn over black and over white. A premultiplied picture must blend
// (ONE, ONE_MINUS_SRC_ALPHA) and a straight one (SRC_ALPHA, ONE_MINUS_SRC_ALPHA): each
// pairing gives the same visible colour; the wrong pairing darkens or over-brightens it.
TEST_F(SpriteDraw, PremultipliedAndStraightPicturesBlendToTheSameColour)
{
    struct Case {
        const char* name;
        Color4B texel;
        bool premultiplied;
        BlendFunc expectedBlend;
    };
    // Both texels mean red at alpha 128; the premultiplied one already holds 255 * 128 / 255 = 128
    // in red. The blend function is not set by the test: the sprite has to choose it from the
    // texture's flag.
    const Case cases[] = {
        {"straight", {255, 0, 0, 128}, false, BlendFunc::ALPHA_NON_PREMULTIPLIED},
        {"premultiplied", {128, 0, 0, 128}, true, BlendFunc::ALPHA_PREMULTIPLIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D* texture =
            drawtest::makeTexture(2, 2, {c.texel, c.texel, c.texel, c.texel}, c.premultiplied);
        Sprite* sprite = Sprite::createWithTexture(texture);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getBlendFunc(), c.expectedBlend);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setScale(8.0f);
        show(sprite);
        // The same sprite is drawn over both backgrounds. Over black, red is 128 and the rest 0.
        // Over white, 127/255 of the background is added, so red reaches 128 + 127 = 255 while
        // green and blue get 127.
        engine::Director::getInstance()->setClearColor(engine::Color4F::BLACK);
        EXPECT_TRUE(regionIs(drawFrame(), Rect(2, 2, 12, 12), Color4B(128, 0, 0, 255)));
        engine::Director::getInstance()->setClearColor(engine::Color4F::WHITE);
        EXPECT_TRUE(regionIs(drawFrame(), Rect(2, 2, 12, 12), Color4B(255, 127, 127, 255)));
    }
}

TEST_F(SpriteDraw, PictureFileDecodedStraightOrPremultipliedLooksTheSame)
{
    const Color4B half(255, 0, 0, 128);
    // The same pixels go into two files, so that the two loads do not share a path and each sprite
    // gets a texture decoded in its own way.
    const std::string straightFile = writePicture("straight.png", 2, 2, {half, half, half, half});
    const std::string premultipliedFile =
        writePicture("premultiplied.png", 2, 2, {half, half, half, half});

    // The second argument asks for straight alpha for this one load; the call without it follows
    // the premultiplying default.
    Sprite* straight = Sprite::create(straightFile, false);
    Sprite* premultiplied = Sprite::create(premultipliedFile);
    ASSERT_NE(straight, nullptr);
    ASSERT_NE(premultiplied, nullptr);
    EXPECT_TRUE(Image::isPremultiplyOnLoad()); // the switch is put back after the load
    EXPECT_FALSE(straight->getTexture()->hasPremultipliedAlpha());
    EXPECT_TRUE(premultiplied->getTexture()->hasPremultipliedAlpha());

    for (Sprite* sprite : {straight, premultiplied}) {
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setScale(8.0f);
    }
    // Each sprite is 2 x 2 at scale 8, so 16 x 16 on screen. Moving one to x = 32 keeps them apart
    // and lets a single frame show both; show() would not do here, as it removes the other sprite.
    premultiplied->setPosition(32, 0);
    m_scene->addChild(straight);
    m_scene->addChild(premultiplied);
    Image* frame = drawFrame();
    EXPECT_TRUE(regionIs(frame, Rect(2, 2, 12, 12), Color4B(128, 0, 0, 255)));
    EXPECT_TRUE(regionIs(frame, Rect(34, 2, 12, 12), Color4B(128, 0, 0, 255)));
}

TEST_F(SpriteDraw, MissingOrBrokenFilesGiveNoSprite)
{
    // This file exists but cannot be decoded, which is a different failure from the missing file
    // below.
    const std::string broken = m_stage->getDataFolder() + "broken.png";
    {
        FILE* file = std::fopen(broken.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a picture", file);
        std::fclose(file);
    }
    // Cleared first, so that the check at the end sees only lines written by the failed creations.
    // It asks for at least one line from the five calls together, not one from each.
    m_stage->clearLog();
    EXPECT_EQ(Sprite::create(m_stage->getDataFolder() + "missing.png"), nullptr);
    EXPECT_EQ(Sprite::create(broken), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
    EXPECT_FALSE(m_stage->logLines().empty());
}

// Colour and opacity reach the vertex colours: over black a white picture shows colour x
// opacity, whether the picture is straight or premultiplied; a cascading parent multiplies in.
TEST_F(SpriteDraw, ColourAndOpacityTintThePicture)
{
    struct Case {
        const char* name;
        bool premultiplied;
        Color3B color;
        uint8_t opacity;
        uint8_t parentOpacity;
        Color4B expected;
    };
    // Opacity 128 is about half: 255 becomes 128 and 128 becomes 64, with the same result for a
    // straight and a premultiplied picture. In the last case the sprite itself is opaque, and the
    // 128 comes from its parent alone.
    const Case cases[] = {
        {"straight tint", false, {255, 128, 0}, 255, 255, {255, 128, 0, 255}},
        {"straight half", false, {255, 128, 0}, 128, 255, {128, 64, 0, 255}},
        {"premultiplied half", true, {255, 128, 0}, 128, 255, {128, 64, 0, 255}},
        {"cascading parent", true, {255, 255, 255}, 255, 128, {128, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D* white = drawtest::makeTexture(1, 1, {kWhite}, c.premultiplied);
        Sprite* sprite = Sprite::createWithTexture(white);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setScale(16.0f);
        sprite->setColor(c.color);
        sprite->setOpacity(c.opacity);
        engine::Node* parent = engine::Node::create();
        // The parent passes its opacity on only with cascading enabled. In the cases where it is
        // 255 it changes nothing, so the sprite's own opacity is what shows.
        parent->setCascadeOpacityEnabled(true);
        parent->setOpacity(c.parentOpacity);
        parent->addChild(sprite);
        show(parent);
        EXPECT_TRUE(regionIs(drawFrame(), Rect(2, 2, 12, 12), c.expected, 4));
    }
}

// Loading another picture into the same sprite keeps where and how it is shown (anchor,
// position, colour, flips) and takes the new picture's size and blending.
TEST_F(SpriteDraw, ReinitialisingKeepsPlacementColourAndFlips)
{
    // The first picture differs from the second in both size and alpha kind (2 x 2 premultiplied,
    // then 8 x 8 straight), so a size or blend function left over from it would be noticed.
    Sprite* sprite =
        Sprite::createWithTexture(drawtest::makeTexture(2, 2, {kRed, kRed, kRed, kRed}, true));
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(8, 8);
    sprite->setFlippedX(true);
    sprite->setColor(Color3B(255, 255, 0));
    show(sprite);

    // The sprite stays on the scene and is set up again in place; none of its placement or colour
    // setters is called after this.
    ASSERT_TRUE(sprite->initWithTexture(drawtest::quadrantTexture()));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    // At scale 1 the sprite covers 8..16 on both axes. The flip mirrors the picture inside that
    // square and not across the anchor at x = 8.
    Image* frame = drawFrame();
    // Flipped in x and tinted yellow: green top-left, red (kept red) top-right, white as yellow.
    EXPECT_TRUE(regionIs(frame, Rect(9, 13, 2, 2), kGreen));
    EXPECT_TRUE(regionIs(frame, Rect(13, 13, 2, 2), kRed));
    EXPECT_TRUE(regionIs(frame, Rect(9, 9, 2, 2), Color4B(255, 255, 0, 255)));
    // The tint multiplies each channel: blue (0, 0, 255) times yellow (255, 255, 0) leaves black.
    EXPECT_TRUE(regionIs(frame, Rect(13, 9, 2, 2), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(regionIs(frame, Rect(6, 6, 2, 10), kBlack)); // nothing left of the anchor
}

TEST_F(SpriteDraw, NewTextureKeepsOrResetsTheContentSize)
{
    Texture2D* small = drawtest::makeTexture(2, 2, {kGreen, kGreen, kGreen, kGreen});
    struct Case {
        const char* name;
        bool keep;
        Size size;
    };
    // The new texture is 2 x 2 and the old one 8 x 8. Without keeping, the sprite shrinks to the
    // new size; with it, the green picture is stretched over the old 8 x 8.
    const Case cases[] = {{"reset", false, {2, 2}}, {"kept", true, {8, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* sprite = Sprite::createWithTexture(drawtest::quadrantTexture());
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setScale(2.0f);
        sprite->setTexture(small, c.keep);
        show(sprite);
        EXPECT_EQ(sprite->getContentSize(), c.size);
        Image* frame = drawFrame();
        // The scale of 2 gives a side of 4 or 16 pixels. The strip just right of it must be black,
        // which catches a picture drawn larger than its content size.
        const float drawn = c.size.width * 2;
        EXPECT_TRUE(regionIs(frame, Rect(0, 0, drawn, drawn), kGreen));
        EXPECT_TRUE(regionIs(frame, Rect(drawn, 0, 2, drawn), kBlack));
    }
}

// A frame stored turned a quarter clockwise in its sheet, and a trimmed frame placed by its
// offset inside the untrimmed size: both show the picture upright where it belongs.
TEST_F(SpriteDraw, SheetFramesShowUprightAndInPlace)
{
    // Sheet 8 x 8, black; the 4 x 2 quadrant picture (TL red, TR green, BL blue, BR white;
    // each 2 x 1) turned clockwise sits at (3, 2) as 2 x 4 texels.
    std::vector<Color4B> sheet(64, kBlack);
    // Rows are stored from the top, eight texels each, so (3, 2) is element 2 * 8 + 3 = 19.
    auto put = [&sheet](int x, int y, const Color4B& c) {
        sheet[static_cast<size_t>(y * 8 + x)] = c;
    };
    // A clockwise turn makes the picture's left column its top row: blue, which was below, comes
    // to the left and red to the right. The right column follows beneath as white and green.
    for (int y = 2; y < 4; ++y) {
        put(3, y, kBlue);
        put(4, y, kRed);
    }
    for (int y = 4; y < 6; ++y) {
        put(3, y, kWhite);
        put(4, y, kGreen);
    }
    Texture2D* texture = drawtest::makeTexture(8, 8, sheet);
    // The rect carries the upright size 4 x 2 although the sheet holds 2 x 4 texels at (3, 2); the
    // true flag marks the frame as turned.
    engine::SpriteFrame* turned =
        engine::SpriteFrame::create(texture, Rect(3, 2, 4, 2), true, Vec2::ZERO, Size(4, 2));
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(turned, "turned");
    Sprite* sprite = Sprite::createWithSpriteFrameName("turned");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(4, 2));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(8, 8);
    sprite->setScale(4.0f); // 16 x 8 on screen: quadrants of 8 x 4
    show(sprite);
    Image* frame = drawFrame();
    // From (8, 8) the sprite covers 8..24 by 8..16, so red fills 8..16 by 12..16. Each region
    // stays a pixel inside its quadrant.
    EXPECT_TRUE(regionIs(frame, Rect(9, 13, 6, 2), kRed));
    EXPECT_TRUE(regionIs(frame, Rect(17, 13, 6, 2), kGreen));
    EXPECT_TRUE(regionIs(frame, Rect(9, 9, 6, 2), kBlue));
    EXPECT_TRUE(regionIs(frame, Rect(17, 9, 6, 2), kWhite));

    // Trimmed: the 8 x 8 quadrant picture in an untrimmed 16 x 16 box, its centre 4 right of
    // and 4 below the box's centre: it covers (8..16, 0..8) of the box.
    engine::SpriteFrame* trimmed = engine::SpriteFrame::create(
        drawtest::quadrantTexture(), Rect(0, 0, 8, 8), false, Vec2(4, -4), Size(16, 16));
    ASSERT_TRUE(sprite->initWithSpriteFrame(trimmed));
    // Position (8, 8) and the corner anchor are still those set above. At scale 2 the box
    // therefore covers 8..40 on both axes, and the picture in it 24..40 by 8..24.
    sprite->setScale(2.0f);
    EXPECT_EQ(sprite->getContentSize(), Size(16, 16));
    frame = drawFrame();
    EXPECT_TRUE(regionIs(frame, Rect(8, 8, 16, 32), kBlack)); // the empty left half
    EXPECT_TRUE(regionIs(frame, Rect(25, 17, 6, 6), kRed));   // box (8..12, 4..8) x 2
    EXPECT_TRUE(regionIs(frame, Rect(33, 9, 6, 6), kWhite));
    EXPECT_TRUE(regionIs(frame, Rect(24, 25, 16, 14), kBlack)); // above the picture
}

} // namespace
