/*
 * Runs one skeleton as a scene node: loads or shares its data, plays its animations, poses its
 * bones, swaps slot pictures and queues its triangles. Both factories end in initWithData, which
 * builds the pose, the mix table and the track state that the other methods then use without a
 * null check. Each update moves the tracks, writes them into the pose and recomputes bone
 * transforms; each draw turns the resulting pose into items and queues one command per item with a
 * texture. Pictures set at run time are owned by m_slotPictures while slots hold plain pointers to
 * them, so an entry may be erased only after the slots have let go.
 */
#include "skeleton/SkeletonNode.h"

#include "skeleton/Atlas.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/AtlasRegion.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
#include "skeleton/SkeletonTextureGlue.h"
#include "skeleton/SlotTextureAtlas.h"
#include "skeleton/SlotTextureRegistry.h"
#include "skeleton/TwoColorProgram.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <new>

namespace skeleton {

namespace {

// Goes into the generated atlas text when a caller hands over a texture object and so names no
// format.
constexpr const char* kSlotTextureFormat = "RGBA8888";

// Picks the GL factors for a slot's blend mode; whether the page's pixels are premultiplied
// changes the answer for Normal and Additive only.
engine::BlendFunc blendFuncFor(BlendMode mode, bool premultiplied)
{
    switch (mode) {
    case BlendMode::Normal:
        // Premultiplied colour already carries its alpha, so its factor is ONE. With SRC_ALPHA the
        // alpha would count twice: white at alpha 0.5 would add 0.25 instead of 0.5.
        return premultiplied ? engine::BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
                             : engine::BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    case BlendMode::Additive:
        return premultiplied ? engine::BlendFunc{GL_ONE, GL_ONE}
                             : engine::BlendFunc{GL_SRC_ALPHA, GL_ONE};
    // Result is source x destination + destination x (1 - alpha): an opaque 0.5 over 0.8 gives
    // 0.4, and a fully transparent premultiplied pixel leaves the destination as it was.
    case BlendMode::Multiply: return {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
    // Result is source + destination x (1 - source), which cannot pass 1: 0.5 over 0.8 gives 0.5 +
    // 0.4 = 0.9.
    case BlendMode::Screen: return {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
    }
    // Reached only by a value outside the four modes above; the item is still drawn, with ordinary
    // premultiplied blending.
    engine::logDebug("SkeletonNode::blendFuncFor", "unknown blend mode", static_cast<int>(mode));
    return engine::BlendFunc::ALPHA_PREMULTIPLIED;
}

// The region an attachment shows; null for kinds without a picture.
AtlasRegion* regionOf(const Attachment& attachment)
{
    // The type tag decides the static_cast, so it must match the object's real class. The pointer
    // returned is borrowed from the attachment and carries no ownership.
    switch (attachment.getType()) {
    case AttachmentType::Region:
        return static_cast<const RegionAttachment&>(attachment).getRegion().get();
    case AttachmentType::Mesh:
        return static_cast<const MeshAttachment&>(attachment).getRegion().get();
    case AttachmentType::BoundingBox:
    case AttachmentType::Point:
    case AttachmentType::Path:
    case AttachmentType::Clipping:
        return nullptr;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

SkeletonNode* SkeletonNode::createWithFiles(const std::string& jsonPath,
                                            const std::string& atlasPath, float scale)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string fullAtlas = files->fullPathForFilename(atlasPath);
    const std::string fullJson = files->fullPathForFilename(jsonPath);
    // Both paths are checked before anything is parsed. When both are missing, the message names
    // the atlas only.
    if (fullAtlas.empty() || fullJson.empty()) {
        engine::logDebug("SkeletonNode::createWithFiles",
                         "missing file " + (fullAtlas.empty() ? atlasPath : jsonPath));
        return nullptr;
    }
    std::string error;
    std::shared_ptr<const Atlas> atlas = Atlas::createFromFile(fullAtlas, &error);
    if (!atlas) {
        engine::logDebug("SkeletonNode::createWithFiles", "atlas failed: " + error);
        return nullptr;
    }
    // The atlas comes first because the loader makes attachments from its regions while the
    // skeleton is read. The reader keeps a reference to the loader, so the loader must be declared
    // before it and outlive it.
    AtlasAttachmentLoader loader(atlas);
    SkeletonJson reader(loader);
    // Must come before the read, because the scale is applied to values as they are parsed.
    reader.setScale(scale);
    std::shared_ptr<const SkeletonData> data = reader.readSkeletonDataFile(fullJson);
    if (!data) {
        engine::logDebug("SkeletonNode::createWithFiles", "skeleton failed: " + reader.getError());
        return nullptr;
    }
    return createWithData(std::move(data), std::move(atlas));
}

// The node is returned autoreleased: the caller must add it to a parent or retain it to keep it.
// If initialisation fails, release() gives up the reference that new created, which also runs the
// destructor on a half-built node.
SkeletonNode* SkeletonNode::createWithData(std::shared_ptr<const SkeletonData> data,
                                           std::shared_ptr<const Atlas> atlas)
{
    auto* node = new (std::nothrow) SkeletonNode();
    if (node && node->initWithData(std::move(data), std::move(atlas))) {
        node->autorelease();
        return node;
    }
    if (node) node->release();
    return nullptr;
}

// Builds the runtime objects in dependency order. Both early returns come before any of them
// exists, so a failed node has a null m_state.
bool SkeletonNode::initWithData(std::shared_ptr<const SkeletonData> data,
                                std::shared_ptr<const Atlas> atlas)
{
    if (!data) {
        engine::logDebug("SkeletonNode::initWithData", "no skeleton data");
        return false;
    }
    if (!Node::init()) return false;
    SkeletonTextureGlue::ensureInstalled();
    // The members take ownership before the objects below are built, since those are constructed
    // from *m_data and *m_stateData and the node has to keep both alive for them.
    m_data = std::move(data);
    m_atlas = std::move(atlas);
    m_skeleton = std::make_unique<Skeleton>(*m_data);
    m_stateData = std::make_unique<AnimationStateData>(*m_data);
    m_state = std::make_unique<AnimationState>(*m_stateData);
    // The lambda holds a plain this pointer, which is why the destructor removes it before the
    // state goes away.
    m_state->setListener([this](AnimationState&, const StateNotification& what) {
        onAnimationStateEvent(what);
    });
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

// m_state is tested because a node that failed to initialise gets here too. The dark states are
// raw pointers retained in darkStateFor, so each needs its release here; the vector would not do
// it.
SkeletonNode::~SkeletonNode()
{
    // Entries freed with the state notify nobody; the listener goes first all the same.
    if (m_state) m_state->setListener({});
    m_listener = nullptr;
    for (engine::ProgramState* state : m_darkStates)
        state->release();
}

// ---------------------------------------------------------------------------------------------
// Animation

TrackEntry* SkeletonNode::setAnimation(int track, const std::string& name, bool loop)
{
    return m_state->setAnimation(track, name, loop);
}

TrackEntry* SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay)
{
    return m_state->addAnimation(track, name, loop, delay);
}

// The duration is stored in the state data that m_state was built on, not on a track.
bool SkeletonNode::setMix(const std::string& fromName, const std::string& toName, float duration)
{
    return m_stateData->setMix(fromName, toName, duration);
}

void SkeletonNode::setTimeScale(float scale)
{
    m_state->setTimeScale(scale);
}

float SkeletonNode::getTimeScale() const
{
    return m_state->getTimeScale();
}

void SkeletonNode::clearTrack(int track)
{
    m_state->clearTrack(track);
}

void SkeletonNode::clearTracks()
{
    m_state->clearTracks();
}

TrackEntry* SkeletonNode::getCurrent(int track) const
{
    return m_state->getCurrent(track);
}

// An override that does not call this version silences the listener set with setListener.
void SkeletonNode::onAnimationStateEvent(const StateNotification& what)
{
    if (m_listener) m_listener(*this, what);
}

// ---------------------------------------------------------------------------------------------
// Pose

bool SkeletonNode::setSkin(const std::string& skinName)
{
    return m_skeleton->setSkin(skinName);
}

// Resetting bones changes their local values, so the world transforms are recomputed here rather
// than left stale until the next update. Run-time pictures stay owned in m_slotPictures even if
// the reset takes them out of their slots.
void SkeletonNode::setToSetupPose()
{
    m_skeleton->setToSetupPose();
    m_skeleton->updateWorldTransform();
}

void SkeletonNode::setBonesToSetupPose()
{
    m_skeleton->setBonesToSetupPose();
    m_skeleton->updateWorldTransform();
}

// Bones are not touched, so no world transform needs recomputing.
void SkeletonNode::setSlotsToSetupPose()
{
    m_skeleton->setSlotsToSetupPose();
}

Bone* SkeletonNode::findBone(const std::string& name)
{
    return m_skeleton->findBone(name);
}

Slot* SkeletonNode::findSlot(const std::string& name)
{
    return m_skeleton->findSlot(name);
}

bool SkeletonNode::setAttachment(const std::string& slotName, const std::string& attachmentName)
{
    return m_skeleton->setAttachment(slotName, attachmentName);
}

void SkeletonNode::updateWorldTransform()
{
    m_skeleton->updateWorldTransform();
}

// The bone's "world" is skeleton space, which is this node's own space and not the stage's. The
// answer is as fresh as the last updateWorldTransform.
engine::Vec2 SkeletonNode::boneToNodeSpace(const Bone& bone, const engine::Vec2& pointInBone) const
{
    return bone.localToWorld(pointInBone);
}

// Goes in two steps, bone to node and then node to stage, so it depends on the node's place in the
// scene as well as on the pose.
engine::Vec2 SkeletonNode::boneToWorldSpace(const Bone& bone, const engine::Vec2& pointInBone) const
{
    return convertToWorldSpace(boneToNodeSpace(bone, pointInBone));
}

bool SkeletonNode::getSkeletonBounds(engine::Rect& bounds) const
{
    return m_skeleton->getBounds(bounds);
}

// ---------------------------------------------------------------------------------------------
// Slot pictures

RegionAttachment* SkeletonNode::setSlotTexture(const std::string& slotName,
                                               engine::Texture2D* texture, bool flipY)
{
    if (!texture) {
        engine::logDebug("SkeletonNode::setSlotTexture", "no texture for slot " + slotName);
        return nullptr;
    }
    // The texture is lent to the registry under a fixed key so the overload below can find it by
    // name. That overload binds the page before it returns, so the key can be removed at once, on
    // failure as well as success.
    SlotTextureRegistry* registry = SlotTextureRegistry::getInstance();
    registry->addSlotAttachmentTexture(kSlotTextureKey, texture);
    RegionAttachment* shown = setSlotTexture(slotName, kSlotTextureKey, kSlotTextureFormat, flipY);
    registry->removeSlotAttachmentTexture(kSlotTextureKey);
    return shown;
}

RegionAttachment* SkeletonNode::setSlotTexture(const std::string& slotName,
                                               const std::string& pageName,
                                               const std::string& format, bool flipY)
{
    // Everything that can fail happens before the slot is touched, so an early return leaves the
    // old picture showing.
    Slot* slot = m_skeleton->findSlot(slotName);
    if (!slot) return nullptr;

    // The registry's texture of that name, else the picture file; the page binds the same.
    engine::Texture2D* texture = SlotTextureRegistry::getInstance()->getSlotAttachmentTexture(pageName);
    if (!texture) texture = engine::TextureCache::getInstance()->addImage(pageName);
    if (!texture) return nullptr; // the cache has said which file
    const engine::Size size = texture->getContentSize();

    // The atlas text is generated for this one picture, with the texture's size as the page size,
    // and goes through the ordinary atlas parser.
    std::string error;
    const std::string text =
        SlotTextureAtlas::buildText(pageName, format, size.width, size.height, flipY);
    std::shared_ptr<Atlas> atlas = Atlas::createFromText(text, "", &error);
    if (!atlas) {
        engine::logDebug("SkeletonNode::setSlotTexture", "atlas failed: " + error);
        return nullptr;
    }
    // Bound now: a texture registered only for this call is gone by the first draw.
    atlas->setTextureResolver(&SkeletonTextureGlue::resolvePageTexture);
    if (!atlas->bindTextures()) {
        engine::logDebug("SkeletonNode::setSlotTexture", "no texture for page " + pageName);
        return nullptr;
    }

    // The box of the picture replaced; a picture set here earlier has the same box.
    const Attachment* geometry = setupAttachmentOf(*slot);
    // With no setup attachment the box comes from whatever the slot shows, which may be an earlier
    // run-time picture. That picture must therefore stay alive until createAttachment has read it.
    if (!geometry) geometry = slot->getAttachment();
    std::unique_ptr<RegionAttachment> attachment =
        SlotTextureAtlas::createAttachment(atlas, geometry, &error);
    if (!attachment) {
        engine::logDebug("SkeletonNode::setSlotTexture", "attachment failed: " + error);
        return nullptr;
    }
    const int slotIndex = slot->getData().index;
    // Disposal waits until the new attachment exists and comes before the new entry is stored,
    // which keeps m_slotPictures at one entry per slot.
    disposeSlotPicture(slotIndex);
    RegionAttachment* shown = attachment.get();
    slot->setAttachment(shown);
    // Moving the unique_ptr does not move the attachment itself, so shown and the slot's pointer
    // stay valid, also when the vector grows.
    m_slotPictures.push_back({slotIndex, std::move(atlas), std::move(attachment)});
    return shown;
}

// An attachment that is not a run-time picture is only hidden, not freed: the slot is emptied
// either way.
bool SkeletonNode::clearSlotTexture(const std::string& slotName)
{
    Slot* slot = m_skeleton->findSlot(slotName);
    if (!slot) return false;
    disposeSlotPicture(slot->getData().index);
    slot->setAttachment(nullptr);
    return true;
}

// Frees the run-time picture recorded for a slot, and does nothing when there is none.
void SkeletonNode::disposeSlotPicture(int slotIndex)
{
    auto found = std::find_if(m_slotPictures.begin(), m_slotPictures.end(),
                              [slotIndex](const SlotPicture& p) { return p.slotIndex == slotIndex; });
    if (found == m_slotPictures.end()) return;
    // No slot may keep pointing at the attachment freed here.
    for (Slot& slot : m_skeleton->getSlots()) {
        // All slots are checked, not just the recorded one, because the same attachment pointer
        // may have been set on another slot.
        if (slot.getAttachment() == found->attachment.get()) slot.setAttachment(nullptr);
    }
    m_slotPictures.erase(found);
}

// Looks the attachment up by the name in the slot's data, so it finds the original even while a
// run-time picture is showing. An empty name means the slot starts out empty.
const Attachment* SkeletonNode::setupAttachmentOf(const Slot& slot) const
{
    const std::string& name = slot.getData().attachmentName;
    if (name.empty()) return nullptr;
    return m_skeleton->getAttachment(slot.getData().index, name);
}

bool SkeletonNode::setSlotAttachmentPixels(const std::string& slotName,
                                           const std::string& attachmentName,
                                           const engine::Image* image)
{
    Slot* slot = m_skeleton->findSlot(slotName);
    if (!slot) return false;
    const Attachment* attachment = nullptr;
    // A name that is not found falls through to the shown attachment, then to the setup one, so
    // true does not prove that the named attachment was written.
    if (!attachmentName.empty()) {
        attachment = m_skeleton->getAttachment(slot->getData().index, attachmentName);
    }
    if (!attachment) attachment = slot->getAttachment();
    if (!attachment) attachment = setupAttachmentOf(*slot);
    if (!attachment) return false;
    AtlasRegion* region = regionOf(*attachment);
    // Bounding boxes, points, paths and clipping shapes have no region and end here.
    if (!region) return false;
    return SkeletonTextureGlue::writeRegionPixels(*region, image);
}

bool SkeletonNode::setSlotAttachmentPixelsFromFile(const std::string& slotName,
                                                   const std::string& attachmentName,
                                                   const std::string& pictureFile)
{
    engine::Image* image = engine::Image::createWithFile(pictureFile);
    // A failed read has to stop here: passed on as null, it would mean "fill with transparent
    // pixels" and wipe the region.
    if (!image) return false; // the image has said why
    return setSlotAttachmentPixels(slotName, attachmentName, image);
}

// ---------------------------------------------------------------------------------------------
// Node

void SkeletonNode::onEnter()
{
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonNode::onExit()
{
    unscheduleUpdate();
    Node::onExit();
}

void SkeletonNode::update(float dt)
{
    // A listener may take the node off the stage and drop the last reference to it.
    retain();
    // The order matters: time moves first, the tracks then write local bone values, and world
    // transforms are computed from those. A listener called during the first two steps still sees
    // the bone positions of the last recompute.
    m_state->update(dt);
    m_state->apply(*m_skeleton);
    m_skeleton->updateWorldTransform();
    // May destroy the node, so nothing after this line may touch a member.
    release();
}

engine::Rect SkeletonNode::getBoundingBox() const
{
    engine::Rect bounds;
    m_skeleton->getBounds(bounds); // a zero rectangle when nothing is shown
    return getNodeToParentAffineTransform().applyRect(bounds);
}

// Rebuilds the item list from the current pose on each call, so changes made since the last update
// are drawn too.
void SkeletonNode::draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags)
{
    if (!renderer) return;
    m_drawList.build(*m_skeleton);
    // Hands the whole pool of dark states back for reuse; the states themselves stay allocated.
    m_darkStatesUsed = 0;
    for (const DrawItem& item : m_drawList.getItems())
        drawItem(renderer, transform, flags, item);
}

// Turns one draw item into a triangles command: works out its final colour, picks the program
// state, copies its vertices and queues it.
void SkeletonNode::drawItem(engine::Renderer* renderer, const engine::Mat4& transform,
                            uint32_t flags, const DrawItem& item)
{
    engine::Texture2D* texture = dynamic_cast<engine::Texture2D*>(item.texture);
    if (!texture) return; // the page has logged its missing texture once

    // Node colour and opacity are bytes, so they are scaled to 0..1 first: a slot alpha of 0.5 at
    // node opacity 128 becomes 0.5 x 128/255, about 0.25.
    const engine::Color3B& tint = getDisplayedColor();
    engine::Color4F color = item.color;
    color.r *= tint.r / 255.0f;
    color.g *= tint.g / 255.0f;
    color.b *= tint.b / 255.0f;
    color.a *= getDisplayedOpacity() / 255.0f;
    const bool premultiplied = texture->hasPremultipliedAlpha();
    // Has to follow the opacity step, so that the colour is multiplied by the final alpha. In the
    // case above a red of 1 becomes about 0.25.
    if (premultiplied) {
        color.r *= color.a;
        color.g *= color.a;
        color.b *= color.a;
    }
    const engine::Color4B vertexColor(color);
    engine::ProgramState* state = getProgramState();
    if (item.hasDarkColor) {
        engine::Color4F dark = item.darkColor;
        // The dark colour is scaled by the same final alpha, so it fades together with the light
        // one.
        if (premultiplied) {
            dark.r *= color.a;
            dark.g *= color.a;
            dark.b *= color.a;
        }
        // When no dark state can be had, the item is still drawn with the node's own state,
        // without its dark colour.
        if (engine::ProgramState* darkState = darkStateFor(dark, premultiplied)) state = darkState;
    }

    const std::vector<DrawVertex>& source = m_drawList.getVertices();
    m_vertices.resize(item.vertexCount);
    for (uint32_t i = 0; i < item.vertexCount; ++i) {
        // The item's vertices are moved down to start at 0: with firstVertex 8, source vertex 8
        // becomes m_vertices[0].
        const DrawVertex& v = source[item.firstVertex + i];
        m_vertices[i] = {{v.x, v.y, 0.0f}, vertexColor, {v.u, v.v}};
    }
    engine::TrianglesCommand::Triangles triangles;
    triangles.vertices = m_vertices.data();
    triangles.vertexCount = m_vertices.size();
    // Indices are passed unchanged from the shared list, so they must count from the item's own
    // first vertex, matching the copy above.
    triangles.indices = m_drawList.getIndices().data() + item.firstIndex;
    triangles.indexCount = item.indexCount;
    // The renderer copies the vertices now, so the scratch is reused for the next item.
    m_command.init(getGlobalZOrder(), texture, state,
                   blendFuncFor(item.blendMode, premultiplied), triangles, transform, flags);
    renderer->addCommand(m_command);
}

// Hands out program states from a pool that grows on demand and is reused from the start at each
// draw. Null means the program or a state could not be made; the used count is then unchanged.
engine::ProgramState* SkeletonNode::darkStateFor(const engine::Color4F& dark, bool premultiplied)
{
    // The fourth component is not an alpha: it tells the program whether the colours are
    // premultiplied (1) or straight (0).
    const engine::Vec4 value{dark.r, dark.g, dark.b, premultiplied ? 1.0f : 0.0f};
    // The renderer reads the values when it draws, after the whole frame is queued: every
    // distinct dark colour of the frame needs a state of its own.
    const bool sameAsLast = m_darkStatesUsed > 0 && value.x == m_lastDark.x &&
                            value.y == m_lastDark.y && value.z == m_lastDark.z &&
                            value.w == m_lastDark.w;
    // Only the state handed out last is compared, so dark colours A, A, B, A take three states.
    // The count test comes first because m_lastDark survives from the previous draw, when index
    // used - 1 would not yet exist.
    if (sameAsLast) return m_darkStates[m_darkStatesUsed - 1];
    if (m_darkStatesUsed == m_darkStates.size()) {
        engine::GLProgram* program = two_color_program::get();
        if (!program) return nullptr;
        engine::ProgramState* state = engine::ProgramState::create(program);
        if (!state) return nullptr;
        // The pool keeps the state across frames, so it needs a reference of its own; the
        // destructor gives it back.
        state->retain();
        m_darkStates.push_back(state);
    }
    engine::ProgramState* state = m_darkStates[m_darkStatesUsed++];
    state->setUniformVec4(two_color_program::kUniformDark, value);
    m_lastDark = value;
    return state;
}

} // namespace skeleton
