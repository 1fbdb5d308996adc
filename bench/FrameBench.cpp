// Frame time of the drawing path: a full frame of the headless 1080 x 1920 screen with a
// background and a number of sprites, batched (one texture) or not (a texture each).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

engine::Texture2D* solidTexture(uint8_t shade)
{
    // Four bytes a pixel, 16384 in all, each set to shade. The fourth channel gets it too, so
    // shade 200 is a partly transparent grey.
    std::vector<uint8_t> pixels(64 * 64 * 4, shade);
    return engine::Texture2D::createWithData(pixels.data(), 64, 64);
}

// Builds the whole scene before the timed loop, so only the clock step and mainLoop are measured.
void runFrames(benchmark::State& state, bool shareTexture)
{
    engine::Clock::useManualTime(true);
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setFrameSize(1080, 1920);
    director->setDesignResolutionSize(768, 1363, engine::ResolutionPolicy::NoBorder);
    director->setDrawingEnabled(true);
    // Checked before any texture is created; the early return leaves the timed loop unrun.
    if (!director->getOpenGLView()) {
        state.SkipWithError("no OpenGL ES 2");
        return;
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B(40, 80, 160, 255)));
    engine::Texture2D* shared = solidTexture(200);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        // Only the chosen branch runs, so the shared case creates no texture per sprite. In the
        // other case each call makes a new one, even where shades repeat after 255 sprites.
        auto* sprite = engine::Sprite::createWithTexture(shareTexture ? shared : solidTexture(i % 255));
        // Spreads the sprites repeatably within the design size: sprite 30 lands at 342, 227.
        sprite->setPosition(static_cast<float>(i * 37 % 768), static_cast<float>(i * 53 % 1363));
        scene->addChild(sprite);
    }
    director->runWithScene(scene);
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        // The manual clock moves by the same step that mainLoop receives, so both agree on the
        // time.
        engine::Clock::advanceSeconds(dt);
        director->mainLoop(dt);
    }
    director->reset();
    engine::AutoreleasePool::getInstance()->clear();
}

void BM_FrameSharedTexture(benchmark::State& state) { runFrames(state, true); }
void BM_FrameTextureEach(benchmark::State& state) { runFrames(state, false); }

// Each Arg is the sprite count that runFrames reads through range(0).
BENCHMARK(BM_FrameSharedTexture)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameTextureEach)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
