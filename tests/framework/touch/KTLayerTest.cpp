/*
 * Checks which area of a layer takes touches and which area it draws when a clip rectangle is set.
 * The touch tests tap around a layer and compare its world rectangle, which is built from
 * framework children when there are some and from the layer's own size otherwise. The clip tests
 * switch real drawing on, fill the design area with red and probe single pixels of the captured
 * screen or of a screenshot. A frame must be stepped after the scene changes and before pixels are
 * read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/KTUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/LayerColor.h"
#include "framework/touch/KTLayer.h"
#include "tests/framework/touch/PictureFixture.h"
#include "tests/framework/touch/TouchTestNode.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;
using touchtest::TouchTestNode;

class KTLayerTouch : public touchtest::PictureFixture {};

TEST_F(KTLayerTouch, TouchRectangleCoversFrameworkChildren)
{
    KTLayer* layer = KTLayer::create();
    ASSERT_NE(layer, nullptr);
    int clicks = 0;
    layer->setOnClick([&](engine::Node*, KTTouchEvent*) { ++clicks; });
    // Two 10 x 10 squares at opposite corners: together they span 0..100 on both axes, with a wide
    // gap between them.
    for (const Vec2& at : {Vec2(0, 0), Vec2(90, 90)}) {
        TouchTestNode* child = TouchTestNode::create(Size(10, 10));
        child->setPosition(at);
        layer->addChild(child);
    }
    // Plain engine children do not count.
    layer->addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), 500, 500));
    m_scene->addChild(layer);
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(0, 0, 100, 100));

    struct Case {
        const char* name;
        Vec2 tap;
        // The running total after this tap, not the clicks of this case: the last row stays at 2
        // because its tap misses.
        int clicks;
    };
    const std::vector<Case> cases = {
        {"the gap between the children", {50, 50}, 1},
        {"a child's far corner", {100, 100}, 2},
        {"beside the children", {150, 50}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stage().tap(c.tap);
        stage().stepSeconds(0.5f);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(KTLayerTouch, WithoutFrameworkChildrenItsOwnRectangle)
{
    KTLayer* layer = KTLayer::create();
    ASSERT_NE(layer, nullptr);
    layer->setContentSize(Size(200, 100));
    layer->setPosition(Vec2(10, 20));
    m_scene->addChild(layer);
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(10, 20, 200, 100));
    // A plain child must not switch the layer over to measuring its children.
    layer->addChild(engine::Node::create());
    EXPECT_EQ(layer->getContentRectInWorld(), Rect(10, 20, 200, 100));
    // In the layer's own coordinates the origin is zero, whatever its position in the world.
    EXPECT_EQ(layer->getContentRectInNode(), Rect(0, 0, 200, 100));
}

// ---------------------------------------------------------------------------------------
// Pixels: a 96 x 170 screen shows the 768 x 1363 design area at 1/8.
class KTLayerClip : public touchtest::PictureFixture {
protected:
    [[nodiscard]] int stageWidth() const override { return 96; }
    [[nodiscard]] int stageHeight() const override { return 170; }
    // These tests read pixels, so frames have to be really drawn.
    [[nodiscard]] test::TestStage::Drawing drawing() const override
    {
        return test::TestStage::Drawing::On;
    }

    // A layer clipped to `area` holding a red fill of the whole design area.
    static KTLayer* clippedRedLayer(const Rect& area)
    {
        KTLayer* layer = KTLayer::create();
        layer->setClipArea(area, false);
        // The fill is larger than any clip used here, so a pixel that isn't red was cut off and
        // not merely left unfilled.
        layer->addChild(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 768, 1363));
        return layer;
    }

    // Whether the screen pixel (x from the left, y from the top) is red.
    bool isRed(int x, int y) { return isRed(stage().captureScreen(), x, y); }

    static bool isRed(engine::Image* screen, int x, int y)
    {
        // A failed capture counts as not red, so it shows up at the probes that expect red.
        if (!screen) return false;
        // Four bytes per pixel, rows from the top without padding: in a 96 wide image (10, 160)
        // starts at byte (160 * 96 + 10) * 4 = 61480. The caller keeps x and y inside the image.
        const uint8_t* pixel =
            screen->getData() +
            (static_cast<size_t>(y) * screen->getWidth() + static_cast<size_t>(x)) * 4;
        // The margins accept a red that drawing has changed slightly.
        return pixel[0] > 200 && pixel[1] < 50 && pixel[2] < 50;
    }
};

TEST_F(KTLayerClip, DrawsOnlyInsideItsRectangles)
{
    struct Probe {
        int x, y;
        bool red;
    };
    struct Case {
        const char* name;
        bool nested;
        std::vector<Probe> probes;
    };
    // Outer clip: the left half, bottom half of the design area (screen x 0..48, the lower
    // 85 rows). Inner clip, inside it: design x 192..576 (screen x 24..72).
    const std::vector<Case> cases = {
        {"one layer", false, {{10, 160, true}, {40, 100, true}, {60, 160, false}, {10, 40, false}}},
        {"nested layers: the intersection",
         true,
         {{30, 160, true}, {45, 100, true}, {10, 160, false}, {60, 160, false}, {30, 40, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTLayer* outer = nullptr;
        if (c.nested) {
            outer = KTLayer::create();
            outer->setClipArea(Rect(0, 0, 384, 682), false);
            outer->addChild(clippedRedLayer(Rect(192, 0, 384, 682)));
        } else {
            outer = clippedRedLayer(Rect(0, 0, 384, 682));
        }
        m_scene->addChild(outer);
        stage().stepFrame();
        for (const Probe& p : c.probes) {
            EXPECT_EQ(isRed(p.x, p.y), p.red) << p.x << ", " << p.y;
        }
        // Otherwise the red of this case would still be drawn in the next.
        outer->removeFromParent();
    }
    // Clipping leaves the scissor test as it found it: an unclipped layer draws everywhere.
    m_scene->addChild(engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 768, 1363));
    stage().stepFrame();
    // The top right corner lies outside every clip used above, so it turns red only if no scissor
    // rectangle is left active.
    EXPECT_TRUE(isRed(90, 10));
}

// A screenshot at screen resolution clips where the screen does.
TEST_F(KTLayerClip, ScreenshotClipsLikeTheScreen)
{
    m_scene->addChild(clippedRedLayer(Rect(0, 0, 384, 682)));
    stage().stepFrame();
    ASSERT_NE(KTUtils::captureScreen(m_scene, true), nullptr);
    engine::Image* shot = KTUtils::getLastScreenShotImage();
    ASSERT_NE(shot, nullptr);
    // The probes are screen pixels, so they fit the shot only if it has the screen's width.
    ASSERT_EQ(shot->getWidth(), 96);
    struct Probe {
        int x, y;
        bool red;
    };
    for (const Probe& p :
         std::vector<Probe>{{10, 160, true}, {40, 100, true}, {60, 160, false}, {10, 40, false}}) {
        EXPECT_EQ(isRed(shot, p.x, p.y), p.red) << p.x << ", " << p.y;
    }
    // Comes last because `shot` belongs to KTUtils and is not to be used after this.
    KTUtils::releaseLastScreenShot();
}

} // namespace
