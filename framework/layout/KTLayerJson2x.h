#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/layout/KTLayerJson.h"

struct PreloadJsonResourceInfo;

// The loader of version-2 layout files ("Content" / "ObjectData" / "Children" / "ctype"),
// with the layout's timeline: a template that every play operation clones (tag 32019).
class KTLayerJson2x : public KTLayerJson {
public:
    static KTLayerJson2x* create(const std::string& file);
    // A loader built from a document already parsed (null when it cannot be initialised).
    static KTLayerJson2x* createWithJson(const rapidjson::Value& json, const std::string& fileName);
    // An empty loader, for a project node whose file is read afterwards.
    static KTLayerJson2x* createEmpty();
    bool initFromJsonFile(const std::string& file);
    bool initFromJson(const rapidjson::Value& json, const std::string& fileName) override;

    engine::Node* createJsonNodeByType(const std::string& name, JsonNodeType type,
                                       const char* file1, const char* file2,
                                       bool horizontal) override;
    static JsonNodeType typeOfCtype(std::string_view ctype);
    // The type an object's "ctype" names.
    static JsonNodeType typeOf(const rapidjson::Value& json);
    static bool isScrollType(JsonNodeType type);
    // The two-decimal cut of every float the format reads (100.129 -> 100.12).
    static float truncate2(float value);

    // ---- animations ----
    KTActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
                                       const KTTimelineCallback& onTimeline) override;
    KTActionTimeline* playAnimation(const std::string& name, bool stopOthers, bool loop,
                                    engine::Node* target,
                                    const KTTimelineCallback& onTimeline) override;
    KTActionTimeline* playAnimationOnly(const std::string& name, bool stopOthers, bool loop,
                                        engine::Node* target,
                                        const KTTimelineCallback& onTimeline) override;
    KTActionTimeline* playAnimationFramesOnly(const std::string& name, bool stopOthers, bool loop,
                                              engine::Node* target,
                                              const KTTimelineCallback& onTimeline) override;
    // trimFrames false keeps the keys outside the range of the tracks that stay.
    KTActionTimeline* playAnimationFramesOnly(const std::string& name, bool stopOthers, bool loop,
                                              engine::Node* target,
                                              const KTTimelineCallback& onTimeline,
                                              bool trimFrames);
    KTActionTimeline* playAnimationRelative(engine::Node* node, const std::string& name,
                                            bool stopNodeActions, bool loop,
                                            const KTTimelineCallback& onTimeline) override;
    void stopAllAnimation() override;
    [[nodiscard]] float getAnimationDuration(const std::string& name) const override;
    [[nodiscard]] KTActionTimeline* getActionTimeline() const override { return m_timeline; }

    // ---- what a file needs, for the preloader (pure JSON walks; safe on worker threads) ----
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* resources,
                                     const rapidjson::Value& json);
    static void parseJsonPreloadNode(const rapidjson::Value& json,
                                     PreloadJsonResourceInfo* resources, bool skip);
    static void parseJsonPreloadNodeFilePath(const rapidjson::Value& json, const char* key,
                                             PreloadJsonResourceInfo* resources, bool skip);
    static void parseJsonPreloadNodeAnimations(const rapidjson::Value& timelines,
                                               PreloadJsonResourceInfo* resources);

protected:
    KTLayerJson2x() = default;
    ~KTLayerJson2x() override;

    // The node readers; each returns the node it configured (null drops the object).
    virtual engine::Node* readJsonNodeOptionsGeneral(const rapidjson::Value& json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsLayer(const rapidjson::Value& json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsSprite(const rapidjson::Value& json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsImageView(const rapidjson::Value& json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsButton(const rapidjson::Value& json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsParticle(const rapidjson::Value& json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsSpine(const rapidjson::Value& json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsLabel(const rapidjson::Value& json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsBMFont(const rapidjson::Value& json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsScrollLayer(const rapidjson::Value& json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsTMXTiledMap(const rapidjson::Value& json, engine::Node* node);
    virtual engine::Node* readJsonNodeOptionsLayerJson(const rapidjson::Value& json, engine::Node* node);

    // The implementer may add private members and helpers below.
private:
    enum class RangeMode { Whole, Keep, Trim };

    // The members the general options read, found in one pass (null when absent).
    struct GeneralOptions {
        const rapidjson::Value* ctype = nullptr;
        const rapidjson::Value* tag = nullptr;
        const rapidjson::Value* anchorPoint = nullptr;
        const rapidjson::Value* position = nullptr;
        const rapidjson::Value* scale = nullptr;
        const rapidjson::Value* rotation = nullptr;
        const rapidjson::Value* rotationSkewX = nullptr;
        const rapidjson::Value* rotationSkewY = nullptr;
        const rapidjson::Value* color = nullptr;
        const rapidjson::Value* visibleForFrame = nullptr;
        const rapidjson::Value* alpha = nullptr;
        const rapidjson::Value* actionTag = nullptr;
        const rapidjson::Value* userData = nullptr;
        const rapidjson::Value* callBackName = nullptr;

        static GeneralOptions of(const rapidjson::Value& json);
    };

    // What every object is asked first, found in one pass: its type, name and children.
    struct ObjectHeader {
        JsonNodeType type = JsonNodeType::None;
        std::string name;
        const rapidjson::Value* children = nullptr; // an array, or null
        static ObjectHeader of(const rapidjson::Value& json);
    };

    // Applies the options of one node object; the node to keep (null drops the object).
    engine::Node* readJsonNodeOptions(const rapidjson::Value& json, engine::Node* node,
                                      const ObjectHeader& header);
    // Options, then the children, then the list-view overflow rule.
    engine::Node* readJsonNode(const rapidjson::Value& json, engine::Node* node);
    engine::Node* readJsonNode(const rapidjson::Value& json, engine::Node* node,
                               const ObjectHeader& header);
    // A child made for its type and read; null when the object is skipped.
    engine::Node* createAndReadJsonNode(const rapidjson::Value& json, const ObjectHeader& header);
    KTActionTimeline* playTimeline(const std::string& name, RangeMode mode, bool stopOthers,
                                   bool loop, engine::Node* target,
                                   const KTTimelineCallback& onTimeline);

    // ---- value readers shared by the node readers ----
    static engine::Vec2 readPair(const rapidjson::Value& json, const char* key, const char* xKey,
                                 const char* yKey, const engine::Vec2& fallback);
    static engine::Vec2 readPair(const rapidjson::Value* object, const char* xKey,
                                 const char* yKey, const engine::Vec2& fallback);
    static engine::Color3B readColor(const rapidjson::Value& json, const char* key);
    static engine::Color3B readColor(const rapidjson::Value* object);
    static std::string readFilePath(const rapidjson::Value& json, const char* key);
    static std::string readFilePath(const rapidjson::Value* object);
    // Font sizes outside a sane range take the fallback.
    static float readFontSize(const rapidjson::Value& json, const char* key, float fallback);
    // True while `file` is being loaded by this thread (an enclosing layout).
    static bool isInLoadChain(const std::string& file);
    static std::string chainKeyOf(const std::string& file);

    KTActionTimeline* m_timeline = nullptr; // retained template, tag 32019
};
