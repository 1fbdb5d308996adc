#pragma once

namespace engine {

// Every easing kind the easing actions and the layout timelines choose from.
enum class TweenType {
    Linear,
    SineIn,
    SineOut,
    SineInOut,
    QuadraticIn,
    QuadraticOut,
    QuadraticInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    QuarticIn,
    QuarticOut,
    QuarticInOut,
    QuinticIn,
    QuinticOut,
    QuinticInOut,
    ExponentialIn,
    ExponentialOut,
    ExponentialInOut,
    CircleIn,
    CircleOut,
    CircleInOut,
    ElasticIn,
    ElasticOut,
    ElasticInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceIn,
    BounceOut,
    BounceInOut,
};

// Easing curves: progress t in 0..1 to eased progress, 0 at 0 and 1 at 1. Back and elastic
// curves leave 0..1 on the way (back-out passes above 1 before settling).
// The formulas are the widely used easing equations.
namespace tween {

// The curve of `type` at t; the elastic kinds use the default period.
[[nodiscard]] float ease(TweenType type, float t);

[[nodiscard]] float linear(float t);

[[nodiscard]] float sineEaseIn(float t);
[[nodiscard]] float sineEaseOut(float t);
[[nodiscard]] float sineEaseInOut(float t);

[[nodiscard]] float quadraticEaseIn(float t);
[[nodiscard]] float quadraticEaseOut(float t);
[[nodiscard]] float quadraticEaseInOut(float t);

[[nodiscard]] float cubicEaseIn(float t);
[[nodiscard]] float cubicEaseOut(float t);
[[nodiscard]] float cubicEaseInOut(float t);

[[nodiscard]] float quartEaseIn(float t);
[[nodiscard]] float quartEaseOut(float t);
[[nodiscard]] float quartEaseInOut(float t);

[[nodiscard]] float quintEaseIn(float t);
[[nodiscard]] float quintEaseOut(float t);
[[nodiscard]] float quintEaseInOut(float t);

[[nodiscard]] float expoEaseIn(float t);
[[nodiscard]] float expoEaseOut(float t);
[[nodiscard]] float expoEaseInOut(float t);

[[nodiscard]] float circEaseIn(float t);
[[nodiscard]] float circEaseOut(float t);
[[nodiscard]] float circEaseInOut(float t);

// `period`: the length of one swing in units of t; 0 or less means the default.
constexpr float kDefaultElasticPeriod = 0.3f;
[[nodiscard]] float elasticEaseIn(float t, float period = kDefaultElasticPeriod);
[[nodiscard]] float elasticEaseOut(float t, float period = kDefaultElasticPeriod);
[[nodiscard]] float elasticEaseInOut(float t, float period = kDefaultElasticPeriod);

// Overshoot 1.70158 (about 10 %); the in-out form scales it by 1.525.
[[nodiscard]] float backEaseIn(float t);
[[nodiscard]] float backEaseOut(float t);
[[nodiscard]] float backEaseInOut(float t);

[[nodiscard]] float bounceEaseIn(float t);
[[nodiscard]] float bounceEaseOut(float t);
[[nodiscard]] float bounceEaseInOut(float t);

// t to the power `rate`, its mirror, and the two joined at 0.5; a rate of 0 or less is linear.
[[nodiscard]] float easeIn(float t, float rate);
[[nodiscard]] float easeOut(float t, float rate);
[[nodiscard]] float easeInOut(float t, float rate);

// The one-dimensional cubic Bézier through the four values at parameter t
// (a at 0, d at 1; b and c pull the curve).
[[nodiscard]] float bezierAt(float a, float b, float c, float d, float t);

// A curve through (0, 0), control points (x1, y1) and (x2, y2), and (1, 1), read as y for
// x = t (the "cubic-bezier" easing of style sheets). x1 and x2 are clamped to 0..1 so the
// curve is a function of x.
[[nodiscard]] float cubicBezierEase(float x1, float y1, float x2, float y2, float t);

} // namespace tween

} // namespace engine
