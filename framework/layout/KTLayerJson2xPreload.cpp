// What a version-2 layout file needs before it is built: pictures, skeletons and nested
// layouts. Pure walks over the parsed document, run on the preloader's workers: no engine
// node, texture or director is touched; only the file utilities (locked) and the log.

#include "framework/layout/KTLayerJson2x.h"

#include <string>

#include "engine/base/Log.h"
#include "framework/layout/KTLayerJsonPreload.h"

namespace {

constexpr const char* kOperation = "KTLayerJson2x::parseJsonPreloadNode";

// The "Path" of the file reference under `key`; "" when absent.
std::string filePathOf(const rapidjson::Value& json, const char* key)
{
    const rapidjson::Value* reference = KTLayerJson::Json_getObject(json, key);
    return reference ? KTLayerJson::Json_getString(*reference, "Path") : std::string();
}

// Sprites and skeletons that exist only in the editor, or only as a plain node, bring no
// pictures; their subtrees are left out with them.
bool isSkippedObject(const rapidjson::Value& json)
{
    return KTLayerJson::Json_getBool(json, "EditorOnly", false) ||
           KTLayerJson::Json_getBool(json, "LayoutOnly", false);
}

void collectSkeleton(const rapidjson::Value& json, PreloadJsonResourceInfo* resources)
{
    const std::string jsonFile = filePathOf(json, "JsonFile");
    if (jsonFile.empty()) return;
    const std::string atlasFile = KTLayerJson::replaceExtension(jsonFile, ".json", ".atlas");
    if (atlasFile.empty()) {
        engine::logDebug(kOperation, "skeleton file without .json, no atlas: " + jsonFile);
        return;
    }
    KTLayerJsonPreload::parseAtlasFile(atlasFile, resources);
    resources->addSkeleton(jsonFile, atlasFile);
}

void collectBitmapFont(const rapidjson::Value& json, PreloadJsonResourceInfo* resources)
{
    const std::string fontFile = filePathOf(json, "LabelBMFontFile_CNB");
    if (fontFile.empty()) return;
    const std::string picture = KTLayerJson::replaceExtension(fontFile, ".fnt", ".png");
    if (picture.empty()) {
        engine::logDebug(kOperation, "bitmap font without .fnt, no picture: " + fontFile);
        return;
    }
    resources->addImage(picture);
}

} // namespace

void KTLayerJson2x::parseJsonPreloadRoot(PreloadJsonResourceInfo* resources,
                                         const rapidjson::Value& json)
{
    if (!resources) return;
    const rapidjson::Value* outer = Json_getObject(json, "Content");
    const rapidjson::Value* root = outer ? Json_getObject(*outer, "Content") : nullptr;
    if (!root) return;
    if (const rapidjson::Value* objectData = Json_getObject(*root, "ObjectData"))
        parseJsonPreloadNode(*objectData, resources, false);
    const rapidjson::Value* animation = Json_getObject(*root, "Animation");
    if (const rapidjson::Value* timelines = animation ? Json_getArray(*animation, "Timelines") : nullptr)
        parseJsonPreloadNodeAnimations(*timelines, resources);
}

// `skip` leaves the object out with its subtree.
void KTLayerJson2x::parseJsonPreloadNode(const rapidjson::Value& json,
                                         PreloadJsonResourceInfo* resources, bool skip)
{
    if (skip || !resources || !json.IsObject()) return;

    const JsonNodeType type = typeOf(json);
    switch (type) {
    case JsonNodeType::Layer:
    case JsonNodeType::ImageView:
        parseJsonPreloadNodeFilePath(json, "FileData", resources, false);
        break;
    case JsonNodeType::Sprite:
        if (isSkippedObject(json)) return;
        parseJsonPreloadNodeFilePath(json, "FileData", resources, false);
        break;
    case JsonNodeType::Button:
        parseJsonPreloadNodeFilePath(json, "NormalFileData", resources, false);
        parseJsonPreloadNodeFilePath(json, "PressedFileData", resources, false);
        parseJsonPreloadNodeFilePath(json, "DisabledFileData", resources, false);
        break;
    case JsonNodeType::Skeleton:
        if (isSkippedObject(json)) return;
        collectSkeleton(json, resources);
        break;
    case JsonNodeType::BMFont:
        collectBitmapFont(json, resources);
        break;
    case JsonNodeType::ProjectNode: {
        // Preloaded as a request of its own, not as a picture.
        const std::string layout = filePathOf(json, "FileData");
        if (!layout.empty()) resources->layouts.insert(layout);
        break;
    }
    case JsonNodeType::None:
    case JsonNodeType::Label:
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView:
    case JsonNodeType::Particle:
    case JsonNodeType::GameMap:
        break;
    }

    const rapidjson::Value* children = Json_getArray(json, "Children");
    if (!children) return;
    for (const rapidjson::Value& child : children->GetArray())
        parseJsonPreloadNode(child, resources, false);
}

void KTLayerJson2x::parseJsonPreloadNodeFilePath(const rapidjson::Value& json, const char* key,
                                                 PreloadJsonResourceInfo* resources, bool skip)
{
    if (skip || !resources || !key) return;
    resources->addImage(filePathOf(json, key));
}

// Tracks that swap a node's picture name it in each frame's "TextureFile".
void KTLayerJson2x::parseJsonPreloadNodeAnimations(const rapidjson::Value& timelines,
                                                   PreloadJsonResourceInfo* resources)
{
    if (!resources || !timelines.IsArray()) return;
    for (const rapidjson::Value& track : timelines.GetArray()) {
        if (Json_getString(track, "Property") != "FileData") continue;
        const rapidjson::Value* frames = Json_getArray(track, "Frames");
        if (!frames) continue;
        for (const rapidjson::Value& frame : frames->GetArray())
            parseJsonPreloadNodeFilePath(frame, "TextureFile", resources, false);
    }
}
