#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/touch/KTBase.h"
#include "skeleton/SkeletonNode.h"

class KTSkeletonData;

namespace engine {
class Image;
class Texture2D;
} // namespace engine

namespace skeleton {
class Animation;
struct EventData;
class TrackEntry;
} // namespace skeleton

// A skeleton node that is also a framework node (touch, drag, clone). Beside playing
// animations it shows any texture or picture file in a slot, writes pixels into a slot's
// atlas region, fades single slots, and moves other nodes along with bones.
//
// Animation operations use track 0 unless a track is given. Unknown slots, bones,
// animations or attachments give false, null, "" or -1 quietly. Main thread only.
class KTSkeletonAnimation : public skeleton::SkeletonNode, public KTBase {
public:
    // Through the process-wide data cache, so nodes of one file share one parse. The scale
    // is not used: skeletons are always read at scale 1. Null, with one diagnostic line,
    // when the files cannot be read.
    static KTSkeletonAnimation* createWithFile(const std::string& jsonFile,
                                               const std::string& atlasFile, float scale = 1.0f);
    // baseName + ".json" and baseName + ".atlas".
    static KTSkeletonAnimation* createWithFile(const std::string& baseName, float scale = 1.0f);
    // Shares cached data (retained while the node lives).
    static KTSkeletonAnimation* createWithData(KTSkeletonData* data);
    // Uses data owned elsewhere, which must outlive the node.
    static KTSkeletonAnimation* createWithData(const skeleton::SkeletonData* data);
    // Parses its own copy of the files, bypassing the cache.
    static KTSkeletonAnimation* createWithOwnFiles(const std::string& jsonFile,
                                                   const std::string& atlasFile);

    // ---- animation ----
    // Makes a negative time scale positive, then plays. Null for an unknown animation.
    skeleton::TrackEntry* playAnimation(const std::string& name, bool loop, int track = 0);
    skeleton::TrackEntry* addAnimation(const std::string& name, bool loop, int track = 0,
                                       float delay = 0.0f);
    // Plays on track 0 from (just before) its end backwards. A looping animation is first
    // advanced by ten thousand times its duration, so it can run backwards for a long time.
    skeleton::TrackEntry* playAnimationReverse(const std::string& name, bool loop);
    void stopAnimation(int track = 0);
    void stopAllAnimation();
    void pauseAllAnimation();
    void resumeAllAnimation(float timeScale = 1.0f);
    void pauseAnimation(skeleton::TrackEntry* entry);
    void resumeAnimation(skeleton::TrackEntry* entry, float timeScale = 1.0f);
    void seekAnimation(skeleton::TrackEntry* entry, float time);
    // True when the track has no entry, or its time has reached the animation's duration.
    [[nodiscard]] bool isSkeletonAniCompleted(int track = 0) const;
    [[nodiscard]] bool isAnimationLoop(int track = 0);
    [[nodiscard]] std::string getPlayingAnimationName(int track = 0) const;
    // The animation last started on the track ("" when none).
    [[nodiscard]] std::string getAnimationName(int track = 0) const;
    [[nodiscard]] const skeleton::Animation* getAnimation(const std::string& name) const;
    [[nodiscard]] const skeleton::EventData* getEvent(const std::string& name) const;
    // The time of the first key of the event (with that string value when one is given),
    // in timeline `timelineIndex` or any (-1); -1 when there is none.
    [[nodiscard]] float getAnimationEventTime(const std::string& animation,
                                              const std::string& eventName,
                                              const char* stringValue = nullptr,
                                              int timelineIndex = -1) const;
    void setAnimationMix(const std::string& from, const std::string& to, float duration);
    // The mix for every ordered pair of different names.
    void setAnimationMix(const std::vector<std::string>& names, float duration);

    // ---- slot pictures ----
    // The named registry texture, else the picture file, stretched into the slot's box.
    void setSlotTexture(const std::string& slotName, const std::string& fileOrPageName,
                        const std::string& format = "RGBA8888", bool flipY = false);
    void setSlotTexture(const std::string& slotName, engine::Texture2D* texture, bool flipY);
    void clearSlotTexture(const std::string& slotName);
    // Overwrites the attachment's region on its page texture. The page texture is shared,
    // so every skeleton on that atlas shows the new pixels. True when done.
    bool setSlotAttachmentTexture(const std::string& slotName, const std::string& attachmentName,
                                  engine::Image* image);
    bool setSlotAttachmentTexture(const std::string& slotName, const std::string& attachmentName,
                                  const std::string& pictureFile);

    // ---- slot opacity ----
    void setSlotOpacity(const std::string& slotName, uint8_t opacity);
    // 255 for an unknown slot.
    [[nodiscard]] uint8_t getSlotOpacity(const std::string& slotName);
    // Fades the slot's alpha to opacity / 255 over `duration` seconds of node updates.
    void slotFadeTo(const std::string& slotName, float duration, uint8_t opacity);
    void slotFadeIn(const std::string& slotName, float duration) { slotFadeTo(slotName, duration, 255); }
    void slotFadeOut(const std::string& slotName, float duration) { slotFadeTo(slotName, duration, 0); }
    void stopSlotFadeTo(const std::string& slotName);
    void clearSlotFadeTo() { m_slotFades.clear(); }

    // ---- bones and slots in space ----
    // Root bone plus the bone's world position, in the node's space / in world coordinates.
    [[nodiscard]] engine::Vec2 getSlotPosition(const std::string& slotName);
    [[nodiscard]] engine::Vec2 getSlotWorldPosition(const std::string& slotName);
    [[nodiscard]] engine::Vec2 getBonePosition(const std::string& boneName);
    [[nodiscard]] engine::Vec2 getBoneWorldPosition(const std::string& boneName);
    // The point of the slot's region picture that sits on its bone, in anchor units (0.5 on
    // an axis whose size or scale is 0).
    [[nodiscard]] engine::Vec2 getSlotAnchorPoint(const std::string& slotName);
    // False for an unknown slot or one without a region picture.
    bool getSlotInfo(const std::string& slotName, engine::Vec2* anchor, engine::Vec2* position,
                     engine::Size* size, float* rotation);

    // ---- bound nodes (retained while bound) ----
    bool bindNodeToBone(engine::Node* node, const std::string& boneName,
                        const engine::Vec2& offset = engine::Vec2(), bool followRotation = false,
                        float rotationOffset = 0.0f, bool followScale = false,
                        float scaleFactor = 1.0f);
    // The named attachment, else the slot's current one, else its setup one; only region
    // pictures can be bound.
    bool bindNodeToSlotAttachment(engine::Node* node, const std::string& slotName,
                                  const std::string& attachmentName = "",
                                  bool followRotation = false, bool followScale = false,
                                  const engine::Vec2& offset = engine::Vec2(),
                                  float rotationOffset = 0.0f, float scaleFactor = 1.0f);
    void removeBindNode(engine::Node* node);

    // ---- touch ----
    // A touch rectangle of that size around the anchor, in node space.
    void setTouchAbleSize(const engine::Size& size);

    // ---- files ----
    [[nodiscard]] const std::string& getSkeletonDataFile() const { return m_skeletonDataFile; }
    void setSkeletonDataFile(const std::string& name) { m_skeletonDataFile = name; }
    [[nodiscard]] const std::string& getAtlasFile() const { return m_atlasFile; }
    void setAtlasFile(const std::string& name) { m_atlasFile = name; }
    [[nodiscard]] bool isOwnsSkeletonData() const { return m_ownsSkeletonData; }
    [[nodiscard]] KTSkeletonData* getSharedSkeletonData() const { return m_sharedData; }

    // ---- clone ----
    // A node on the same data with the same files, node values, opacity, colour and (with
    // cloneEngineNodes also plain) children.
    engine::Node* clone(bool withTouch, bool cloneEngineNodes) override;
    // A node on the same data; with copyLook also node values, opacity and colour.
    KTSkeletonAnimation* cloneWithSkeletonData(bool copyLook, bool withTouch);

    // ---- framework node ----
    [[nodiscard]] KTInstanceType getKTInstanceType() const override
    {
        return KTInstanceType::SkeletonAnimation;
    }
    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    engine::Size getContentScaleSize() override;
    engine::Rect getContentRectInWorld() override;
    // The box around the shown pictures, in node space; empty while the node is scaled to 0.
    engine::Rect getContentRectInNode() override;
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;

protected:
    KTSkeletonAnimation();
    ~KTSkeletonAnimation() override;

    void onAnimationStateEvent(const skeleton::StateNotification& what) override;

private:
    struct BoundNode {
        engine::Node* node = nullptr; // retained
        skeleton::Bone* bone = nullptr; // the skeleton's, lives as long as this node
        engine::Vec2 offset;
        bool followRotation = false;
        float rotationOffset = 0.0f;
        bool followScale = false;
        float scaleFactor = 1.0f;
        // Bound to a skin's region picture: looked up by slot and name each frame.
        int slotIndex = -1;
        std::string attachmentName;
    };
    struct SlotFade {
        int slotIndex = 0;
        float perSecond = 0.0f;
        float target = 0.0f;
    };

    static KTSkeletonAnimation* createNode(std::shared_ptr<const skeleton::SkeletonData> data,
                                           std::shared_ptr<const skeleton::Atlas> atlas);
    [[nodiscard]] int slotIndexOf(const std::string& slotName) const;
    [[nodiscard]] engine::Vec2 rootPlusBone(const skeleton::Bone& bone);
    void updateBoundNodes();
    void updateSlotFades(float dt);

    std::string m_skeletonDataFile;
    std::string m_atlasFile;
    KTSkeletonData* m_sharedData = nullptr; // retained
    bool m_ownsSkeletonData = true;
    std::vector<BoundNode> m_boundNodes;
    std::vector<SlotFade> m_slotFades;
    std::map<int, std::string> m_trackNames;
};
