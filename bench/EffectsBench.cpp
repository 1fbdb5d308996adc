// The effect sprites and the 3D sprite. Creating effect sprites after the first costs no
// program compile (the program is shared by name); a frame of many blur sprites shows the
// per-draw cost of their own uniforms; posing and skinning the content pipeline's figure is
// the 3D sprite's work each animated frame.
#include <benchmark/benchmark.h>

#include "engine/3d/Animation3D.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Scene.h"
#include "framework/effects/KTSpriteShaderBlur.h"

namespace {

// Both made by the content build (the release build's content root).
constexpr const char* kFigure = "3d/figure.gltf";
constexpr const char* kPicture = "debug/effects_picture.png";

bool startDirector(benchmark::State& state, bool drawing)
{
    engine::Clock::useManualTime(true);
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setFrameSize(1080, 1920);
    director->setDesignResolutionSize(768, 1363, engine::ResolutionPolicy::NoBorder);
    director->setDrawingEnabled(drawing);
    if (!director->getOpenGLView()) {
        state.SkipWithError("no OpenGL ES 2");
        return false;
    }
    return true;
}

void stopDirector()
{
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::getInstance()->clear();
}

// One blur sprite made (and dropped) per iteration; the program was compiled before.
void BM_CreateBlurSprite(benchmark::State& state)
{
    if (!startDirector(state, false)) return;
    if (!KTSpriteShaderBlur::create(kPicture)) { // compiles the shared program
        state.SkipWithError("no picture (build the content root first)");
        stopDirector();
        return;
    }
    for (auto _ : state) {
        auto* sprite = KTSpriteShaderBlur::create(kPicture);
        benchmark::DoNotOptimize(sprite);
        engine::AutoreleasePool::getInstance()->clear();
    }
    stopDirector();
}

// A drawn frame of `n` blur sprites of radius 1 (each with its own uniforms).
void BM_FrameOfBlurSprites(benchmark::State& state)
{
    if (!startDirector(state, true)) return;
    engine::Scene* scene = engine::Scene::create();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto* sprite = KTSpriteShaderBlur::create(kPicture);
        if (!sprite) {
            state.SkipWithError("no picture (build the content root first)");
            stopDirector();
            return;
        }
        sprite->setBlurRadius(1.0f + static_cast<float>(i % 3));
        sprite->setPosition(static_cast<float>(i * 37 % 768), static_cast<float>(i * 53 % 1363));
        scene->addChild(sprite);
    }
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(scene);
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        engine::Clock::advanceSeconds(dt);
        director->mainLoop(dt);
    }
    stopDirector();
}

// Posing the figure at a new time and placing its vertices (skinning on the CPU).
void BM_PoseAndSkinFigure(benchmark::State& state)
{
    if (!startDirector(state, false)) return;
    engine::Sprite3D* figure = engine::Sprite3D::create(kFigure);
    engine::Animation3D* wave = engine::Animation3D::create(kFigure, "wave");
    if (!figure || !wave) {
        state.SkipWithError("no figure (build the content root first)");
        stopDirector();
        return;
    }
    figure->retain();
    wave->retain();
    float time = 0.0f;
    for (auto _ : state) {
        time = time > 2.0f ? 0.0f : time + 1.0f / 60.0f;
        wave->apply(time, figure->getPose());
        benchmark::DoNotOptimize(figure->getAABB());
    }
    wave->release();
    figure->release();
    stopDirector();
}

BENCHMARK(BM_CreateBlurSprite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameOfBlurSprites)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoseAndSkinFigure)->Unit(benchmark::kMicrosecond);

} // namespace
