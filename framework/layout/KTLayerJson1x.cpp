/*
 * Builds a tree of scene nodes from a version-1 layout document. Initialisation runs in a fixed
 * order: sprite sheets first, because they decide how pictures are looked up, then the node tree
 * under "widgetTree", then the animations. The tree is read depth first: createAndReadJsonNode
 * picks or makes a node, readJsonNode applies its options and registers it by name, and
 * readJsonNodeChildren recurses. A node's options have to be read before its children, since child
 * positions are shifted by the parent's size and anchor. Unusable values mostly fall back to
 * defaults, and a node that cannot be made is dropped with its subtree.
 */
#include "framework/layout/KTLayerJson1x.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/touch/KTBase.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTLayer.h"
#include "framework/touch/KTScrollLayer.h"
#include "framework/touch/KTSprite.h"

using engine::logDebug;

namespace {

// Defaults of the version-1 format.
constexpr float kDefaultAnchor = 0.5f;
constexpr float kDefaultFontSize = 20.0f;
// Serves both axes, so a label that gives neither alignment is centred horizontally and
// vertically.
constexpr int kDefaultLabelAlignment = 1; // centred
constexpr int kVerticalDirection = 1; // scroll "direction": 1 vertical, anything else horizontal
// Font sizes outside (0, kMaxFontSize] take the default: a glyph raster of that size would
// take more memory than any screen needs.
constexpr float kMaxFontSize = 512.0f;
// Deeper node trees are cut there; no editor exports them, and reading them would only
// grow the stack.
constexpr int kMaxNodeDepth = 128;

// One row of the table that typeOfClassname searches from top to bottom.
struct ClassnameType {
    const char* classname;
    JsonNodeType type;
};

// Names are compared exactly, case included. "ImageView" maps to Sprite here, not to
// JsonNodeType::ImageView, so that enum value never comes out of a version-1 classname.
constexpr ClassnameType kClassnames[] = {
    {"Panel", JsonNodeType::Layer},           {"ImageView", JsonNodeType::Sprite},
    {"Button", JsonNodeType::Button},         {"Label", JsonNodeType::Label},
    {"QNSpineView", JsonNodeType::Skeleton},  {"LabelBMFont", JsonNodeType::BMFont},
    {"ScrollView", JsonNodeType::ScrollView}, {"ListView", JsonNodeType::ListView},
    {"PageView", JsonNodeType::PageView},
};

// The options a node object without "options" reads: every default.
const rapidjson::Value& noOptions()
{
    // Static because callers keep the returned reference while they read a whole node; a local
    // value would be gone by then.
    static const rapidjson::Value s_empty(rapidjson::kObjectType);
    return s_empty;
}

uint8_t lowByte(int value)
{
    // Keeps the low eight bits instead of clamping: 255 stays 255, but 256 becomes 0, 300 becomes
    // 44 and -1 becomes 255.
    return static_cast<uint8_t>(value & 0xFF);
}

// A width or height from the file; negative or non-finite values are 0.
float readLength(const rapidjson::Value& options, const char* key)
{
    // The finite check also stops an infinite length from reaching the size and anchor arithmetic
    // used for child positions.
    const float value = KTLayerJson::Json_getFloat(options, key, 0.0f);
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

engine::Size readSize(const rapidjson::Value& options)
{
    return engine::Size(readLength(options, "width"), readLength(options, "height"));
}

// The caller names the three keys, so one reader serves both "colorR" and "textColorR" style
// triples. A missing channel counts as 255, which makes a node without colour keys white.
engine::Color3B readColor(const rapidjson::Value& options, const char* r, const char* g,
                          const char* b)
{
    return engine::Color3B(lowByte(KTLayerJson::Json_getInt(options, r, 255)),
                           lowByte(KTLayerJson::Json_getInt(options, g, 255)),
                           lowByte(KTLayerJson::Json_getInt(options, b, 255)));
}

// The "path" of a file reference object such as "fileNameData"; "" when absent.
std::string readPath(const rapidjson::Value& options, const char* key)
{
    // For example {"fileNameData": {"path": "ui/play.png"}} with the key "fileNameData" gives
    // "ui/play.png". A reference that is not an object gives the empty string, which callers take
    // as "no file".
    const rapidjson::Value* reference = KTLayerJson::Json_getObject(options, key);
    return reference ? KTLayerJson::Json_getString(*reference, "path") : std::string();
}

float readFontSize(const rapidjson::Value& options)
{
    const float size = KTLayerJson::Json_getFloat(options, "fontSize", kDefaultFontSize);
    // Sizes of 0, -5 or 600 all become 20, while 512 is still accepted.
    return std::isfinite(size) && size > 0.0f && size <= kMaxFontSize ? size : kDefaultFontSize;
}

bool hasFontFileExtension(const std::string& name)
{
    // Without this check, size() - 4 would wrap round for a shorter name and substr would throw.
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // Lower-cases ASCII letters only, which is enough for the two extensions compared below:
    // "Title.TTF" yields ".ttf".
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext == ".ttf" || ext == ".otf";
}

// 0 is left and 2 is right; 1 and every unknown number are centred.
engine::TextHAlignment horizontalAlignment(int value)
{
    switch (value) {
    case 0:
        return engine::TextHAlignment::Left;
    case 2:
        return engine::TextHAlignment::Right;
    default:
        return engine::TextHAlignment::Center;
    }
}

// Same numbering as the horizontal case, with 0 for top and 2 for bottom.
engine::TextVAlignment verticalAlignment(int value)
{
    switch (value) {
    case 0:
        return engine::TextVAlignment::Top;
    case 2:
        return engine::TextVAlignment::Bottom;
    default:
        return engine::TextVAlignment::Center;
    }
}

// The folder of a file name, with its final "/" ("" for a bare name).
std::string folderOf(const std::string& file)
{
    // "json/welcome.json" gives "json/", so a sheet name can be appended directly. Only the
    // forward slash counts as a separator.
    const size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

} // namespace

// ---------------------------------------------------------------------------------------------
KTLayerJson1x* KTLayerJson1x::create(const std::string& file)
{
    // The new object belongs to this function until autorelease hands it over. On failure it is
    // released here instead, and the null check covers an allocation that failed without throwing.
    auto* layer = new (std::nothrow) KTLayerJson1x();
    if (layer && layer->initFromJsonFile(file)) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

// For callers that have already parsed the document. Here fileName is not opened; it serves as the
// stored file name and as the base folder for sprite sheets.
KTLayerJson1x* KTLayerJson1x::createWithJson(const rapidjson::Value& json,
                                             const std::string& fileName)
{
    auto* layer = new (std::nothrow) KTLayerJson1x();
    if (layer && layer->initFromJson(json, fileName)) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

KTLayerJson1x::~KTLayerJson1x() = default;

bool KTLayerJson1x::initFromJsonFile(const std::string& file)
{
    // The document lives only until this function returns, so anything initFromJson keeps from it
    // has to be a copy, not a pointer or reference into the JSON.
    rapidjson::Document document;
    if (!readJsonFile(file, document)) return false; // has logged why
    return initFromJson(document, file);
}

bool KTLayerJson1x::initFromJson(const rapidjson::Value& json, const std::string& fileName)
{
    if (!KTLayer::init()) return false;
    if (!KTLayerJson::initFromJson(json, fileName)) return false;
    // The base call has just removed the children and emptied the registry. These members are
    // reset as well, so that a second initialisation of the same layer does not mix in state from
    // the first file.
    m_animations.clear();
    m_spriteFrameMode = false;

    // Has to come before the tree: loadPicture consults m_spriteFrameMode for each sprite and
    // button, and the frames must already be in the cache.
    loadSpriteSheets(json, fileName);

    // The root's node is this loader, a layer: a root of another type gets only the options
    // every node has, never those of its type.
    if (const rapidjson::Value* root = Json_getObject(json, "widgetTree")) {
        const JsonNodeType type = typeOfClassname(Json_getString(*root, "classname"));
        const OptionSet options =
            type == JsonNodeType::Layer ? OptionSet::Full : OptionSet::CommonOnly;
        // The option set restricts only the root's own options; its children are read in full
        // whatever the root's classname is. The root counts as depth 0.
        readJsonNode(*root, this, type, options, 0);
    } else {
        logDebug("KTLayerJson1x::initFromJson", "no widget tree in " + fileName);
    }

    // Read last, when the registry already holds every named node of the tree. A document without
    // a tree or without animations still initialises successfully.
    if (const rapidjson::Value* animation = Json_getObject(json, "animation")) {
        readAllJsonAnimation(*animation);
    }
    return true;
}

// An unknown or empty classname gives None. For a child that means being skipped with its subtree;
// for the root it means that only the common options are applied.
JsonNodeType KTLayerJson1x::typeOfClassname(const std::string& classname)
{
    for (const ClassnameType& entry : kClassnames) {
        if (classname == entry.classname) return entry.type;
    }
    return JsonNodeType::None;
}

engine::Node* KTLayerJson1x::createJsonNodeByType(const std::string& name, JsonNodeType type,
                                                  const char* file1, const char* file2,
                                                  bool horizontal)
{
    engine::Node* node = KTLayerJson::createJsonNodeByType(name, type, file1, file2, horizontal);
    if (!node) return nullptr;
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
    return node;
}

// ---------------------------------------------------------------------------------------------
// Sprite sheets: "textures" (frame lists) and "texturesPng" (their pictures), pairwise.
void KTLayerJson1x::loadSpriteSheets(const rapidjson::Value& json, const std::string& fileName)
{
    const rapidjson::Value* lists = Json_getArray(json, "textures");
    const rapidjson::Value* pictures = Json_getArray(json, "texturesPng");
    // The lists are matched by index, so unequal lengths leave no reliable pairing. Nothing is
    // loaded then, and pictures are read as plain files.
    if (!lists || !pictures || lists->Size() == 0 || lists->Size() != pictures->Size()) return;

    // Set for the whole layout as soon as the two lists match, even if a single pair is skipped
    // below. From here on every picture path is taken as a frame name.
    m_spriteFrameMode = true;
    // Sheet names in the file are relative to the layout's own folder: "ui.plist" in
    // "json/welcome.json" is loaded as "json/ui.plist".
    const std::string folder = folderOf(fileName);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (rapidjson::SizeType i = 0; i < lists->Size(); ++i) {
        const rapidjson::Value& list = (*lists)[i];
        const rapidjson::Value& picture = (*pictures)[i];
        if (!list.IsString() || !picture.IsString()) continue;
        (void)cache->addSpriteFramesWithFile(folder + list.GetString(),
                                             folder + picture.GetString());
    }
}

// ---------------------------------------------------------------------------------------------
engine::Node* KTLayerJson1x::readJsonNode(const rapidjson::Value& object, engine::Node* node,
                                          JsonNodeType type, OptionSet optionSet, int depth)
{
    const rapidjson::Value* found = Json_getObject(object, "options");
    const rapidjson::Value& options = found ? *found : noOptions();

    // The node was made for the object's own classname; options naming another type must
    // not be read into it.
    const std::string ownClassname = Json_getString(object, "classname");
    // A mismatch is only logged. The options are still read, but as those of the type taken from
    // the object's own classname.
    const std::string optionsClassname = Json_getString(options, "classname");
    if (!optionsClassname.empty() && optionsClassname != ownClassname) {
        logDebug("KTLayerJson1x::readJsonNode",
                 "options classname " + optionsClassname + " ignored for " + ownClassname);
    }

    // The result may differ from the node passed in: skeletons and scroll layers arrive as null
    // and are created while their options are read. Null here drops the node before its children
    // are looked at.
    engine::Node* result = readJsonNodeOptions(options, node, type, optionSet);
    if (!result) return nullptr;
    // Taken once the type and common options are in place. The position is saved again later,
    // after the parent has shifted it.
    if (KTBase* base = convertToKTBase(result)) base->saveCurrentProperties();
    // The root is this loader, which stays out of its own registry: the registry retains its
    // nodes, so an entry for itself would keep it alive. Registering before the children are read
    // puts a parent ahead of its descendants.
    if (result != this) {
        const std::string name = Json_getString(options, "name");
        result->setName(name);
        addSubNode(name, result);
    }
    readJsonNodeChildren(object, result, type, depth);
    return result;
}

// Applies the type's options first and the common ones last. The factory is virtual, so a node may
// be of an unexpected class; the cast then gives null, the type's options are skipped and the
// common ones still apply.
engine::Node* KTLayerJson1x::readJsonNodeOptions(const rapidjson::Value& options,
                                                 engine::Node* node, JsonNodeType type,
                                                 OptionSet optionSet)
{
    if (optionSet == OptionSet::CommonOnly) {
        if (node) readOptionsCommon(options, node);
        return node;
    }
    switch (type) {
    case JsonNodeType::Layer:
        readOptionsPanel(options, node);
        break;
    case JsonNodeType::Sprite:
        readOptionsImageView(options, dynamic_cast<KTSprite*>(node));
        break;
    case JsonNodeType::Button:
        readOptionsButton(options, dynamic_cast<KTButton*>(node));
        break;
    case JsonNodeType::Label:
        readOptionsLabel(options, dynamic_cast<engine::Label*>(node));
        break;
    case JsonNodeType::BMFont:
        readOptionsBMFont(options, dynamic_cast<engine::Label*>(node));
        break;
    case JsonNodeType::Skeleton:
        node = readOptionsSkeleton(options);
        break;
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView:
        node = readOptionsScroll(options, type);
        break;
    // Not version-1 types: only the common options.
    case JsonNodeType::None:
    case JsonNodeType::ImageView:
    case JsonNodeType::Particle:
    case JsonNodeType::ProjectNode:
    case JsonNodeType::GameMap:
        break;
    }
    if (!node) return nullptr;
    readOptionsCommon(options, node);
    return node;
}

// Children keep their own z order and stand relative to this node's anchor point.
void KTLayerJson1x::readJsonNodeChildren(const rapidjson::Value& object, engine::Node* node,
                                         JsonNodeType type, int depth)
{
    const rapidjson::Value* children = Json_getArray(object, "children");
    if (!children || children->Empty()) return;
    // The root has depth 0, so nodes at depth 128 are still created but their children are not.
    // The rest of the layout is read normally.
    if (depth >= kMaxNodeDepth) {
        logDebug("KTLayerJson1x::readJsonNodeChildren", "tree too deep, children dropped at depth",
                 depth);
        return;
    }

    // Size and anchor are final at this point because the node's own options have been read. A
    // panel of 200 by 100 with anchor 0.5, 0.5 gives an offset of (100, 50).
    const engine::Size size = node->getContentSize();
    const engine::Vec2 anchor = node->getAnchorPoint();
    const engine::Vec2 offset(size.width * anchor.x, size.height * anchor.y);
    std::vector<engine::Node*> added;
    for (const rapidjson::Value& entry : children->GetArray()) {
        if (!entry.IsObject()) continue;
        // By the time this returns, the child's whole subtree has been read and registered.
        engine::Node* child = createAndReadJsonNode(entry, depth + 1);
        if (!child) continue;
        node->addChild(child, child->getLocalZOrder());
        // The file gives positions relative to the parent's anchor point. With the offset (100,
        // 50), a child stored at (-30, 20) ends up at (70, 70).
        child->setPosition(child->getPosition() + offset);
        // The saved position from readJsonNode predates the shift and has to be refreshed, or
        // restoring it would move the child by the offset.
        if (KTBase* base = convertToKTBase(child)) base->saveCurrentPosition();
        // Run only now because the scroll layer needs its items, and those were added and placed
        // during the recursive call. Passing the current clip state on keeps the choice made in
        // readOptionsScroll.
        if (auto* scroll = dynamic_cast<KTScrollLayer*>(child)) {
            (void)scroll->initWithSubNodes(scroll->isClipAreaEnabled());
        }
        added.push_back(child);
    }

    // A vertical list starts at its top edge: move every item down by what the first one
    // reaches above it.
    auto* list = dynamic_cast<KTScrollLayer*>(node);
    // Only vertical lists with at least one item are aligned; scroll views, page views and
    // horizontal lists keep the positions from the file.
    if (type != JsonNodeType::ListView || !list || list->isHScrollbox() || added.empty()) return;
    const engine::Node* first = added.front();
    // Top edge of the first item minus the list's height. An item at y 180, 60 high with anchor
    // 0.5, reaches 210; in a list 200 high the overflow is 10, and every item moves down by 10.
    // The item's scale is not taken into account.
    const float overflow = first->getPositionY() +
                           first->getContentSize().height * (1.0f - first->getAnchorPoint().y) -
                           node->getContentSize().height;
    // Written as a negated comparison so that a NaN result also leaves the items where they are.
    if (!(overflow > 0.0f)) return;
    for (engine::Node* child : added) {
        child->setPositionY(child->getPositionY() - overflow);
        if (KTBase* base = convertToKTBase(child)) base->saveCurrentPosition();
    }
}

// Returns the child not yet attached to a parent, or null when it is to be skipped. The caller
// adds it and shifts its position.
engine::Node* KTLayerJson1x::createAndReadJsonNode(const rapidjson::Value& object, int depth)
{
    const JsonNodeType type = typeOfClassname(Json_getString(object, "classname"));
    if (type == JsonNodeType::None) return nullptr;

    const rapidjson::Value* options = Json_getObject(object, "options");
    const std::string name = options ? Json_getString(*options, "name") : std::string();
    engine::Node* node = nullptr;
    // Has no default label, so that a compiler warning can point here when a new JsonNodeType is
    // added.
    switch (type) {
    case JsonNodeType::Layer:
    case JsonNodeType::Sprite:
    case JsonNodeType::Button:
    case JsonNodeType::Label:
    case JsonNodeType::BMFont:
        node = createJsonNodeByType(name, type, nullptr, nullptr, false);
        if (!node) return nullptr;
        break;
    // These make their node while their options are read (they need file names or a direction).
    case JsonNodeType::Skeleton:
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView:
        break;
    case JsonNodeType::None:
    case JsonNodeType::ImageView:
    case JsonNodeType::Particle:
    case JsonNodeType::ProjectNode:
    case JsonNodeType::GameMap:
        return nullptr;
    }

    engine::Node* result = readJsonNode(object, node, type, OptionSet::Full, depth);
    // Runs after the subtree is complete but before the caller attaches the node. An override
    // therefore sees no parent yet, the unshifted position from the file, and a scroll layer whose
    // initWithSubNodes has not run. The root does not pass through here, so it gets no such call.
    if (result) readJsonNodeCompleted(name, result);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Type options
void KTLayerJson1x::readOptionsPanel(const rapidjson::Value& options, engine::Node* node)
{
    if (!node) return;
    const engine::Size size = readSize(options);
    // Also reached for a root panel, in which case the loader itself takes the panel's size.
    node->setContentSize(size);
    if (!Json_getBool(options, "clipAble", false)) return;
    if (auto* layer = dynamic_cast<KTLayer*>(node)) {
        layer->setClipArea(engine::Rect(0.0f, 0.0f, size.width, size.height), false);
    }
}

// The same path string means a frame name or a file, depending on whether the layout brought
// sprite sheets. An empty path leaves the sprite as it is, and a picture that fails to load does
// not remove the node.
void KTLayerJson1x::loadPicture(KTSprite* sprite, const std::string& path) const
{
    if (!sprite || path.empty()) return;
    if (m_spriteFrameMode) {
        (void)sprite->initWithSpriteFrameName(path);
    } else {
        (void)sprite->initWithFile(path, true);
    }
}

void KTLayerJson1x::readOptionsImageView(const rapidjson::Value& options, KTSprite* sprite)
{
    if (!sprite) return;
    loadPicture(sprite, readPath(options, "fileNameData"));
    readOptionsSpriteCommon(options, sprite);
}

void KTLayerJson1x::readOptionsButton(const rapidjson::Value& options, KTButton* button)
{
    if (!button) return;
    const std::string normal = readPath(options, "normalData");
    if (!normal.empty()) {
        // The name is recorded on the button as well as loaded; for the pressed and disabled
        // pictures below only the name is set here.
        button->setNormalFileName(normal);
        loadPicture(button, normal);
    }
    // A pressed picture replaces the grey press effect, also when it is the normal one.
    const std::string pressed = readPath(options, "pressedData");
    if (!pressed.empty()) {
        button->setSelectedFileName(pressed);
        button->noClickMoveEffect();
    }
    const std::string disabled = readPath(options, "disabledData");
    if (!disabled.empty()) button->setDisabledFileName(disabled);

    const std::string text = Json_getString(options, "text");
    const std::string fontName = Json_getString(options, "fontName");
    // A title needs both a text and a font name; with either one missing the button gets none.
    if (!text.empty() && !fontName.empty()) {
        button->setTitle(text.c_str(), fontName, readFontSize(options),
                         readColor(options, "textColorR", "textColorG", "textColorB"));
    }
    readOptionsSpriteCommon(options, button);
}

// Colour, opacity, flips and (unless the size is ignored) the content size.
void KTLayerJson1x::readOptionsSpriteCommon(const rapidjson::Value& options, KTSprite* sprite)
{
    sprite->setColor(readColor(options, "colorR", "colorG", "colorB"));
    sprite->setOpacity(lowByte(Json_getInt(options, "opacity", 255)));
    sprite->setFlippedX(Json_getBool(options, "flipX", false));
    sprite->setFlippedY(Json_getBool(options, "flipY", false));
    // The size in the file counts only when "ignoreSize" is present and not true. It is applied
    // after the picture has been loaded, so the explicit size is the last one set.
    if (!Json_getBool(options, "ignoreSize", true)) sprite->setContentSize(readSize(options));
}

void KTLayerJson1x::readOptionsLabel(const rapidjson::Value& options, engine::Label* label)
{
    if (!label) return;
    const float areaWidth = readLength(options, "areaWidth");
    const float areaHeight = readLength(options, "areaHeight");
    // Both sides must be positive, otherwise the label keeps its dimensions. Fractions are cut
    // off, so 120.7 becomes 120.
    if (areaWidth > 0.0f && areaHeight > 0.0f) {
        label->setDimensions(std::trunc(areaWidth), std::trunc(areaHeight));
    }
    const engine::Color3B color = readColor(options, "colorR", "colorG", "colorB");
    // The colour goes to the text itself with full alpha; transparency comes separately from the
    // node's opacity.
    label->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
    label->setOpacity(lowByte(Json_getInt(options, "opacity", 255)));
    label->setAlignment(
        horizontalAlignment(Json_getInt(options, "hAlignment", kDefaultLabelAlignment)),
        verticalAlignment(Json_getInt(options, "vAlignment", kDefaultLabelAlignment)));
    label->setString(Json_getString(options, "text"));

    // The font last. Without a font name the label keeps its font and takes the size.
    const float fontSize = readFontSize(options);
    const std::string fontName = Json_getString(options, "fontName");
    if (fontName.empty()) {
        label->setSystemFontSize(fontSize);
    } else if (hasFontFileExtension(fontName)) {
        (void)label->setTTFConfig(engine::TTFConfig(fontName, fontSize));
    } else {
        label->setSystemFontName(fontName);
        label->setSystemFontSize(fontSize);
    }
}

void KTLayerJson1x::readOptionsBMFont(const rapidjson::Value& options, engine::Label* label)
{
    if (!label) return;
    // Unlike readOptionsLabel, this tints the node with setColor and does not touch the text
    // colour.
    label->setColor(readColor(options, "colorR", "colorG", "colorB"));
    label->setOpacity(lowByte(Json_getInt(options, "opacity", 255)));
    const std::string font = readPath(options, "fileNameData");
    if (!font.empty()) (void)label->setBMFontFilePath(font);
    label->setString(Json_getString(options, "text"));
    // Stays after the font and the string, so that a size given in the file is the last one set.
    if (!Json_getBool(options, "ignoreSize", true)) label->setContentSize(readSize(options));
}

// The skeleton's files come in "customProperty", a JSON document inside a string.
engine::Node* KTLayerJson1x::readOptionsSkeleton(const rapidjson::Value& options)
{
    const std::string property = Json_getString(options, "customProperty");
    if (property.empty()) return nullptr;
    rapidjson::Document custom;
    // The iterative parser does not recurse for nested values, so deep nesting in the embedded
    // text cannot exhaust the call stack.
    custom.Parse<rapidjson::kParseIterativeFlag>(property.c_str(), property.size());
    if (custom.HasParseError() || !custom.IsObject()) {
        logDebug("KTLayerJson1x::readOptionsSkeleton", "unreadable customProperty");
        return nullptr;
    }
    const std::string jsonFile = Json_getString(custom, "JsonFile");
    const std::string atlasFile = Json_getString(custom, "AtlasFile");
    // Both files are required, as in {"JsonFile": "hero.json", "AtlasFile": "hero.atlas"}. Without
    // them no node is made, and the children of this entry are dropped too.
    if (jsonFile.empty() || atlasFile.empty()) return nullptr;

    const std::string name = Json_getString(options, "name");
    engine::Node* node = createJsonNodeByType(name, JsonNodeType::Skeleton, jsonFile.c_str(),
                                              atlasFile.c_str(), false);
    auto* skeleton = dynamic_cast<KTSkeletonAnimation*>(node);
    if (!skeleton) return nullptr; // the files did not load (logged there)

    const std::string skin = Json_getString(custom, "Skin");
    // Skin and animation are optional and their results are ignored, so a wrong name still leaves
    // the skeleton in the tree.
    if (!skin.empty()) (void)skeleton->setSkin(skin);
    const std::string animation = Json_getString(custom, "Animation");
    if (!animation.empty()) {
        (void)skeleton->playAnimation(animation, Json_getBool(custom, "AniLoop", false), 0);
    }
    // Sets the touch size, not the content size; child offsets go on using the content size the
    // skeleton already has.
    if (!Json_getBool(options, "ignoreSize", true)) skeleton->setTouchAbleSize(readSize(options));
    return skeleton;
}

engine::Node* KTLayerJson1x::readOptionsScroll(const rapidjson::Value& options, JsonNodeType type)
{
    // A missing "direction" falls back to 2 and therefore scrolls horizontally; only 1 gives a
    // vertical layer.
    const bool horizontal = Json_getInt(options, "direction", 2) != kVerticalDirection;
    const std::string name = Json_getString(options, "name");
    engine::Node* node = createJsonNodeByType(name, type, nullptr, nullptr, horizontal);
    auto* scroll = dynamic_cast<KTScrollLayer*>(node);
    if (!scroll) return nullptr;

    const engine::Size size = readSize(options);
    // Needed before the children are read: they are offset by this size, and a vertical list
    // measures its overflow against this height.
    scroll->setContentSize(size);
    // Clipping on; initWithSubNodes sets the area to the scroll rectangle.
    if (Json_getBool(options, "editorClipAble", false)) {
        scroll->setClipArea(engine::Rect(0.0f, 0.0f, size.width, size.height), false);
    }
    if (type == JsonNodeType::PageView) scroll->setPageMode(true);
    return scroll;
}

// The options every node has, after those of its type.
void KTLayerJson1x::readOptionsCommon(const rapidjson::Value& options, engine::Node* node)
{
    // Only stored on the node for now; readJsonNodeChildren passes it on when it adds the child to
    // its parent.
    node->setLocalZOrder(Json_getInt(options, "ZOrder", 0));
    // The position as written in the file. For every node but the root, the parent's anchor offset
    // is added afterwards.
    node->setPosition(Json_getFloat(options, "x", 0.0f), Json_getFloat(options, "y", 0.0f));
    node->setScaleX(Json_getFloat(options, "scaleX", 1.0f));
    node->setScaleY(Json_getFloat(options, "scaleY", 1.0f));
    // A missing anchor means the centre. This has to be set before the children are read, because
    // their offset is computed from it.
    node->setAnchorPoint(engine::Vec2(Json_getFloat(options, "anchorPointX", kDefaultAnchor),
                                      Json_getFloat(options, "anchorPointY", kDefaultAnchor)));
    node->setRotation(Json_getFloat(options, "rotation", 0.0f));
    node->setTag(Json_getInt(options, "tag", 0));
    node->setVisible(Json_getBool(options, "visible", true));
}
