// Feeds arbitrary bytes to the version-1 layout loader as a layout document: builds the
// node tree, plays every animation and runs a few frames, then drops it all again.
#include <cstddef>
#include <cstdint>

#include <rapidjson/document.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTLayerJson1x.h"

namespace {

constexpr float kFrameSec = 1.0f / 60.0f;
constexpr int kFramesPerInput = 3;

// The engine headless at a small frame size, the clock in the fuzzer's hands, one scene
// kept for every input.
engine::Scene* stageScene()
{
    static engine::Scene* s_scene = [] {
        engine::setLogToStandardError(false);
        engine::Clock::useManualTime(true);
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setFrameSize(96.0f, 170.0f);
        director->setDesignResolutionSize(768.0f, 1363.0f, engine::ResolutionPolicy::NoBorder);
        (void)director->getOpenGLView();
        director->setDrawingEnabled(false);
        engine::Scene* scene = engine::Scene::create();
        scene->retain();
        director->runWithScene(scene);
        director->mainLoop(kFrameSec);
        return scene;
    }();
    return s_scene;
}

void stepFrame()
{
    engine::Clock::advanceSeconds(kFrameSec);
    engine::Director::getInstance()->mainLoop(kFrameSec);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::Scene* scene = stageScene();
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), size);
    if (document.HasParseError()) return 0;

    KTLayerJson1x* layer = KTLayerJson1x::createWithJson(document, "fuzz/layout.json");
    if (layer) {
        scene->addChild(layer);
        layer->playAllAnimation(false, true, nullptr, nullptr);
        for (int i = 0; i < kFramesPerInput; ++i)
            stepFrame();
        layer->stopAllAnimation();
        layer->removeFromParent();
    }
    stepFrame(); // drains the autorelease pool: this input's nodes go
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
