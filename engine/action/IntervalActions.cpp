/*
 * Changes a node's position, scale, rotation, opacity or colour over a fixed time. create() stores
 * the goal, startWithTarget() reads the node's current value, and update(t) works out the value
 * for progress t, with t = 1 as the end. Values are computed from the stored start rather than
 * added up step by step, so rounding does not build up. MoveBy and BezierBy also shift their start
 * by whatever else moved the node, while the other actions overwrite such changes.
 */
#include "engine/action/IntervalActions.h"

#include <cmath>
#include <new>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// Linear blend that lands exactly on `to` at t = 1 (start + (to - start) need not).
float blend(float from, float to, float t)
{
    if (t == 1.0f) return to;
    return from + (to - from) * t;
}

Vec2 blend(const Vec2& from, const Vec2& to, float t)
{
    return Vec2(blend(from.x, to.x, t), blend(from.y, to.y, t));
}

uint8_t blendByte(uint8_t from, uint8_t to, float t)
{
    if (t == 1.0f) return to;
    // Going from 255 to 0 at t = 0.5 gives 127.5, which rounds to 128.
    const float value = std::round(static_cast<float>(from) + (static_cast<float>(to) - from) * t);
    // A t outside 0..1 can push the value out of the byte range, and converting such a float to
    // uint8_t is undefined, so it is limited first. The negated test also turns NaN into 0.
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<uint8_t>(value);
}

// Brings an angle in degrees into (-180, 180].
float normalisedDegrees(float degrees)
{
    // fmod keeps the sign, so the result lies between -360 and 360 and one correction is enough:
    // 270 becomes -90, and -180 becomes 180.
    float value = std::fmod(degrees, 360.0f);
    if (value > 180.0f) value -= 360.0f;
    if (value <= -180.0f) value += 360.0f;
    return value;
}

// The turn from `start` to `dest` the shorter way round, in (-180, 180].
float shortestTurn(float start, float dest)
{
    // From 350 to 10 the angles become -10 and 10, a turn of 20. The difference itself can exceed
    // half a circle, as with 170 to -170, where -340 becomes 20, so it is brought into range
    // again.
    return normalisedDegrees(normalisedDegrees(dest) - normalisedDegrees(start));
}

// The end angle of a shortest turn: the destination itself when start + turn lands on it.
float turnEnd(float start, float turn, float dest)
{
    // From 350 with a turn of 20 the end is 370, not 10, because blending towards 10 would turn
    // back by 340 degrees. The destination replaces the sum only when both are the same angle up
    // to rounding.
    const float end = start + turn;
    return std::fabs(end - dest) < 1e-3f ? dest : end;
}

} // namespace

// ---------------------------------------------------------------------------------------------
DelayTime* DelayTime::create(float seconds)
{
    auto* action = new (std::nothrow) DelayTime();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        // The action has not been autoreleased yet, so a failed init must release it here. The
        // other allocating create() methods below use the same order.
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

// Nothing to change on the node; the action only takes up its duration.
void DelayTime::update(float /*t*/) {}

// ---------------------------------------------------------------------------------------------
MoveBy* MoveBy::create(float seconds, const Vec2& delta)
{
    auto* action = new (std::nothrow) MoveBy();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    action->m_delta = delta;
    action->autorelease();
    return action;
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    m_start = target->getPosition();
    // Starting with both equal makes the first update see no outside movement.
    m_previous = m_start;
}

void MoveBy::update(float t)
{
    if (!m_target) return;
    // Keep what others did to the position since our last step.
    m_start += m_target->getPosition() - m_previous;
    // With start 100 and delta 50, t = 0.5 gives 125. If something else then moves the node to
    // 135, the start becomes 110 and the move ends at 160.
    const Vec2 next = m_start + m_delta * t;
    m_target->setPosition(next);
    // Without this the next update would take the action's own movement for an outside one and add
    // it twice.
    m_previous = next;
}

MoveTo* MoveTo::create(float seconds, const Vec2& position)
{
    auto* action = new (std::nothrow) MoveTo();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    action->m_end = position;
    action->autorelease();
    return action;
}

void MoveTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Read when the action starts, not when it is created, so the move begins wherever the node is
    // by then.
    if (target) m_start = target->getPosition();
}

void MoveTo::update(float t)
{
    // The position is absolute, so a change made by others between updates is overwritten.
    if (m_target) m_target->setPosition(blend(m_start, m_end, t));
}

// ---------------------------------------------------------------------------------------------
Vec2 cubicBezierPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t)
{
    // The weights a to d are the cubic Bernstein terms and add up to 1. At t = 0.5 they are 0.125,
    // 0.375, 0.375 and 0.125, so the curve is drawn towards p1 and p2 but need not pass through
    // them.
    const float u = 1.0f - t;
    const float a = u * u * u;
    const float b = 3.0f * u * u * t;
    const float c = 3.0f * u * t * t;
    const float d = t * t * t;
    return Vec2(a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                a * p0.y + b * p1.y + c * p2.y + d * p3.y);
}

BezierBy* BezierBy::create(float seconds, const BezierConfig& config)
{
    auto* action = new (std::nothrow) BezierBy();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    action->m_config = config;
    action->autorelease();
    return action;
}

void BezierBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    m_start = target->getPosition();
    m_previous = m_start;
}

void BezierBy::update(float t)
{
    if (!m_target) return;
    // Outside movement is moved into the start, as in MoveBy, so the whole curve shifts along with
    // the node.
    m_start += m_target->getPosition() - m_previous;
    // The curve begins at zero, so the control points and the end are offsets from the start
    // position.
    const Vec2 offset = t == 1.0f
                            ? m_config.endPosition
                            : cubicBezierPoint(Vec2::ZERO, m_config.controlPoint1,
                                               m_config.controlPoint2, m_config.endPosition, t);
    const Vec2 next = m_start + offset;
    m_target->setPosition(next);
    m_previous = next;
}

BezierTo* BezierTo::create(float seconds, const BezierConfig& config)
{
    auto* action = new (std::nothrow) BezierTo();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    action->m_config = config;
    action->autorelease();
    return action;
}

void BezierTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The start serves as the first curve point, so the control points here are positions in the
    // same space as the node's, not offsets as in BezierBy.
    if (target) m_start = target->getPosition();
}

void BezierTo::update(float t)
{
    if (!m_target) return;
    if (t == 1.0f) {
        m_target->setPosition(m_config.endPosition);
        return;
    }
    m_target->setPosition(cubicBezierPoint(m_start, m_config.controlPoint1, m_config.controlPoint2,
                                           m_config.endPosition, t));
}

// ---------------------------------------------------------------------------------------------
ScaleTo* ScaleTo::create(float seconds, float scale)
{
    return create(seconds, scale, scale);
}

ScaleTo* ScaleTo::create(float seconds, float scaleX, float scaleY)
{
    auto* action = new (std::nothrow) ScaleTo();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    action->m_endX = scaleX;
    action->m_endY = scaleY;
    action->autorelease();
    return action;
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // The axes are kept apart, so a node that is scaled unevenly reaches both end values at the
    // same time.
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t)
{
    if (m_target) m_target->setScale(blend(m_startX, m_endX, t), blend(m_startY, m_endY, t));
}

ScaleBy* ScaleBy::create(float seconds, float factor)
{
    return create(seconds, factor, factor);
}

ScaleBy* ScaleBy::create(float seconds, float factorX, float factorY)
{
    auto* action = new (std::nothrow) ScaleBy();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    action->m_factorX = factorX;
    action->m_factorY = factorY;
    action->autorelease();
    return action;
}

void ScaleBy::startWithTarget(Node* target)
{
    // The base call must come first, because it reads the start scale that the end is computed
    // from. A start of 2 with factor 1.5 ends at 3; starting again multiplies the scale reached by
    // then.
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_factorX;
    m_endY = m_startY * m_factorY;
}

// ---------------------------------------------------------------------------------------------
RotateTo* RotateTo::create(float seconds, float degrees)
{
    RotateTo* action = create(seconds, degrees, degrees);
    // The two-angle create() marks the action as per axis, so the single-angle form has to take
    // that back afterwards.
    if (action) action->m_perAxis = false;
    return action;
}

RotateTo* RotateTo::create(float seconds, float degreesX, float degreesY)
{
    auto* action = new (std::nothrow) RotateTo();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    action->m_perAxis = true;
    action->m_destX = degreesX;
    action->m_destY = degreesY;
    action->autorelease();
    return action;
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    m_startX = target->getRotationSkewX();
    // With a single angle the X rotation stands for both axes.
    m_startY = m_perAxis ? target->getRotationSkewY() : m_startX;
    // The turn is fixed at the start, so later updates keep to the same direction even if
    // something else rotates the node.
    m_turnX = shortestTurn(m_startX, m_destX);
    m_turnY = shortestTurn(m_startY, m_destY);
}

void RotateTo::update(float t)
{
    if (!m_target) return;
    // The end may lie outside 0..360, as with 370 for a turn from 350 to 10, so the node can be
    // left with an angle that is equivalent to the requested one but not equal.
    const float x = blend(m_startX, turnEnd(m_startX, m_turnX, m_destX), t);
    if (!m_perAxis) {
        m_target->setRotation(x);
        return;
    }
    m_target->setRotationSkewX(x);
    m_target->setRotationSkewY(blend(m_startY, turnEnd(m_startY, m_turnY, m_destY), t));
}

RotateBy* RotateBy::create(float seconds, float degrees)
{
    RotateBy* action = create(seconds, degrees, degrees);
    if (action) action->m_perAxis = false;
    return action;
}

RotateBy* RotateBy::create(float seconds, float degreesX, float degreesY)
{
    auto* action = new (std::nothrow) RotateBy();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    action->m_perAxis = true;
    action->m_deltaX = degreesX;
    action->m_deltaY = degreesY;
    action->autorelease();
    return action;
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) return;
    // Unlike in RotateTo, the angle is not brought into a range, so the final rotation is the
    // start plus the full delta.
    m_startX = target->getRotationSkewX();
    m_startY = m_perAxis ? target->getRotationSkewY() : m_startX;
}

void RotateBy::update(float t)
{
    if (!m_target) return;
    // The turn is not shortened: a delta of 720 makes two full turns, and a negative delta turns
    // the other way.
    const float x = m_startX + m_deltaX * t;
    if (!m_perAxis) {
        m_target->setRotation(x);
        return;
    }
    m_target->setRotationSkewX(x);
    m_target->setRotationSkewY(m_startY + m_deltaY * t);
}

// ---------------------------------------------------------------------------------------------
FadeTo* FadeTo::create(float seconds, uint8_t opacity)
{
    auto* action = new (std::nothrow) FadeTo();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    action->m_to = opacity;
    action->autorelease();
    return action;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // The fade begins at the node's opacity at this moment, so a node that is already half faded
    // does not jump.
    if (target) m_from = target->getOpacity();
}

void FadeTo::update(float t)
{
    if (m_target) m_target->setOpacity(blendByte(m_from, m_to, t));
}

FadeIn* FadeIn::create(float seconds)
{
    auto* action = new (std::nothrow) FadeIn();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    // Only the end value is set here; the node's opacity is not forced to 0 first.
    action->m_to = 255;
    action->autorelease();
    return action;
}

FadeOut* FadeOut::create(float seconds)
{
    auto* action = new (std::nothrow) FadeOut();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    action->m_to = 0;
    action->autorelease();
    return action;
}

// ---------------------------------------------------------------------------------------------
TintTo* TintTo::create(float seconds, const Color3B& color)
{
    auto* action = new (std::nothrow) TintTo();
    if (!action) return nullptr;
    if (!action->initWithDuration(seconds)) {
        action->release();
        return nullptr;
    }
    action->m_to = color;
    action->autorelease();
    return action;
}

TintTo* TintTo::create(float seconds, uint8_t red, uint8_t green, uint8_t blue)
{
    return create(seconds, Color3B(red, green, blue));
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) m_from = target->getColor();
}

void TintTo::update(float t)
{
    if (!m_target) return;
    // Each channel is blended and rounded on its own. From (255, 0, 0) to (0, 0, 255) the colour
    // at t = 0.5 is (128, 0, 128).
    m_target->setColor(Color3B(blendByte(m_from.r, m_to.r, t), blendByte(m_from.g, m_to.g, t),
                               blendByte(m_from.b, m_to.b, t)));
}

} // namespace engine
