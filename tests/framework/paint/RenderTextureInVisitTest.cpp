/*
 * Checks that ending a render texture in the middle of a scene's visit leaves the clipping of the
 * surrounding layer in force. A helper node clears a texture to blue during its own visit, and a
 * full-width red layer follows it under the same half-width clip. One frame is drawn, then the
 * screen is read back for the red area and the texture for its blue.
 */
#include <gtest/gtest.h>

#include <new>

#include "engine/render/Image.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "framework/touch/KTLayer.h"
#include "tests/framework/touch/PictureFixture.h"

namespace {

using engine::Color4B;
using engine::Rect;

// Paints into a render texture and ends it inside its own visit, as painting owners do.
class PaintingInVisit : public engine::Node {
public:
    static PaintingInVisit* create(engine::RenderTexture* target)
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
        m_target->beginWithClear(0, 0, 1, 1);
        m_target->end();
    }

private:
    // Not owned: the test retains the target until the frame has been drawn and its content read.
    engine::RenderTexture* m_target = nullptr;
};

// A 96 x 170 screen shows the design area at 1/8.
class RenderTextureInClippedLayer : public touchtest::PictureFixture {
protected:
    [[nodiscard]] int stageWidth() const override { return 96; }
    [[nodiscard]] int stageHeight() const override { return 170; }
    [[nodiscard]] test::TestStage::Drawing drawing() const override
    {
        return test::TestStage::Drawing::On;
    }
    // A missing capture counts as not red, so the test also needs its EXPECT_TRUE: the two
    // EXPECT_FALSE checks alone would pass without a picture.
    static bool isRed(engine::Image* screen, int x, int y)
    {
        if (!screen) return false;
        const uint8_t* pixel =
            screen->getData() + (static_cast<size_t>(y) * screen->getWidth() + x) * 4;
        return pixel[0] > 200 && pixel[1] < 50 && pixel[2] < 50;
    }
};

// The children visited after a render texture ended inside a clipped layer stay clipped.
TEST_F(RenderTextureInClippedLayer, LaterChildrenStayClipped)
{
    engine::RenderTexture* target = engine::RenderTexture::create(4, 4);
    ASSERT_NE(target, nullptr);
    target->retain();
    KTLayer* layer = KTLayer::create();
    // At 1/8 the 384 units are 48 pixels, so column 10 lies inside the clip and columns 70 and 90
    // outside.
    layer->setClipArea(Rect(0, 0, 384, 1363), false); // the left half
    // Added before the red layer so that the texture has ended by the time the red is visited.
    layer->addChild(PaintingInVisit::create(target));
    layer->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255), 768, 1363));
    m_scene->addChild(layer);
    stage().stepFrame();
    engine::Image* screen = stage().captureScreen();
    EXPECT_TRUE(isRed(screen, 10, 80));
    EXPECT_FALSE(isRed(screen, 70, 80));
    EXPECT_FALSE(isRed(screen, 90, 10));
    engine::Image* content = target->newImage(true);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getData()[2], 255); // the texture was painted blue meanwhile
    content->release();
    target->release();
}

} // namespace
