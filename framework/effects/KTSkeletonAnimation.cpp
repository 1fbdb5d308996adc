/*
 * Builds skeleton nodes from files or already parsed data and adds named playback, slot fades and
 * ordinary nodes that follow bones. The factory functions lead to one builder that takes shared
 * pointers to the data and atlas; what they record about the source later decides how a clone gets
 * its data. On each update the base class runs first, then bound nodes are placed from the bones,
 * then fades change slot alpha. Bound nodes and the cached data object are retained here, so each
 * retain needs its release, on unbinding or in the destructor.
 */
#include "framework/effects/KTSkeletonAnimation.h"

#include <cmath>
#include <new>

#include "engine/base/AffineTransform.h"
#include "framework/effects/KTSkeletonData.h"
#include "framework/effects/KTSkeletonDataCache.h"
#include "skeleton/Animation.h"
#include "skeleton/AnimationState.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/Atlas.h"
#include "skeleton/Bone.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/Slot.h"
#include "skeleton/TrackEntry.h"

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Null and attachments of other kinds both give null, so callers need a single test. The type
// check is what makes the static_cast valid.
const skeleton::RegionAttachment* asRegion(const skeleton::Attachment* attachment)
{
    if (!attachment || attachment->getType() != skeleton::AttachmentType::Region) return nullptr;
    return static_cast<const skeleton::RegionAttachment*>(attachment);
}

// Sums of rotations and products of scales of a node and every ancestor.
void accumulate(const engine::Node* node, float& rotation, float& scaleX, float& scaleY)
{
    // The totals must start at 0, 1 and 1, and the node itself is included. A node turned by 10 in
    // a parent turned by 20 gives 30; scales of 2 and 0.5 give 1.
    for (; node; node = node->getParent()) {
        rotation += node->getRotation();
        scaleX *= node->getScaleX();
        scaleY *= node->getScaleY();
    }
}

} // namespace

KTSkeletonAnimation::KTSkeletonAnimation()
{
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

KTSkeletonAnimation::~KTSkeletonAnimation()
{
    // Each record holds its own retain, so a node bound twice is released twice.
    for (BoundNode& bound : m_boundNodes) bound.node->release();
    m_boundNodes.clear();
    m_slotFades.clear();
    m_trackNames.clear();
    if (m_sharedData) m_sharedData->release();
}

// ---------------------------------------------------------------------------------------
// Creation

KTSkeletonAnimation* KTSkeletonAnimation::createNode(
    std::shared_ptr<const skeleton::SkeletonData> data, std::shared_ptr<const skeleton::Atlas> atlas)
{
    if (!data) return nullptr;
    auto* node = new (std::nothrow) KTSkeletonAnimation();
    if (!node) return nullptr;
    // The pointers are moved into the node, so data and atlas must not be read after this call. A
    // failed init gives up the reference that new created.
    if (!node->initWithData(std::move(data), std::move(atlas))) {
        node->release();
        return nullptr;
    }
    // Set again after init, so the result does not depend on what init does to these two flags.
    node->setCascadeOpacityEnabled(true);
    node->setCascadeColorEnabled(true);
    node->autorelease();
    return node;
}

KTSkeletonAnimation* KTSkeletonAnimation::createWithFile(const std::string& jsonFile,
                                                         const std::string& atlasFile,
                                                         float /*scale: always read at 1*/)
{
    KTSkeletonDataCache* cache = KTSkeletonDataCache::getInstance();
    if (!cache) return nullptr;
    // A failed load needs no test here: createWithData() turns null data into a null node. The
    // file names are recorded only once the node exists.
    KTSkeletonData* data = cache->addSkeletonData(jsonFile, atlasFile);
    KTSkeletonAnimation* node = createWithData(data);
    if (!node) return nullptr;
    node->m_skeletonDataFile = jsonFile;
    node->m_atlasFile = atlasFile;
    return node;
}

KTSkeletonAnimation* KTSkeletonAnimation::createWithFile(const std::string& baseName, float scale)
{
    return createWithFile(baseName + ".json", baseName + ".atlas", scale);
}

KTSkeletonAnimation* KTSkeletonAnimation::createWithData(KTSkeletonData* data)
{
    if (!data) return nullptr;
    KTSkeletonAnimation* node = createNode(data->getData(), data->getAtlas());
    if (!node) return nullptr;
    // The node keeps its own reference to the cached object, given back in the destructor. clone()
    // also looks at this pointer first when it chooses how to share the data.
    data->retain();
    node->m_sharedData = data;
    node->m_ownsSkeletonData = false;
    return node;
}

KTSkeletonAnimation* KTSkeletonAnimation::createWithData(const skeleton::SkeletonData* data)
{
    if (!data) return nullptr;
    // Owned elsewhere: shared without a deleter.
    std::shared_ptr<const skeleton::SkeletonData> unowned(data, [](const skeleton::SkeletonData*) {});
    // Since the pointer deletes nothing, the caller must keep the data alive for as long as this
    // node, or any clone sharing it, is in use. No atlas is passed along.
    KTSkeletonAnimation* node = createNode(std::move(unowned), nullptr);
    if (node) node->m_ownsSkeletonData = false;
    return node;
}

KTSkeletonAnimation* KTSkeletonAnimation::createWithOwnFiles(const std::string& jsonFile,
                                                             const std::string& atlasFile)
{
    std::shared_ptr<const skeleton::SkeletonData> data;
    std::shared_ptr<const skeleton::Atlas> atlas;
    // Parses the files anew instead of asking the cache, so m_sharedData is not set on this path
    // and clone() has to take one of its other branches.
    if (!KTSkeletonData::parseFiles(jsonFile, atlasFile, data, atlas)) return nullptr;
    KTSkeletonAnimation* node = createNode(std::move(data), std::move(atlas));
    if (!node) return nullptr;
    node->m_skeletonDataFile = jsonFile;
    node->m_atlasFile = atlasFile;
    return node;
}

// ---------------------------------------------------------------------------------------
// Animation

skeleton::TrackEntry* KTSkeletonAnimation::playAnimation(const std::string& name, bool loop,
                                                         int track)
{
    // playAnimationReverse() leaves the time scale at -1; flipping the sign makes this animation
    // run forward at the same speed. A scale of 0 is left alone, so a node stopped by
    // pauseAllAnimation() stays stopped until it is resumed.
    if (getTimeScale() < 0.0f) setTimeScale(-getTimeScale());
    return setAnimation(track, name, loop);
}

skeleton::TrackEntry* KTSkeletonAnimation::addAnimation(const std::string& name, bool loop,
                                                        int track, float delay)
{
    return SkeletonNode::addAnimation(track, name, loop, delay);
}

skeleton::TrackEntry* KTSkeletonAnimation::playAnimationReverse(const std::string& name, bool loop)
{
    skeleton::TrackEntry* entry = playAnimation(name, loop, 0);
    if (!entry) return nullptr;
    setTimeScale(1.0f);
    const float duration = entry->getAnimation().getDuration();
    // The track is wound forward first and then walked back by the negative time scale. A 2 second
    // animation is advanced by 1.99 when played once, or by 19999.99 when looped, which leaves
    // about 10000 passes to run backwards.
    const float advance = (loop ? duration * 10000.0f : duration) - 0.01f;
    // Only the pose moves: bound nodes and slot fades keep their own time.
    getState().update(advance);
    // The order matters: apply() poses the bones from the track, and the world transforms are then
    // worked out from that pose. Without both, code reading bone positions before the next update
    // would still see the old pose.
    getState().apply(getSkeleton());
    getSkeleton().updateWorldTransform();
    setTimeScale(-1.0f);
    return entry;
}

void KTSkeletonAnimation::stopAnimation(int track) { clearTrack(track); }

void KTSkeletonAnimation::stopAllAnimation() { clearTracks(); }

// Works on the node's time scale, so all tracks stop together and the earlier speed is not stored;
// resumeAllAnimation() has to be given it. pauseAnimation() instead acts on one entry and leaves
// the other tracks running.
void KTSkeletonAnimation::pauseAllAnimation() { setTimeScale(0.0f); }

void KTSkeletonAnimation::resumeAllAnimation(float timeScale) { setTimeScale(timeScale); }

void KTSkeletonAnimation::pauseAnimation(skeleton::TrackEntry* entry)
{
    if (entry) entry->setTimeScale(0.0f);
}

void KTSkeletonAnimation::resumeAnimation(skeleton::TrackEntry* entry, float timeScale)
{
    if (entry) entry->setTimeScale(timeScale);
}

void KTSkeletonAnimation::seekAnimation(skeleton::TrackEntry* entry, float time)
{
    if (entry) entry->setTrackTime(time);
}

bool KTSkeletonAnimation::isSkeletonAniCompleted(int track) const
{
    const skeleton::TrackEntry* entry = getCurrent(track);
    // An empty track counts as completed, so code waiting for the end does not wait on a track
    // with nothing to play.
    if (!entry) return true;
    return entry->getTrackTime() >= entry->getAnimation().getDuration();
}

bool KTSkeletonAnimation::isAnimationLoop(int track)
{
    // The range is tested before the lookup, so a negative track or one past the count answers
    // false. The cast to size_t comes after the sign test, as -1 would otherwise become a huge
    // number.
    if (track < 0 || static_cast<size_t>(track) >= getState().getTrackCount()) return false;
    const skeleton::TrackEntry* entry = getCurrent(track);
    return entry && entry->isLoop();
}

std::string KTSkeletonAnimation::getPlayingAnimationName(int track) const
{
    // Reads the entry on the track now, so the name is empty once the track has none.
    // getAnimationName() differs: it returns the last name recorded at a start, even after the
    // track has been cleared.
    const skeleton::TrackEntry* entry = getCurrent(track);
    return entry ? entry->getAnimation().getName() : std::string();
}

std::string KTSkeletonAnimation::getAnimationName(int track) const
{
    auto it = m_trackNames.find(track);
    return it == m_trackNames.end() ? std::string() : it->second;
}

const skeleton::Animation* KTSkeletonAnimation::getAnimation(const std::string& name) const
{
    return getSkeletonData()->findAnimation(name);
}

const skeleton::EventData* KTSkeletonAnimation::getEvent(const std::string& name) const
{
    return getSkeletonData()->findEvent(name);
}

float KTSkeletonAnimation::getAnimationEventTime(const std::string& animation,
                                                 const std::string& eventName,
                                                 const char* stringValue, int timelineIndex) const
{
    const skeleton::Animation* found = getAnimation(animation);
    // -1 stands for an unknown animation.
    if (!found) return -1.0f;
    if (!stringValue) return found->findEventTime(eventName, nullptr, timelineIndex);
    // A null stringValue passes no string to the search, while an empty one is passed on as a
    // value of its own.
    const std::string value(stringValue);
    return found->findEventTime(eventName, &value, timelineIndex);
}

void KTSkeletonAnimation::setAnimationMix(const std::string& from, const std::string& to,
                                          float duration)
{
    (void)setMix(from, to, duration);
}

void KTSkeletonAnimation::setAnimationMix(const std::vector<std::string>& names, float duration)
{
    // Sets every ordered pair, because a mix from one animation to another is separate from the
    // way back. Three different names give six calls; a name is not paired with itself.
    for (const std::string& from : names) {
        for (const std::string& to : names) {
            if (from != to) (void)setMix(from, to, duration);
        }
    }
}

void KTSkeletonAnimation::onAnimationStateEvent(const skeleton::StateNotification& what)
{
    if (what.type == skeleton::StateEventType::Start) {
        // Stored before the base class handles the event, so code it runs in response already
        // finds the new name through getAnimationName().
        const skeleton::TrackEntry* current = getCurrent(what.trackIndex);
        if (current) m_trackNames[what.trackIndex] = current->getAnimation().getName();
    }
    SkeletonNode::onAnimationStateEvent(what);
}

// ---------------------------------------------------------------------------------------
// Slot pictures and opacity

void KTSkeletonAnimation::setSlotTexture(const std::string& slotName,
                                         const std::string& fileOrPageName,
                                         const std::string& format, bool flipY)
{
    (void)SkeletonNode::setSlotTexture(slotName, fileOrPageName, format, flipY);
}

void KTSkeletonAnimation::setSlotTexture(const std::string& slotName, engine::Texture2D* texture,
                                         bool flipY)
{
    (void)SkeletonNode::setSlotTexture(slotName, texture, flipY);
}

void KTSkeletonAnimation::clearSlotTexture(const std::string& slotName)
{
    (void)SkeletonNode::clearSlotTexture(slotName);
}

bool KTSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName,
                                                   const std::string& attachmentName,
                                                   engine::Image* image)
{
    return setSlotAttachmentPixels(slotName, attachmentName, image);
}

bool KTSkeletonAnimation::setSlotAttachmentTexture(const std::string& slotName,
                                                   const std::string& attachmentName,
                                                   const std::string& pictureFile)
{
    return setSlotAttachmentPixelsFromFile(slotName, attachmentName, pictureFile);
}

int KTSkeletonAnimation::slotIndexOf(const std::string& slotName) const
{
    return getSkeletonData()->findSlotIndex(slotName);
}

void KTSkeletonAnimation::setSlotOpacity(const std::string& slotName, uint8_t opacity)
{
    skeleton::Slot* slot = findSlot(slotName);
    if (!slot) return;
    // Only alpha is replaced; the slot keeps its red, green and blue. A running fade is not
    // stopped by this and takes its next step from the new value.
    engine::Color4F color = slot->getColor();
    color.a = static_cast<float>(opacity) / 255.0f;
    slot->setColor(color);
}

uint8_t KTSkeletonAnimation::getSlotOpacity(const std::string& slotName)
{
    skeleton::Slot* slot = findSlot(slotName);
    // An unknown slot reads as fully opaque. For a known one the fraction is cut off, so an alpha
    // of 0.5 gives 127.
    if (!slot) return 255;
    return static_cast<uint8_t>(slot->getColor().a * 255.0f);
}

void KTSkeletonAnimation::slotFadeTo(const std::string& slotName, float duration, uint8_t opacity)
{
    skeleton::Slot* slot = findSlot(slotName);
    if (!slot || duration <= 0.0f) return;
    const float alpha = slot->getColor().a;
    if (static_cast<uint8_t>(alpha * 255.0f) == opacity) return;
    // Drops the slot's earlier fade, so that two records never pull the same alpha in different
    // directions.
    stopSlotFadeTo(slotName);
    const float target = static_cast<float>(opacity) / 255.0f;
    // The speed is signed: going from alpha 1 to 0 in 2 seconds stores -0.5 per second. The early
    // return on a duration of 0 or less keeps this division valid. The slot is stored by index and
    // looked up again at each step.
    m_slotFades.push_back({slot->getData().index, (target - alpha) / duration, target});
}

void KTSkeletonAnimation::stopSlotFadeTo(const std::string& slotName)
{
    const int index = slotIndexOf(slotName);
    for (auto it = m_slotFades.begin(); it != m_slotFades.end();) {
        it = it->slotIndex == index ? m_slotFades.erase(it) : it + 1;
    }
}

void KTSkeletonAnimation::updateSlotFades(float dt)
{
    // A zero or negative step leaves every fade where it is, so fades do not run backwards.
    if (dt <= 0.0f) return;
    std::vector<skeleton::Slot>& slots = getSkeleton().getSlots();
    for (auto it = m_slotFades.begin(); it != m_slotFades.end();) {
        skeleton::Slot& slot = slots[static_cast<size_t>(it->slotIndex)];
        engine::Color4F color = slot.getColor();
        color.a += it->perSecond * dt;
        // The sign of the speed tells which side of the target counts as arrived. At -0.5 per
        // second, an alpha of 0.1 after a 0.25 second step is -0.025, past a target of 0, so it is
        // set to exactly 0 and the record is erased.
        const bool reached = it->perSecond >= 0.0f ? color.a >= it->target : color.a <= it->target;
        if (reached) color.a = it->target;
        slot.setColor(color);
        it = reached ? m_slotFades.erase(it) : it + 1;
    }
}

// ---------------------------------------------------------------------------------------
// Bones and slots in space

engine::Vec2 KTSkeletonAnimation::rootPlusBone(const skeleton::Bone& bone)
{
    // The position getters and updateBoundNodes() both add the root bone's world position to the
    // bone's own. The two sums must stay alike, or a node bound with no offset would no longer sit
    // where getBonePosition() reports the bone.
    engine::Vec2 point(bone.getWorldX(), bone.getWorldY());
    if (const skeleton::Bone* root = getSkeleton().getRootBone()) {
        point.x += root->getWorldX();
        point.y += root->getWorldY();
    }
    return point;
}

engine::Vec2 KTSkeletonAnimation::getSlotPosition(const std::string& slotName)
{
    skeleton::Slot* slot = findSlot(slotName);
    return slot ? rootPlusBone(slot->getBone()) : engine::Vec2();
}

engine::Vec2 KTSkeletonAnimation::getSlotWorldPosition(const std::string& slotName)
{
    return convertToWorldSpace(getSlotPosition(slotName));
}

engine::Vec2 KTSkeletonAnimation::getBonePosition(const std::string& boneName)
{
    skeleton::Bone* bone = findBone(boneName);
    return bone ? rootPlusBone(*bone) : engine::Vec2();
}

engine::Vec2 KTSkeletonAnimation::getBoneWorldPosition(const std::string& boneName)
{
    return convertToWorldSpace(getBonePosition(boneName));
}

engine::Vec2 KTSkeletonAnimation::getSlotAnchorPoint(const std::string& slotName)
{
    engine::Vec2 anchor(0.5f, 0.5f);
    skeleton::Slot* slot = findSlot(slotName);
    const skeleton::RegionAttachment* region = slot ? asRegion(slot->getAttachment()) : nullptr;
    if (!region) return anchor;
    // The anchor is the bone's place within the picture as a fraction of its size, found by
    // turning the picture's offset back by its own rotation. With no rotation, an x of 10 and a
    // width of 100 give -10 / 100 + 0.5 = 0.4, so the bone lies a little left of the centre.
    const float r = region->getRotation() * kPi / 180.0f;
    const float x = region->getX();
    const float y = region->getY();
    const float w = region->getWidth() * region->getScaleX();
    const float h = region->getHeight() * region->getScaleY();
    // A picture of no size (hidden by a zero scale) sits centred on its bone.
    if (w != 0.0f) anchor.x = -(x * std::cos(r) + y * std::sin(r)) / w + 0.5f;
    if (h != 0.0f) anchor.y = (x * std::sin(r) - y * std::cos(r)) / h + 0.5f;
    return anchor;
}

bool KTSkeletonAnimation::getSlotInfo(const std::string& slotName, engine::Vec2* anchor,
                                      engine::Vec2* position, engine::Size* size, float* rotation)
{
    skeleton::Slot* slot = findSlot(slotName);
    const skeleton::RegionAttachment* region = slot ? asRegion(slot->getAttachment()) : nullptr;
    // Fails for an unknown slot or one not showing a region, and then leaves all the outputs
    // untouched. Each output may be null when the caller does not need it. The size is the
    // region's own, without its scale.
    if (!region) return false;
    if (anchor) *anchor = getSlotAnchorPoint(slotName);
    if (position) *position = getPosition() + rootPlusBone(slot->getBone());
    if (size) *size = engine::Size(region->getWidth(), region->getHeight());
    if (rotation) *rotation = slot->getBone().getWorldRotationX();
    return true;
}

// ---------------------------------------------------------------------------------------
// Bound nodes

bool KTSkeletonAnimation::bindNodeToBone(engine::Node* node, const std::string& boneName,
                                         const engine::Vec2& offset, bool followRotation,
                                         float rotationOffset, bool followScale, float scaleFactor)
{
    skeleton::Bone* bone = findBone(boneName);
    if (!node || !bone) return false;
    // Retained so the node outlives its other owners while bound; removeBindNode() or the
    // destructor gives the reference back. Binding does not add the node to any parent, and until
    // it has one updateBoundNodes() passes over it. The bone is kept as a plain pointer, so it
    // must stay valid as long as the record does.
    node->retain();
    BoundNode bound;
    bound.node = node;
    bound.bone = bone;
    bound.offset = offset;
    bound.followRotation = followRotation;
    bound.rotationOffset = rotationOffset;
    bound.followScale = followScale;
    bound.scaleFactor = scaleFactor;
    m_boundNodes.push_back(std::move(bound));
    return true;
}

bool KTSkeletonAnimation::bindNodeToSlotAttachment(engine::Node* node, const std::string& slotName,
                                                   const std::string& attachmentName,
                                                   bool followRotation, bool followScale,
                                                   const engine::Vec2& offset,
                                                   float rotationOffset, float scaleFactor)
{
    skeleton::Slot* slot = findSlot(slotName);
    if (!node || !slot) return false;
    const int slotIndex = slot->getData().index;
    const skeleton::Attachment* attachment = nullptr;
    if (!attachmentName.empty()) attachment = getSkeleton().getAttachment(slotIndex, attachmentName);
    // The choice falls from the named attachment to the one now showing, then to the one named in
    // the slot's data, so a slot that is empty at the moment can still be bound.
    if (!attachment) attachment = slot->getAttachment();
    if (!attachment && !slot->getData().attachmentName.empty())
        attachment = getSkeleton().getAttachment(slotIndex, slot->getData().attachmentName);
    // Tested before binding, so a refusal leaves no record and no retain to undo.
    if (!asRegion(attachment)) return false;
    if (!bindNodeToBone(node, slot->getBone().getName(), offset, followRotation, rotationOffset,
                        followScale, scaleFactor))
        return false;
    // Remembered by name: a picture set at run time may be disposed while the node is bound.
    m_boundNodes.back().slotIndex = slotIndex;
    // bindNodeToBone() has just appended its record, so back() is the one to complete. Nothing may
    // be bound between that call and these lines.
    m_boundNodes.back().attachmentName = attachment->getName();
    return true;
}

void KTSkeletonAnimation::removeBindNode(engine::Node* node)
{
    for (auto it = m_boundNodes.begin(); it != m_boundNodes.end();) {
        if (it->node == node) {
            // Does not stop at the first match, so every binding of the node goes, each with its
            // own release.
            it->node->release();
            it = m_boundNodes.erase(it);
        } else {
            ++it;
        }
    }
}

void KTSkeletonAnimation::updateBoundNodes()
{
    if (m_boundNodes.empty()) return;
    const skeleton::Bone* root = getSkeleton().getRootBone();
    const engine::Vec2 rootPoint = root ? engine::Vec2(root->getWorldX(), root->getWorldY())
                                        : engine::Vec2();
    const float rootRotation = root ? root->getWorldRotationX() : 0.0f;
    const float rootScaleX = root ? root->getWorldScaleX() : 1.0f;
    const float rootScaleY = root ? root->getWorldScaleY() : 1.0f;
    float ownRotation = 0.0f, ownScaleX = 1.0f, ownScaleY = 1.0f;
    accumulate(this, ownRotation, ownScaleX, ownScaleY);

    // Copied: moving a node may run code that binds or unbinds others.
    std::vector<BoundNode> records = m_boundNodes;
    // Every node is retained before the first one moves. One that is unbound by code running in
    // the loop then stays alive until the releases at the end, and is still placed this time
    // round.
    for (BoundNode& bound : records) bound.node->retain();
    for (const BoundNode& bound : records) {
        engine::Node* parent = bound.node->getParent();
        if (!parent) continue;
        const skeleton::RegionAttachment* region = nullptr;
        // Looked up by name on each update. When the name no longer gives a region, the node falls
        // back to following the bone itself.
        if (bound.slotIndex >= 0)
            region = asRegion(getSkeleton().getAttachment(bound.slotIndex, bound.attachmentName));
        const skeleton::Bone& bone = *bound.bone;
        engine::Vec2 point = region
                                 ? bone.localToWorld(engine::Vec2(region->getX(), region->getY()))
                                 : engine::Vec2(bone.getWorldX(), bone.getWorldY());
        point = point + rootPoint + bound.offset;
        // Going through world space lets the bound node live under any parent, not just under this
        // animation.
        bound.node->setPosition(parent->convertToNodeSpace(convertToWorldSpace(point)));

        float parentRotation = 0.0f, parentScaleX = 1.0f, parentScaleY = 1.0f;
        if (bound.followRotation || bound.followScale)
            accumulate(parent, parentRotation, parentScaleX, parentScaleY);
        if (bound.followRotation) {
            // Bone angles are subtracted because they count the opposite way from node rotation.
            // For a bone at 30, a root at 0 and no offset, this gives -30. If the node is a child
            // of this animation, ownRotation and parentRotation are equal and cancel out, leaving
            // -30 as its rotation.
            float angle = -bone.getWorldRotationX() - rootRotation + bound.rotationOffset;
            if (region) angle -= region->getRotation();
            bound.node->setRotation(angle + ownRotation - parentRotation);
        }
        if (bound.followScale) {
            // Built as a total scale, then divided by the parent's total, since setScale works
            // relative to the parent. With a bone scale of 2 and both this animation and the
            // parent at 0.5, the node gets 2 * 0.5 / 0.5 = 2.
            float sx = bone.getWorldScaleX() * rootScaleX * ownScaleX * bound.scaleFactor;
            float sy = bone.getWorldScaleY() * rootScaleY * ownScaleY * bound.scaleFactor;
            if (region) {
                sx *= region->getScaleX();
                sy *= region->getScaleY();
            }
            // A parent scaled to nothing shows nothing anyway: keep the node's scale then.
            if (parentScaleX != 0.0f) bound.node->setScaleX(sx / parentScaleX);
            if (parentScaleY != 0.0f) bound.node->setScaleY(sy / parentScaleY);
        }
    }
    for (BoundNode& bound : records) bound.node->release();
}

// ---------------------------------------------------------------------------------------
// Touch and bounds

void KTSkeletonAnimation::setTouchAbleSize(const engine::Size& size)
{
    const engine::Vec2& anchor = getAnchorPoint();
    // Places the rectangle around the anchor: a size of 100 by 50 with an anchor of (0.5, 0.5)
    // starts at (-50, -25). The anchor is read now, so a later change of anchor does not move the
    // rectangle.
    setCustomizeTouchRect(engine::Rect(-size.width * anchor.x, -size.height * anchor.y,
                                       size.width, size.height),
                          true);
}

engine::Rect KTSkeletonAnimation::getContentRectInNode()
{
    // A node scaled to nothing covers nothing.
    if (getScaleX() == 0.0f || getScaleY() == 0.0f) return engine::Rect();
    engine::Rect bounds;
    (void)getSkeletonBounds(bounds);
    return bounds;
}

engine::Size KTSkeletonAnimation::getContentScaleSize() { return getBoundingBox().size; }

engine::Rect KTSkeletonAnimation::getContentRectInWorld()
{
    const engine::Node* parent = getParent();
    const engine::Rect box = getBoundingBox();
    // The bounding box is in the parent's space, so it is the parent's transform that takes it to
    // world space. Without a parent the box is returned as it is.
    return parent ? parent->getNodeToWorldAffineTransform().applyRect(box) : box;
}

// ---------------------------------------------------------------------------------------
// Stage

void KTSkeletonAnimation::onEnter()
{
    // The base class enters first and exits last, so both hooks run while its entered state is in
    // place.
    SkeletonNode::onEnter();
    doOnEnter();
}

void KTSkeletonAnimation::onExit()
{
    doOnExit();
    SkeletonNode::onExit();
}

void KTSkeletonAnimation::cleanup()
{
    doCleanup();
    SkeletonNode::cleanup();
}

void KTSkeletonAnimation::update(float dt)
{
    SkeletonNode::update(dt);
    // Bound nodes come after the base update so that they follow this frame's bones, not the last
    // one's. Fades come last and add to whatever colour the slots hold by then.
    updateBoundNodes();
    updateSlotFades(dt);
}

// ---------------------------------------------------------------------------------------
// Clone

engine::Node* KTSkeletonAnimation::clone(bool withTouch, bool cloneEngineNodes)
{
    KTSkeletonAnimation* copy = nullptr;
    if (m_sharedData) {
        // Three sources, in order: the cached object is retained again, data marked as owned is
        // fetched by its file names through the cache, and the rest is shared through the same
        // pointers.
        copy = createWithData(m_sharedData);
    } else if (m_ownsSkeletonData) {
        copy = createWithFile(m_skeletonDataFile, m_atlasFile, 1.0f);
    } else {
        copy = createNode(getSkeletonData(), getAtlas());
        if (copy) copy->m_ownsSkeletonData = false;
    }
    if (!copy) return nullptr;
    copy->m_skeletonDataFile = m_skeletonDataFile;
    copy->m_atlasFile = m_atlasFile;
    copyProperties(this, copy, withTouch);
    copy->setOpacity(getOpacity());
    copy->setColor(getColor());
    // Runs last, when the copy already has its own look. cloneWithSkeletonData() has no such step,
    // so its copies come without the sub-nodes.
    cloneSubNodes(this, copy, withTouch, cloneEngineNodes);
    return copy;
}

KTSkeletonAnimation* KTSkeletonAnimation::cloneWithSkeletonData(bool copyLook, bool withTouch)
{
    KTSkeletonAnimation* copy = createNode(getSkeletonData(), getAtlas());
    if (!copy) return nullptr;
    copy->m_ownsSkeletonData = false;
    if (m_sharedData) {
        // The copy's destructor will release this object as well, so it needs a reference of its
        // own.
        m_sharedData->retain();
        copy->m_sharedData = m_sharedData;
    }
    copy->m_skeletonDataFile = m_skeletonDataFile;
    copy->m_atlasFile = m_atlasFile;
    // Without copyLook the copy keeps the defaults of a new node, and withTouch has no effect.
    if (copyLook) {
        copyProperties(this, copy, withTouch);
        copy->setOpacity(getOpacity());
        copy->setColor(getColor());
    }
    return copy;
}
