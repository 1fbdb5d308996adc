#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class ActionTimeline;
class Node;

// What a keyframe sets on its node.
enum class TimelineFrameKind {
    Visibility,   // bool value
    Position,     // vector value
    Scale,        // vector value (x, y scale)
    RotationSkew, // vector value (skew x, skew y, degrees)
    Color,        // colour value
    Texture,      // text value: a sprite-frame name, or else a picture file
    Event,        // text value: the name handed to the frame-event callback
    Alpha,        // integer value 0..255
    AnchorPoint,  // vector value
    ZOrder,       // integer value (local z)
    InnerAction,  // starts a nested animation (InnerActionFrame)
};

// One keyframe of a track: its frame index, whether the value moves towards the next
// keyframe (tween) and with which easing, and the value itself.
//
// Easing types use our own numbering, that of the layout editor's files:
//   -1  custom: a cubic curve through the two control points (see setEasing)
//    0  linear, then sine, quadratic, cubic, quartic, quintic, exponential, circular,
//       elastic, back and bounce, each in, out, in-out (1..30, the order of TweenType)
// Any other number is linear.
//
// Kinds with a vector, colour or alpha value interpolate; the others (visibility, texture,
// event, z order, inner action) act when the playhead enters the keyframe.
class TimelineFrame : public Ref {
public:
    static constexpr int kEasingCustom = -1;
    static constexpr int kEasingLinear = 0;

    // A keyframe of `kind` at frame 0 with tween on, linear easing and the kind's neutral
    // value (scale 1, white, alpha 255, visible).
    static TimelineFrame* create(TimelineFrameKind kind);

    // A copy of this keyframe (autoreleased); subclasses return their own class.
    [[nodiscard]] virtual TimelineFrame* clone() const;

    [[nodiscard]] TimelineFrameKind getKind() const { return m_kind; }
    // Negative indices are refused (false, nothing changes). A track keeps its keyframes in
    // index order: after changing the index of a keyframe inside a track, call the track's
    // sortFrames() (the timeline also sorts its tracks whenever it starts).
    bool setFrameIndex(int index);
    [[nodiscard]] int getFrameIndex() const { return m_frameIndex; }
    void setTween(bool tween) { m_tween = tween; }
    [[nodiscard]] bool isTween() const { return m_tween; }

    // `type` in the numbering above; `points` are the custom curve's control points: with
    // four points the middle two pull the curve (the first and last are its ends), with two
    // they are the pulls themselves. Custom easing without such points is linear.
    void setEasing(int type, const std::vector<Vec2>& points = {});
    [[nodiscard]] int getEasingType() const { return m_easingType; }
    [[nodiscard]] const std::vector<Vec2>& getEasingPoints() const { return m_easingPoints; }
    // Progress t (0..1) through this keyframe's easing.
    [[nodiscard]] float easeProgress(float t) const;

    // Values (which one is used depends on the kind).
    void setVec2Value(const Vec2& value) { m_vec2 = value; }
    [[nodiscard]] const Vec2& getVec2Value() const { return m_vec2; }
    void setColorValue(const Color3B& value) { m_color = value; }
    [[nodiscard]] const Color3B& getColorValue() const { return m_color; }
    void setBoolValue(bool value) { m_bool = value; }
    [[nodiscard]] bool getBoolValue() const { return m_bool; }
    void setIntValue(int value) { m_int = value; }
    [[nodiscard]] int getIntValue() const { return m_int; }
    void setTextValue(const std::string& value) { m_text = value; }
    [[nodiscard]] const std::string& getTextValue() const { return m_text; }

    // The playhead entered this keyframe on `node` (never null). `reached` is true when the
    // playhead arrived on or passed its index while playing (or a jump landed exactly on it);
    // false when a jump landed later inside its span: the pose is set, events do not fire.
    virtual void onEnter(Node* node, ActionTimeline& owner, bool reached);
    // Sets the value between this keyframe and `next` at eased progress `t` (0 = this
    // keyframe's value). Only the interpolating kinds change anything.
    virtual void applyTween(Node* node, const TimelineFrame& next, float t) const;

protected:
    explicit TimelineFrame(TimelineFrameKind kind);
    // Copies every field of this keyframe into `other` (of the same kind).
    void copyInto(TimelineFrame& other) const;

private:
    void applyValue(Node* node) const;

    TimelineFrameKind m_kind;
    int m_frameIndex = 0;
    bool m_tween = true;
    int m_easingType = kEasingLinear;
    std::vector<Vec2> m_easingPoints; // control points of custom easing
    Vec2 m_vec2;
    Color3B m_color = Color3B::WHITE;
    bool m_bool = true;
    int m_int = 0;
    std::string m_text;
};

} // namespace engine
