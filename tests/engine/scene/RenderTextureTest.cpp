#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/Image.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/DrawStage.h"

namespace {

using drawtest::kBlack;
using drawtest::kBlue;
using drawtest::kClear;
using drawtest::kGreen;
using drawtest::kRed;
using drawtest::kWhite;
using drawtest::near;
using drawtest::pixelUp;
using drawtest::regionIs;
using engine::BlendFunc;
using engine::Color4B;
using engine::Director;
using engine::Image;
using engine::Rect;
using engine::RenderTexture;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

// A square of one colour (opaque, premultiplied), corner at (x, y); autoreleased.
Sprite* square(const Color4B& color, float x, float y, float side)
{
    Sprite* sprite = Sprite::createWithTexture(drawtest::makeTexture(1, 1, {color}, true));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(x, y);
    sprite->setScale(side);
    return sprite;
}

// The pixel at (x, y) of rows stored bottom-up (row 0 first in memory is the bottom row).
Color4B storedPixel(const Image* image, int x, int y)
{
    const uint32_t p = image->getPixel(x, y);
    return {static_cast<uint8_t>(p >> 24), static_cast<uint8_t>(p >> 16),
            static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

class RenderTextureDraw : public drawtest::DrawFixture {
protected:
    // The texture's content, upright; the reference is handed to the pool.
    static Image* contentOf(RenderTexture* target)
    {
        Image* image = target->newImage(true);
        if (image) image->autorelease();
        return image;
    }
};

TEST_F(RenderTextureDraw, DrawnNodesAreReadBackUprightOrAsStored)
{
    RenderTexture* target = RenderTexture::create(16, 8);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(regionIs(contentOf(target), Rect(0, 0, 16, 8), kClear)); // starts transparent

    target->begin();
    square(kRed, 2, 5, 2)->visit(); // near the top left
    target->end();

    Image* upright = contentOf(target);
    ASSERT_NE(upright, nullptr);
    EXPECT_TRUE(upright->hasPremultipliedAlpha());
    EXPECT_TRUE(regionIs(upright, Rect(2, 5, 2, 2), kRed, 0));
    EXPECT_TRUE(near(pixelUp(upright, 5, 5), kClear, 0));
    EXPECT_TRUE(near(pixelUp(upright, 2, 4), kClear, 0));

    // As stored, the first row in memory is the bottom one.
    Image* stored = target->newImage(false);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(near(storedPixel(stored, 2, 5), kRed, 0));
    EXPECT_TRUE(near(storedPixel(stored, 2, 2), kClear, 0));

    // Reading into an existing image gives the stored rows without a new image.
    Image* reused = Image::createWithRawData(16, 8, nullptr);
    const uint8_t* bytes = reused->getData();
    ASSERT_TRUE(target->readImage(reused));
    EXPECT_EQ(reused->getData(), bytes);
    EXPECT_EQ(std::memcmp(reused->getData(), stored->getData(), stored->getDataLength()), 0);
    stored->release();

    m_stage->clearLog();
    EXPECT_FALSE(target->readImage(Image::createWithRawData(8, 8, nullptr)));
    EXPECT_FALSE(target->readImage(nullptr));
    EXPECT_TRUE(m_stage->logContains("RenderTexture::readImage"));
}

// Both modes leave the bracket's drawing on the texture when end() returns, clears included.
TEST_F(RenderTextureDraw, QueuedAndImmediateBracketsAreOnTheTextureWhenEndReturns)
{
    for (const bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "queued" : "immediate");
        RenderTexture* target = RenderTexture::create(16, 16);
        ASSERT_NE(target, nullptr);
        target->setQueueRenderMode(queued);

        target->beginWithClear(0, 0, 1, 1);
        square(kRed, 0, 0, 4)->visit();
        target->end();
        Image* content = contentOf(target);
        EXPECT_TRUE(regionIs(content, Rect(0, 0, 4, 4), kRed, 0));
        EXPECT_TRUE(regionIs(content, Rect(4, 0, 12, 16), kBlue, 0));

        target->clear(0, 1, 0, 1);
        EXPECT_TRUE(regionIs(contentOf(target), Rect(0, 0, 16, 16), kGreen, 0));

        // A clear inside a bracket keeps its place among what the bracket draws.
        target->begin();
        square(kRed, 0, 0, 4)->visit();
        target->clear(1, 1, 1, 1);
        square(kBlue, 8, 8, 4)->visit();
        target->end();
        content = contentOf(target);
        EXPECT_TRUE(regionIs(content, Rect(0, 0, 4, 4), kWhite, 0));
        EXPECT_TRUE(regionIs(content, Rect(8, 8, 4, 4), kBlue, 0));
        EXPECT_FALSE(Director::getInstance()->getRenderer()->hasPendingCommands());
    }
}

// A pen in immediate mode stamps straight into the open texture with the renderer's drawNow.
TEST_F(RenderTextureDraw, ImmediateBracketTakesStampsAtOnce)
{
    RenderTexture* target = RenderTexture::create(16, 16);
    ASSERT_NE(target, nullptr);
    target->setQueueRenderMode(false);
    target->begin();
    engine::V3F_C4B_T2F_Quad stamp;
    stamp.bl = {{2, 2, 0}, kRed, {0, 1}};
    stamp.br = {{6, 2, 0}, kRed, {1, 1}};
    stamp.tl = {{2, 6, 0}, kRed, {0, 0}};
    stamp.tr = {{6, 6, 0}, kRed, {1, 0}};
    engine::QuadCommand command;
    command.init(0, drawtest::makeTexture(1, 1, {kWhite}, true), nullptr,
                 BlendFunc::ALPHA_PREMULTIPLIED, &stamp, 1, engine::Mat4::IDENTITY, 0);
    Director::getInstance()->getRenderer()->drawNow(command);
    // Read while the bracket is open: the stamp is there already.
    Image* during = contentOf(target);
    target->end();
    EXPECT_TRUE(regionIs(during, Rect(2, 2, 4, 4), kRed, 0));
    EXPECT_TRUE(regionIs(contentOf(target), Rect(2, 2, 4, 4), kRed, 0));
}

// Stamps drawn at once follow each other into one draw call while texture and blend stay
// the same; another texture starts a new one, and the order of the stamps is kept.
TEST_F(RenderTextureDraw, ImmediateStampsOfOneTextureShareADrawCall)
{
    RenderTexture* target = RenderTexture::create(16, 16);
    ASSERT_NE(target, nullptr);
    target->setQueueRenderMode(false);
    engine::Texture2D* white = drawtest::makeTexture(1, 1, {kWhite}, true);
    engine::Texture2D* blue = drawtest::makeTexture(1, 1, {kBlue}, true);
    engine::Renderer* renderer = Director::getInstance()->getRenderer();
    auto stamp = [renderer](engine::Texture2D* texture, const Color4B& color, float x) {
        engine::V3F_C4B_T2F_Quad quad;
        quad.bl = {{x, 0, 0}, color, {0, 1}};
        quad.br = {{x + 8, 0, 0}, color, {1, 1}};
        quad.tl = {{x, 8, 0}, color, {0, 0}};
        quad.tr = {{x + 8, 8, 0}, color, {1, 0}};
        engine::QuadCommand command;
        command.init(0, texture, nullptr, BlendFunc::DISABLE, &quad, 1, engine::Mat4::IDENTITY, 0);
        renderer->drawNow(command);
    };
    renderer->clearDrawStats();
    target->begin();
    for (int i = 0; i < 8; ++i)
        stamp(white, kRed, static_cast<float>(i)); // red, overlapping
    stamp(blue, kWhite, 4.0f);                     // blue over them
    stamp(white, kGreen, 8.0f);                    // green over that
    target->end();
    EXPECT_EQ(renderer->getDrawnBatches(), 3u);
    Image* content = contentOf(target);
    EXPECT_TRUE(regionIs(content, Rect(0, 0, 4, 8), kRed, 0));
    EXPECT_TRUE(regionIs(content, Rect(4, 0, 4, 8), kBlue, 0));
    EXPECT_TRUE(regionIs(content, Rect(8, 0, 8, 8), kGreen, 0));
}

// Painting keeps the painted area of a picture with (ZERO, SRC_ALPHA) and erases it with
// (ZERO, ONE_MINUS_SRC_ALPHA): the mask's alpha scales what the texture holds.
TEST_F(RenderTextureDraw, CutAndEraseBlendsScaleTheContentByTheMasksAlpha)
{
    struct Case {
        const char* name;
        BlendFunc blend;
        Color4B opaque, half, clear; // where the mask is opaque, half, transparent
    };
    const Case cases[] = {
        {"cut", {GL_ZERO, GL_SRC_ALPHA}, kRed, Color4B(128, 0, 0, 128), kClear},
        {"erase", {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}, kClear, Color4B(127, 0, 0, 127), kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderTexture* target = RenderTexture::create(12, 4);
        ASSERT_NE(target, nullptr);
        target->clear(1, 0, 0, 1);
        // Mask columns: opaque, half, transparent (4 pixels each), straight alpha.
        Sprite* mask = Sprite::createWithTexture(drawtest::makeTexture(
            3, 1,
            {Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 128), Color4B(255, 255, 255, 0)}));
        mask->setAnchorPoint(Vec2::ZERO);
        mask->setScale(4.0f);
        mask->setBlendFunc(c.blend);
        target->begin();
        mask->visit();
        target->end();
        Image* content = contentOf(target);
        EXPECT_TRUE(regionIs(content, Rect(0, 0, 4, 4), c.opaque, 1));
        EXPECT_TRUE(regionIs(content, Rect(4, 0, 4, 4), c.half, 1));
        EXPECT_TRUE(regionIs(content, Rect(8, 0, 4, 4), c.clear, 1));
    }
}

// An undo: the stored snapshot replaces the texture's storage, the framebuffer is attached to
// the new storage, and both drawing into the texture and showing it go on from there.
TEST_F(RenderTextureDraw, ContentRestoredFromAnImageKeepsItsPixelsAndTakesDrawing)
{
    RenderTexture* target = RenderTexture::create(16, 16);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(0, 0, 0, 0);
    square(kRed, 0, 0, 8)->visit();
    target->end();
    Image* snapshot = target->newImage(false);
    ASSERT_NE(snapshot, nullptr);

    target->begin();
    square(kBlue, 0, 0, 16)->visit();
    target->end();
    ASSERT_TRUE(regionIs(contentOf(target), Rect(0, 0, 16, 16), kBlue, 0));

    ASSERT_TRUE(target->getTexture()->replaceWithImage(snapshot));
    target->kt_renderTextureChanged();
    snapshot->release();
    Image* restored = contentOf(target);
    EXPECT_TRUE(regionIs(restored, Rect(0, 0, 8, 8), kRed, 0));
    EXPECT_TRUE(regionIs(restored, Rect(8, 0, 8, 16), kClear, 0));

    target->begin();
    square(kGreen, 12, 12, 4)->visit();
    target->end();
    Image* after = contentOf(target);
    EXPECT_TRUE(regionIs(after, Rect(12, 12, 4, 4), kGreen, 0));
    EXPECT_TRUE(regionIs(after, Rect(0, 0, 8, 8), kRed, 0));

    // On the screen, upright where the node stands.
    target->setPosition(32, 32);
    m_scene->addChild(target);
    Image* frame = drawFrame();
    EXPECT_TRUE(regionIs(frame, Rect(24, 24, 8, 8), kRed));
    EXPECT_TRUE(regionIs(frame, Rect(36, 36, 4, 4), kGreen));
    EXPECT_TRUE(regionIs(frame, Rect(32, 24, 4, 8), kBlack));
}

// A stroke texture merged into the main texture inside the main texture's own bracket.
TEST_F(RenderTextureDraw, NestedBracketsDrawEachIntoItsOwnTexture)
{
    for (const bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "queued" : "immediate");
        RenderTexture* outer = RenderTexture::create(16, 16);
        RenderTexture* inner = RenderTexture::create(16, 16);
        ASSERT_TRUE(outer && inner);
        outer->setQueueRenderMode(queued);
        inner->setQueueRenderMode(queued);

        outer->beginWithClear(0, 0, 0, 0);
        square(kRed, 0, 0, 4)->visit();
        inner->beginWithClear(0, 0, 0, 0);
        square(kGreen, 4, 4, 4)->visit();
        inner->end();
        square(kBlue, 8, 8, 4)->visit();
        outer->end();

        Image* outerContent = contentOf(outer);
        EXPECT_TRUE(regionIs(outerContent, Rect(0, 0, 4, 4), kRed, 0));
        EXPECT_TRUE(regionIs(outerContent, Rect(4, 4, 4, 4), kClear, 0));
        EXPECT_TRUE(regionIs(outerContent, Rect(8, 8, 4, 4), kBlue, 0));
        Image* innerContent = contentOf(inner);
        EXPECT_TRUE(regionIs(innerContent, Rect(4, 4, 4, 4), kGreen, 0));
        EXPECT_TRUE(regionIs(innerContent, Rect(0, 0, 4, 4), kClear, 0));
        EXPECT_TRUE(regionIs(innerContent, Rect(8, 8, 4, 4), kClear, 0));
    }
}

// Drawn as a node through its sprite: at its z among siblings, with its opacity, upright.
TEST_F(RenderTextureDraw, AsANodeItShowsUprightAtItsZOrder)
{
    RenderTexture* target = RenderTexture::create(32, 32);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(0, 0, 0, 0);
    square(kRed, 0, 16, 32)->visit(); // the top half
    target->end();
    target->setPosition(16, 16); // centred: covers 0..32
    m_scene->addChild(target, 10);
    m_scene->addChild(square(kGreen, 0, 24, 8), 5);  // below the texture: hidden
    m_scene->addChild(square(kBlue, 24, 24, 8), 20); // above it: shown
    Image* frame = drawFrame();
    EXPECT_TRUE(regionIs(frame, Rect(0, 16, 24, 16), kRed));
    EXPECT_TRUE(regionIs(frame, Rect(24, 16, 8, 8), kRed));
    EXPECT_TRUE(regionIs(frame, Rect(24, 24, 8, 8), kBlue));
    EXPECT_TRUE(regionIs(frame, Rect(0, 0, 32, 16), kBlack));

    target->setOpacity(128);
    EXPECT_TRUE(regionIs(drawFrame(), Rect(8, 16, 16, 16), Color4B(128, 0, 0, 255), 3));
}

// A node that, when visited, paints a square into a render texture and ends it there, as the
// painting nodes do on every refresh.
class PaintingInVisit : public engine::Node {
public:
    static PaintingInVisit* create(RenderTexture* target)
    {
        auto* node = new (std::nothrow) PaintingInVisit();
        if (!node || !node->init()) {
            delete node;
            return nullptr;
        }
        node->m_target = target;
        node->autorelease();
        return node;
    }
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override
    {
        engine::Node::visit(renderer, parentTransform, parentFlags);
        m_target->begin();
        square(kBlue, 0, 0, 4)->visit();
        m_target->end();
        ++m_visits;
    }
    int m_visits = 0;

private:
    RenderTexture* m_target = nullptr;
};

// Ending a render texture mid-visit runs the texture's own commands only: a node of global z 1
// visited before it still draws above a node of global z 0 visited after it.
TEST_F(RenderTextureDraw, EndedInsideAVisitKeepsTheScreensGlobalZOrder)
{
    for (const bool queued : {true, false}) {
        SCOPED_TRACE(queued ? "queued" : "immediate");
        RenderTexture* target = RenderTexture::create(8, 8);
        ASSERT_NE(target, nullptr);
        target->setQueueRenderMode(queued);
        target->retain();
        Sprite* above = square(kRed, 0, 0, 32);
        above->setGlobalZOrder(1.0f);
        Sprite* below = square(kGreen, 16, 16, 32);
        PaintingInVisit* painter = PaintingInVisit::create(target);
        m_scene->addChild(above);
        m_scene->addChild(painter);
        m_scene->addChild(below);

        Image* frame = drawFrame();
        EXPECT_EQ(painter->m_visits, 1);
        EXPECT_TRUE(regionIs(frame, Rect(0, 0, 32, 32), kRed));     // above the green one
        EXPECT_TRUE(regionIs(frame, Rect(32, 32, 16, 16), kGreen)); // where only it lies
        EXPECT_TRUE(regionIs(contentOf(target), Rect(0, 0, 4, 4), kBlue, 0));
        m_scene->removeAllChildren();
        target->release();
    }
}

// Many brackets ended inside one visit (a long stroke) leave no queues behind.
TEST_F(RenderTextureDraw, BracketsEndedMidFrameGiveTheirQueuesBack)
{
    RenderTexture* target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    engine::Renderer* renderer = Director::getInstance()->getRenderer();
    square(kRed, 0, 0, 4)->visit(); // something of the screen stays pending
    const size_t before = renderer->getPendingQueueCount();
    for (int i = 0; i < 100; ++i) {
        target->begin();
        square(kBlue, 0, 0, 4)->visit();
        target->end();
    }
    EXPECT_EQ(renderer->getPendingQueueCount(), before);
    EXPECT_TRUE(renderer->hasPendingCommands());
}

TEST_F(RenderTextureDraw, UnbalancedBracketsAreRefusedWithALine)
{
    RenderTexture* target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    m_stage->clearLog();
    target->end();
    EXPECT_TRUE(m_stage->logContains("RenderTexture::end"));
    target->begin();
    target->begin();
    EXPECT_TRUE(m_stage->logContains("RenderTexture::begin"));
    target->end();
    EXPECT_EQ(Director::getInstance()->getRenderer()->getGroupDepth(), 0u);
    EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
}

} // namespace
