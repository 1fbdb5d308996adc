/*
 * Draws scenes through a test stage with a real GL view and compares pixels, covering fades,
 * cropping, render textures, cache purging and viewport restoring. Each test calls start with its
 * own screen size and drawing mode, skips itself if no GL view came up, then sets the design size
 * if it needs one, runs a scene and steps frames. The director, frame cache and texture cache are
 * singletons shared by the tests, so TearDown drops the stage first and then empties both caches.
 */
#include <gtest/gtest.h>

#include <memory>
#include <new>

#include "engine/director/Director.h"
#include "engine/director/TransitionFade.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/DrawStage.h"
#include "tests/support/TestStage.h"

namespace {

using drawtest::kBlack;
using drawtest::kGreen;
using drawtest::kRed;
using drawtest::kWhite;
using drawtest::near;
using drawtest::pixelUp;
using drawtest::regionIs;
using engine::Color4B;
using engine::Director;
using engine::Image;
using engine::LayerColor;
using engine::Rect;
using engine::RenderTexture;
using engine::Scene;
using engine::Size;
using engine::Vec2;
using test::TestStage;

Scene* sceneOf(const Color4B& color)
{
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(color));
    return scene;
}

// A frame with alpha forced opaque, as a screen shows it.
Image* screenOf(const TestStage& stage)
{
    // With drawing off there is no screen to capture and this is null.
    Image* frame = stage.captureScreen();
    if (!frame) return nullptr;
    uint8_t* data = frame->getData();
    // Pixels are four bytes with alpha last, so the walk starts at byte 3. The captured image is
    // changed in place.
    for (size_t i = 3; i < frame->getDataLength(); i += 4)
        data[i] = 255;
    return frame;
}

class DirectorDrawing : public ::testing::Test {
protected:
    void start(int width, int height, TestStage::Drawing drawing)
    {
        m_stage = std::make_unique<TestStage>(width, height, drawing);
        // Read after the stage is built, because the stage is what brings up the view.
        m_hasGL = Director::getInstance()->getOpenGLView() != nullptr;
    }
    void TearDown() override
    {
        // The stage goes first so that its scene lets go of sprites, then frames before textures,
        // since a frame holds its texture.
        m_stage.reset();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
    }

    std::unique_ptr<TestStage> m_stage;
    bool m_hasGL = false;
};

// Red scene to green scene over a one-second fade through black.
TEST_F(DirectorDrawing, FadeDarkensToBlackAtItsMiddleAndEndsOnTheNewScene)
{
    start(24, 42, TestStage::Drawing::On);
    if (!m_hasGL) GTEST_SKIP() << "no GL on this machine";
    Director* director = Director::getInstance();
    // Design and screen sizes match, so one design unit is one pixel and the whole screen can be
    // compared.
    director->setDesignResolutionSize(24, 42, engine::ResolutionPolicy::NoBorder);
    m_stage->runScene(sceneOf(Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(regionIs(screenOf(*m_stage), Rect(0, 0, 24, 42), kRed));

    Scene* next = sceneOf(Color4B(0, 255, 0, 255));
    director->replaceScene(engine::TransitionFade::create(1.0f, next));
    m_stage->stepFrame(); // the fade takes over; it counts from the next frame
    EXPECT_TRUE(regionIs(screenOf(*m_stage), Rect(0, 0, 24, 42), kRed));

    struct Step {
        const char* name;
        float seconds;
        Color4B expected;
        int tolerance;
    };
    // Each step adds to the ones before, so the checks fall at 0.25, 0.5, 0.75 and 1 second. The
    // black cover grows over the first half second: at 0.25 s it is half opaque, leaving about 128
    // of 255. The half-lit steps allow a wider tolerance because they catch a colour in
    // mid-change.
    const Step steps[] = {
        {"a quarter in: the old scene half dark", 0.25f, Color4B(128, 0, 0, 255), 6},
        {"the middle: black", 0.25f, kBlack, 3},
        {"three quarters: the new scene half lit", 0.25f, Color4B(0, 128, 0, 255), 6},
        {"the end: the new scene", 0.25f, kGreen, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        m_stage->stepSeconds(s.seconds);
        EXPECT_TRUE(regionIs(screenOf(*m_stage), Rect(0, 0, 24, 42), s.expected, s.tolerance));
    }
    // By now the fade has handed over to the scene it carried; the extra frame checks that this
    // scene looks the same when drawn on its own.
    EXPECT_EQ(director->getRunningScene(), next);
    m_stage->stepFrame();
    EXPECT_TRUE(regionIs(screenOf(*m_stage), Rect(0, 0, 24, 42), kGreen));
}

// Design 50 x 100 on a 100 x 100 screen, no border: scale 2, the viewport starts 50 pixels
// below the screen, and the visible design rows are 25..75.
TEST_F(DirectorDrawing, NoBorderProjectionCropsTheDesignAreaEvenly)
{
    start(100, 100, TestStage::Drawing::On);
    if (!m_hasGL) GTEST_SKIP() << "no GL on this machine";
    Director* director = Director::getInstance();
    director->setDesignResolutionSize(50, 100, engine::ResolutionPolicy::NoBorder);
    // No border takes the larger of 100/50 and 100/100. The 100 design rows then need 200 pixels,
    // and (100 - 200) / 2 puts the start at -50.
    ASSERT_EQ(director->getViewportRect(), Rect(0, -50, 100, 200));
    Scene* scene = Scene::create();
    LayerColor* lower = LayerColor::create(Color4B(255, 0, 0, 255), 50, 50);
    LayerColor* upper = LayerColor::create(Color4B(0, 255, 0, 255), 50, 50);
    upper->setPosition(0, 50);
    engine::Sprite* corner = engine::Sprite::create();
    // A sprite with no texture draws as a white block; 5 design units become 10 pixels.
    corner->setTextureRect(Rect(0, 0, 5, 5));
    corner->setAnchorPoint(Vec2::ZERO);
    // The visible origin is (0, 25), so the block should sit exactly in the screen's lower left
    // corner.
    corner->setPosition(director->getVisibleOrigin());
    scene->addChild(lower);
    scene->addChild(upper);
    scene->addChild(corner);
    m_stage->runScene(scene);

    Image* frame = screenOf(*m_stage);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getWidth(), 100);
    // The checked areas stay a pixel or more inside the colour borders. The block covers pixels
    // 0..10 and is checked at 1..9; the red area starts at x 12 to stay clear of it.
    EXPECT_TRUE(regionIs(frame, Rect(1, 1, 8, 8), kWhite));     // the visible origin at (0, 0)
    EXPECT_TRUE(regionIs(frame, Rect(12, 1, 86, 48), kRed));    // design rows 25..50
    EXPECT_TRUE(regionIs(frame, Rect(0, 51, 100, 48), kGreen)); // design rows 50..75
}

// A node that paints into a render texture while it is visited, as the face model does.
class PaintingNode : public engine::Node {
public:
    static PaintingNode* create(RenderTexture* target)
    {
        // The target is stored and retained only after init succeeds, so a node that fails here is
        // released with a null target and its destructor has nothing to give back.
        auto* node = new (std::nothrow) PaintingNode();
        if (node && node->init()) {
            node->m_target = target;
            target->retain();
            node->autorelease();
            return node;
        }
        if (node) node->release();
        return nullptr;
    }
    using engine::Node::visit;
    void visit(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override
    {
        // A new brush is made on every visit and left to the pool. At 4 x 4 from the origin it
        // covers one quarter of the 8 x 8 target, so the rest shows whether anything spilled over.
        engine::Sprite* brush = engine::Sprite::create();
        brush->setTextureRect(Rect(0, 0, 4, 4));
        brush->setAnchorPoint(Vec2::ZERO);
        // What is visited between begin and end goes into the target rather than the screen.
        m_target->begin();
        brush->visit();
        m_target->end();
        engine::Node::visit(renderer, transform, flags);
    }

protected:
    ~PaintingNode() override
    {
        if (m_target) m_target->release();
    }

private:
    RenderTexture* m_target = nullptr;
};

// Without drawing the screen stays a 1 x 1 surface, yet render textures drawn during the
// visit or in a scheduled callback get their pixels.
TEST_F(DirectorDrawing, WithDrawingOffRenderTexturesStillGetTheirPixels)
{
    start(1080, 1920, TestStage::Drawing::Off);
    if (!m_hasGL) GTEST_SKIP() << "no GL on this machine";
    Director* director = Director::getInstance();
    EXPECT_FALSE(director->isDrawingEnabled());
    // The size asked for was 1080 x 1920, but without drawing the view is kept at one pixel.
    EXPECT_EQ(director->getOpenGLView()->getFrameSize(), Size(1, 1));

    RenderTexture* duringVisit = RenderTexture::create(8, 8);
    RenderTexture* inCallback = RenderTexture::create(8, 8);
    ASSERT_TRUE(duringVisit && inCallback);
    Scene* scene = Scene::create();
    scene->addChild(PaintingNode::create(duringVisit));
    scene->addChild(inCallback);
    scene->scheduleOnce(
        [inCallback](float) {
            // The clear alone must reach the texture, with nothing drawn between begin and end.
            inCallback->beginWithClear(0, 1, 0, 1);
            inCallback->end();
        },
        0.0f, "paint");
    m_stage->runScene(scene);
    // A second frame, so that both the visit and the scheduled callback have had their turn.
    m_stage->stepFrame();

    EXPECT_EQ(m_stage->captureScreen(), nullptr);
    Image* painted = duringVisit->newImage(true);
    Image* cleared = inCallback->newImage(true);
    ASSERT_TRUE(painted && cleared);
    // Tolerance is zero because the colours are written straight into the texture, without scaling
    // or blending with a background.
    EXPECT_TRUE(regionIs(painted, Rect(0, 0, 4, 4), kWhite, 0));
    // The right half was not painted and must still be fully transparent.
    EXPECT_TRUE(regionIs(painted, Rect(4, 0, 4, 8), Color4B(0, 0, 0, 0), 0));
    EXPECT_TRUE(regionIs(cleared, Rect(0, 0, 8, 8), kGreen, 0));
    // Images from newImage belong to the caller, who has to release them.
    painted->release();
    cleared->release();

    // Switching drawing on gives the screen the frame size.
    director->setDrawingEnabled(true);
    EXPECT_EQ(director->getOpenGLView()->getFrameSize(), Size(1080, 1920));
    director->setDrawingEnabled(false);
    EXPECT_EQ(director->getOpenGLView()->getFrameSize(), Size(1, 1));
}

// Frames hold their textures, so the purge drops unused frames before unused textures.
TEST_F(DirectorDrawing, PurgeDropsUnusedFramesAndTexturesAndKeepsWhatIsShown)
{
    start(64, 64, TestStage::Drawing::Off);
    if (!m_hasGL) GTEST_SKIP() << "no GL on this machine";
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    const uint8_t texel[4] = {255, 255, 255, 255};
    // One image under three keys gives three textures with different holders: a cached frame, a
    // live sprite, and nobody but the cache.
    Image* image = Image::createWithRawData(1, 1, texel);
    engine::Texture2D* framed = cache->addImage(image, "framed");
    engine::Texture2D* shown = cache->addImage(image, "shown");
    cache->addImage(image, "loose");
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::create(framed, Rect(0, 0, 1, 1)), "frame");
    engine::Sprite* sprite = engine::Sprite::createWithTexture(shown);
    // The sprite is in no scene, so without this the next frame's pool drain would free it and
    // "shown" would count as unused.
    sprite->retain();
    m_stage->stepFrame(); // the pool lets go of what was made above

    Director::getInstance()->purgeCachedData();
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("frame"), nullptr);
    // This texture can go only once its frame is gone; purging textures first would leave it in
    // the cache.
    EXPECT_EQ(cache->getTextureForKey("framed"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("loose"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("shown"), shown);
    sprite->release();
}

// A clip that moved the viewport gives back the viewport of the target it draws into.
TEST_F(DirectorDrawing, ViewportResetReturnsToTheOpenTargetsViewport)
{
    start(64, 64, TestStage::Drawing::On);
    if (!m_hasGL) GTEST_SKIP() << "no GL on this machine";
    Director* director = Director::getInstance();
    RenderTexture* target = RenderTexture::create(16, 8);
    ASSERT_NE(target, nullptr);
    target->setQueueRenderMode(false);
    target->begin();
    // A size that matches neither the 64 x 64 screen nor the 16 x 8 target, so the check below
    // shows which one was restored.
    director->getRenderer()->setViewport(Rect(0, 0, 33, 33));
    director->setViewport();
    EXPECT_EQ(director->getRenderer()->getViewport(), Rect(0, 0, 16, 8));
    target->end();
}

} // namespace
