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
#include "fuzz/FuzzStage.h"

namespace {

constexpr int kFramesPerInput = 3;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::Scene* scene = fuzzstage::scene();
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), size);
    if (document.HasParseError()) return 0;

    KTLayerJson1x* layer = KTLayerJson1x::createWithJson(document, "fuzz/layout.json");
    if (layer) {
        scene->addChild(layer);
        layer->playAllAnimation(false, true, nullptr, nullptr);
        for (int i = 0; i < kFramesPerInput; ++i)
            fuzzstage::stepFrame();
        layer->stopAllAnimation();
        layer->removeFromParent();
    }
    fuzzstage::stepFrame(); // drains the autorelease pool: this input's nodes go
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
