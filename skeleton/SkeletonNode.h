#pragma once

#include "skeleton/AnimationState.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonDrawList.h"
#include "skeleton/StateNotification.h"

#include "engine/render/BlendFunc.h"
#include "engine/render/TrianglesCommand.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class ProgramState;
class Texture2D;
} // namespace engine

namespace skeleton {

class Atlas;
class Attachment;
class RegionAttachment;
class SkeletonData;

// The engine node that shows one skeleton: it owns a Skeleton (the pose), an
// AnimationStateData (mix durations) and an AnimationState (tracks), advances them every
// frame while it is on stage, and draws the slots in draw order as triangle commands.
//
// Space: the skeleton's origin is the node's origin (0, 0), so skeleton coordinates are node
// coordinates; the node's content size stays zero and its anchor (0, 0). Position, scale,
// rotation, skew, visibility, global z and the program state work as on any node.
//
// Colour: each vertex is skeleton x slot x attachment colour x the node's displayed colour
// and opacity; colour and opacity cascading are on, so a fading parent fades the skeleton.
// On a premultiplied page texture (pictures load premultiplied) the colour is premultiplied.
// Slot blend modes map to GL factors:
//   normal     ONE (straight: SRC_ALPHA), ONE_MINUS_SRC_ALPHA
//   additive   ONE (straight: SRC_ALPHA), ONE
//   multiply   DST_COLOR, ONE_MINUS_SRC_ALPHA
//   screen     ONE, ONE_MINUS_SRC_COLOR
// Two-colour slots (a "dark" colour) draw with the two-colour program (TwoColorProgram):
// the light colour tints the picture's bright parts and the dark colour fills its dark
// ones. They use a program state of the node's own with the dark colour (one per distinct
// dark colour in a frame, so neighbours with the same dark colour still batch), in place of
// the node's program state.
//
// Time: update(dt) runs state.update(dt), state.apply(skeleton), then the world transform.
// The node schedules it when it enters the stage and unschedules it when it leaves, so an
// off-stage skeleton stands still; calling update directly advances it anywhere.
//
// Page textures bind at first draw through the default resolver (SkeletonTextureGlue),
// which the node installs when the program has not. Main thread only; parsing (in
// createWithFiles, or by the caller for createWithData) is the runtime's and worker-safe.
class SkeletonNode : public engine::Node {
public:
    // Notified of every state notification (start, interrupt, end, complete, dispose, event),
    // with its track, entry, event and loop count, after the state has done its own work.
    using Listener = std::function<void(SkeletonNode& node, const StateNotification& what)>;

    // Reads the atlas and the skeleton file (relative names resolve through FileUtils; the
    // page pictures lie beside the atlas). Null, with one diagnostic line, when either cannot
    // be read.
    // `scale` multiplies every length and position the file gives (SkeletonJson::setScale).
    static SkeletonNode* createWithFiles(const std::string& jsonPath, const std::string& atlasPath,
                                         float scale = 1.0f);
    // Shares data read elsewhere (a cache, a worker); the node keeps both alive. The atlas
    // may be null (attachments keep their regions and pages). To use data owned elsewhere
    // without sharing it, pass a shared_ptr with an empty deleter. Null without data.
    static SkeletonNode* createWithData(std::shared_ptr<const SkeletonData> data,
                                        std::shared_ptr<const Atlas> atlas);

    // ---- animation ----
    // Plays the animation now on the track; null (quietly) for an unknown name.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    // Queues it after the track's last entry (see AnimationState::addAnimation for `delay`).
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    // Crossfade seconds from one animation to another; false for an unknown name.
    bool setMix(const std::string& fromName, const std::string& toName, float duration);
    // Multiplies the speed of every track (the state's time scale); negative plays backwards,
    // 0 holds the pose.
    void setTimeScale(float scale);
    [[nodiscard]] float getTimeScale() const;
    void clearTrack(int track);
    void clearTracks();
    [[nodiscard]] TrackEntry* getCurrent(int track) const;
    void setListener(Listener listener) { m_listener = std::move(listener); }

    // ---- pose ----
    // False (nothing changes) for an unknown skin; "" removes the skin.
    bool setSkin(const std::string& skinName);
    // Bones, slot colours, setup attachments and draw order back to the setup pose; the
    // world transform follows at once.
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();
    // Null (quietly) for unknown names.
    [[nodiscard]] Bone* findBone(const std::string& name);
    [[nodiscard]] Slot* findSlot(const std::string& name);
    // Shows the named attachment in the slot ("" shows nothing); false for unknown names.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    // Recomputes the bones' world transforms after their local values were changed directly.
    void updateWorldTransform();

    // A point given in the bone's own space, in the node's space (which is skeleton space)
    // and in world space; the bone's origin by default. For nodes that follow a bone.
    [[nodiscard]] engine::Vec2 boneToNodeSpace(const Bone& bone,
                                               const engine::Vec2& pointInBone = engine::Vec2()) const;
    [[nodiscard]] engine::Vec2 boneToWorldSpace(const Bone& bone,
                                                const engine::Vec2& pointInBone = engine::Vec2()) const;

    // ---- slot pictures ----
    // Shows `texture` (whole) in the slot instead of its picture: a one-page atlas is made
    // in memory with the texture registered under kSlotTextureKey for the duration of the
    // call, and a region attachment named "ktattachment" is built on it, taking the box
    // (position, scale, rotation, size) of the slot's setup attachment, else of its current
    // one. `flipY` shows it upside down (pictures read back from render targets). The node
    // owns the attachment and its atlas; one made earlier for the slot is disposed once the
    // new one is in place (a failure leaves the slot as it was). Null
    // (quietly) for an unknown slot; null with a diagnostic line when no texture is given.
    RegionAttachment* setSlotTexture(const std::string& slotName, engine::Texture2D* texture,
                                     bool flipY);
    // The same with a page name: the registry's texture of that name, else that picture file
    // through the texture cache. `format` goes into the atlas text ("RGBA8888").
    RegionAttachment* setSlotTexture(const std::string& slotName, const std::string& pageName,
                                     const std::string& format, bool flipY);
    // Disposes the slot's picture set above (if any) and shows nothing in the slot. False
    // for an unknown slot.
    bool clearSlotTexture(const std::string& slotName);
    // Overwrites the pixels of an attachment's atlas region on its page texture (shared by
    // every skeleton on that atlas) with `image` (the region's size, upright) or with
    // transparent pixels when it is null. The attachment is the named one when the name is
    // given and found, else the slot's current one, else its setup one; regions and meshes
    // qualify. False for an unknown slot or no such attachment (quietly), and with one
    // diagnostic line for an image of the wrong size or a page without texture.
    bool setSlotAttachmentPixels(const std::string& slotName, const std::string& attachmentName,
                                 const engine::Image* image);
    // The same with a picture file (relative names resolve through FileUtils); false, with the
    // image's diagnostic line, when the file cannot be read.
    bool setSlotAttachmentPixelsFromFile(const std::string& slotName,
                                         const std::string& attachmentName,
                                         const std::string& pictureFile);

    // ---- accessors ----
    [[nodiscard]] Skeleton& getSkeleton() { return *m_skeleton; }
    [[nodiscard]] const Skeleton& getSkeleton() const { return *m_skeleton; }
    [[nodiscard]] AnimationState& getState() { return *m_state; }
    [[nodiscard]] AnimationStateData& getStateData() { return *m_stateData; }
    [[nodiscard]] const std::shared_ptr<const SkeletonData>& getSkeletonData() const { return m_data; }
    [[nodiscard]] const std::shared_ptr<const Atlas>& getAtlas() const { return m_atlas; }
    // The box around the shown attachments in node (skeleton) space; false and a zero
    // rectangle when nothing is shown.
    bool getSkeletonBounds(engine::Rect& bounds) const;

    // ---- node ----
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    // The skeleton's bounds through the node-to-parent transform; a zero-size box at the
    // node's origin when nothing is shown.
    [[nodiscard]] engine::Rect getBoundingBox() const override;

    // The registry name a texture is shown under while setSlotTexture(texture) builds its atlas.
    static constexpr const char* kSlotTextureKey = "_slotTextureKey_";

protected:
    SkeletonNode() = default;
    ~SkeletonNode() override;

    [[nodiscard]] bool initWithData(std::shared_ptr<const SkeletonData> data,
                                    std::shared_ptr<const Atlas> atlas);
    // Every state notification comes here first; the default calls the listener.
    virtual void onAnimationStateEvent(const StateNotification& what);

private:
    // A picture set in a slot at run time: its attachment and the atlas it came from.
    struct SlotPicture {
        int slotIndex = 0;
        std::shared_ptr<const Atlas> atlas;
        std::unique_ptr<RegionAttachment> attachment;
    };

    void disposeSlotPicture(int slotIndex);
    [[nodiscard]] const Attachment* setupAttachmentOf(const Slot& slot) const;
    void drawItem(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags,
                  const DrawItem& item);

    // Declared in dependency order: destroyed state first, data last.
    std::shared_ptr<const SkeletonData> m_data;
    std::shared_ptr<const Atlas> m_atlas;      // may be null
    std::vector<SlotPicture> m_slotPictures;   // at most one per slot; shown by slots
    std::unique_ptr<Skeleton> m_skeleton;
    std::unique_ptr<AnimationStateData> m_stateData;
    std::unique_ptr<AnimationState> m_state;
    Listener m_listener;

    // The program state for a two-colour item of this frame, its dark colour set.
    engine::ProgramState* darkStateFor(const engine::Color4F& dark, bool premultiplied);

    // Drawing scratch, reused every frame.
    SkeletonDrawList m_drawList;
    std::vector<engine::ProgramState*> m_darkStates; // retained; reused frame after frame
    size_t m_darkStatesUsed = 0;
    engine::Vec4 m_lastDark;
    std::vector<engine::V3F_C4B_T2F> m_vertices;
    engine::TrianglesCommand m_command;
};

} // namespace skeleton
