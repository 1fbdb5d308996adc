// What a version-1 layout file needs before it is built: sheet or node pictures and
// skeletons. Pure walks over the parsed document, run on the preloader's workers: no engine
// node, texture or director is touched; only the file utilities (locked) and the log.

#include "framework/layout/KTLayerJson1x.h"

#include <string>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "framework/layout/KTLayerJsonPreload.h"

namespace {

constexpr const char* kOperation = "KTLayerJson1x::parseJsonPreloadNode";

// The "path" of the file reference under `key` of the options; "" when absent.
std::string filePathOf(const rapidjson::Value& options, const char* key)
{
    const rapidjson::Value* reference = KTLayerJson::Json_getObject(options, key);
    return reference ? KTLayerJson::Json_getString(*reference, "path") : std::string();
}

void collectBitmapFont(const rapidjson::Value& options, PreloadJsonResourceInfo* resources)
{
    const std::string fontFile = filePathOf(options, "fileNameData");
    if (fontFile.empty()) return;
    const std::string picture = KTLayerJson::replaceExtension(fontFile, ".fnt", ".png");
    if (picture.empty()) {
        engine::logDebug(kOperation, "bitmap font without .fnt, no picture: " + fontFile);
        return;
    }
    resources->addImage(picture);
}

// The skeleton node's files sit in a JSON document held as a string.
void collectSkeleton(const rapidjson::Value& options, PreloadJsonResourceInfo* resources)
{
    const std::string text = KTLayerJson::Json_getString(options, "customProperty");
    if (text.empty()) return;
    rapidjson::Document property;
    property.Parse(text.data(), text.size());
    if (property.HasParseError()) return;
    const std::string jsonFile = KTLayerJson::Json_getString(property, "JsonFile");
    const std::string atlasFile = KTLayerJson::Json_getString(property, "AtlasFile");
    KTLayerJsonPreload::parseAtlasFile(atlasFile, resources);
    resources->addSkeleton(jsonFile, atlasFile);
}

} // namespace

void KTLayerJson1x::parseJsonPreloadRoot(PreloadJsonResourceInfo* resources,
                                         const rapidjson::Value& json)
{
    if (!resources) return;
    // With sprite sheets the nodes name sheet frames, not files: the sheet pictures are what
    // to load, and the tree is walked for its skeletons only.
    const rapidjson::Value* sheets = Json_getArray(json, "textures");
    const rapidjson::Value* pictures = Json_getArray(json, "texturesPng");
    const bool sheetMode = sheets && pictures && pictures->Size() > 0 &&
                           sheets->Size() == pictures->Size();
    if (sheetMode) {
        const std::string folder = KTLayerJsonPreload::directoryOf(resources->requestFile);
        for (const rapidjson::Value& picture : pictures->GetArray()) {
            if (picture.IsString() && picture.GetStringLength() > 0)
                resources->addImage(folder + picture.GetString());
        }
    }
    if (const rapidjson::Value* tree = Json_getObject(json, "widgetTree"))
        parseJsonPreloadNode(*tree, resources, sheetMode);
}

void KTLayerJson1x::parseJsonPreloadNode(const rapidjson::Value& json,
                                         PreloadJsonResourceInfo* resources, bool sheetsOnly)
{
    if (!resources || !json.IsObject()) return;

    // The node's own "classname" decides, as it does when the node is built.
    const JsonNodeType type = typeOfClassname(Json_getString(json, "classname"));
    if (const rapidjson::Value* options = Json_getObject(json, "options")) {
        switch (type) {
        case JsonNodeType::Sprite: // "ImageView"
        case JsonNodeType::ImageView:
            if (!sheetsOnly) resources->addImage(filePathOf(*options, "fileNameData"));
            break;
        case JsonNodeType::BMFont:
            if (!sheetsOnly) collectBitmapFont(*options, resources);
            break;
        case JsonNodeType::Button:
            if (sheetsOnly) break;
            resources->addImage(filePathOf(*options, "normalData"));
            resources->addImage(filePathOf(*options, "pressedData"));
            resources->addImage(filePathOf(*options, "disabledData"));
            break;
        case JsonNodeType::Skeleton:
            collectSkeleton(*options, resources);
            break;
        case JsonNodeType::None:
        case JsonNodeType::Layer:
        case JsonNodeType::Label:
        case JsonNodeType::ScrollView:
        case JsonNodeType::ListView:
        case JsonNodeType::PageView:
        case JsonNodeType::Particle:
        case JsonNodeType::ProjectNode:
        case JsonNodeType::GameMap:
            break;
        }
    }

    const rapidjson::Value* children = Json_getArray(json, "children");
    if (!children) return;
    for (const rapidjson::Value& child : children->GetArray())
        parseJsonPreloadNode(child, resources, sheetsOnly);
}
