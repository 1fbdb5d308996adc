// The face model's foam and water: soap bubbles on the face, shampoo bubbles on the hair,
// water drops, and the areas where foam may go.
#include "game/face/FaceModel.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/base/Log.h"
#include "engine/event/Touch.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/MUtils.h"

#include <string>

namespace {

// Foam and water are child sprites of three layers: one over the face, one matching the hair
// sprite and one for water drops. initBubbleAreas and initWaterLayer build these layers, and until
// they have run the touch methods return without effect. A touch is converted to layer space,
// shifted by m_drawingOffset and tested before a sprite is added or nearby ones are sent away.
// Sprites on their way out carry a tag and stay children until their last action ends, so they
// still count towards the limits. Face and hair foam share the clock m_bubbleTimeMs, while water
// keeps its own.
constexpr float kBubbleStartScale = 0.2f;
constexpr float kBubbleGrowSec = 0.3f;
constexpr float kShrinkSec = 0.3f;
constexpr float kFaceBubbleReach = 100.0f;
constexpr float kHairBubbleReach = 200.0f;
constexpr float kWaterReach = 50.0f;
constexpr float kWaterFadeSec = 0.3f;
constexpr float kWaterRun = 20.0f;
constexpr float kRandomWaterSec = 2.0f;
constexpr int kFaceAreaCount = 3;
constexpr int kHairAreaCount = 9;
// A node on its way out carries this tag, so it is not taken twice.
constexpr int kTagLeaving = 1;

} // namespace

// ---------------------------------------------------------------------------------------------
std::vector<engine::Rect> FaceModel::readAreas(const char* file, int count)
{
    // The areas are sprites named r1, r2 and so on up to count. One that the layout lacks is
    // skipped, so the result can be shorter than count, and it is empty if the layout fails to
    // load.
    std::vector<engine::Rect> areas;
    KTLayerJson* layout = KTLayerJson::create(file);
    if (!layout) {
        engine::logDebug("FaceModel::readAreas", std::string("no areas in ") + file);
        return areas;
    }
    for (int i = 1; i <= count; ++i) {
        KTSprite* area = layout->getSubSprite("r" + std::to_string(i));
        // Nothing here adds the layout to a parent, so its world space is its own. The bubble
        // methods compare these rectangles with points in a bubble layer's space, so both must use
        // the same coordinates.
        if (area) areas.push_back(area->getContentRectInWorld());
    }
    return areas;
}

// Needs m_layout, m_faceRect and m_hair01 to be set beforehand, since the layers take their size
// and place from them.
void FaceModel::initBubbleAreas()
{
    m_hairBubbleRects = readAreas(kHairRectsLayout, kHairAreaCount);
    m_faceBubbleRects = readAreas(kFaceRectsLayout, kFaceAreaCount);

    m_faceBubbleLayer = KTLayer::create();
    if (m_faceBubbleLayer) {
        m_faceBubbleLayer->setIgnoreAnchorPointForPosition(false);
        // With the anchor in the corner, the layer's own origin falls on the origin of m_faceRect.
        m_faceBubbleLayer->setAnchorPoint(engine::Vec2::ZERO);
        m_faceBubbleLayer->setContentSize(m_faceRect.size);
        m_faceBubbleLayer->setPosition(m_faceRect.origin);
        m_layout->addChild(m_faceBubbleLayer, kZFaceBubbles);
    }
    m_hairBubbleLayer = KTLayer::create();
    if (m_hairBubbleLayer && m_hair01) {
        m_hairBubbleLayer->setIgnoreAnchorPointForPosition(false);
        // The middle anchor makes the copied rotation and scale turn about the layer's centre, so
        // the foam lies over the hair at the same tilt.
        m_hairBubbleLayer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_hairBubbleLayer->setContentSize(m_hair01->getContentSize());
        m_hairBubbleLayer->setPosition(
            MUtils::getPositionFromTo(m_hair01->getPosition(), m_layout, m_hair01->getParent()));
        m_hairBubbleLayer->setRotation(m_hair01->getRotation());
        m_hairBubbleLayer->setScaleX(m_hair01->getScaleX());
        m_hairBubbleLayer->setScaleY(m_hair01->getScaleY());
        m_layout->addChild(m_hairBubbleLayer, kZHairBubbles);
    }
}

void FaceModel::initWaterLayer()
{
    m_waterLayer = KTLayer::create();
    if (!m_waterLayer) return;
    m_waterLayer->setIgnoreAnchorPointForPosition(false);
    m_waterLayer->setAnchorPoint(engine::Vec2::ZERO);
    // The layer is inset from the face: 50 units left and right, 100 below and 20 above. A face of
    // 400 by 500 gives a water area of 300 by 380.
    m_waterLayer->setPosition(m_faceRect.origin + engine::Vec2(50.0f, 100.0f));
    m_waterLayer->setContentSize(
        engine::Size(m_faceRect.size.width - 100.0f, m_faceRect.size.height - 120.0f));
    m_layout->addChild(m_waterLayer, kZWater);
}

// ---------------------------------------------------------------------------------------------
engine::Vec2 FaceModel::touchIn(engine::Node* space, engine::Touch* touch) const
{
    if (!touch) return engine::Vec2::ZERO;
    // Without a space the touch location is returned unconverted.
    return space ? space->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
}

// An empty list contains no point, so if the areas failed to load, no bubble can be placed there.
bool FaceModel::inAreas(const std::vector<engine::Rect>& areas, const engine::Vec2& point)
{
    for (const engine::Rect& area : areas) {
        if (area.containsPoint(point)) return true;
    }
    return false;
}

// Up to 9 units beside the point on each axis, more often to the upper right.
engine::Vec2 FaceModel::randomSpread()
{
    const float a = static_cast<float>(KTUtils::randomInt(10));
    const float b = static_cast<float>(KTUtils::randomInt(10));
    // Six of the ten values give plus, so each axis leans to the positive side about three times
    // in five.
    const float sx = KTUtils::randomInt(10) < 6 ? 1.0f : -1.0f;
    const float sy = KTUtils::randomInt(10) < 6 ? 1.0f : -1.0f;
    return engine::Vec2(sx * a, sy * b);
}

// The bubble starts transparent and at a fifth of full size, then fades in and grows over the same
// 0.3 seconds. The layer must not be null; the callers check that.
void FaceModel::putBubble(KTLayer* layer, const std::string& file, const engine::Vec2& at,
                          float scale)
{
    KTSprite* bubble = KTSprite::create(file);
    if (!bubble) return;
    bubble->setPosition(at);
    bubble->setScale(kBubbleStartScale);
    bubble->setRotation(static_cast<float>(KTUtils::randomInt(360)));
    bubble->setOpacity(0);
    layer->addChild(bubble);
    bubble->runAction(engine::Spawn::create(
        {engine::FadeIn::create(kBubbleGrowSec), engine::ScaleTo::create(kBubbleGrowSec, scale)}));
}

void FaceModel::shrinkAway(engine::Node* node, float seconds)
{
    // The tag goes on first so that the next removal touch passes this node by. Stopping the old
    // actions keeps a bubble that is still growing from working against the shrink.
    node->setTag(kTagLeaving);
    node->stopAllActions();
    node->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(seconds, 0.0f), engine::RemoveSelf::create()}));
}

// ---------------------------------------------------------------------------------------------
void FaceModel::addBubble(engine::Touch* touch)
{
    const int64_t now = KTUtils::millisecond();
    if (!touch || !m_faceBubbleLayer || now - m_bubbleTimeMs < kAddBubbleMs) return;
    // The test lets one more in while the count equals the limit, so the layer can reach
    // kMaxFaceBubbles + 1.
    if (m_faceBubbleLayer->getChildrenCount() > kMaxFaceBubbles) return;
    // The clock is set before the area test, so a touch outside the areas uses up the interval
    // too.
    m_bubbleTimeMs = now;
    const engine::Vec2 point = touchIn(m_faceBubbleLayer, touch) + m_drawingOffset;
    if (!inAreas(m_faceBubbleRects, point)) return;
    // The scale runs from 0.8 to 2.3 in steps of 0.1. The spread is added after the area test, so
    // a bubble may sit up to 9 units outside its area on each axis.
    putBubble(m_faceBubbleLayer, kFaceBubble, point + randomSpread(),
              KTUtils::randomInt(16) / 10.0f + 0.8f);
    m_noBubbles = false;
}

void FaceModel::removeBubble(engine::Touch* touch)
{
    const int64_t now = KTUtils::millisecond();
    if (!touch || !m_faceBubbleLayer || now - m_bubbleTimeMs < kRemoveBubbleMs) return;
    if (m_faceBubbleLayer->getChildrenCount() == 0) {
        // The flag is raised by a removal touch that finds the layer already empty, not by the one
        // that starts the last bubble shrinking.
        m_noBubbles = true;
        return;
    }
    m_bubbleTimeMs = now;
    const engine::Vec2 point = touchIn(m_faceBubbleLayer, touch) + m_drawingOffset;
    if (!inAreas(m_faceBubbleRects, point)) return;
    // The loop walks a copy of the child list, so it does not depend on changes to the layer's own
    // list.
    const std::vector<engine::Node*> bubbles = m_faceBubbleLayer->getChildren();
    for (engine::Node* bubble : bubbles) {
        if (bubble->getTag() == kTagLeaving) continue;
        if (bubble->getPosition().distance(point) < kFaceBubbleReach)
            shrinkAway(bubble, kShrinkSec);
    }
}

// Clears at once with no shrinking, and takes bubbles that were already leaving as well.
void FaceModel::removeAllBubble()
{
    if (m_faceBubbleLayer) m_faceBubbleLayer->removeAllChildren();
    m_noBubbles = true;
    eyeOpen();
}

void FaceModel::addHairBubble(engine::Touch* touch)
{
    const int64_t now = KTUtils::millisecond();
    if (!touch || !m_hairBubbleLayer || now - m_bubbleTimeMs < kAddBubbleMs) return;
    if (m_hairBubbleLayer->getChildrenCount() > kMaxHairBubbles) return;
    m_bubbleTimeMs = now;
    const engine::Vec2 point = touchIn(m_hairBubbleLayer, touch) + m_drawingOffset;
    // The image path is built from m_bubbleName, so nothing is placed until a name is set.
    if (!inAreas(m_hairBubbleRects, point) || m_bubbleName.empty()) return;
    // Started only when silent, so a run of bubbles does not restart the sound for each one.
    if (!Common::sound().isPlaying(kFoamSound)) Common::sound().play(kFoamSound);
    putBubble(m_hairBubbleLayer, MUtils::newImageFilePath(kHairBubble, m_bubbleName),
              point + randomSpread(), KTUtils::randomInt(20) / 10.0f + 0.5f);
    m_noBubbles = false;
}

void FaceModel::removeHairBubble(engine::Touch* touch)
{
    const int64_t now = KTUtils::millisecond();
    if (!touch || !m_hairBubbleLayer || now - m_bubbleTimeMs < kRemoveBubbleMs) return;
    if (m_hairBubbleLayer->getChildrenCount() == 0) {
        m_noBubbles = true;
        return;
    }
    m_bubbleTimeMs = now;
    // The bounding box is in the layout's space, but the bubbles' positions are in the layer's
    // own, which is rotated and scaled like the hair. That is why the touch is converted twice.
    const engine::Vec2 inLayout = touchIn(m_layout, touch) + m_drawingOffset;
    // Unlike adding, removal accepts the whole box of the hair layer and not just the listed
    // areas.
    if (!m_hairBubbleLayer->getBoundingBox().containsPoint(inLayout)) return;
    const engine::Vec2 point = touchIn(m_hairBubbleLayer, touch) + m_drawingOffset;
    const std::vector<engine::Node*> bubbles = m_hairBubbleLayer->getChildren();
    for (engine::Node* bubble : bubbles) {
        if (bubble->getTag() == kTagLeaving) continue;
        if (bubble->getPosition().distance(point) < kHairBubbleReach)
            shrinkAway(bubble, kShrinkSec);
    }
}

void FaceModel::removeAllHairBubble()
{
    if (m_hairBubbleLayer) m_hairBubbleLayer->removeAllChildren();
    m_noBubbles = true;
    eyeOpen();
}

// Uses the same areas and sound as addHairBubble but places nothing, and needs no clock because
// the isPlaying test holds back repeats.
void FaceModel::playConditionerSound(engine::Touch* touch)
{
    if (!touch || !m_hairBubbleLayer) return;
    const engine::Vec2 point = touchIn(m_hairBubbleLayer, touch) + m_drawingOffset;
    if (inAreas(m_hairBubbleRects, point) && !Common::sound().isPlaying(kFoamSound))
        Common::sound().play(kFoamSound);
}

// ---------------------------------------------------------------------------------------------
void FaceModel::addWater(engine::Touch* touch, float seconds)
{
    const int64_t now = KTUtils::millisecond();
    if (!touch || !m_waterLayer || now - m_waterTimeMs < kAddWaterMs) return;
    if (m_waterLayer->getChildrenCount() > kMaxWaterDrops) return;
    const engine::Vec2 inLayout = touchIn(m_layout, touch) + m_drawingOffset;
    if (!m_waterLayer->getBoundingBox().containsPoint(inLayout)) return;
    // Set only after the box test, so unlike with bubbles a touch outside the water area does not
    // delay the next drop.
    m_waterTimeMs = now;
    KTSprite* drop = KTSprite::create(kWaterDrop);
    if (!drop) return;
    // The offset was added in layout space, so the point goes through world space to reach the
    // layer.
    drop->setPosition(m_waterLayer->convertToNodeSpace(m_layout->convertToWorldSpace(inLayout)));
    drop->setOpacity(0);
    m_waterLayer->addChild(drop);
    // A drop lives for seconds plus the two fades of 0.3: with seconds at 1 it is gone after 1.6.
    drop->runAction(engine::Sequence::create(
        {engine::FadeIn::create(kWaterFadeSec),
         engine::MoveBy::create(seconds, engine::Vec2(0.0f, -kWaterRun)),
         engine::FadeOut::create(kWaterFadeSec), engine::RemoveSelf::create()}));
}

void FaceModel::removeWater(engine::Touch* touch)
{
    const int64_t now = KTUtils::millisecond();
    if (!touch || !m_waterLayer || now - m_waterTimeMs < kRemoveWaterMs) return;
    if (m_waterLayer->getChildrenCount() == 0) return;
    m_waterTimeMs = now;
    const engine::Vec2 point = touchIn(m_waterLayer, touch) + m_drawingOffset;
    const std::vector<engine::Node*> drops = m_waterLayer->getChildren();
    for (engine::Node* drop : drops) {
        if (drop->getTag() == kTagLeaving || drop->getPosition().distance(point) >= kWaterReach)
            continue;
        drop->setTag(kTagLeaving);
        // This also cancels the RemoveSelf the drop was created with, so the new sequence has to
        // bring its own.
        drop->stopAllActions();
        drop->runAction(engine::Sequence::create(
            {engine::FadeOut::create(kWaterFadeSec), engine::RemoveSelf::create()}));
    }
}

void FaceModel::addWaterRandom(int count)
{
    // The limit is checked once before the loop, so a call that passes adds all of count even if
    // that goes beyond kMaxWaterDrops.
    if (!m_waterLayer || m_waterLayer->getChildrenCount() > kMaxWaterDrops) return;
    const engine::Size size = m_waterLayer->getContentSize();
    for (int i = 0; i < count; ++i) {
        KTSprite* drop = KTSprite::create(kWaterDrop);
        if (!drop) return;
        drop->setPosition(static_cast<float>(KTUtils::randomInt(static_cast<int>(size.width))),
                          static_cast<float>(KTUtils::randomInt(static_cast<int>(size.height))));
        m_waterLayer->addChild(drop);
        // These drops show at full opacity from the start, slide down 20 units in 2 seconds and
        // vanish without a fade. They leave m_waterTimeMs alone.
        drop->runAction(engine::Sequence::create(
            {engine::MoveBy::create(kRandomWaterSec, engine::Vec2(0.0f, -kWaterRun)),
             engine::RemoveSelf::create()}));
    }
}
