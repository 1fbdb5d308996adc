#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/director/Director.h"
#include "engine/render/Capture.h"
#include "engine/render/FontFreeType.h"
#include "engine/render/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/DrawStage.h"
#include "tests/support/TestStage.h"

// Free and relative particles keep the place they were born in outside their emitter. A
// capture draws the captured node scaled by the view scale and moved to the picture's
// corner for the time of its drawing only; the particles must come out beside their
// emitter there, as they do on the screen, and not left behind by that move.

namespace {

using namespace engine;
using drawtest::pixelUp;
using test::TestStage;

// Bounds, in pixels with y up, of what `accept` takes in an image.
struct InkBox {
    int count = 0;
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
    double sumX = 0.0, sumY = 0.0;

    [[nodiscard]] float midX() const { return (minX + maxX + 1) * 0.5f; }
    [[nodiscard]] float centroidX() const { return static_cast<float>(sumX / count) + 0.5f; }
    [[nodiscard]] float centroidY() const { return static_cast<float>(sumY / count) + 0.5f; }
};

template <typename Accept> InkBox inkOf(const Image* image, Accept accept)
{
    InkBox box;
    for (int y = 0; y < image->getHeight(); ++y) {
        for (int x = 0; x < image->getWidth(); ++x) {
            if (!accept(pixelUp(image, x, y))) continue;
            if (box.count == 0) box.minX = box.maxX = x, box.minY = box.maxY = y;
            box.minX = std::min(box.minX, x), box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y), box.maxY = std::max(box.maxY, y);
            box.sumX += x, box.sumY += y;
            ++box.count;
        }
    }
    return box;
}

// The particles are white; the sprite red and the label green do not count.
bool isWhite(const Color4B& c)
{
    return std::min({c.r, c.g, c.b}) > 60;
}

// A white fountain without variance: straight up from the emitter, falling back.
constexpr float kSpeed = 380.0f;
constexpr float kGravity = 420.0f;
constexpr float kStartSize = 28.0f;

ParticleSettings fountain()
{
    ParticleSettings s;
    s.totalParticles = 10;
    s.life = 1.6f;
    s.angle = 90.0f;
    s.speed = kSpeed;
    s.gravity = Vec2(0.0f, -kGravity);
    s.startSize = kStartSize;
    s.endSize = 6.0f;
    s.startColorVar = Color4F::TRANSPARENT;
    s.endColorVar = Color4F::TRANSPARENT;
    return s;
}

// One still 8-unit white particle a second, living 10 s.
ParticleSettings stillDots(ParticlePositionType type)
{
    ParticleSettings s;
    s.positionType = type;
    s.totalParticles = 10;
    s.life = 10.0f;
    s.startSize = 8.0f;
    s.endSize = 8.0f;
    s.startColorVar = Color4F::TRANSPARENT;
    s.endColorVar = Color4F::TRANSPARENT;
    return s;
}

// The phone's 1080 x 1920 screen at a tenth: 0.14 pixels a design unit.
class ParticleCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ParticleSystem::setRandomSeed(7);
        m_stage = std::make_unique<TestStage>(108, 192, TestStage::Drawing::On);
        if (!Director::getInstance()->getOpenGLView()) GTEST_SKIP() << "no GL on this machine";
        m_scene = m_stage->runScene();
    }
    void TearDown() override { m_stage.reset(); }

    std::unique_ptr<TestStage> m_stage;
    Scene* m_scene = nullptr;
};

TEST_F(ParticleCapture, FreeFountainRisesFromItsEmitterOnTheScreenAndInCaptures)
{
    const Vec2 emitter(537.0f, 272.0f);
    ParticleSystemQuad* system = ParticleSystemQuad::createWithSettings(fountain());
    ASSERT_NE(system, nullptr);
    system->setPosition(emitter);
    m_scene->addChild(system);
    // Beside it a sprite and a label, which draw through their transform alone.
    Sprite* sprite = Sprite::createWithTexture(
        drawtest::makeTexture(2, 2, std::vector<Color4B>(4, drawtest::kRed)));
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(60.0f);
    sprite->setPosition(200.0f, 900.0f);
    m_scene->addChild(sprite);
    Label* label = Label::createWithTTF("Hi", FontFreeType::getDefaultFontFile(), 160.0f);
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(0, 255, 0, 255));
    label->setPosition(560.0f, 1100.0f);
    m_scene->addChild(label);
    m_stage->stepFrames(50);
    ASSERT_GE(system->getParticleCount(), 4u);

    Director* director = Director::getInstance();
    const float viewScale = director->getScaleX();
    const Vec2 visibleOrigin = director->getVisibleOrigin();
    Image* screen = m_stage->captureScreen();
    ASSERT_NE(screen, nullptr);
    Image* atScreenSize = Capture::captureScreen(true);
    Image* atDesignSize = Capture::captureScreen(false);
    ASSERT_TRUE(atScreenSize && atDesignSize);
    ASSERT_EQ(atScreenSize->getWidth(), 108);
    ASSERT_EQ(atScreenSize->getHeight(), 192);

    // Each picture starts at the visible origin; `scale` pixels a unit.
    struct Case {
        const char* name;
        const Image* image;
        float scale;
    };
    const Case cases[] = {
        {"the screen", screen, viewScale},
        {"a capture at screen resolution", atScreenSize, viewScale},
        {"a capture at design resolution", atDesignSize, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec2 at = (emitter - visibleOrigin) * c.scale;
        const float half = kStartSize * 0.5f * c.scale;
        const float highest = kSpeed * kSpeed / (2.0f * kGravity) * c.scale;
        const InkBox ink = inkOf(c.image, isWhite);
        if (ink.count == 0) {
            ADD_FAILURE() << "no particle in the picture";
            continue;
        }
        // In the emitter's column, no wider than the largest particle...
        EXPECT_NEAR(ink.midX(), at.x, 1.5f);
        EXPECT_LE(ink.maxX - ink.minX + 1, 2.0f * half + 2.0f);
        // ...from the emitter up to the top of the throw.
        EXPECT_NEAR(ink.minY, at.y, half + 1.5f);
        EXPECT_LE(ink.maxY, at.y + highest + half + 1.5f);
    }

    // The sprite and the label are where the screen shows them.
    const Vec2 spriteAt = (Vec2(200.0f, 900.0f) - visibleOrigin) * viewScale;
    for (const Image* image : {screen, atScreenSize}) {
        EXPECT_TRUE(drawtest::regionIs(image, Rect(spriteAt.x - 2, spriteAt.y - 2, 4, 4),
                                       drawtest::kRed, 8));
    }
    auto isGreen = [](const Color4B& c) { return c.g > 120 && c.r < 60 && c.b < 60; };
    const InkBox onScreen = inkOf(screen, isGreen);
    const InkBox captured = inkOf(atScreenSize, isGreen);
    ASSERT_GT(onScreen.count, 0) << "no label on the screen";
    EXPECT_NEAR(captured.centroidX(), onScreen.centroidX(), 1.0f);
    EXPECT_NEAR(captured.centroidY(), onScreen.centroidY(), 1.0f);
    EXPECT_NEAR(onScreen.centroidX(), (560.0f - visibleOrigin.x) * viewScale, 3.0f);

    // And the capture is the screen, but for a few edge pixels.
    int differing = 0;
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 108; ++x) {
            // The screen is opaque; the capture is transparent where nothing was drawn.
            Color4B a = pixelUp(screen, x, y);
            Color4B b = pixelUp(atScreenSize, x, y);
            a.a = b.a = 255;
            if (!drawtest::near(a, b, 8)) ++differing;
        }
    }
    EXPECT_LE(differing, 108 * 192 / 100);
}

TEST_F(ParticleCapture, CapturedHolderOrEmitterShowsTheParticlesAtTheEmitter)
{
    // A holder at (300, 600) with the emitter at (10, 5) in it. The capture's area is in the
    // captured node's units and puts the emitter at (40, 20) of an 80 x 140 picture.
    struct Case {
        const char* name;
        ParticlePositionType type;
        bool captureEmitter; // otherwise the holder
    };
    const Case cases[] = {
        {"free, holder captured", ParticlePositionType::Free, false},
        {"free, emitter captured", ParticlePositionType::Free, true},
        {"relative, holder captured", ParticlePositionType::Relative, false},
        {"relative, emitter captured", ParticlePositionType::Relative, true},
        {"grouped, holder captured", ParticlePositionType::Grouped, false},
        {"grouped, emitter captured", ParticlePositionType::Grouped, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* holder = Node::create();
        holder->setPosition(300.0f, 600.0f);
        ParticleSystemQuad* system = ParticleSystemQuad::createWithSettings(
            stillDots(c.type),
            drawtest::makeTexture(2, 2, std::vector<Color4B>(4, drawtest::kWhite)));
        ASSERT_NE(system, nullptr);
        system->setPosition(10.0f, 5.0f);
        holder->addChild(system);
        m_scene->addChild(holder);
        m_stage->stepSeconds(1.1f); // the first particle is born after 1 s
        ASSERT_EQ(system->getParticleCount(), 1u);

        Image* picture = c.captureEmitter
                             ? Capture::captureNode(system, Rect(-40, -20, 80, 140), false)
                             : Capture::captureNode(holder, Rect(-30, -15, 80, 140), false);
        ASSERT_NE(picture, nullptr);
        const InkBox ink = inkOf(picture, isWhite);
        EXPECT_GT(ink.count, 0) << "the particle is outside the picture";
        if (ink.count > 0) {
            EXPECT_NEAR(ink.centroidX(), 40.0f, 1.0f);
            EXPECT_NEAR(ink.centroidY(), 20.0f, 1.0f);
            EXPECT_NEAR(ink.maxX - ink.minX + 1, 8, 1);
        }
        holder->removeFromParent();
    }
}

} // namespace
