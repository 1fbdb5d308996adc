#pragma once

#include <cstdint>

#include "engine/action/ActionInterval.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

// Every create(...) below returns null for a negative or non-finite duration. The "To"
// actions read the target's start value when they start (so a re-run starts from where the
// node is then) and reach their end value exactly at update(1); "By" actions change the
// value by an amount.

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float seconds);
    void update(float t) override;

protected:
    DelayTime() = default;
};

// Moves the target by `delta`. Moves stack: a change of the position made by someone else
// while it runs (another move, a drag) is kept and the delta is added on top.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float seconds, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;

private:
    Vec2 m_delta;
    Vec2 m_start;
    Vec2 m_previous; // the position this action set last
};

// Moves the target to an absolute position (it ends there, whatever moved it meanwhile).
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float seconds, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo() = default;

private:
    Vec2 m_end;
    Vec2 m_start;
};

// A cubic Bézier curve: from the start through the pull of two control points to the end.
struct BezierConfig {
    Vec2 controlPoint1;
    Vec2 controlPoint2;
    Vec2 endPosition;
};

// Follows a cubic Bézier whose points are relative to the start position; stacks like MoveBy.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float seconds, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierBy() = default;

private:
    BezierConfig m_config;
    Vec2 m_start;
    Vec2 m_previous;
};

// Follows a cubic Bézier from the start position through absolute control points to an
// absolute end.
class BezierTo : public ActionInterval {
public:
    static BezierTo* create(float seconds, const BezierConfig& config);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierTo() = default;

private:
    BezierConfig m_config;
    Vec2 m_start;
};

// The point of a cubic Bézier at parameter t (0 = p0, 1 = p3).
[[nodiscard]] Vec2 cubicBezierPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3,
                                    float t);

// Scales the target to absolute X and Y scales.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float seconds, float scale);
    static ScaleTo* create(float seconds, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;

    float m_startX = 1.0f;
    float m_startY = 1.0f;
    float m_endX = 1.0f;
    float m_endY = 1.0f;
};

// Multiplies the target's scales by factors (the end scale is the start scale times them).
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float seconds, float factor);
    static ScaleBy* create(float seconds, float factorX, float factorY);
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;

private:
    float m_factorX = 1.0f;
    float m_factorY = 1.0f;
};

// Turns the target to an absolute angle in degrees (clockwise), the shorter way round: the
// turn is the difference to the destination brought into -180..180. The node ends at
// start + that turn, which is the destination itself whenever the destination is reached
// without crossing ±180 from a start inside -180..180, and otherwise the same direction
// (an angle differing by a multiple of 360).
// The uniform form sets both rotation skews; the per-axis form turns each skew on its own.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float seconds, float degrees);
    static RotateTo* create(float seconds, float degreesX, float degreesY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo() = default;

private:
    bool m_perAxis = false;
    float m_destX = 0.0f;
    float m_destY = 0.0f;
    float m_startX = 0.0f;
    float m_startY = 0.0f;
    float m_turnX = 0.0f;
    float m_turnY = 0.0f;
};

// Turns the target by an angle in degrees (clockwise; any size, no normalising).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float seconds, float degrees);
    static RotateBy* create(float seconds, float degreesX, float degreesY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;

private:
    bool m_perAxis = false;
    float m_deltaX = 0.0f;
    float m_deltaY = 0.0f;
    float m_startX = 0.0f;
    float m_startY = 0.0f;
};

// Changes the target's own opacity to a value (whether children follow is the node's
// cascading choice). Values between are rounded; eased overshoots are clamped to 0..255.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float seconds, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo() = default;

    uint8_t m_to = 255;
    uint8_t m_from = 255;
};

// Fades from the current opacity to 255.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float seconds);

protected:
    FadeIn() = default;
};

// Fades from the current opacity to 0.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float seconds);

protected:
    FadeOut() = default;
};

// Changes the target's own colour to a value, each channel rounded and clamped.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float seconds, const Color3B& color);
    static TintTo* create(float seconds, uint8_t red, uint8_t green, uint8_t blue);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    TintTo() = default;

private:
    Color3B m_to;
    Color3B m_from;
};

} // namespace engine
