#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/layout/KTLayerJson.h"

namespace engine {
class Action;
class FiniteTimeAction;
} // namespace engine

struct PreloadJsonResourceInfo;

// One named animation of a version-1 layout: ready-made actions, one per target node.
// The record retains its nodes and actions.
struct KTJsonAnimation {
    std::vector<engine::Node*> nodes;     // retained
    std::vector<engine::Action*> actions; // retained, each tagged with its track's tag
    std::vector<int> tags;
    float duration = 0.0f; // seconds, the longest track
    bool loop = false;

    KTJsonAnimation() = default;
    KTJsonAnimation(const KTJsonAnimation&) = delete;
    KTJsonAnimation& operator=(const KTJsonAnimation&) = delete;
    ~KTJsonAnimation();
};

// The loader of version-1 layout files ("widgetTree" / "classname" / "options" / "children")
// with their key-frame animation lists, played by name.
class KTLayerJson1x : public KTLayerJson {
public:
    static KTLayerJson1x* create(const std::string& file);
    // The same from a document already parsed (`fileName` names the file it came from; its
    // folder prefixes the sprite sheets). Null when initialisation fails.
    static KTLayerJson1x* createWithJson(const rapidjson::Value& json, const std::string& fileName);
    bool initFromJsonFile(const std::string& file);
    bool initFromJson(const rapidjson::Value& json, const std::string& fileName) override;

    engine::Node* createJsonNodeByType(const std::string& name, JsonNodeType type,
                                       const char* file1, const char* file2,
                                       bool horizontal) override;
    static JsonNodeType typeOfClassname(const std::string& classname);

    // ---- animations (loop, target and onTimeline are not used; null is returned) ----
    KTActionTimeline* playAllAnimation(bool stopOthers, bool loop, engine::Node* target,
                                       const KTTimelineCallback& onTimeline) override;
    KTActionTimeline* playAnimation(const std::string& name, bool stopOthers, bool loop,
                                    engine::Node* target,
                                    const KTTimelineCallback& onTimeline) override;
    void stopAllAnimation() override;
    [[nodiscard]] float getAnimationDuration(const std::string& name) const override;
    virtual void stopAnimation(const std::string& name);
    [[nodiscard]] virtual bool isAnimationLoop(const std::string& name) const;
    [[nodiscard]] virtual bool isAnimationPlaying(const std::string& name) const;

    [[nodiscard]] bool isSpriteFrameMode() const { return m_spriteFrameMode; }

    // ---- what a file needs, for the preloader (pure JSON walks; safe on worker threads) ----
    // `file` is the layout file's name (its folder prefixes the sheet pictures).
    static void parseJsonPreloadRoot(PreloadJsonResourceInfo* resources,
                                     const rapidjson::Value& json);
    static void parseJsonPreloadNode(const rapidjson::Value& json,
                                     PreloadJsonResourceInfo* resources, bool sheetsOnly);

protected:
    KTLayerJson1x() = default;
    ~KTLayerJson1x() override;

    // The implementer may add private members and helpers below.
private:
    // Which options reach a node: everything its type reads, or (for the loader itself
    // when the root is not a panel) only the common ones.
    enum class OptionSet { Full, CommonOnly };

    // ---- node tree ----
    void loadSpriteSheets(const rapidjson::Value& json, const std::string& fileName);
    // Applies the object's options to `node` (null for the types that make their node here)
    // and reads its children; the node that came of it, or null when the object is skipped.
    engine::Node* readJsonNode(const rapidjson::Value& object, engine::Node* node,
                               JsonNodeType type, OptionSet options, int depth);
    engine::Node* readJsonNodeOptions(const rapidjson::Value& options, engine::Node* node,
                                      JsonNodeType type, OptionSet optionSet);
    void readJsonNodeChildren(const rapidjson::Value& object, engine::Node* node, JsonNodeType type,
                              int depth);
    engine::Node* createAndReadJsonNode(const rapidjson::Value& object, int depth);
    void readOptionsPanel(const rapidjson::Value& options, engine::Node* node);
    void readOptionsImageView(const rapidjson::Value& options, KTSprite* sprite);
    void readOptionsButton(const rapidjson::Value& options, KTButton* button);
    void readOptionsSpriteCommon(const rapidjson::Value& options, KTSprite* sprite);
    void readOptionsLabel(const rapidjson::Value& options, engine::Label* label);
    void readOptionsBMFont(const rapidjson::Value& options, engine::Label* label);
    engine::Node* readOptionsSkeleton(const rapidjson::Value& options);
    engine::Node* readOptionsScroll(const rapidjson::Value& options, JsonNodeType type);
    void readOptionsCommon(const rapidjson::Value& options, engine::Node* node);
    // Loads a picture by name: a sprite-frame cache entry in sprite-frame mode, else a file.
    void loadPicture(KTSprite* sprite, const std::string& path) const;

    // ---- animations ----
    void readAllJsonAnimation(const rapidjson::Value& animation);
    void readJsonAnimation(const rapidjson::Value& animation);
    // The track's action (tagged, repeating when `loop`) and its length in seconds; null
    // when the track has no usable frame.
    engine::Action* readJsonNodeAnimation(const rapidjson::Value& frames, engine::Node* node,
                                          float unitTime, bool loop, int tag, float* length);
    static engine::FiniteTimeAction* readJsonNodeAnimationFrame(const rapidjson::Value& frame,
                                                                engine::Node* node, float step);
    [[nodiscard]] const KTJsonAnimation* findAnimation(const std::string& name) const;

    bool m_spriteFrameMode = false;
    std::map<std::string, std::unique_ptr<KTJsonAnimation>> m_animations;
};
