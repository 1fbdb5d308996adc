/*
 * Draws colour and gradient layers on a 64 x 64 screen and compares the resulting pixels with
 * values worked out by hand. Each test puts a layer into m_scene, calls drawFrame and checks
 * regions or single pixels of the image it returns. A layer stays in the scene between draws, so
 * later steps change it in place and must draw again before they check. Coordinates are counted
 * upwards from the bottom-left corner.
 */
#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/DrawStage.h"

namespace {

using drawtest::kBlack;
using drawtest::near;
using drawtest::pixelUp;
using drawtest::regionIs;
using engine::BlendFunc;
using engine::Color4B;
using engine::Image;
using engine::LayerColor;
using engine::LayerGradient;
using engine::Rect;
using engine::Size;
using engine::Vec2;

using LayerColorDraw = drawtest::DrawFixture;

TEST_F(LayerColorDraw, ColourLayerFillsItsSizeFromItsCornerWithItsOpacity)
{
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 20, 10);
    ASSERT_NE(layer, nullptr);
    // The anchor is ignored for the position: the corner sits at the position.
    layer->setPosition(5, 7);
    m_scene->addChild(layer);
    Image* frame = drawFrame();
    // Red at opacity 128 over opaque black gives 255 * 128 / 255 = 128, and the frame itself stays
    // opaque.
    EXPECT_TRUE(regionIs(frame, Rect(5, 7, 20, 10), Color4B(128, 0, 0, 255)));
    EXPECT_TRUE(regionIs(frame, Rect(0, 0, 64, 7), kBlack));
    // The layer ends at x = 5 + 20 = 25, which leaves 64 - 25 = 39 black columns to its right.
    EXPECT_TRUE(regionIs(frame, Rect(25, 7, 39, 10), kBlack));

    // Anchored at its top-left corner, honoured: the layer hangs below the position.
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint(Vec2(0, 1));
    layer->setPosition(0, 64);
    layer->setOpacity(255);
    layer->changeWidth(64);
    frame = drawFrame();
    // The top edge sits at y = 64 and the height is still 10, so the layer covers rows 54 to 63.
    EXPECT_TRUE(regionIs(frame, Rect(0, 54, 64, 10), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(regionIs(frame, Rect(0, 0, 64, 54), kBlack));

    // Additive blending adds to what is below.
    LayerColor* below = LayerColor::create(Color4B(0, 0, 200, 255), 64, 64);
    // The z-order of -1 draws this layer first, although it is added last; the red must find it
    // already in the frame to add to it.
    m_scene->addChild(below, -1);
    layer->setBlendFunc(BlendFunc{GL_ONE, GL_ONE});
    EXPECT_TRUE(regionIs(drawFrame(), Rect(0, 54, 64, 10), Color4B(255, 0, 200, 255)));
}

TEST_F(LayerColorDraw, ADefaultColourLayerCoversTheWindowTransparently)
{
    LayerColor* layer = LayerColor::create();
    ASSERT_NE(layer, nullptr);
    // Without a size the layer takes that of the window.
    EXPECT_EQ(layer->getContentSize(), Size(64, 64));
    m_scene->addChild(layer);
    EXPECT_TRUE(regionIs(drawFrame(), Rect(0, 0, 64, 64), kBlack));
}

// Red to blue over the 64 x 64 screen: the start colour lies where the vector comes from.
TEST_F(LayerColorDraw, GradientRunsFromStartToEndAlongTheVector)
{
    const Color4B start(255, 0, 0, 255);
    const Color4B end(0, 0, 255, 255);
    const Color4B middle(128, 0, 128, 255);
    struct Case {
        const char* name;
        Vec2 vector;
        Vec2 startSide; // a pixel near the start side
        Vec2 endSide;
    };
    const Case cases[] = {
        {"downwards (the default)", Vec2(0, -1), Vec2(32, 63), Vec2(32, 0)},
        {"upwards", Vec2(0, 1), Vec2(32, 0), Vec2(32, 63)},
        {"rightwards", Vec2(1, 0), Vec2(0, 32), Vec2(63, 32)},
        {"leftwards, not unit length", Vec2(-5, 0), Vec2(63, 32), Vec2(0, 32)},
        {"diagonal", Vec2(1, 1), Vec2(0, 0), Vec2(63, 63)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayerGradient* layer = LayerGradient::create(start, end, c.vector);
        ASSERT_NE(layer, nullptr);
        // The previous case's layer has to go, so that the pixels read come from this vector
        // alone.
        m_scene->removeAllChildren();
        m_scene->addChild(layer);
        Image* frame = drawFrame();
        const auto at = [frame](const Vec2& p) {
            return pixelUp(frame, static_cast<int>(p.x), static_cast<int>(p.y));
        };
        EXPECT_TRUE(near(at(c.startSide), start, 10));
        EXPECT_TRUE(near(at(c.endSide), end, 10));
        // The middle of the screen is halfway along every vector in the table, so it shows half of
        // each colour.
        EXPECT_TRUE(near(pixelUp(frame, 32, 32), middle, 10));
    }
}

TEST_F(LayerColorDraw, GradientOpacitiesFadeTheEndsAndTheNodeOpacityBoth)
{
    LayerGradient* layer =
        LayerGradient::create(Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 0));
    ASSERT_NE(layer, nullptr);
    m_scene->addChild(layer);
    Image* frame = drawFrame();
    // No vector is passed, so the gradient runs downwards: the opaque end is at the top.
    EXPECT_TRUE(near(pixelUp(frame, 32, 63), Color4B(255, 255, 255, 255), 10));
    EXPECT_TRUE(near(pixelUp(frame, 32, 0), kBlack, 10));
    EXPECT_TRUE(near(pixelUp(frame, 32, 32), Color4B(128, 128, 128, 255), 12));

    layer->setOpacity(128);
    frame = drawFrame();
    // The node's opacity scales both ends: 255 * 128 / 255 = 128 at the top, while 0 stays 0 at
    // the bottom.
    EXPECT_TRUE(near(pixelUp(frame, 32, 63), Color4B(128, 128, 128, 255), 10));
    EXPECT_TRUE(near(pixelUp(frame, 32, 0), kBlack, 10));

    layer->setVector(Vec2::ZERO); // no direction: nothing to draw
    EXPECT_TRUE(regionIs(drawFrame(), Rect(0, 0, 64, 64), kBlack));
}

} // namespace
