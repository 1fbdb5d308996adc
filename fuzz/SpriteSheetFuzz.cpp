// Feeds arbitrary bytes to the sprite-sheet loader as a sheet (a property list of frames,
// in any of the sheet formats, naming its picture in its metadata), then makes a sprite of
// every frame it added and draws nothing but their quads' set-up. The frames go again after
// each input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStage.h"

namespace {

constexpr const char* kInputFile = "sheets/fuzz.plist";

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)fuzzstage::scene();
    fuzzfiles::makeRoot("sheet");
    // The picture a sheet's metadata may name beside it ("fuzz.png" is the default one).
    fuzzfiles::writePicture("sheets/fuzz.png", 16);
    fuzzfiles::writePicture("sheets/other.png", 8);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfiles::writeFile(kInputFile, data, size);
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    const engine::ValueMap sheet = engine::FileUtils::getInstance()->getValueMapFromData(
        reinterpret_cast<const char*>(data), size);
    if (frames->addSpriteFramesWithFile(kInputFile)) {
        auto found = sheet.find("frames");
        if (found != sheet.end() && found->second.getType() == engine::Value::Type::Map) {
            for (const auto& entry : found->second.asValueMap()) {
                engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(entry.first);
                if (!sprite) continue;
                fuzzstage::scene()->addChild(sprite);
                sprite->setFlippedX(true);
                sprite->removeFromParentAndCleanup(true);
            }
        }
        fuzzstage::stepFrame();
    }
    frames->removeSpriteFrames();
    engine::AutoreleasePool::getInstance()->clear();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    return 0;
}
