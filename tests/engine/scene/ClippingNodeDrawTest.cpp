#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "engine/scene/ClippingNode.h"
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
using drawtest::regionIs;
using engine::ClippingNode;
using engine::Color4B;
using engine::Image;
using engine::LayerColor;
using engine::Rect;
using engine::Sprite;
using engine::Vec2;

using ClippingDraw = drawtest::DrawFixture;

// The stencil picture: 2 x 1, left texel opaque, right texel at alpha 0.2 (straight).
Sprite* halfOpaqueStencil()
{
    Sprite* stencil = Sprite::createWithTexture(
        drawtest::makeTexture(2, 1, {Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 51)}));
    if (!stencil) return nullptr;
    // Over the middle of the screen: left half x 16..32, right half 32..48, y 16..48.
    stencil->setAnchorPoint(Vec2::ZERO);
    stencil->setPosition(16, 16);
    stencil->setScale(16.0f, 32.0f);
    return stencil;
}

TEST_F(ClippingDraw, ChildrenShowOnlyWhereTheStencilIsAboveTheThreshold)
{
    struct Case {
        const char* name;
        float threshold;
        bool inverted;
        Color4B left;    // inside the opaque half
        Color4B right;   // inside the faint half
        Color4B outside; // beyond the stencil
    };
    const Case cases[] = {
        {"threshold between the halves", 0.5f, false, kGreen, kBlack, kBlack},
        {"threshold below both", 0.05f, false, kGreen, kGreen, kBlack},
        {"threshold just below opaque", 0.99f, false, kGreen, kBlack, kBlack},
        {"no alpha test", 1.0f, false, kGreen, kGreen, kBlack},
        {"inverted", 0.5f, true, kBlack, kGreen, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* stencil = halfOpaqueStencil();
        ASSERT_NE(stencil, nullptr);
        ClippingNode* clip = ClippingNode::create(stencil);
        ASSERT_NE(clip, nullptr);
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        clip->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 64, 64));
        m_scene->removeAllChildren();
        m_scene->addChild(clip);
        Image* frame = drawFrame();
        EXPECT_TRUE(regionIs(frame, Rect(18, 18, 12, 28), c.left));
        EXPECT_TRUE(regionIs(frame, Rect(34, 18, 12, 28), c.right));
        EXPECT_TRUE(regionIs(frame, Rect(0, 52, 64, 12), c.outside));
        // The stencil draws with its own program again once it has been visited.
        EXPECT_EQ(stencil->getProgramState(), nullptr);
    }
}

// The clip holds whatever global z the content has, and drawing after the clip is free.
TEST_F(ClippingDraw, ContentOfAnotherGlobalZIsStillClippedAndLaterNodesAreNot)
{
    ClippingNode* clip = ClippingNode::create(halfOpaqueStencil());
    clip->setAlphaThreshold(0.5f);
    LayerColor* content = LayerColor::create(Color4B(0, 255, 0, 255), 64, 64);
    content->setGlobalZOrder(5.0f);
    clip->addChild(content);
    m_scene->addChild(clip);
    LayerColor* after = LayerColor::create(Color4B(0, 0, 255, 255), 64, 8);
    m_scene->addChild(after);
    Image* frame = drawFrame();
    EXPECT_TRUE(regionIs(frame, Rect(18, 18, 12, 28), kGreen));
    EXPECT_TRUE(regionIs(frame, Rect(34, 18, 12, 28), kBlack));
    EXPECT_TRUE(regionIs(frame, Rect(0, 0, 64, 8), kBlue));
    EXPECT_TRUE(regionIs(frame, Rect(0, 52, 64, 12), kBlack));
}

TEST_F(ClippingDraw, NestedClipsShowOnlyWhereBothStencilsDrew)
{
    auto square = [](float x, float y, float w, float h) {
        Sprite* s = Sprite::create();
        s->setTextureRect(Rect(0, 0, w, h));
        s->setAnchorPoint(Vec2::ZERO);
        s->setPosition(x, y);
        return s;
    };
    ClippingNode* outer = ClippingNode::create(square(0, 0, 32, 64)); // left half
    ClippingNode* inner = ClippingNode::create(square(0, 0, 64, 32)); // bottom half
    inner->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
    outer->addChild(inner);
    m_scene->addChild(outer);
    Image* frame = drawFrame();
    EXPECT_TRUE(regionIs(frame, Rect(1, 1, 30, 30), kRed));
    EXPECT_TRUE(regionIs(frame, Rect(33, 1, 30, 30), kBlack));
    EXPECT_TRUE(regionIs(frame, Rect(1, 33, 30, 30), kBlack));
}

// A clipped picture drawn into a render texture with depth and stencil (a screenshot of a
// framed photo) is clipped there just as on the screen.
TEST_F(ClippingDraw, ClipsWorkInsideARenderTextureWithStencil)
{
    engine::RenderTexture* target = engine::RenderTexture::create(64, 64, true);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->hasDepthStencil());
    ClippingNode* clip = ClippingNode::create(halfOpaqueStencil());
    clip->setAlphaThreshold(0.5f);
    clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 64, 64));
    clip->retain();

    target->beginWithClear(0, 0, 0, 0);
    clip->visit();
    target->end();
    Image* content = target->newImage(true);
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(regionIs(content, Rect(18, 18, 12, 28), kRed));
    EXPECT_TRUE(regionIs(content, Rect(34, 18, 12, 28), kClear));
    EXPECT_TRUE(regionIs(content, Rect(0, 52, 64, 12), kClear));
    content->release();
    clip->release();
}

} // namespace
