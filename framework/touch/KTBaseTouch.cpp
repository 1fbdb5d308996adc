/*
 * Turns raw touch callbacks into click, double click, drag and pinch events for the node that
 * nodeInstance() returns. touchBegan claims one finger and records where it started; touchMoved
 * and touchEnded measure from there through makeEvent and pass the record to the doEvent hooks. A
 * second finger comes in through the touches callbacks, which take the first finger's place from
 * m_lastPointWorld and suspend dragging while m_pinching is set. m_stopped makes the handlers
 * ignore the rest of a claimed touch until the next touchBegan clears it. s_globalMovingTouchId is
 * shared by all instances, so that one finger can keep others off other nodes.
 */
#include <cmath>
#include <string>

#include "bridge/KTUtils.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/InputQueue.h"
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"
#include "framework/touch/KTBase.h"

// The touch algorithms of KTBase: hit test, one finger (began, moved, ended, cancelled),
// the second finger (zoom and rotation), and ending a touch from code.

namespace {

constexpr float kClickRadius = 15.0f;   // moving this far on either axis ends the click
constexpr float kTurnThreshold = 20.0f; // a step this long sets the drag direction
constexpr double kDegreesPerRadian = 57.295780181884766;

// Keeps a node alive while its touch handling runs: a callback may remove and free it.
class NodeKeeper {
public:
    explicit NodeKeeper(engine::Node* node) : m_node(node)
    {
        // Null is accepted because the callback scheduled by endThisTouch passes nodeInstance()
        // unchecked.
        if (m_node) m_node->retain();
    }
    ~NodeKeeper()
    {
        if (m_node) m_node->release();
    }
    // A copy would release the node a second time for one retain.
    NodeKeeper(const NodeKeeper&) = delete;
    NodeKeeper& operator=(const NodeKeeper&) = delete;

private:
    engine::Node* m_node;
};

// The direction from the first finger to the second, degrees in [0, 360) counter-clockwise
// from the x axis; false when the fingers meet (no direction).
bool fingerAngle(const engine::Vec2& delta, double& degrees)
{
    const double dx = delta.x;
    const double dy = delta.y;
    if (dx == 0.0 && dy == 0.0) return false;
    // On the axes the quadrant rules below would pick the wrong half.
    if (dx == 0.0) {
        degrees = dy > 0.0 ? 90.0 : 270.0;
        return true;
    }
    if (dy == 0.0) {
        degrees = dx > 0.0 ? 0.0 : 180.0;
        return true;
    }
    // The absolute values give an angle between 0 and 90, which the quadrant then mirrors: delta
    // (-1, 1) gives 45 and so 135, (-1, -1) gives 225, and (1, -1) gives 315.
    const double a = std::atan(std::fabs(dy) / std::fabs(dx)) * kDegreesPerRadian;
    if (dy > 0.0 && dx < 0.0) {
        degrees = 180.0 - a;
    } else if (dy < 0.0 && dx < 0.0) {
        degrees = 180.0 + a;
    } else if (dy < 0.0 && dx > 0.0) {
        degrees = 360.0 - a;
    } else {
        degrees = a;
    }
    return true;
}

// `value` with its absolute value clamped into [minScale, maxScale], its sign kept.
float clampKeepingSign(float value, float minScale, float maxScale)
{
    // The sign is a mirror flip and must survive the clamp: -0.2 within [0.5, 2] becomes -0.5, not
    // 0.5.
    float magnitude = std::fabs(value);
    if (magnitude < minScale) magnitude = minScale;
    if (magnitude > maxScale) magnitude = maxScale;
    return value < 0.0f ? -magnitude : magnitude;
}

} // namespace

// ---------------------------------------------------------------------------------------
engine::Vec2 KTBase::pointInParent(const engine::Vec2& world) const
{
    // Without a parent there is no space to convert into. The last known point is returned
    // instead, so the step that moveWithFinger derives from it is zero.
    engine::Node* node = nodeInstance();
    engine::Node* parent = node ? node->getParent() : nullptr;
    return parent ? parent->convertToNodeSpace(world) : m_lastPointInParent;
}

// Needs the start, last and turn points that touchBegan sets. It is not const because it widens
// m_maxOffsetWorld, separately on each axis: offsets (30, 0) and then (0, -40) leave (30, 40), a
// point the finger never reached.
KTTouchEvent KTBase::makeEvent(engine::Touch* touch, const engine::Vec2& world)
{
    KTTouchEvent event;
    event.point = pointInParent(world);
    event.offsetFromStart = event.point - m_startPointInParent;
    event.offsetFromStartWorld = world - m_startPointWorld;
    m_maxOffsetWorld.x = std::fmax(m_maxOffsetWorld.x, std::fabs(event.offsetFromStartWorld.x));
    m_maxOffsetWorld.y = std::fmax(m_maxOffsetWorld.y, std::fabs(event.offsetFromStartWorld.y));
    event.maxOffsetWorld = m_maxOffsetWorld;
    event.offsetFromLast = world - m_lastPointWorld;
    event.offsetFromTurn = world - m_turnPointWorld;
    event.elapsedMs = KTUtils::millisecond() - m_touchStartTimeMs;
    event.touch = touch;
    event.owner = this;
    return event;
}

bool KTBase::wantsPressEffect() const
{
    // touchBegan, touchEnded and cancelThisTouch share this test, so the press look is taken off
    // under the same condition that put it on.
    return (m_clickAble && (m_clickEffect || m_hasSelectedSuffix)) ||
           (m_moveAble && (m_moveEffect || m_hasSelectedSuffix));
}

bool KTBase::containsTouchLocation(engine::Touch* touch)
{
    engine::Node* node = nodeInstance();
    if (!touch || !node) return false;
    const engine::Vec2 world = touch->getLocation();
    if (!m_customizeTouchRectEnabled)
        return getContentRectInNode().containsPoint(node->convertToNodeSpace(world));

    // The custom rectangle replaces the content rectangle, it does not narrow it. The hollow
    // rectangle is read in the same space, node or world, and cuts a hole out of it.
    const engine::Vec2 p =
        m_customizeTouchRectInNodeSpace ? node->convertToNodeSpace(world) : world;
    if (!m_customizeTouchRect.containsPoint(p)) return false;
    return !(m_customizeHollowTouchRectEnabled && m_customizeHollowTouchRect.containsPoint(p));
}

// ---------------------------------------------------------------------------------------
bool KTBase::touchBegan(engine::Touch* touch, engine::Event* /*event*/)
{
    engine::Node* node = nodeInstance();
    if (!touch || !node) return false;
    NodeKeeper keep(node);

    // Who may take the touch.
    if (!m_clickAble && !m_moveAble) return false;
    if (!m_enabled) return false;
    if (!m_invisibleTouchAble && !KTUtils::isVisibleInParent(node)) return false;
    const int id = touch->getId();
    // With m_touchOneNodeOnce set, a finger other than the one already held somewhere is refused:
    // while id 0 is down, id 1 is turned away here, but id 0 itself may pass.
    if (s_globalMovingTouchId != -1 && s_globalMovingTouchId != id && m_touchOneNodeOnce)
        return false;
    // One main finger per node; a second one joins through touchesBegan.
    if (m_touching || m_multiTouched) return false;
    if (!containsTouchLocation(touch)) return false;

    // Accept for now.
    m_touchId = id;
    // Cleared before the callback below, because a stop requested inside that callback is detected
    // by reading this flag afterwards.
    m_stopped = false;
    m_touching = true;
    s_globalMovingTouchId = id;
    m_secondTouchId = -1;
    m_startNodePosition = node->getPosition();
    const engine::Vec2 world = touch->getLocation();
    const engine::Vec2 parentPoint = pointInParent(world);
    // All reference points begin at the same place, so the first record has zero offsets.
    m_startPointInParent = m_lastPointInParent = parentPoint;
    m_startPointWorld = m_lastPointWorld = m_turnPointWorld = world;
    m_maxOffsetWorld = engine::Vec2::ZERO;
    // Zero stands for "no earlier sample" in the pinch code.
    m_pinchDistance = m_pinchAngle = 0.0;
    // m_movingUp and m_movingRight still hold the previous drag's direction, and this flag keeps
    // the first step from being taken for a turn.
    m_firstMove = true;
    m_isClick = true;
    m_touchStartTimeMs = KTUtils::millisecond();

    // The page may refuse it, or stop it at once (then it is claimed and ignored).
    KTTouchEvent record = makeEvent(touch, world);
    const bool accepted = doEventTouchAble(node, &record);
    if (!accepted || m_stopped) {
        // The claim is undone. If the touch was accepted but stopped, later moves are blocked by
        // m_stopped and the end by m_touching being false.
        s_globalMovingTouchId = -1;
        m_touchId = -1;
        m_touching = false;
        m_multiTouched = false;
        return accepted;
    }

    if (wantsPressEffect()) setEffect(true);
    return true;
}

void KTBase::touchMoved(engine::Touch* touch, engine::Event* /*event*/)
{
    engine::Node* node = nodeInstance();
    if (!touch || !node) return;
    NodeKeeper keep(node);

    const engine::Vec2 world = touch->getLocation();
    const engine::Vec2 parentPoint = pointInParent(world);
    // During a pinch the first finger only updates the last points at the bottom, which
    // touchesMoved reads.
    if (!m_pinching && !m_stopped) {
        // A move of (14, 14) is still a click, (15, 0) is not. The flag is not set again during
        // this touch, even if the finger returns to its start.
        if (m_isClick &&
            (m_multiTouched || std::fabs(world.x - m_startPointWorld.x) >= kClickRadius ||
             std::fabs(world.y - m_startPointWorld.y) >= kClickRadius)) {
            m_isClick = false;
        }

        if (m_moveAble) {
            KTTouchEvent record = makeEvent(touch, world);
            trackDirection(world);
            bool dropped = false;
            moveWithFinger(record, parentPoint, dropped);
            // Sent after the node has moved, with record.point holding the position it was given.
            // A refused move sends nothing.
            if (!dropped) doEventMoving(node, &record);
        }

        // A tap that turned into a slide loses its press look.
        if (m_clickAble && !m_moveAble && !m_isClick && (m_clickEffect || m_hasSelectedSuffix)) {
            setEffect(m_isSelected);
        }
    }
    // Must come last, since the code above measures its step from the previous point. It also runs
    // while pinching, so a relative drag goes on afterwards without a jump.
    m_lastPointInParent = parentPoint;
    m_lastPointWorld = world;
}

// Steps within the threshold keep the old direction, so jitter is no turn. Moving up, a step of
// -10 changes nothing, while -25 flips to down and puts the turn point where the finger was before
// that step.
void KTBase::trackDirection(const engine::Vec2& world)
{
    const engine::Vec2 d = world - m_lastPointWorld;
    const bool up = d.y > kTurnThreshold ? true : (d.y < -kTurnThreshold ? false : m_movingUp);
    const bool right =
        d.x > kTurnThreshold ? true : (d.x < -kTurnThreshold ? false : m_movingRight);
    if (!m_firstMove && (up != m_movingUp || right != m_movingRight))
        m_turnPointWorld = m_lastPointWorld;
    m_movingUp = up;
    m_movingRight = right;
    m_firstMove = false;
}

void KTBase::moveWithFinger(KTTouchEvent& record, const engine::Vec2& parentPoint, bool& dropped)
{
    dropped = false;
    if (!m_horizontalMove && !m_verticalMove) return; // the event's point stays the finger's
    engine::Node* node = nodeInstance();

    // Relative moves build on the current position, absolute ones on the position at touch start.
    // With a right limit of 100 and a start at 90, a finger going +30 and then -15 ends at 85 in
    // relative mode (100 - 15), but at 100 in absolute mode (90 + 15, clamped).
    engine::Vec2 position = m_relativeMove ? node->getPosition() : m_startNodePosition;
    const engine::Vec2 step =
        parentPoint - (m_relativeMove ? m_lastPointInParent : m_startPointInParent);
    if (m_horizontalMove) position.x += step.x;
    if (m_verticalMove) position.y += step.y;
    const engine::Rect& limit = m_moveAbleRect;
    // A rectangle with both sizes zero means no limit. If just one size is zero, that axis is
    // pinned: width 200 and height 0 allow sliding along x only.
    if (limit.size.width != 0.0f || limit.size.height != 0.0f) {
        position.x = std::fmin(std::fmax(position.x, limit.getMinX()), limit.getMaxX());
        position.y = std::fmin(std::fmax(position.y, limit.getMinY()), limit.getMaxY());
    }

    record.point = position;
    const bool accepted = doEventWillMoveTo(node, &record);
    // m_moveAble and m_stopped are read again because the callback may have changed them. The
    // point it leaves in the record is used as it is, without a second clamp.
    if (!accepted || !m_moveAble || m_stopped) {
        dropped = true;
        return;
    }
    node->setPosition(record.point); // the callback may have changed it
}

void KTBase::touchEnded(engine::Touch* touch, engine::Event* /*event*/)
{
    // A touch that was stopped or has already ended gets no events here, which is why endThisTouch
    // lifts m_stopped around its call.
    if (m_stopped || !m_touching) return;
    engine::Node* node = nodeInstance();
    if (!node) return;
    NodeKeeper keep(node);

    if (wantsPressEffect()) setEffect(m_isSelected);
    KTTouchEvent record = makeEvent(touch, touch ? touch->getLocation() : m_lastPointWorld);

    // Read before the callbacks, so the time they take does not count towards the double click
    // interval.
    const int64_t now = KTUtils::millisecond();
    if (m_clickAble && m_isClick && !m_multiTouched && m_enabled) {
        // The time is stored after either kind of click, so a third quick tap is a double click
        // too. With a limit of 300 ms and a handler set, taps at 1000, 1200 and 1400 after a pause
        // give click, double click, double click.
        if (now - m_lastClickTimeMs <= m_doubleClickSpeedMs && m_onDoubleClick) {
            doEventDblClick(node, &record);
        } else {
            doEventClick(node, &record);
        }
        m_lastClickTimeMs = now;
    }
    // Clickable and movable: a click or a move end, never both.
    if (m_moveAble && (!m_isClick || !m_clickAble)) doEventMoveEnded(node, &record);

    // Another finger may hold the global id by now, so it is freed only if it is ours. This state
    // is cleared before the final callback, which therefore finds the node no longer touching.
    if (m_touchId == s_globalMovingTouchId) s_globalMovingTouchId = -1;
    m_touching = false;
    m_multiTouched = false;
    m_touchId = -1;
    doEventTouchEnded(node, &record);
}

void KTBase::touchCancelled(engine::Touch* touch, engine::Event* event)
{
    engine::Node* node = nodeInstance();
    if (!node) return;
    NodeKeeper keep(node);

    engine::logDebug("touchCancelled", "touch cancelled");
    // The cancel event goes out without looking at m_stopped or m_touching; only the touchEnded
    // call below checks them.
    KTTouchEvent record = makeEvent(touch, touch ? touch->getLocation() : m_lastPointWorld);
    doEventTouchCancelled(node, &record);
    // Handled like an end, so a cancelled tap can still click.
    touchEnded(touch, event);
}

// ---------------------------------------------------------------------------------------
void KTBase::touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/)
{
    if (!m_touching || !(m_zoomAble || m_rotateAble) || m_secondTouchId != -1) return;
    engine::Node* node = nodeInstance();
    if (!node) return;
    engine::Touch* second = nullptr;
    // The list may hold the first finger as well, so the first touch with a different id is taken.
    for (engine::Touch* touch : touches) {
        if (touch && touch->getId() != m_touchId) {
            second = touch;
            break;
        }
    }
    if (!second) return;

    m_secondTouchId = second->getId();
    // m_pinching lasts until a finger lifts. m_multiTouched stays for the rest of the touch and
    // keeps touchEnded from sending a click.
    m_pinching = true;
    m_multiTouched = true;
    m_isClick = false;

    // Pivot between the fingers: the anchor moves to their midpoint and the position with
    // it, so nothing jumps. A node without content size has no anchor to move.
    const engine::Size& size = node->getContentSize();
    // Leaving here or on the next line keeps the pinch active; only the pivot stays where it was.
    if (!m_pinchAroundFingers || node->isIgnoreAnchorPointForPosition()) return;
    if (size.width == 0.0f || size.height == 0.0f) return;
    // The midpoint must be worked out before the position and anchor change, because both alter
    // the node's conversions. For a size of 200 x 100, a midpoint of (50, 25) gives the anchor
    // (0.25, 0.25).
    const engine::Vec2 a = node->convertToNodeSpace(m_lastPointWorld);
    const engine::Vec2 b = node->convertToNodeSpace(second->getLocation());
    const engine::Vec2 middle = (a + b) * 0.5f;
    const engine::Vec2 middleWorld = node->convertToWorldSpace(middle);
    engine::Node* parent = node->getParent();
    node->setPosition(parent ? parent->convertToNodeSpace(middleWorld) : middleWorld);
    node->setAnchorPoint(engine::Vec2(middle.x / size.width, middle.y / size.height));
}

void KTBase::touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* /*event*/)
{
    if (!m_touching || !m_pinching || m_stopped) return;
    engine::Node* node = nodeInstance();
    if (!node) return;
    NodeKeeper keep(node);
    for (engine::Touch* touch : touches) {
        if (!touch || touch->getId() != m_secondTouchId) continue;
        const engine::Vec2 delta = touch->getLocation() - m_lastPointWorld;
        const double distance = std::sqrt(static_cast<double>(delta.x) * delta.x +
                                          static_cast<double>(delta.y) * delta.y);
        // The first move only stores a distance. The second can zoom and stores an angle, and
        // rotation starts with the third.
        if (m_pinchDistance != 0.0) {
            if (m_zoomAble) pinchZoom(distance);
            if (m_rotateAble) pinchRotate(delta);
        }
        // Stored after pinchZoom, which needs the previous distance.
        m_pinchDistance = distance;
    }
}

void KTBase::pinchZoom(double distance)
{
    engine::Node* node = nodeInstance();
    const float windowWidth = engine::Director::getInstance()->getWinSize().width;
    if (windowWidth <= 0.0f) return;
    // The change of distance is measured against the window: 200 to 300 in a window 800 wide gives
    // 100 / 800 * 2 + 1 = 1.25, applied to the current scale.
    const double factor = (distance - m_pinchDistance) / windowWidth * 2.0 + 1.0;
    // Fingers that closed by more than half the window in one step would flip the node.
    if (factor <= 0.0) return;
    const float f = static_cast<float>(factor);
    const float scaleX = node->getScaleX();
    const float scaleY = node->getScaleY();
    const float newX = clampKeepingSign(scaleX * f, m_zoomMinScale, m_zoomMaxScale);
    if (scaleX == scaleY) {
        node->setScale(newX);
        return;
    }
    // Each axis is clamped by itself, so the proportions can change at a limit: scales 1 and 2
    // times 1.5 with a maximum of 2 become 1.5 and 2.
    const float newY = clampKeepingSign(scaleY * f, m_zoomMinScale, m_zoomMaxScale);
    node->setScaleX(newX);
    node->setScaleY(newY);
}

void KTBase::pinchRotate(const engine::Vec2& delta)
{
    double angle = 0.0;
    if (!fingerAngle(delta, angle)) return; // the fingers meet: keep the last angle
    if (m_pinchAngle != 0.0) {
        engine::Node* node = nodeInstance();
        // The finger angle is subtracted: rotation 10 with an angle going from 40 to 55 gives -5,
        // wrapped to 355. Crossing the x axis works too: 359 to 1 gives 10 + 358 = 368, wrapped to
        // 8.
        double rotation = node->getRotation() - (angle - m_pinchAngle);
        if (rotation > 360.0) {
            rotation -= 360.0;
        } else if (rotation < 0.0) {
            rotation += 360.0;
        }
        node->setRotation(static_cast<float>(rotation));
    }
    m_pinchAngle = angle;
}

// The list is not examined, so whichever finger it holds ends the pinch. If the first finger is
// still down, its moves drag again.
void KTBase::touchesEnded(const std::vector<engine::Touch*>& /*touches*/, engine::Event* /*event*/)
{
    // The second finger's id stays: one pinch per touch.
    m_pinching = false;
    m_pinchDistance = 0.0;
    m_pinchAngle = 0.0;
}

void KTBase::touchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event)
{
    engine::logDebug("touchesCancelled", "touches cancelled");
    touchesEnded(touches, event);
}

// ---------------------------------------------------------------------------------------
void KTBase::endThisTouch(engine::Touch* touch)
{
    engine::Node* node = nodeInstance();
    if (!touch || !node) {
        engine::logDebug("KTBase::endThisTouch", "no touch");
        return;
    }
    // Set at once, so moves and the real end arriving before the scheduled call are ignored.
    m_stopped = true;
    // A copy of the values, because the callback runs later and must not depend on the engine's
    // touch object.
    const engine::TouchValue copy = touch->getValue();
    ++s_endTouchCount;
    // The counter makes each key different, so one pending end does not share its key with
    // another.
    const std::string key = kEndTouchKeyPrefix + std::to_string(s_endTouchCount);
    // Scheduled on the node, so a clean-up or the node's end drops it.
    node->scheduleOnce(
        [this, copy](float) {
            // Held across the whole callback: touchEnded's own keeper is gone by the time
            // m_stopped is written last. Setting it again shuts out what the real finger still
            // does.
            NodeKeeper keep(nodeInstance());
            m_stopped = false;
            touchEnded(engine::Touch::createWithValue(copy), nullptr);
            m_stopped = true;
        },
        0.0f, key);
}

void KTBase::cancelThisTouch(engine::Touch* /*touch*/)
{
    // Unlike endThisTouch, this takes effect immediately and sends no click, move end or touch
    // end.
    if (wantsPressEffect()) setEffect(m_isSelected);
    m_stopped = true;
    resetVariable();
}

// Leaves m_stopped and m_secondTouchId alone; touchBegan resets both for the next touch.
void KTBase::resetVariable()
{
    if (m_touchId == s_globalMovingTouchId) s_globalMovingTouchId = -1;
    m_touchId = -1;
    m_touching = false;
    m_multiTouched = false;
    m_pinching = false;
    m_pinchDistance = 0.0;
    m_pinchAngle = 0.0;
}

void KTBase::onAdvertStarted()
{
    // No drag may stay half done under a full-screen advert.
    if (!m_touching || m_stopped) return;
    const std::vector<engine::Touch*> touches = engine::InputQueue::getInstance()->getAllTouches();
    // The end events follow from the node's scheduler, not from inside this call.
    if (!touches.empty()) endThisTouch(touches.front());
}
