/*
 * Builds a node tree from a parsed version-2 layout document and attaches the timeline that
 * animates it. Loading goes through initFromJson, which clears earlier content, descends through
 * two nested "Content" objects, walks "ObjectData" recursively and then creates the timeline from
 * the same inner object. For each object the walk scans a small header (type, name, children),
 * makes or configures the node, applies the type's own options and then the general ones,
 * registers it, and only then reads its children. A per-thread chain of files being loaded lets a
 * nested project node be recognised as one of its own ancestors. The value readers at the end
 * replace missing or mistyped members with fallbacks.
 */
#include "framework/layout/KTLayerJson2x.h"

#include <any>
#include <array>
#include <cfloat>
#include <cmath>
#include <new>
#include <utility>

#include "engine/base/ClassCast.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "framework/layout/KTActionTimeline.h"
#include "framework/touch/KTBase.h"
#include "framework/touch/KTScrollLayer.h"

using engine::Node;
using engine::Vec2;

namespace {

// The files being loaded on this thread, outermost first: a project node naming one of them
// would include its own ancestor.
thread_local std::vector<std::string> t_loadChain;

// Scope guard that keeps one file on the load chain for as long as it lives. The chain is a stack,
// so guards must be destroyed in reverse order of creation on the same thread, which local
// variables guarantee.
class LoadChainEntry {
public:
    // An empty key is not pushed, and m_active remembers that, so the destructor does not pop an
    // entry belonging to an outer load.
    explicit LoadChainEntry(std::string key) : m_active(!key.empty())
    {
        if (m_active) t_loadChain.push_back(std::move(key));
    }
    ~LoadChainEntry()
    {
        if (m_active && !t_loadChain.empty()) t_loadChain.pop_back();
    }
    // A copy would pop the chain a second time for a single push.
    LoadChainEntry(const LoadChainEntry&) = delete;
    LoadChainEntry& operator=(const LoadChainEntry&) = delete;

private:
    bool m_active;
};

} // namespace

// ---- creation ----

KTLayerJson2x* KTLayerJson2x::createEmpty()
{
    // The new object starts with one reference. On success the autorelease pool takes it over; on
    // failure it is released here, which destroys the half-made layer.
    auto* layer = new (std::nothrow) KTLayerJson2x();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    if (layer) layer->release();
    return nullptr;
}

KTLayerJson2x* KTLayerJson2x::create(const std::string& file)
{
    KTLayerJson2x* layer = createEmpty();
    // A layer that fails to load needs no release here: createEmpty has already handed it to the
    // autorelease pool, and a second release would be one too many.
    if (!layer || !layer->initFromJsonFile(file)) return nullptr;
    return layer;
}

KTLayerJson2x* KTLayerJson2x::createWithJson(const rapidjson::Value& json, const std::string& fileName)
{
    KTLayerJson2x* layer = createEmpty();
    if (!layer || !layer->initFromJson(json, fileName)) return nullptr;
    return layer;
}

KTLayerJson2x::~KTLayerJson2x()
{
    // Gives back the reference taken in initFromJson.
    if (m_timeline) m_timeline->release();
    m_timeline = nullptr;
}

bool KTLayerJson2x::initFromJsonFile(const std::string& file)
{
    // The document lives only for this call, while headers and option structs point straight into
    // it. Anything a node needs after loading must be copied out during the walk.
    rapidjson::Document doc;
    if (!readJsonFile(file, doc)) return false;
    return initFromJson(doc, file);
}

// Resolves a name to its full path, so that two spellings of the same file compare equal in the
// chain. A name that cannot be resolved stands for itself, and an empty one stays empty.
std::string KTLayerJson2x::chainKeyOf(const std::string& file)
{
    if (file.empty()) return file;
    const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(file);
    return full.empty() ? file : full;
}

bool KTLayerJson2x::isInLoadChain(const std::string& file)
{
    // Uses the same key function as the guard in initFromJson; the comparison works only while
    // both sides do. An empty name gives false, since empty keys are not pushed.
    const std::string key = chainKeyOf(file);
    for (const std::string& loading : t_loadChain)
        if (loading == key) return true;
    return false;
}

// May be called again on a loaded layer. The base call empties children and registry first, so a
// later failure leaves the layer empty instead of restoring its former content.
bool KTLayerJson2x::initFromJson(const rapidjson::Value& json, const std::string& fileName)
{
    if (!KTLayerJson::initFromJson(json, fileName)) return false;
    if (m_timeline) {
        // The running timeline is stopped by tag before its reference is dropped; otherwise the
        // layer could go on running an action made for the nodes just removed. This relies on the
        // tag set below when the timeline is created.
        stopAllActionsByTag(kTagLayoutTimeline);
        m_timeline->release();
        m_timeline = nullptr;
    }
    const rapidjson::Value* outer = Json_getObject(json, "Content");
    const rapidjson::Value* root = outer ? Json_getObject(*outer, "Content") : nullptr;
    if (!root) {
        engine::logDebug("KTLayerJson2x::initFromJson", "no layout content in " + fileName);
        return false;
    }

    // Must stand before the node walk and live to the end of the function, so that project nodes
    // read inside the walk find this file in the chain.
    LoadChainEntry entry(chainKeyOf(fileName));
    // A missing "ObjectData" is not a failure: the layer stays without children and the load still
    // succeeds.
    if (const rapidjson::Value* object = Json_getObject(*root, "ObjectData")) readJsonNode(*object, this);

    m_timeline = KTActionTimeline::createActionTimeline(*root);
    if (m_timeline) {
        m_timeline->setTag(kTagLayoutTimeline);
        m_timeline->retain();
        // Runs after the walk, because the nodes the timeline is applied to must exist by then.
        // Without a timeline m_timeline stays null and the load still returns true.
        m_timeline->gotoFrame(this, 0);
    }
    return true;
}

// ---- types ----

JsonNodeType KTLayerJson2x::typeOfCtype(std::string_view ctype)
{
    // Asked several times for every object of every layout: a scan of string views, which
    // allocates nothing (most names are longer than a short string keeps inline).
    static constexpr std::pair<std::string_view, JsonNodeType> kTable[] = {
        {"SpriteObjectData", JsonNodeType::Sprite},
        {"ButtonObjectData", JsonNodeType::Button},
        {"PanelObjectData", JsonNodeType::Layer},
        {"TextObjectData", JsonNodeType::Label},
        {"LayerObjectData", JsonNodeType::Layer},
        {"SingleNodeObjectData", JsonNodeType::Layer},
        {"QNSpriteObjectData", JsonNodeType::Sprite},
        {"QNSpineObjectData", JsonNodeType::Skeleton},
        {"TextBMFontObjectData", JsonNodeType::BMFont},
        {"ScrollViewObjectData", JsonNodeType::ScrollView},
        {"ListViewObjectData", JsonNodeType::ListView},
        {"PageViewObjectData", JsonNodeType::PageView},
        {"ImageViewObjectData", JsonNodeType::ImageView},
        {"ParticleObjectData", JsonNodeType::Particle},
        {"ProjectNodeObjectData", JsonNodeType::ProjectNode},
        {"GameMapObjectData", JsonNodeType::GameMap},
    };
    for (const auto& [name, type] : kTable)
        if (name == ctype) return type;
    // An unknown or empty type name ends here, which makes the walk skip a child object together
    // with its subtree.
    return JsonNodeType::None;
}

JsonNodeType KTLayerJson2x::typeOf(const rapidjson::Value& json)
{
    return typeOfCtype(Json_getStringView(json, "ctype"));
}

bool KTLayerJson2x::isScrollType(JsonNodeType type)
{
    return type == JsonNodeType::ScrollView || type == JsonNodeType::ListView ||
           type == JsonNodeType::PageView;
}

float KTLayerJson2x::truncate2(float value)
{
    // In single precision, as the editor wrote the values (30.3 stays 30.3); in floating
    // point throughout, so no value is too large for the cut.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX / 100.0f) return value;
    // Cuts toward zero after two decimals: 12.349 becomes 1234.9, then 1234, then 12.34, and
    // -0.129 becomes -0.12.
    return std::trunc(value * 100.0f) / 100.0f;
}

Node* KTLayerJson2x::createJsonNodeByType(const std::string& name, JsonNodeType type,
                                          const char* file1, const char* file2, bool horizontal)
{
    return KTLayerJson::createJsonNodeByType(name, type, file1, file2, horizontal);
}

// ---- the node walk ----

KTLayerJson2x::ObjectHeader KTLayerJson2x::ObjectHeader::of(const rapidjson::Value& json)
{
    // The order of the keys fixes the meaning of found[0] to found[2] below, so both must change
    // together.
    static constexpr std::array<std::string_view, 3> kKeys = {"ctype", "Name", "Children"};
    std::array<const rapidjson::Value*, 3> found;
    Json_findMembers(json, kKeys, found);
    ObjectHeader header;
    header.type = typeOfCtype(Json_toStringView(found[0]));
    if (found[1] && found[1]->IsString()) header.name.assign(found[1]->GetString(), found[1]->GetStringLength());
    // Anything but an array counts as no children, so the walk can index it without checking
    // again. The pointer refers into the document and is valid only as long as that is.
    header.children = found[2] && found[2]->IsArray() ? found[2] : nullptr;
    return header;
}

Node* KTLayerJson2x::readJsonNodeOptions(const rapidjson::Value& json, Node* node,
                                         const ObjectHeader& header)
{
    const JsonNodeType type = header.type;
    // For a child this is not reached, as createAndReadJsonNode rejects the type earlier. For the
    // root, the loader comes back with no options applied, and its children are still read.
    if (type == JsonNodeType::None) return node;

    // Each reader configures only a node of the class its type makes; the loader itself (a
    // root object of another type) gets the general options alone.
    Node* result = node;
    // The readers for skeleton, scroll, particle and map types receive null for a child and return
    // the node they make, so the code below must use result and not the node passed in.
    switch (type) {
    case JsonNodeType::Layer: result = readJsonNodeOptionsLayer(json, node); break;
    case JsonNodeType::Sprite: result = readJsonNodeOptionsSprite(json, node); break;
    case JsonNodeType::Button: result = readJsonNodeOptionsButton(json, node); break;
    case JsonNodeType::Label: result = readJsonNodeOptionsLabel(json, node); break;
    case JsonNodeType::BMFont: result = readJsonNodeOptionsBMFont(json, node); break;
    case JsonNodeType::ImageView: result = readJsonNodeOptionsImageView(json, node); break;
    case JsonNodeType::ProjectNode: result = readJsonNodeOptionsLayerJson(json, node); break;
    case JsonNodeType::Skeleton: result = readJsonNodeOptionsSpine(json, node); break;
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView: result = readJsonNodeOptionsScrollLayer(json, node); break;
    case JsonNodeType::Particle: result = readJsonNodeOptionsParticle(json, node); break;
    case JsonNodeType::GameMap: result = readJsonNodeOptionsTMXTiledMap(json, node); break;
    case JsonNodeType::None: break;
    }
    if (!result) return nullptr;

    result->setName(header.name);
    // Comes after the type's own reader because the general options use the content size for the
    // touch area.
    result = readJsonNodeOptionsGeneral(json, result);
    if (!result) return nullptr;
    // Registering before the children are read gives the registry its document order, parent ahead
    // of descendants. The loader is left out, so it holds no retained reference to itself.
    if (result != this) addSubNode(header.name, result);
    return result;
}

Node* KTLayerJson2x::readJsonNode(const rapidjson::Value& json, Node* node)
{
    return readJsonNode(json, node, ObjectHeader::of(json));
}

// Takes the header already scanned by the caller, so the object's members are not walked for it a
// second time.
Node* KTLayerJson2x::readJsonNode(const rapidjson::Value& json, Node* node, const ObjectHeader& header)
{
    // The node is held while its children are read: the registry or a parent may not own
    // it yet.
    Node* result = readJsonNodeOptions(json, node, header);
    if (!result) return nullptr;
    result->retain();

    if (const rapidjson::Value* children = header.children) {
        int z = 0;
        for (rapidjson::SizeType i = 0; i < children->Size(); ++i) {
            const rapidjson::Value& object = (*children)[i];
            // Malformed entries are passed over without ending the loop, so their later siblings
            // still load.
            if (!object.IsObject()) continue;
            const ObjectHeader childHeader = ObjectHeader::of(object);
            Node* child = createAndReadJsonNode(object, childHeader);
            if (!child) continue;
            // Only children that were really made advance the order: with the second of three
            // skipped, the others get 10 and 20. The gaps leave room to insert nodes between
            // neighbours.
            z += 10;
            result->addChild(child, z);
            if (KTBase* base = convertToKTBase(child)) base->saveCurrentProperties();
            // Only the scroll types make scroll layers (a subclass's factory may make another
            // class, hence the cast).
            if (!isScrollType(childHeader.type)) continue;
            // The scroll layer's own children were added during the recursive call above, so it
            // can now be set up from them. Its present clipping setting is passed back in and thus
            // kept.
            if (auto* scroll = engine::classCast<KTScrollLayer>(child)) scroll->initWithSubNodes(scroll->isClipAreaEnabled());
        }
    }

    // A vertical list whose first item reaches above its top moves every item down by that
    // much, so the first item starts at the top edge.
    auto* list = header.type == JsonNodeType::ListView ? engine::classCast<KTScrollLayer>(result) : nullptr;
    if (list && !list->isHScrollbox() && !list->getChildren().empty()) {
        Node* first = list->getChildren().front();
        // Top edge of the first item, unscaled. With y 380, height 100 and anchor 0.5 the top is
        // 430; in a list 400 high the overflow is 30, so each item drops by 30 and the first ends
        // at 350, its top exactly at 400.
        const float top = first->getPositionY() +
                          first->getContentSize().height * (1.0f - first->getAnchorPoint().y);
        const float overflow = top - list->getContentSize().height;
        // Items that start at or below the top edge are left where they are; a gap above them is
        // not closed.
        if (overflow > 0.0f) {
            for (Node* child : list->getChildren()) {
                child->setPositionY(child->getPositionY() - overflow);
                // The position was already saved when the child was added, before this shift, so
                // it has to be saved again.
                if (KTBase* base = convertToKTBase(child)) base->saveCurrentPosition();
            }
        }
    }

    // Balances the retain above while keeping the node alive until the caller has added it to a
    // parent.
    result->autorelease();
    return result;
}

// Makes and reads one child with its whole subtree. The caller adds the result to its parent, so
// the completion hook runs before that happens.
Node* KTLayerJson2x::createAndReadJsonNode(const rapidjson::Value& json, const ObjectHeader& header)
{
    if (!json.IsObject()) return nullptr;
    const JsonNodeType type = header.type;
    const std::string& name = header.name;
    Node* node = nullptr;
    switch (type) {
    case JsonNodeType::None: return nullptr;
    // These need file names or a direction, so their readers make them.
    case JsonNodeType::Skeleton:
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView:
    case JsonNodeType::Particle:
    case JsonNodeType::GameMap: break;
    default:
        // Goes through the virtual factory, so a subclass can supply its own class for a type. A
        // null from it drops the object and its subtree.
        node = createJsonNodeByType(name, type, nullptr, nullptr, true);
        if (!node) return nullptr;
        break;
    }
    node = readJsonNode(json, node, header);
    if (!node) return nullptr;
    // The root object does not pass through here, as initFromJson calls readJsonNode directly;
    // this hook is therefore called for descendants only.
    readJsonNodeCompleted(name, node);
    return node;
}

// ---- options common to every node ----

Node* KTLayerJson2x::readJsonNodeOptionsGeneral(const rapidjson::Value& json, Node* node)
{
    if (!node) return nullptr;
    const GeneralOptions options = GeneralOptions::of(json);
    node->setTag(Json_toInt(options.tag, -1));
    node->setAnchorPoint(readPair(options.anchorPoint, "ScaleX", "ScaleY", Vec2(0.0f, 0.0f)));
    node->setPosition(readPair(options.position, "X", "Y", Vec2(0.0f, 0.0f)));
    // Scale falls back to 1 per axis, unlike anchor and position, which fall back to 0; a zero
    // here would make the node vanish.
    const Vec2 scale = readPair(options.scale, "ScaleX", "ScaleY", Vec2(1.0f, 1.0f));
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);

    node->setRotation(truncate2(Json_toFloat(options.rotation, 0.0f)));
    const float skewX = truncate2(Json_toFloat(options.rotationSkewX, 0.0f));
    float skewY = truncate2(Json_toFloat(options.rotationSkewY, 0.0f));
    const float difference = skewY - skewX;
    // Nearly equal skews are made equal: 10 and 10.2 both become 10, while a difference of exactly
    // 0.25 is kept.
    if (difference > -0.25f && difference < 0.25f) skewY = skewX;
    node->setRotationSkewX(skewX);
    node->setRotationSkewY(skewY);

    // A text's "CColor" is its text colour, read by the text reader.
    const bool text = typeOfCtype(Json_toStringView(options.ctype)) == JsonNodeType::Label &&
                      engine::classCast<engine::Label>(node);
    if (!text) node->setColor(readColor(options.color));
    node->setVisible(Json_toBool(options.visibleForFrame, true));
    // Only the low eight bits are kept, so values are expected in 0 to 255; a missing "Alpha"
    // means fully opaque.
    node->setOpacity(static_cast<uint8_t>(Json_toInt(options.alpha, 255) & 0xFF));

    const int actionTag = Json_toInt(options.actionTag, 0);
    if (KTBase* base = convertToKTBase(node)) {
        const std::string_view user = Json_toStringView(options.userData);
        base->setUserString(std::string(user));
        base->setAnimationActionTag(actionTag);
        // The mere presence of the key makes the node clickable; its value is not looked at, so
        // even an empty name counts.
        if (options.callBackName) {
            base->setTouchSwallowsTouches(true);
            base->setClickAble(true);
            base->noClickMoveEffect();
            // Relies on the content size set by the type's reader; the touch area covers exactly
            // that size, starting at the node's own origin.
            const engine::Size& size = node->getContentSize();
            base->setCustomizeTouchRect(engine::Rect(0.0f, 0.0f, size.width, size.height), true);
        }
    } else {
        // Nodes without a KTBase carry the action tag as their user data. It is stored as an int,
        // and std::any requires a reader to ask for exactly that type.
        node->setUserData(std::any(actionTag));
    }
    return node;
}

// One pass over the object's members, each name compared only with the keys of its length:
// most of these keys are absent from a node, and looking each up alone walked every member.
KTLayerJson2x::GeneralOptions KTLayerJson2x::GeneralOptions::of(const rapidjson::Value& json)
{
    // The first of repeated keys counts, as a look-up by name finds it.
    const auto take = [](const rapidjson::Value*& slot, const rapidjson::Value* value) {
        if (!slot) slot = value;
    };
    GeneralOptions found;
    if (!json.IsObject()) return found;
    for (auto it = json.MemberBegin(), end = json.MemberEnd(); it != end; ++it) {
        const std::string_view key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value* value = &it->value;
        // A new key must be placed under its exact length, since in any other case it would never
        // match. "Position", "Rotation" and "UserData" share case 8, for example.
        switch (key.size()) {
        case 3: if (key == "Tag") take(found.tag, value); break;
        case 5:
            if (key == "Scale") take(found.scale, value);
            else if (key == "Alpha") take(found.alpha, value);
            else if (key == "ctype") take(found.ctype, value);
            break;
        case 6: if (key == "CColor") take(found.color, value); break;
        case 8:
            if (key == "Position") take(found.position, value);
            else if (key == "Rotation") take(found.rotation, value);
            else if (key == "UserData") take(found.userData, value);
            break;
        case 9: if (key == "ActionTag") take(found.actionTag, value); break;
        case 11: if (key == "AnchorPoint") take(found.anchorPoint, value); break;
        case 12: if (key == "CallBackName") take(found.callBackName, value); break;
        case 13:
            if (key == "RotationSkewX") take(found.rotationSkewX, value);
            else if (key == "RotationSkewY") take(found.rotationSkewY, value);
            break;
        case 15: if (key == "VisibleForFrame") take(found.visibleForFrame, value); break;
        default: break;
        }
    }
    return found;
}

// ---- value readers ----

Vec2 KTLayerJson2x::readPair(const rapidjson::Value& json, const char* key, const char* xKey,
                             const char* yKey, const Vec2& fallback)
{
    return readPair(Json_getMember(json, key), xKey, yKey, fallback);
}

Vec2 KTLayerJson2x::readPair(const rapidjson::Value* object, const char* xKey, const char* yKey,
                             const Vec2& fallback)
{
    // The fallback is returned whole when the object is missing; when it exists, each coordinate
    // falls back alone. With only "X": 5 present and a fallback of (0, 0), the result is (5, 0).
    if (!object || !object->IsObject()) return fallback;
    return Vec2(truncate2(Json_getFloat(*object, xKey, fallback.x)),
                truncate2(Json_getFloat(*object, yKey, fallback.y)));
}

engine::Color3B KTLayerJson2x::readColor(const rapidjson::Value& json, const char* key)
{
    return readColor(Json_getMember(json, key));
}

engine::Color3B KTLayerJson2x::readColor(const rapidjson::Value* object)
{
    // White is the fallback for the whole colour and 255 for each missing channel, so an object
    // holding only "R": 0 gives (0, 255, 255).
    if (!object || !object->IsObject()) return engine::Color3B(255, 255, 255);
    return engine::Color3B(static_cast<uint8_t>(Json_getInt(*object, "R", 255) & 0xFF),
                           static_cast<uint8_t>(Json_getInt(*object, "G", 255) & 0xFF),
                           static_cast<uint8_t>(Json_getInt(*object, "B", 255) & 0xFF));
}

std::string KTLayerJson2x::readFilePath(const rapidjson::Value& json, const char* key)
{
    return readFilePath(Json_getMember(json, key));
}

std::string KTLayerJson2x::readFilePath(const rapidjson::Value* object)
{
    // An empty string covers a missing reference, a value that is no object and a missing "Path"
    // alike; callers cannot tell these apart.
    return object && object->IsObject() ? Json_getString(*object, "Path") : std::string();
}

float KTLayerJson2x::readFontSize(const rapidjson::Value& json, const char* key, float fallback)
{
    // The fallback passes through int when the key is missing, so 20.5 comes back as 20.
    const int size = Json_getInt(json, key, static_cast<int>(fallback));
    // Sizes from 1 to 512 are accepted; 0 or 600 gives the fallback, this time with its fraction
    // intact.
    if (size < 1 || size > 512) return fallback;
    return static_cast<float>(size);
}
