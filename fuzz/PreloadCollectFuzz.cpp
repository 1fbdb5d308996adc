// Feeds arbitrary bytes to the preloader's collectors: as a layout document of either
// version and as atlas text. The collectors run on worker threads in the game, so any
// crash, leak or undefined behaviour here would end the process mid-load.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "framework/layout/KTLayerJson1x.h"
#include "framework/layout/KTLayerJson2x.h"
#include "framework/layout/KTLayerJsonPreload.h"

namespace {

std::filesystem::path s_root; // the content root of this run, removed at exit

void removeRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_root, ignored);
}

void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

} // namespace

// A content root of a few files, so that names in the input can resolve: pictures are only
// tested for existence, atlas files are read.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::setLogToStandardError(false);
    std::error_code ignored;
    const std::filesystem::path root = std::filesystem::temp_directory_path(ignored) /
                                       ("kt-fuzz-preload-" + std::to_string(::getpid()));
    s_root = root;
    std::atexit(removeRoot);
    writeFile(root / "pics/a.png", "picture");
    writeFile(root / "json/ui.png", "picture");
    writeFile(root / "spine/hero.png", "picture");
    writeFile(root / "spine/hero.atlas", "\nhero.png\nsize: 4, 4\n\nhero2.png\n");
    engine::FileUtils::getInstance()->setContentRoot(root.string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    if (!document.HasParseError()) {
        PreloadJsonResourceInfo version2;
        version2.requestFile = "json/fuzz.json";
        KTLayerJson2x::parseJsonPreloadRoot(&version2, document);

        PreloadJsonResourceInfo version1;
        version1.requestFile = "json/fuzz.json";
        KTLayerJson1x::parseJsonPreloadRoot(&version1, document);
    }

    PreloadJsonResourceInfo atlas;
    KTLayerJsonPreload::collectAtlasPages(text, "spine/", &atlas);
    return 0;
}
