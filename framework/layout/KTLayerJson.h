#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <rapidjson/document.h>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "framework/touch/KTLayer.h"

namespace engine {
class Label;
class Node;
class ParticleSystemQuad;
class TMXTiledMap;
} // namespace engine

class KTActionTimeline;
class KTBase;
class KTButton;
class KTScrollLayer;
class KTSkeletonAnimation;
class KTSprite;
class KTSpriteImageView;

// The node kinds a layout file can describe; both file versions map their type names to these.
enum class JsonNodeType {
    None = 0,       // skipped with its subtree
    Layer = 1,
    Sprite = 2,
    Button = 3,
    Label = 4,
    Skeleton = 5,
    BMFont = 6,
    ScrollView = 7,
    ListView = 8,
    PageView = 9,
    ImageView = 10,
    Particle = 11,
    ProjectNode = 12,
    GameMap = 13,
};

// Called with the timeline that is about to play (for instance to set a frame-event callback).
using KTTimelineCallback = std::function<void(KTActionTimeline* timeline)>;

// A layer built from a layout file, with a registry of every node it created by name (in
// document order, depth first; names may repeat and look-ups find the first).
//
//   KTLayerJson* page = KTLayerJson::create("json/welcome.json"); // picks the file version
//   page->setSubNodeOnClick("play", [](engine::Node*, KTTouchEvent*) { ... }, 1, 0, true);
//   page->playAnimation("enter", true, false, nullptr, nullptr);
class KTLayerJson : public KTLayer {
public:
    // Reads and parses the file; a top-level "widgetTree" key means the older format.
    // Null when the file cannot be read or parsed, or the loader fails to initialise.
    static KTLayerJson* create(const std::string& file);

    // ---- registry ----
    [[nodiscard]] int getSubNodeCount() const;
    [[nodiscard]] int getSubNodeIndexByKey(const std::string& name) const; // -1 when absent
    [[nodiscard]] const char* getSubKeyByIndex(int index) const;           // null out of range
    [[nodiscard]] const char* getSubKeyByNode(const engine::Node* node) const; // null when absent
    [[nodiscard]] engine::Node* getSubNodeByIndex(int index) const;        // null out of range
    [[nodiscard]] engine::Node* getSubNode(const std::string& name) const; // the first of that name
    void setSubNode(const std::string& name, engine::Node* node); // replace, else append
    void addSubNode(const std::string& name, engine::Node* node); // append
    void removeSubNode(const std::string& name, bool cleanup);
    // Puts `node` in place of the named node (same parent, z order and tag; with copyLook also
    // its position, scale, rotation, opacity and colour). The index, or -1 for an unknown name.
    int replaceSubNode(const std::string& name, engine::Node* node, bool copyLook);

    // ---- typed look-ups: null for an unknown name or a node of another class ----
    [[nodiscard]] KTBase* getSubBase(const std::string& name) const;
    [[nodiscard]] KTSprite* getSubSprite(const std::string& name) const;
    [[nodiscard]] KTSpriteImageView* getSubImageView(const std::string& name) const;
    [[nodiscard]] KTLayer* getSubLayer(const std::string& name) const;
    [[nodiscard]] KTButton* getSubButton(const std::string& name) const;
    [[nodiscard]] engine::Label* getSubLabel(const std::string& name) const;
    [[nodiscard]] KTSkeletonAnimation* getSubSkeleton(const std::string& name) const;
    [[nodiscard]] KTScrollLayer* getSubScrollLayer(const std::string& name) const;
    [[nodiscard]] engine::ParticleSystemQuad* getSubParticle(const std::string& name) const;
    [[nodiscard]] KTLayerJson* getSubLayerJson(const std::string& name) const;
    [[nodiscard]] engine::TMXTiledMap* getSubTMXTiledMap(const std::string& name) const;

    // Hooks a click on the named framework node: effect 0 no press effect, 1 the default one,
    // other values leave it; then swallowing and priority. Its KTBase, or null.
    KTBase* setSubNodeOnClick(const std::string& name, const KTTouchCallback& callback, int effect,
                              int priority, bool swallow);

    [[nodiscard]] const std::string& getJsonFileName() const { return m_jsonFileName; }

    // ---- node factory and hooks ----
    // Makes the node of one type (file1/file2 name the files of skeleton, particle and map
    // nodes; `horizontal` picks the scroll direction). Colour and opacity cascade on it.
    virtual engine::Node* createJsonNodeByType(const std::string& name, JsonNodeType type,
                                               const char* file1, const char* file2,
                                               bool horizontal);
    // Called after each node and its subtree were read; nothing here.
    virtual void readJsonNodeCompleted(const std::string& name, engine::Node* node);

    // ---- animations (version 2 plays timelines, version 1 its action lists) ----
    virtual KTActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
                                               const KTTimelineCallback& onTimeline);
    virtual KTActionTimeline* playAnimation(const std::string& name, bool stopOthers, bool loop,
                                            engine::Node* target,
                                            const KTTimelineCallback& onTimeline) = 0;
    virtual KTActionTimeline* playAnimationOnly(const std::string& name, bool stopOthers,
                                                bool loop, engine::Node* target,
                                                const KTTimelineCallback& onTimeline);
    virtual KTActionTimeline* playAnimationFramesOnly(const std::string& name, bool stopOthers,
                                                      bool loop, engine::Node* target,
                                                      const KTTimelineCallback& onTimeline);
    virtual KTActionTimeline* playAnimationRelative(engine::Node* node, const std::string& name,
                                                    bool stopNodeActions, bool loop,
                                                    const KTTimelineCallback& onTimeline);
    virtual void stopAllAnimation();
    [[nodiscard]] virtual float getAnimationDuration(const std::string& name) const = 0;
    [[nodiscard]] virtual KTActionTimeline* getActionTimeline() const { return nullptr; }

    // Stores the file name, removes every child with clean-up and empties the registry.
    virtual bool initFromJson(const rapidjson::Value& json, const std::string& fileName);

    // ---- JSON helpers (all tolerate a value of the wrong type) ----
    // The i-th element of an array (or i-th member value of an object); null past the end.
    static const rapidjson::Value* Json_getItemAt(const rapidjson::Value& json, int index);
    // True only for a JSON true; the fallback when the key is missing or json is no object.
    static bool Json_getBool(const rapidjson::Value& json, const char* key, bool fallback);
    static int Json_getInt(const rapidjson::Value& json, const char* key, int fallback);
    static float Json_getFloat(const rapidjson::Value& json, const char* key, float fallback);
    static std::string Json_getString(const rapidjson::Value& json, const char* key,
                                      const std::string& fallback = "");
    // The string member without a copy (it lives as long as the document); empty when the
    // key is missing or no string.
    static std::string_view Json_getStringView(const rapidjson::Value& json, const char* key);
    // The member value itself, of any type; null when missing or json is no object.
    static const rapidjson::Value* Json_getMember(const rapidjson::Value& json, const char* key);
    // Several members found in one pass over the object: found[i] is the first member named
    // keys[i], or null (all null when json is no object). For readers that ask for many
    // keys, most of them absent: one walk instead of one per key.
    template <size_t N>
    static void Json_findMembers(const rapidjson::Value& json,
                                 const std::array<std::string_view, N>& keys,
                                 std::array<const rapidjson::Value*, N>& found)
    {
        found.fill(nullptr);
        if (!json.IsObject()) return;
        for (auto it = json.MemberBegin(), end = json.MemberEnd(); it != end; ++it) {
            const std::string_view name(it->name.GetString(), it->name.GetStringLength());
            for (size_t i = 0; i < N; ++i) {
                if (!found[i] && keys[i].size() == name.size() && keys[i] == name) {
                    found[i] = &it->value;
                    break;
                }
            }
        }
    }
    // The same readings of a member already found (null gives the fallback).
    static bool Json_toBool(const rapidjson::Value* value, bool fallback);
    static int Json_toInt(const rapidjson::Value* value, int fallback);
    static float Json_toFloat(const rapidjson::Value* value, float fallback);
    static std::string_view Json_toStringView(const rapidjson::Value* value);
    // The member when it is an object / array, else null.
    static const rapidjson::Value* Json_getObject(const rapidjson::Value& json, const char* key);
    static const rapidjson::Value* Json_getArray(const rapidjson::Value& json, const char* key);
    // The top object has "widgetTree".
    static bool isJson1x(const rapidjson::Value& json);
    // Reads and parses a file through the engine's file utilities; false (and a diagnostic
    // line) when it cannot be read or is not JSON. Safe on worker threads.
    static bool readJsonFile(const std::string& file, rapidjson::Document& out);
    // `path` with a final `from` extension replaced by `to`; "" when it does not end so.
    static std::string replaceExtension(const std::string& path, const char* from, const char* to);

protected:
    KTLayerJson() = default;
    ~KTLayerJson() override;

private:
    std::string m_jsonFileName;
    std::vector<std::string> m_subNames;
    std::vector<engine::Node*> m_subNodes; // retained
};
