/*
 * Applies a keyframe's value to a node, choosing the setter by the keyframe's kind. onEnter either
 * emits an event through the owner or sets the plain value; applyTween then overwrites that with a
 * blend towards the next keyframe for the kinds that interpolate. The blend amount comes from
 * easeProgress and may leave 0..1, so the byte-valued kinds clamp their results while vectors are
 * free to overshoot.
 */
#include "engine/action/TimelineFrame.h"

#include <cmath>
#include <new>

#include "engine/action/ActionTimeline.h"
#include "engine/action/TweenFunction.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

// Upper bound for easeProgress, which relies on BounceInOut being the highest enumerator.
constexpr int kLastTweenTypeNumber = static_cast<int>(TweenType::BounceInOut);

float lerp(float a, float b, float t)
{
    // t is not clamped: from 0 to 10 at t 1.1 gives 11, which lets easings overshoot.
    return a + (b - a) * t;
}

uint8_t lerpByte(uint8_t a, uint8_t b, float t)
{
    const float v = std::round(lerp(static_cast<float>(a), static_cast<float>(b), t));
    // Clamped before the cast, because converting a float outside the byte range is undefined.
    // From 200 to 250 at t 1.2 gives 260, returned as 255.
    if (v <= 0.0f) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

uint8_t clampByte(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

Vec2 lerpVec(const Vec2& a, const Vec2& b, float t)
{
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

} // namespace

TimelineFrame* TimelineFrame::create(TimelineFrameKind kind)
{
    auto* frame = new (std::nothrow) TimelineFrame(kind);
    if (!frame) return nullptr;
    frame->autorelease();
    return frame;
}

TimelineFrame::TimelineFrame(TimelineFrameKind kind) : m_kind(kind)
{
    // Only kinds whose neutral value differs from the member defaults set anything. Naming the
    // others instead of using a default label lets the compiler warn about a new kind.
    switch (kind) {
    case TimelineFrameKind::Scale: m_vec2 = Vec2(1.0f, 1.0f); break;
    case TimelineFrameKind::Alpha: m_int = 255; break;
    case TimelineFrameKind::Visibility:
    case TimelineFrameKind::Position:
    case TimelineFrameKind::RotationSkew:
    case TimelineFrameKind::Color:
    case TimelineFrameKind::Texture:
    case TimelineFrameKind::Event:
    case TimelineFrameKind::AnchorPoint:
    case TimelineFrameKind::ZOrder:
    case TimelineFrameKind::InnerAction: break;
    }
}

TimelineFrame* TimelineFrame::clone() const
{
    // create builds the base class, so a subclass must override this to keep its own type and
    // fields.
    TimelineFrame* frame = create(m_kind);
    if (frame) copyInto(*frame);
    return frame;
}

// The kind is not copied; it is fixed at construction, so the caller must build the other keyframe
// with the same one.
void TimelineFrame::copyInto(TimelineFrame& other) const
{
    other.m_frameIndex = m_frameIndex;
    other.m_tween = m_tween;
    other.m_easingType = m_easingType;
    other.m_easingPoints = m_easingPoints;
    other.m_vec2 = m_vec2;
    other.m_color = m_color;
    other.m_bool = m_bool;
    other.m_int = m_int;
    other.m_text = m_text;
}

bool TimelineFrame::setFrameIndex(int index)
{
    if (index < 0) {
        logDebug("TimelineFrame::setFrameIndex", "negative frame index", index);
        return false;
    }
    m_frameIndex = index;
    return true;
}

void TimelineFrame::setEasing(int type, const std::vector<Vec2>& points)
{
    m_easingType = type;
    m_easingPoints = points;
}

float TimelineFrame::easeProgress(float t) const
{
    if (m_easingType == kEasingCustom) {
        // Four points: the curve's ends and its two pulls; two points: the pulls.
        if (m_easingPoints.size() >= 4)
            return tween::cubicBezierEase(m_easingPoints[1].x, m_easingPoints[1].y,
                                          m_easingPoints[2].x, m_easingPoints[2].y, t);
        // Three points also land here, and the third is ignored.
        if (m_easingPoints.size() >= 2)
            return tween::cubicBezierEase(m_easingPoints[0].x, m_easingPoints[0].y,
                                          m_easingPoints[1].x, m_easingPoints[1].y, t);
        return t;
    }
    // Numbers outside the known range turn linear here, so they never reach the cast.
    if (m_easingType <= kEasingLinear || m_easingType > kLastTweenTypeNumber) return t;
    return tween::ease(static_cast<TweenType>(m_easingType), t);
}

void TimelineFrame::onEnter(Node* node, ActionTimeline& owner, bool reached)
{
    if (!node) return;
    if (m_kind == TimelineFrameKind::Event) {
        // The callback may edit the track and drop this very keyframe; Timeline::stepToFrame
        // retains it around this call.
        if (reached) owner.emitFrameEvent(m_text, node);
        return;
    }
    applyValue(node);
}

// Sets the stored value unblended. With tween off, this is the pose the node keeps until the next
// keyframe is entered.
void TimelineFrame::applyValue(Node* node) const
{
    switch (m_kind) {
    case TimelineFrameKind::Visibility: node->setVisible(m_bool); return;
    case TimelineFrameKind::Position: node->setPosition(m_vec2); return;
    case TimelineFrameKind::Scale: node->setScale(m_vec2.x, m_vec2.y); return;
    case TimelineFrameKind::RotationSkew:
        node->setRotationSkewX(m_vec2.x);
        node->setRotationSkewY(m_vec2.y);
        return;
    case TimelineFrameKind::Color: node->setColor(m_color); return;
    case TimelineFrameKind::Texture: {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (!sprite || m_text.empty()) return;
        // A cached sprite frame wins over a picture file of the same name; the file is tried only
        // when the cache has no match.
        if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(m_text)) {
            sprite->setSpriteFrame(frame);
            return;
        }
        if (!sprite->setTexture(m_text))
            logDebug("TimelineFrame::applyValue", "no picture " + m_text);
        return;
    }
    case TimelineFrameKind::Alpha: node->setOpacity(clampByte(m_int)); return;
    case TimelineFrameKind::AnchorPoint: node->setAnchorPoint(m_vec2); return;
    case TimelineFrameKind::ZOrder: node->setLocalZOrder(m_int); return;
    case TimelineFrameKind::Event:
    case TimelineFrameKind::InnerAction: return;
    }
}

void TimelineFrame::applyTween(Node* node, const TimelineFrame& next, float t) const
{
    // Each kind reads its own value member, so blending with a different kind would use a value
    // that was never set for it. The entered value stays instead.
    if (!node || next.m_kind != m_kind) return;
    switch (m_kind) {
    case TimelineFrameKind::Position: node->setPosition(lerpVec(m_vec2, next.m_vec2, t)); return;
    case TimelineFrameKind::Scale: {
        const Vec2 s = lerpVec(m_vec2, next.m_vec2, t);
        node->setScale(s.x, s.y);
        return;
    }
    case TimelineFrameKind::RotationSkew: {
        const Vec2 r = lerpVec(m_vec2, next.m_vec2, t);
        node->setRotationSkewX(r.x);
        node->setRotationSkewY(r.y);
        return;
    }
    case TimelineFrameKind::AnchorPoint: node->setAnchorPoint(lerpVec(m_vec2, next.m_vec2, t)); return;
    case TimelineFrameKind::Color:
        node->setColor(Color3B(lerpByte(m_color.r, next.m_color.r, t),
                               lerpByte(m_color.g, next.m_color.g, t),
                               lerpByte(m_color.b, next.m_color.b, t)));
        return;
    case TimelineFrameKind::Alpha: {
        // The ends are clamped before blending, so a stored 300 counts as 255: from 300 to 55 at t
        // 0.5 gives 155.
        node->setOpacity(lerpByte(clampByte(m_int), clampByte(next.m_int), t));
        return;
    }
    // These kinds have no in-between value and change only on entering a keyframe.
    case TimelineFrameKind::Visibility:
    case TimelineFrameKind::Texture:
    case TimelineFrameKind::Event:
    case TimelineFrameKind::ZOrder:
    case TimelineFrameKind::InnerAction: return;
    }
}

} // namespace engine
