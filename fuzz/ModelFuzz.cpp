// Feeds arbitrary bytes to the model reader as a file: "models/fuzz.glb" when they start
// like the binary glTF container, else "models/fuzz.gltf" (the importer may still take them
// for another format by their content). A model read becomes a 3D sprite on stage for a
// frame; each of its animations is applied at its start, middle and end, and the box of the
// skinned meshes is worked out after each.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/3d/Animation3D.h"
#include "engine/3d/ModelData.h"
#include "engine/3d/Sprite3D.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStage.h"

namespace {

void animate(engine::Sprite3D* sprite)
{
    const std::shared_ptr<const engine::ModelData>& model = sprite->getModel();
    for (const engine::ModelAnimation& animation : model->animations) {
        engine::Animation3D* made = engine::Animation3D::create(model, animation.name);
        if (!made) continue;
        for (float share : {0.0f, 0.5f, 1.0f}) {
            made->apply(made->getDuration() * share, sprite->getPose());
            (void)sprite->getAABB();
        }
    }
}

} // namespace

// The importer leaks what it has allocated when it gives up on a broken file (a buffer whose
// base64 is cut, for one: fuzz/reproducers/model/). Those leaks lie inside the library and
// are left to it; a leak with no frame of the library in its stack still fails the run.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libassimp.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)fuzzstage::scene();
    fuzzfiles::makeRoot("model");
    fuzzfiles::writePicture("models/skin.png", 8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    const std::string file = binary ? "models/fuzz.glb" : "models/fuzz.gltf";
    fuzzfiles::writeFile(file, data, size);
    if (engine::Sprite3D* sprite = engine::Sprite3D::create(file)) {
        (void)sprite->getAABB();
        fuzzstage::scene()->addChild(sprite);
        fuzzstage::stepFrame();
        animate(sprite);
        (void)sprite->getBoundingBox();
        sprite->removeFromParentAndCleanup(true);
    }
    engine::AutoreleasePool::getInstance()->clear();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    return 0;
}
