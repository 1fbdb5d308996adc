#pragma once

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Scene.h"

// The engine for the fuzz targets that build nodes: headless at a small frame size, drawing
// off, the clock in the fuzzer's hands, and one scene kept for every input. Brought up on
// the first call.
namespace fuzzstage {

constexpr float kFrameSec = 1.0f / 60.0f;

inline engine::Scene* scene()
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
        engine::Scene* made = engine::Scene::create();
        made->retain();
        director->runWithScene(made);
        director->mainLoop(kFrameSec);
        return made;
    }();
    return s_scene;
}

inline void stepFrame()
{
    engine::Clock::advanceSeconds(kFrameSec);
    engine::Director::getInstance()->mainLoop(kFrameSec);
}

} // namespace fuzzstage
