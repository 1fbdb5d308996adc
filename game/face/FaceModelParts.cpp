// The face model's hair (status and rinsing), cucumber slices on the eyes and brow hairs.
#include "game/face/FaceModel.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/event/Touch.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTLayer.h"
#include "framework/touch/KTSprite.h"
#include "game/MUtils.h"

#include <algorithm>
#include <cmath>

namespace {

// Handles three separate parts of the face by showing, fading and hiding sprites from the layout.
// Rinsing touches add up in hairChange until setHairStatus completes the switch from m_hair01 to
// m_hair02. A cucumber slice on an eye is paired with the menu object it came from; taking it off
// hides the slice, drops a copy and brings the menu object back. Brow hairs are collected once by
// initBrows and then plucked one at a time. The slice and brow methods find nothing to work on
// until their init methods have run.
constexpr float kHairFadeSec = 0.5f;
constexpr float kCukeJump = 60.0f;
constexpr float kCukeJumpSec = 0.2f;
constexpr float kCukeFallSpeed = 800.0f; // units a second
constexpr float kCukeFallTo = -100.0f;   // screen y
constexpr float kCukeGrowSec = 0.3f;
constexpr float kCukeReach = 60.0f;
constexpr long kCukeClickMs = 1000;
constexpr float kBrowSquare = 20.0f;
constexpr float kBrowReach = 20.0f;
constexpr float kPluckWaitSec = 0.5f;
constexpr float kPluckFadeSec = 0.3f;
constexpr float kBrowParticleScale = 0.5f;
// Marks a hair that is still visible while it waits for its fade, so it cannot be plucked twice.
constexpr int kTagPlucked = 1;
constexpr const char* kCukeOnFace = "02_cukeTake";
constexpr const char* kCukeInMenu = "01_cuke";

} // namespace

// ---------------------------------------------------------------------------------------------
void FaceModel::setHairStatus(int status)
{
    // Setting the same status again does nothing, so a running fade is not started over.
    if (status == m_hairStatus) return;
    m_hairStatus = status;
    // A fade left running from status 2 would otherwise go on changing the opacity set below.
    if (m_hair01) m_hair01->stopAllActions();
    switch (status) {
    case 1:
        if (m_hair01) {
            m_hair01->setOpacity(255);
            m_hair01->setVisible(true);
        }
        if (m_hair02) m_hair02->setVisible(false);
        if (m_hair03) m_hair03->setVisible(false);
        break;
    case 2:
        // The second hair is shown in full at once while the first fades away. The first ends at
        // opacity 0 but still visible, which is why status 1 sets it back to 255.
        if (m_hair01) m_hair01->runAction(engine::FadeOut::create(kHairFadeSec));
        if (m_hair02) {
            m_hair02->setOpacity(255);
            m_hair02->setVisible(true);
        }
        if (m_hair03) m_hair03->setVisible(false);
        break;
    case 3:
        if (m_hair01) m_hair01->setVisible(false);
        if (m_hair02) m_hair02->setVisible(false);
        if (m_hair03) {
            m_hair03->setOpacity(255);
            m_hair03->setVisible(true);
        }
        removeConditioner();
        break;
    default:
        break;
    }
}

// Every call on the hair adds one kRinseStep, with no time limit between calls. It works only
// while m_usedConditioner is set.
void FaceModel::hairChange(engine::Touch* touch)
{
    if (!touch || !m_hair01 || !m_hair01->isVisible() || !m_usedConditioner) return;
    const engine::Vec2 point = touchIn(m_hair01->getParent(), touch) + m_drawingOffset;
    if (!m_hair01->getBoundingBox().containsPoint(point)) return;
    if (m_hair02) m_hair02->setVisible(true);
    if (m_hair03) m_hair03->setVisible(false);
    m_hairProgress += kRinseStep;
    // Summed steps may pass 1 by a rounding error; an opacity past 255 cannot be cast.
    const float progress = std::clamp(m_hairProgress, 0.0f, 1.0f);
    // The first hair goes only from 255 down to 205 while the second rises from 5 to 255. At
    // progress 0.5 they stand at 230 and 130; setHairStatus(2) then fades the first one out.
    m_hair01->setOpacity(static_cast<uint8_t>(205.0f + (1.0f - progress) * 50.0f));
    if (m_hair02) m_hair02->setOpacity(static_cast<uint8_t>(5.0f + progress * 250.0f));
    if (m_hairProgress >= 1.0f) {
        // Progress starts from zero for the next rinse, and further touches are ignored until
        // m_usedConditioner is set again.
        m_hairProgress = 0.0f;
        m_usedConditioner = false;
        setHairStatus(2);
    }
}

void FaceModel::setHairFadeEnable(bool enabled)
{
    m_hairFadeEnabled = enabled;
    // Parks the dot far from the hair; doCanvasTouchMoved brings it back only while rinsing is
    // enabled.
    if (!enabled && m_rinseDot) m_rinseDot->setPosition(-1000.0f, -1000.0f);
}

// ---------------------------------------------------------------------------------------------
void FaceModel::initCukes()
{
    m_cuke01 = m_layout->getSubSprite("cuke01");
    m_cuke02 = m_layout->getSubSprite("cuke02");
    // The slices stay hidden until shown elsewhere, and their visibility is what the removal
    // methods read as being on the face.
    for (KTSprite* slice : {m_cuke01, m_cuke02}) {
        if (!slice) continue;
        slice->setVisible(false);
        slice->saveCurrentPosition();
        slice->setOnClick(
            [this](engine::Node* node, KTTouchEvent* event) { onCukeClick(node, event); });
    }
}

// Hides the slice at once and lets a copy hop up and fall. When the copy is down, the menu object
// returns to its saved place. A missing menu object makes the call do nothing.
void FaceModel::restoreCukeObject(KTSprite* faceSlice, KTSprite* menuObject, bool visible)
{
    if (!faceSlice || !menuObject) return;
    faceSlice->setVisible(false);
    // The pairing is cleared only if it still names this menu object.
    if (faceSlice == m_cuke01 && m_cuke1Object == menuObject) m_cuke1Object = nullptr;
    if (faceSlice == m_cuke02 && m_cuke2Object == menuObject) m_cuke2Object = nullptr;

    engine::Node* parent = getParent() ? getParent() : this;
    auto* falling = dynamic_cast<KTSprite*>(faceSlice->clone(false, false));
    if (!falling) return;
    // With visible false the drop runs unseen, and the menu object still comes back after the same
    // delay.
    falling->setVisible(visible);
    falling->setPosition(parent->convertToNodeSpace(faceSlice->getPositionWorld()));
    parent->addChild(falling, kZFallingCuke);

    // The sequence is built before the copy moves, so the top of the hop is worked out ahead: its
    // start plus 60.
    const engine::Vec2 top = falling->getPosition() + engine::Vec2(0.0f, kCukeJump);
    const float floorY = parent->convertToNodeSpace(engine::Vec2(0.0f, kCukeFallTo)).y;
    // The time follows from the distance, so the speed stays the same from any height: from y 500
    // to -100 is 600 units, or 0.75 seconds.
    const float fallSec = std::fabs(top.y - floorY) / kCukeFallSpeed;
    // Keeps the menu object alive until the callback has used it; the release there balances this.
    menuObject->retain();
    falling->runAction(engine::Sequence::create(
        {engine::EaseBackOut::create(
             engine::MoveBy::create(kCukeJumpSec, engine::Vec2(0.0f, kCukeJump))),
         engine::MoveTo::create(fallSec, engine::Vec2(top.x, floorY)),
         engine::CallFunc::create([menuObject] {
             std::string file = menuObject->getSpriteFileName();
             // The object goes back from its on-face image to its menu image, for example
             // 02_cukeTake.png to 01_cuke.png.
             KTUtils::replace(file, kCukeOnFace, kCukeInMenu);
             menuObject->loadSpriteTexture(file, false, true);
             menuObject->restoreSavedPosition(0.0f);
             menuObject->restoreSavedRotation(0.0f);
             menuObject->restoreSavedZOrder();
             // Starts from nothing so that the object grows back to its saved scale in the slot.
             menuObject->setScale(0.0f);
             menuObject->runAction(engine::ScaleTo::create(
                 kCukeGrowSec, menuObject->getSavedScaleX(), menuObject->getSavedScaleY()));
             menuObject->setEnabled(true, true);
             menuObject->setVisible(true);
             menuObject->release();
         }),
         engine::RemoveSelf::create()}));
}

void FaceModel::removeCuke(engine::Touch* touch)
{
    if (!touch) return;
    // No drawing offset here: the finger itself must be within 60 units of a slice. If both slices
    // are that near, both come off.
    const engine::Vec2 point = touchIn(m_layout, touch);
    if (m_cuke01 && m_cuke01->isVisible() && m_cuke01->getPosition().distance(point) < kCukeReach)
        restoreCukeObject(m_cuke01, m_cuke1Object, true);
    if (m_cuke02 && m_cuke02->isVisible() && m_cuke02->getPosition().distance(point) < kCukeReach)
        restoreCukeObject(m_cuke02, m_cuke2Object, true);
}

void FaceModel::removeAllCuke()
{
    if (m_cuke01 && m_cuke01->isVisible()) restoreCukeObject(m_cuke01, m_cuke1Object, true);
    if (m_cuke02 && m_cuke02->isVisible()) restoreCukeObject(m_cuke02, m_cuke2Object, true);
}

void FaceModel::onCukeClick(engine::Node* node, KTTouchEvent* /*event*/)
{
    // The node's name is the key for the one second lock, so slices with different names do not
    // block each other.
    if (!node || !KTUtils::canClick(node->getName().c_str(), kCukeClickMs)) return;
    if (node == m_cuke01) restoreCukeObject(m_cuke01, m_cuke1Object, true);
    if (node == m_cuke02) restoreCukeObject(m_cuke02, m_cuke2Object, true);
}

// ---------------------------------------------------------------------------------------------
void FaceModel::initBrows()
{
    for (const char* name : {"leftbrow", "rightbrow"}) {
        engine::Node* brow = m_layout->getSubNode(name);
        if (!brow) continue;
        for (engine::Node* child : brow->getChildren()) {
            auto* hair = dynamic_cast<KTSprite*>(child);
            if (!hair) continue;
            // Each hair is held by a reference of its own. The list is only appended to, so a
            // second call would enter every hair twice.
            hair->retain();
            m_browHairs.push_back(hair);
        }
    }
}

// Plucks at most one hair a call, the first in list order within reach. The flag behind removed is
// only ever set to true, so the caller must start it at false.
void FaceModel::removeEyebrow(engine::Touch* touch, bool* removed)
{
    const int64_t now = KTUtils::millisecond();
    if (!touch || now - m_browTimeMs < kBrowMs) return;
    m_browTimeMs = now;
    const engine::Vec2 point = touchIn(m_layout, touch) + m_drawingOffset;
    const engine::Rect square(point.x - kBrowSquare / 2.0f, point.y - kBrowSquare / 2.0f,
                              kBrowSquare, kBrowSquare);
    for (KTSprite* hair : m_browHairs) {
        if (!hair->isVisible() || hair->getTag() == kTagPlucked) continue;
        const engine::Vec2 at =
            MUtils::getPositionFromTo(hair->getPosition(), m_layout, hair->getParent());
        // Distance from the hair to the edge of the square, zero inside it. For a touch at x 100
        // the square spans 90 to 110, so a hair at x 125 has dx 15; with dy 10 the distance is
        // about 18, within the reach of 20.
        const float dx = std::max({square.getMinX() - at.x, 0.0f, at.x - square.getMaxX()});
        const float dy = std::max({square.getMinY() - at.y, 0.0f, at.y - square.getMaxY()});
        if (std::hypot(dx, dy) > kBrowReach) continue;
        if (removed) *removed = true;
        hair->setTag(kTagPlucked);
        hair->runAction(engine::Sequence::create({engine::DelayTime::create(kPluckWaitSec),
                                                  engine::FadeOut::create(kPluckFadeSec),
                                                  engine::Hide::create()}));
        // The particles start at once, while the hair waits half a second before it fades.
        KTUtils::playParticle(kBrowParticle, m_layout, kZBrowParticle, true, false, at,
                              kBrowParticleScale, 0.0f);
        return;
    }
}
