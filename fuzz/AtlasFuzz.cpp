// Feeds arbitrary bytes to the text atlas reader, then binds every page to a stand-in texture
// and asks each region for its texture coordinates, as drawing does. The reader touches no
// engine singleton, so nothing else is brought up.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Ref.h"
#include "skeleton/Atlas.h"

namespace {

// Any reference-counted object stands in for a texture.
class StandInTexture : public engine::Ref {};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::unique_ptr<skeleton::Atlas> atlas = skeleton::Atlas::createFromText(text, "pages", &error);
    if (!atlas) return 0;
    auto* texture = new StandInTexture();
    atlas->setTextureResolver([texture](const skeleton::AtlasPage&) {
        return skeleton::TextureInfo{texture, 64, 32};
    });
    atlas->bindTextures();
    float sum = 0.0f;
    for (const auto& region : atlas->getRegions()) {
        const skeleton::RegionUVs uvs = region->getUVs();
        sum += uvs.u + uvs.v + uvs.u2 + uvs.v2;
        if (atlas->findRegion(region->getName()) == nullptr) __builtin_trap();
    }
    atlas.reset(); // the pages release the texture
    texture->release();
    volatile float sink = sum;
    (void)sink;
    return 0;
}
