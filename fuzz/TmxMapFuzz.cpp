// Feeds arbitrary bytes to the tile-map loader: the input is a TMX map, and whatever follows
// a line "--tsx--" in it is written as the external tile set "tiles.tsx" beside it. Layer
// data may be CSV, base64, or base64 of zlib or gzip. The map built is queried cell by cell
// and put on stage for a frame (its tile quads are built as it loads).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TMXTiledMap.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStage.h"

namespace {

constexpr const char* kMapFile = "maps/fuzz.tmx";
constexpr const char* kTilesetFile = "maps/tiles.tsx";
constexpr const char* kSeparator = "\n--tsx--\n";
constexpr int kMostCells = 64; // cells looked at per side

void query(const engine::TMXTiledMap* map)
{
    const engine::Size cells = map->getMapSize();
    const int columns = static_cast<int>(std::min(cells.width, static_cast<float>(kMostCells)));
    const int rows = static_cast<int>(std::min(cells.height, static_cast<float>(kMostCells)));
    for (const std::string& layer : map->getLayerNames()) {
        for (int row = -1; row <= rows; ++row) {
            for (int column = -1; column <= columns; ++column)
                (void)map->getTileGIDAt(layer, column, row);
        }
    }
    (void)map->getProperty("name");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)fuzzstage::scene();
    fuzzfiles::makeRoot("tmx");
    fuzzfiles::writePicture("maps/tiles.png", 32);
    fuzzfiles::writePicture("maps/sub/other.png", 16);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find(kSeparator);
    fuzzfiles::writeText(kMapFile, input.substr(0, split));
    fuzzfiles::writeText(kTilesetFile,
                         split == std::string::npos ? std::string()
                                                    : input.substr(split + std::string(kSeparator).size()));
    if (engine::TMXTiledMap* map = engine::TMXTiledMap::create(kMapFile)) {
        query(map);
        fuzzstage::scene()->addChild(map);
        for (const std::string& layer : map->getLayerNames())
            map->setLayerVisible(layer, true);
        fuzzstage::stepFrame();
        map->removeFromParentAndCleanup(true);
    }
    engine::AutoreleasePool::getInstance()->clear();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    return 0;
}
