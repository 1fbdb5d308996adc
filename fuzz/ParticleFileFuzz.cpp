// Feeds arbitrary bytes to the particle loader as a particle file (a property list, maybe
// with an embedded, compressed picture), then runs the effect for a few frames on stage.
// Embedded pictures are forgotten after every input, so each one is decoded again.
#include <cstddef>
#include <cstdint>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStage.h"

namespace {

constexpr const char* kInputFile = "particles/fuzz.plist";
constexpr int kFramesPerInput = 4;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)fuzzstage::scene();
    fuzzfiles::makeRoot("particle");
    // Pictures a file may name: beside it, and through the content root.
    fuzzfiles::writePicture("particles/star.png", 8);
    fuzzfiles::writePicture("dot.png", 4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfiles::writeFile(kInputFile, data, size);
    if (engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::create(kInputFile)) {
        fuzzstage::scene()->addChild(system);
        for (int i = 0; i < kFramesPerInput; ++i)
            fuzzstage::stepFrame();
        system->stopSystem();
        fuzzstage::stepFrame();
        system->resetSystem();
        fuzzstage::stepFrame();
        system->removeFromParentAndCleanup(true);
    }
    engine::AutoreleasePool::getInstance()->clear();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    return 0;
}
