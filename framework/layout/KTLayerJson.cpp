/*
 * Loads a layout from JSON, keeps a registry of its named nodes and gives the readers that the
 * format loaders build on. create parses the file and hands the document to the 1.x or 2.x loader,
 * chosen by its shape. The registry is two parallel vectors, names and retained nodes, so an index
 * means the same entry in both and each change must touch both. Typed look-ups search it by name
 * and cast the result. The JSON getters share one member search and turn missing or unfit values
 * into fallbacks, empty views or null, so callers need few checks of their own.
 */
#include "framework/layout/KTLayerJson.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/TMXTiledMap.h"
#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/effects/KTSkeletonData.h"
#include "framework/effects/KTSkeletonDataCache.h"
#include "framework/layout/KTLayerJson1x.h"
#include "framework/layout/KTLayerJson2x.h"
#include "framework/touch/KTBase.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTSpriteImageView.h"
#include "framework/touch/KTVScrollLayer.h"

using engine::Node;

KTLayerJson::~KTLayerJson()
{
    for (Node* node : m_subNodes)
        if (node) node->release();
    m_subNodes.clear();
    m_subNames.clear();
}

KTLayerJson* KTLayerJson::create(const std::string& file)
{
    rapidjson::Document doc;
    // The document lives only for this call, so a loader must copy out whatever the layout keeps.
    if (!readJsonFile(file, doc)) return nullptr;
    if (isJson1x(doc)) return KTLayerJson1x::createWithJson(doc, file);
    return KTLayerJson2x::createWithJson(doc, file);
}

bool KTLayerJson::initFromJson(const rapidjson::Value& /*json*/, const std::string& fileName)
{
    // Puts the layout back to an empty state, so a second load starts without nodes or names of
    // the first. Children leave the scene tree while the registry still holds its references;
    // releasing those comes after.
    m_jsonFileName = fileName;
    removeAllChildrenWithCleanup(true);
    for (Node* node : m_subNodes)
        if (node) node->release();
    m_subNodes.clear();
    m_subNames.clear();
    return true;
}

// ---- registry ----

int KTLayerJson::getSubNodeCount() const
{
    return static_cast<int>(m_subNodes.size());
}

// Linear search where the first match wins; -1 means unknown, and getSubNodeByIndex turns that
// into null.
int KTLayerJson::getSubNodeIndexByKey(const std::string& name) const
{
    for (size_t i = 0; i < m_subNames.size(); ++i)
        if (m_subNames[i] == name) return static_cast<int>(i);
    return -1;
}

const char* KTLayerJson::getSubKeyByIndex(int index) const
{
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    // The pointer belongs to the stored string, so adding or removing registry entries can
    // invalidate it. Copy the name to keep it longer.
    return m_subNames[static_cast<size_t>(index)].c_str();
}

const char* KTLayerJson::getSubKeyByNode(const Node* node) const
{
    if (!node) return nullptr;
    for (size_t i = 0; i < m_subNodes.size(); ++i)
        if (m_subNodes[i] == node) return m_subNames[i].c_str();
    return nullptr;
}

Node* KTLayerJson::getSubNodeByIndex(int index) const
{
    if (index < 0 || index >= getSubNodeCount()) return nullptr;
    return m_subNodes[static_cast<size_t>(index)];
}

Node* KTLayerJson::getSubNode(const std::string& name) const
{
    return getSubNodeByIndex(getSubNodeIndexByKey(name));
}

void KTLayerJson::setSubNode(const std::string& name, Node* node)
{
    // Changes the registry alone: neither the old nor the new node is moved in the scene tree. Use
    // replaceSubNode to swap them there too.
    if (!node) return;
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) {
        addSubNode(name, node);
        return;
    }
    Node*& slot = m_subNodes[static_cast<size_t>(index)];
    if (slot == node) return;
    // Retained before the old node is released, because that release may destroy the old node and
    // anything it alone was keeping alive, possibly the new one.
    node->retain();
    if (slot) slot->release();
    slot = node;
}

void KTLayerJson::addSubNode(const std::string& name, Node* node)
{
    // Names are not checked for duplicates. Adding "a" twice to an empty registry fills indices 0
    // and 1; getSubNode("a") then returns the first, and the second is reached by index or, once
    // the first is removed, by name.
    if (!node) return;
    node->retain();
    m_subNames.push_back(name);
    m_subNodes.push_back(node);
}

void KTLayerJson::removeSubNode(const std::string& name, bool cleanup)
{
    const int index = getSubNodeIndexByKey(name);
    if (index < 0) return;
    Node* node = m_subNodes[static_cast<size_t>(index)];
    // Both vectors lose the same position, and later entries move down by one: after removing
    // index 1, the old index 2 is 1. Indices held by callers are then out of date.
    m_subNodes.erase(m_subNodes.begin() + index);
    m_subNames.erase(m_subNames.begin() + index);
    if (!node) return;
    // The registry's reference is still held here, so the node outlives its removal from the
    // parent; it is given up last.
    node->removeFromParentAndCleanup(cleanup);
    node->release();
}

int KTLayerJson::replaceSubNode(const std::string& name, Node* node, bool copyLook)
{
    const int index = getSubNodeIndexByKey(name);
    // An unknown name or null node changes nothing and gives -1; otherwise the result is the
    // entry's index, which stays the same through the swap.
    if (index < 0 || !node) return -1;
    Node* old = m_subNodes[static_cast<size_t>(index)];
    if (old == node) return index;

    node->retain(); // the registry's reference, taken before the old node goes
    node->setName(old ? old->getName() : name);
    if (old) {
        // Copies placement and appearance, but not size, anchor point or visibility; those stay as
        // the new node has them.
        if (copyLook) {
            node->setPosition(old->getPosition());
            node->setScaleX(old->getScaleX());
            node->setScaleY(old->getScaleY());
            node->setRotationSkewX(old->getRotationSkewX());
            node->setRotationSkewY(old->getRotationSkewY());
            node->setOpacity(old->getOpacity());
            node->setColor(old->getColor());
        }
        Node* parent = old->getParent();
        // The new node may itself be the old one's parent, and a node cannot be added to itself.
        // In that case, or when the old node has no parent, only the tag is carried over.
        if (parent && node != parent) {
            // Leaves any earlier parent first, then takes the old node's parent, draw order and
            // tag.
            node->removeFromParentAndCleanup(false);
            parent->addChild(node, old->getLocalZOrder(), old->getTag());
        } else {
            node->setTag(old->getTag());
        }
        // The old node goes last, since its parent, order and tag were read from it above.
        old->removeFromParentAndCleanup(true);
        old->release();
    }
    m_subNodes[static_cast<size_t>(index)] = node;
    return index;
}

// ---- typed look-ups ----

KTBase* KTLayerJson::getSubBase(const std::string& name) const
{
    return convertToKTBase(getSubNode(name));
}

KTSprite* KTLayerJson::getSubSprite(const std::string& name) const
{
    // An unknown name and a node of another type both give null, because dynamic_cast passes null
    // through. The other casting look-ups behave the same way.
    return dynamic_cast<KTSprite*>(getSubNode(name));
}

KTSpriteImageView* KTLayerJson::getSubImageView(const std::string& name) const
{
    return dynamic_cast<KTSpriteImageView*>(getSubNode(name));
}

KTLayer* KTLayerJson::getSubLayer(const std::string& name) const
{
    return dynamic_cast<KTLayer*>(getSubNode(name));
}

KTButton* KTLayerJson::getSubButton(const std::string& name) const
{
    return dynamic_cast<KTButton*>(getSubNode(name));
}

engine::Label* KTLayerJson::getSubLabel(const std::string& name) const
{
    return dynamic_cast<engine::Label*>(getSubNode(name));
}

KTSkeletonAnimation* KTLayerJson::getSubSkeleton(const std::string& name) const
{
    return dynamic_cast<KTSkeletonAnimation*>(getSubNode(name));
}

KTScrollLayer* KTLayerJson::getSubScrollLayer(const std::string& name) const
{
    return dynamic_cast<KTScrollLayer*>(getSubNode(name));
}

engine::ParticleSystemQuad* KTLayerJson::getSubParticle(const std::string& name) const
{
    return dynamic_cast<engine::ParticleSystemQuad*>(getSubNode(name));
}

KTLayerJson* KTLayerJson::getSubLayerJson(const std::string& name) const
{
    return dynamic_cast<KTLayerJson*>(getSubNode(name));
}

engine::TMXTiledMap* KTLayerJson::getSubTMXTiledMap(const std::string& name) const
{
    return dynamic_cast<engine::TMXTiledMap*>(getSubNode(name));
}

KTBase* KTLayerJson::setSubNodeOnClick(const std::string& name, const KTTouchCallback& callback,
                                       int effect, int priority, bool swallow)
{
    KTBase* base = getSubBase(name);
    if (!base) return nullptr;
    base->setOnClick(callback);
    // 0 turns the click effect off and 1 sets the default one; other values leave the node's
    // present effect alone.
    if (effect == 0) base->noClickMoveEffect();
    else if (effect == 1) base->defaultClickMoveEffect();
    base->setTouchSwallowsTouches(swallow);
    base->setTouchPriority(priority);
    return base;
}

// ---- node factory ----

Node* KTLayerJson::createJsonNodeByType(const std::string& /*name*/, JsonNodeType type,
                                        const char* file1, const char* file2, bool horizontal)
{
    // Building a std::string from a null pointer is undefined, so a null file name becomes an
    // empty one, which the cases below test for.
    const std::string first = file1 ? file1 : "";
    const std::string second = file2 ? file2 : "";
    Node* node = nullptr;
    switch (type) {
    case JsonNodeType::Layer: node = KTLayer::create(); break;
    case JsonNodeType::Sprite: node = KTSprite::create(); break;
    case JsonNodeType::Button: node = KTButton::create(); break;
    case JsonNodeType::Label:
    case JsonNodeType::BMFont: node = engine::Label::create(); break;
    case JsonNodeType::Skeleton: {
        if (first.empty()) break;
        // Skeleton data from the cache needs just the first file name. When the cache gives none,
        // the skeleton is created from the files, and then both names are required.
        if (KTSkeletonData* data = KTSkeletonDataCache::getInstance()->getSkeletonData(first)) {
            KTSkeletonAnimation* skeleton = KTSkeletonAnimation::createWithData(data);
            if (skeleton) {
                skeleton->setSkeletonDataFile(first);
                skeleton->setAtlasFile(second);
            }
            node = skeleton;
        } else if (!second.empty()) {
            node = KTSkeletonAnimation::createWithFile(first, second, 1.0f);
        }
        break;
    }
    case JsonNodeType::ScrollView:
    case JsonNodeType::ListView:
    case JsonNodeType::PageView:
        // The three scrolling types share the same two classes; only the direction decides which
        // is made.
        if (horizontal) node = KTHScrollLayer::create();
        else node = KTVScrollLayer::create();
        break;
    case JsonNodeType::ImageView: node = KTSpriteImageView::create(); break;
    case JsonNodeType::Particle:
        if (!first.empty()) node = engine::ParticleSystemQuad::create(first);
        break;
    // Made empty: the file names are not used for this type, so its content has to be filled in
    // separately.
    case JsonNodeType::ProjectNode: node = KTLayerJson2x::createEmpty(); break;
    case JsonNodeType::GameMap:
        if (!first.empty()) node = engine::TMXTiledMap::create(first);
        break;
    case JsonNodeType::None: break;
    }
    // Null gets here for type None, a missing file name or a failed create, and is returned to the
    // caller.
    if (node) {
        node->setCascadeOpacityEnabled(true);
        node->setCascadeColorEnabled(true);
    }
    return node;
}

// Does nothing by default.
void KTLayerJson::readJsonNodeCompleted(const std::string& /*name*/, Node* /*node*/) {}

// ---- animations: defaults for loaders without timelines ----

KTActionTimeline* KTLayerJson::playAllAnimation(bool stopOthers, bool loop, Node* target,
                                                const KTTimelineCallback& onTimeline)
{
    // The empty name stands for the whole timeline, as it does in
    // KTActionTimeline::getAnimationDuration.
    return playAnimation("", stopOthers, loop, target, onTimeline);
}

KTActionTimeline* KTLayerJson::playAnimationOnly(const std::string& name, bool stopOthers,
                                                 bool loop, Node* target,
                                                 const KTTimelineCallback& onTimeline)
{
    // Without timelines there are no other tracks to leave out, so this default is the same as
    // playAnimation.
    return playAnimation(name, stopOthers, loop, target, onTimeline);
}

KTActionTimeline* KTLayerJson::playAnimationFramesOnly(const std::string& name, bool stopOthers,
                                                       bool loop, Node* target,
                                                       const KTTimelineCallback& onTimeline)
{
    return playAnimation(name, stopOthers, loop, target, onTimeline);
}

KTActionTimeline* KTLayerJson::playAnimationRelative(Node* /*node*/, const std::string& /*name*/,
                                                     bool /*stopNodeActions*/, bool /*loop*/,
                                                     const KTTimelineCallback& /*onTimeline*/)
{
    // Null tells the caller that no timeline was started; the callback is not invoked.
    return nullptr;
}

void KTLayerJson::stopAllAnimation() {}

// ---- JSON helpers ----

const rapidjson::Value* KTLayerJson::Json_getItemAt(const rapidjson::Value& json, int index)
{
    if (index < 0) return nullptr;
    const auto i = static_cast<rapidjson::SizeType>(index);
    // The bound is checked first because rapidjson asserts on an array index out of range.
    if (json.IsArray()) return i < json.Size() ? &json[i] : nullptr;
    if (json.IsObject()) {
        if (i >= json.MemberCount()) return nullptr;
        // Members count in document order: in {"a": 5, "b": 7}, index 1 gives 7.
        return &(json.MemberBegin() + i)->value;
    }
    return nullptr;
}

namespace {

// A hand loop rather than FindMember: the same comparison (length, then bytes) without
// making a string value of the key first.
const rapidjson::Value* findMember(const rapidjson::Value& json, const char* key)
{
    // A value that is not an object counts as having no members, so the getters below accept any
    // JSON value and return their fallback.
    if (!key || !json.IsObject()) return nullptr;
    const size_t length = std::strlen(key);
    for (auto it = json.MemberBegin(), end = json.MemberEnd(); it != end; ++it) {
        const rapidjson::Value& name = it->name;
        // Comparing lengths first keeps memcmp within both strings and stops "ab" from matching
        // "abc". If a key occurs twice, the first one is taken.
        if (name.GetStringLength() == length && std::memcmp(name.GetString(), key, length) == 0)
            return &it->value;
    }
    return nullptr;
}

} // namespace

bool KTLayerJson::Json_toBool(const rapidjson::Value* value, bool fallback)
{
    if (!value) return fallback;
    // The fallback serves only a missing value. One that is present but not a JSON true, such as 1
    // or "true", gives false even when the fallback is true.
    return value->IsTrue();
}

int KTLayerJson::Json_toInt(const rapidjson::Value* value, int fallback)
{
    if (!value || !value->IsNumber()) return fallback;
    if (value->IsInt()) return value->GetInt();
    const double d = value->GetDouble();
    // Converting a double outside int's range is undefined, hence the bounds. They are exclusive
    // and one step wide because the cast drops the fraction: 2147483647.9 becomes 2147483647 and
    // -3.9 becomes -3, while 2147483648 gives the fallback.
    if (std::isfinite(d) && d > -2147483649.0 && d < 2147483648.0) return static_cast<int>(d);
    return fallback;
}

float KTLayerJson::Json_toFloat(const rapidjson::Value* value, float fallback)
{
    if (!value || !value->IsNumber()) return fallback;
    const double d = value->GetDouble();
    // Tested as a double before narrowing, so 1e39, too large for a float, gives the fallback.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return fallback;
    return static_cast<float>(d);
}

std::string_view KTLayerJson::Json_toStringView(const rapidjson::Value* value)
{
    if (!value || !value->IsString()) return {};
    // The view points into the JSON value and is valid only while the document lives unchanged. A
    // missing value, a non-string and an empty string all look the same to the caller.
    return std::string_view(value->GetString(), value->GetStringLength());
}

const rapidjson::Value* KTLayerJson::Json_getMember(const rapidjson::Value& json, const char* key)
{
    return findMember(json, key);
}

bool KTLayerJson::Json_getBool(const rapidjson::Value& json, const char* key, bool fallback)
{
    return Json_toBool(findMember(json, key), fallback);
}

int KTLayerJson::Json_getInt(const rapidjson::Value& json, const char* key, int fallback)
{
    return Json_toInt(findMember(json, key), fallback);
}

float KTLayerJson::Json_getFloat(const rapidjson::Value& json, const char* key, float fallback)
{
    return Json_toFloat(findMember(json, key), fallback);
}

std::string KTLayerJson::Json_getString(const rapidjson::Value& json, const char* key,
                                        const std::string& fallback)
{
    const rapidjson::Value* v = findMember(json, key);
    if (!v || !v->IsString()) return fallback;
    // A copy, so it may outlive the document. An empty string that is present is returned as it
    // is, not replaced by the fallback.
    return std::string(v->GetString(), v->GetStringLength());
}

std::string_view KTLayerJson::Json_getStringView(const rapidjson::Value& json, const char* key)
{
    return Json_toStringView(findMember(json, key));
}

const rapidjson::Value* KTLayerJson::Json_getObject(const rapidjson::Value& json, const char* key)
{
    const rapidjson::Value* v = findMember(json, key);
    // A member of another type, JSON null included, is treated like a missing one.
    return v && v->IsObject() ? v : nullptr;
}

const rapidjson::Value* KTLayerJson::Json_getArray(const rapidjson::Value& json, const char* key)
{
    const rapidjson::Value* v = findMember(json, key);
    return v && v->IsArray() ? v : nullptr;
}

bool KTLayerJson::isJson1x(const rapidjson::Value& json)
{
    // The key's presence alone decides, whatever its value. A root that is not an object therefore
    // goes to the 2.x loader.
    return findMember(json, "widgetTree") != nullptr;
}

bool KTLayerJson::readJsonFile(const std::string& file, rapidjson::Document& out)
{
    // Cleared up front so that each failure leaves a null document, not the content of an earlier
    // read.
    out.SetNull();
    if (file.empty()) {
        engine::logDebug("KTLayerJson::readJsonFile", "empty file name");
        return false;
    }
    std::string text;
    if (!engine::FileUtils::getInstance()->readText(file, text)) {
        engine::logDebug("KTLayerJson::readJsonFile", ("cannot read " + file).c_str());
        return false;
    }
    // This form of Parse copies strings into the document, so `text` may be destroyed on return.
    // Success means valid JSON, not an object at the root; callers must allow for other types.
    out.Parse(text.data(), text.size());
    if (out.HasParseError()) {
        engine::logDebug("KTLayerJson::readJsonFile", ("not JSON: " + file).c_str(),
                         static_cast<int>(out.GetErrorOffset()));
        out.SetNull();
        return false;
    }
    return true;
}

std::string KTLayerJson::replaceExtension(const std::string& path, const char* from, const char* to)
{
    if (!from || !to) return "";
    const size_t n = std::strlen(from);
    // A path no longer than the extension is refused, so ".json" alone gives an empty string, as
    // does a path with a different ending. The comparison is case-sensitive.
    if (n == 0 || path.size() <= n) return "";
    if (path.compare(path.size() - n, n, from) != 0) return "";
    // For "ui/menu.json" with ".json" to ".atlas", 12 - 5 keeps the 7 characters "ui/menu" and the
    // result is "ui/menu.atlas".
    return path.substr(0, path.size() - n) + to;
}
