/*
 * Draws small scenes through OpenGL and checks the images that Capture returns: their size, the
 * colours at known places and the state a node sees while it is drawn. The fixture owns a stage of
 * 108 x 192 pixels, and a test puts a scene on it before capturing the screen, a node or an area
 * of a node. Areas are given in design units, while the regions checked afterwards are in image
 * pixels, with y growing the same way as in the scene. Without a GL view the tests are skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "engine/director/Director.h"
#include "engine/render/Capture.h"
#include "engine/render/Image.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/DrawStage.h"
#include "tests/support/TestStage.h"

namespace {

using drawtest::kBlue;
using drawtest::kClear;
using drawtest::kGreen;
using drawtest::kRed;
using drawtest::near;
using drawtest::pixelUp;
using drawtest::regionIs;
using engine::Capture;
using engine::Color4B;
using engine::Director;
using engine::Image;
using engine::LayerColor;
using engine::Rect;
using engine::Vec2;
using test::TestStage;

// A node that remembers the capture state it was drawn under.
class StateProbe : public engine::Node {
public:
    static StateProbe* create()
    {
        auto* node = new (std::nothrow) StateProbe();
        if (node && node->init()) {
            node->autorelease();
            return node;
        }
        // A node whose init() failed was never autoreleased, so it is released here by hand.
        if (node) node->release();
        return nullptr;
    }
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override
    {
        // Copied during the draw because the capture ends before the test can look at the state.
        seen = Capture::getState();
        ++draws;
    }
    Capture::State seen;
    int draws = 0;
};

// Makes a plain rectangle in design units; x and y are its lower left corner, not its centre.
LayerColor* block(const Color4B& color, float x, float y, float w, float h)
{
    LayerColor* layer = LayerColor::create(color, w, h);
    layer->setPosition(x, y);
    return layer;
}

// The phone's 1080 x 1920 screen at a tenth of its size, the design 768 x 1363 no-border.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No-border takes the larger of 108 / 768 = 0.1406 and 192 / 1363 = 0.1409 as the scale.
        // The height then fits exactly, and 108 / 0.14087 = 766.7 of the 768 units of width stay
        // visible.
        m_stage = std::make_unique<TestStage>(108, 192, TestStage::Drawing::On);
        // A skip in SetUp() keeps the test body from running, but TearDown() still follows and
        // destroys the stage.
        if (!Director::getInstance()->getOpenGLView()) GTEST_SKIP() << "no GL on this machine";
    }
    void TearDown() override { m_stage.reset(); }

    // Red left half, green right half, a blue square, a clipped red square (left half shown).
    engine::Scene* buildScene()
    {
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(block(Color4B(255, 0, 0, 255), 0, 0, 384, 1363));
        scene->addChild(block(Color4B(0, 255, 0, 255), 384, 0, 384, 1363));
        // Added after the red half, so it is drawn on top of it.
        scene->addChild(block(Color4B(0, 0, 255, 255), 100, 1000, 200, 200));
        engine::Sprite* stencil = engine::Sprite::create();
        // The stencil covers x 400..500 and the block below covers 400..600, so the clip hides the
        // block's right half.
        stencil->setTextureRect(Rect(0, 0, 100, 200));
        stencil->setAnchorPoint(Vec2::ZERO);
        stencil->setPosition(400, 200);
        engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
        clip->addChild(block(Color4B(255, 0, 0, 255), 400, 200, 200, 200));
        scene->addChild(clip);
        return m_stage->runScene(scene);
    }

    std::unique_ptr<TestStage> m_stage;
};

TEST_F(CaptureTest, ScreenResolutionCaptureHasTheFramesSizeAndPixels)
{
    buildScene();
    // The stage's own reading of the screen is the reference for the comparison at the end.
    Image* screen = m_stage->captureScreen();
    ASSERT_NE(screen, nullptr);
    Image* captured = Capture::captureScreen(true);
    ASSERT_NE(captured, nullptr);
    // Fatal checks, because the pixel loops below rely on these sizes.
    ASSERT_EQ(captured->getWidth(), 108);
    ASSERT_EQ(captured->getHeight(), 192);

    // Design (100..300, 1000..1200) at 0.1409 pixels a unit: x 14..42, y 141..169.
    EXPECT_TRUE(regionIs(captured, Rect(16, 143, 24, 24), kBlue));
    // The regions stay a pixel or more inside the shapes, away from blended edges: the red half
    // ends at x 54 and this one at 52.
    EXPECT_TRUE(regionIs(captured, Rect(2, 2, 50, 20), kRed));
    EXPECT_TRUE(regionIs(captured, Rect(56, 60, 50, 20), kGreen));
    // The clip: design (400..500, 200..400) red over the green half, then green beside it.
    EXPECT_TRUE(regionIs(captured, Rect(58, 30, 10, 24), kRed));
    // Without clipping the red block would reach x 84 and cover this region, which spans 72..82.
    EXPECT_TRUE(regionIs(captured, Rect(72, 30, 10, 24), kGreen));

    // The same picture as the screen, but for a few edge pixels.
    int differing = 0;
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 108; ++x) {
            Color4B a = pixelUp(screen, x, y);
            // The screen's alpha is left out of the comparison: it is set to the opaque value
            // expected of the captured picture.
            a.a = 255;
            if (!near(a, pixelUp(captured, x, y), 8)) ++differing;
        }
    }
    // One pixel in a hundred may differ: 20736 / 100 gives a limit of 207.
    EXPECT_LE(differing, 108 * 192 / 100);
}

TEST_F(CaptureTest, AreaCaptureAtDesignResolutionStartsAtTheAreasCorner)
{
    engine::Scene* scene = buildScene();
    // A marker 10 units in from the corner of the area captured below: 110 - 100 and 210 - 200 put
    // it at (10, 10) in the image.
    scene->addChild(block(Color4B(0, 0, 255, 255), 110, 210, 10, 10));
    Image* captured = m_stage->captureNode(scene);
    ASSERT_NE(captured, nullptr);
    EXPECT_EQ(captured->getWidth(), 767); // the visible width, 766.7 units
    EXPECT_EQ(captured->getHeight(), 1363);

    // With false one design unit becomes one pixel, so 60 x 40 units give a 60 x 40 image.
    Image* area = Capture::captureNode(scene, Rect(100, 200, 60, 40), false);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->getWidth(), 60);
    ASSERT_EQ(area->getHeight(), 40);
    EXPECT_TRUE(regionIs(area, Rect(10, 10, 10, 10), kBlue));
    EXPECT_TRUE(regionIs(area, Rect(0, 0, 60, 8), kRed));
    // Everything right of the marker is red, so the marker was neither enlarged nor shifted.
    EXPECT_TRUE(regionIs(area, Rect(24, 0, 36, 40), kRed));
}

// The capture moves and scales the node only while it draws it, and says so meanwhile.
TEST_F(CaptureTest, TheNodeIsPutBackAndTheFlagsHoldOnlyDuringTheCapture)
{
    engine::Scene* scene = m_stage->runScene();
    StateProbe* probe = StateProbe::create();
    // Position, anchor and scale all differ from the usual defaults, so a capture that resets them
    // instead of restoring them is noticed.
    probe->setPosition(50, 60);
    probe->setAnchorPoint(Vec2(0.3f, 0.7f));
    probe->setScale(2.0f, 3.0f);
    probe->setContentSize(engine::Size(10, 10));
    scene->addChild(probe);

    struct Case {
        const char* name;
        bool frameSize;
        Rect area;
        float scale;
    };
    const float viewScale = Director::getInstance()->getScaleX();
    const Case cases[] = {
        {"design resolution", false, Rect(20, 30, 64, 32), 1.0f},
        {"screen resolution", true, Rect(20, 30, 64, 32), viewScale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe->draws = 0;
        ASSERT_NE(Capture::captureNode(probe, c.area, c.frameSize), nullptr);
        // Checked before `seen`, which means nothing unless this capture drew the probe, and drew
        // it once.
        ASSERT_EQ(probe->draws, 1);
        EXPECT_TRUE(probe->seen.capturing);
        EXPECT_EQ(probe->seen.frameSize, c.frameSize);
        // The area's corner moves to the image's origin: (20, 30) gives an offset of (-20, -30) at
        // design resolution and about (-2.82, -4.23) at the view scale of 0.1409. The parallax
        // offset is the same distance with the opposite sign.
        EXPECT_TRUE(probe->seen.offset.fuzzyEquals(Vec2(-20 * c.scale, -30 * c.scale), 1e-3f));
        EXPECT_TRUE(
            probe->seen.parallaxOffset.fuzzyEquals(Vec2(20 * c.scale, 30 * c.scale), 1e-3f));
        EXPECT_NEAR(probe->seen.viewScale.x, c.scale, 1e-5f);

        EXPECT_FALSE(Capture::isCapturing());
        // Exact comparisons: the old values must be put back as they were, without rounding from
        // undoing a scale.
        EXPECT_EQ(probe->getPosition(), Vec2(50, 60));
        EXPECT_EQ(probe->getAnchorPoint(), Vec2(0.3f, 0.7f));
        EXPECT_EQ(probe->getScaleX(), 2.0f);
        EXPECT_EQ(probe->getScaleY(), 3.0f);
    }
}

TEST_F(CaptureTest, NothingToCaptureGivesNull)
{
    // Clears earlier messages, so a match at the end comes from the calls below.
    m_stage->clearLog();
    EXPECT_EQ(Capture::captureScreen(true), nullptr); // no running scene
    EXPECT_EQ(Capture::captureNode(nullptr, false), nullptr);
    EXPECT_EQ(Capture::captureNode(engine::Node::create(), Rect(0, 0, 10, -5), false), nullptr);
    EXPECT_TRUE(m_stage->logContains("Capture::"));
}

// A capture of a node that is transparent where nothing is drawn.
TEST_F(CaptureTest, UndrawnPixelsAreTransparent)
{
    m_stage->runScene();
    engine::Node* holder = engine::Node::create();
    // The holder is not added to the running scene, so this also covers capturing a detached node.
    // Its block fills one quarter of the 20 x 20 area.
    holder->addChild(block(Color4B(255, 0, 0, 255), 0, 0, 10, 10));
    Image* captured = Capture::captureNode(holder, Rect(0, 0, 20, 20), false);
    ASSERT_NE(captured, nullptr);
    EXPECT_TRUE(captured->hasPremultipliedAlpha());
    EXPECT_TRUE(regionIs(captured, Rect(0, 0, 10, 10), kRed));
    EXPECT_TRUE(regionIs(captured, Rect(10, 0, 10, 20), kClear));
}

} // namespace
