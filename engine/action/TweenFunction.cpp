/*
 * Turns a linear progress t into an eased one, with curves that run from 0 to 1 and a dispatcher
 * that picks one by TweenType. The functions keep no state, so they can be called in any order.
 * Out curves mirror their in curves, and in-out curves join two half-size copies at t 0.5. Elastic
 * and back curves leave 0..1 between the ends, so callers must accept values outside that range.
 */
#include "engine/action/TweenFunction.h"

#include <cmath>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"

namespace engine {
namespace tween {

namespace {

constexpr float kHalfPi = kPi * 0.5f;
constexpr float kBackOvershoot = 1.70158f;
// In-out halves are scaled by 0.5, so they need a stronger pull, about 2.595, to dip by roughly
// the same 0.1 as the plain back curve.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

float periodOrDefault(float period)
{
    // Zero, negative and NaN periods all fail this comparison, which keeps the elastic curves from
    // dividing by zero.
    return period > 0.0f ? period : kDefaultElasticPeriod;
}

} // namespace

float ease(TweenType type, float t)
{
    // There is no default label, so the compiler can warn when an enumerator lacks a case. A
    // number cast from outside the enum drops through to the log line and is treated as linear.
    switch (type) {
    case TweenType::Linear:
        return linear(t);
    case TweenType::SineIn:
        return sineEaseIn(t);
    case TweenType::SineOut:
        return sineEaseOut(t);
    case TweenType::SineInOut:
        return sineEaseInOut(t);
    case TweenType::QuadraticIn:
        return quadraticEaseIn(t);
    case TweenType::QuadraticOut:
        return quadraticEaseOut(t);
    case TweenType::QuadraticInOut:
        return quadraticEaseInOut(t);
    case TweenType::CubicIn:
        return cubicEaseIn(t);
    case TweenType::CubicOut:
        return cubicEaseOut(t);
    case TweenType::CubicInOut:
        return cubicEaseInOut(t);
    case TweenType::QuarticIn:
        return quartEaseIn(t);
    case TweenType::QuarticOut:
        return quartEaseOut(t);
    case TweenType::QuarticInOut:
        return quartEaseInOut(t);
    case TweenType::QuinticIn:
        return quintEaseIn(t);
    case TweenType::QuinticOut:
        return quintEaseOut(t);
    case TweenType::QuinticInOut:
        return quintEaseInOut(t);
    case TweenType::ExponentialIn:
        return expoEaseIn(t);
    case TweenType::ExponentialOut:
        return expoEaseOut(t);
    case TweenType::ExponentialInOut:
        return expoEaseInOut(t);
    case TweenType::CircleIn:
        return circEaseIn(t);
    case TweenType::CircleOut:
        return circEaseOut(t);
    case TweenType::CircleInOut:
        return circEaseInOut(t);
    case TweenType::ElasticIn:
        return elasticEaseIn(t);
    case TweenType::ElasticOut:
        return elasticEaseOut(t);
    case TweenType::ElasticInOut:
        return elasticEaseInOut(t);
    case TweenType::BackIn:
        return backEaseIn(t);
    case TweenType::BackOut:
        return backEaseOut(t);
    case TweenType::BackInOut:
        return backEaseInOut(t);
    case TweenType::BounceIn:
        return bounceEaseIn(t);
    case TweenType::BounceOut:
        return bounceEaseOut(t);
    case TweenType::BounceInOut:
        return bounceEaseInOut(t);
    }
    logDebug("tween::ease", "unknown tween type", static_cast<int>(type));
    return t;
}

float linear(float t)
{
    return t;
}

// ---------------------------------------------------------------------------------------------
float sineEaseIn(float t)
{
    return 1.0f - std::cos(t * kHalfPi);
}

float sineEaseOut(float t)
{
    return std::sin(t * kHalfPi);
}

float sineEaseInOut(float t)
{
    // The cosine falls from 1 to -1 as t goes from 0 to 1, so the result climbs from 0 to 1, with
    // 0.5 at the middle.
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}

// ---------------------------------------------------------------------------------------------
float quadraticEaseIn(float t)
{
    return t * t;
}

float quadraticEaseOut(float t)
{
    // Equals 1 - (1 - t) squared, the in curve turned round: t 0.5 gives 0.75.
    return t * (2.0f - t);
}

float quadraticEaseInOut(float t)
{
    // Doubling t gives each half its own 0..1 range. t 0.25 becomes 0.5 and yields 0.125; t 0.75
    // becomes 1.5, then 0.5 after the shift, and yields 0.875.
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * t * t;
    t -= 1.0f;
    return -0.5f * (t * (t - 2.0f) - 1.0f);
}

// ---------------------------------------------------------------------------------------------
float cubicEaseIn(float t)
{
    return t * t * t;
}

float cubicEaseOut(float t)
{
    // Shifting to -1..0 makes the cube negative, so adding 1 ends at 1: t 0.5 gives -0.125 + 1 =
    // 0.875.
    t -= 1.0f;
    return t * t * t + 1.0f;
}

float cubicEaseInOut(float t)
{
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * t * t * t;
    t -= 2.0f;
    return 0.5f * (t * t * t + 2.0f);
}

// ---------------------------------------------------------------------------------------------
float quartEaseIn(float t)
{
    return t * t * t * t;
}

float quartEaseOut(float t)
{
    t -= 1.0f;
    // An even power loses the sign of the shifted t, so it is subtracted from 1 here, where the
    // cubic and quintic versions add.
    return 1.0f - t * t * t * t;
}

float quartEaseInOut(float t)
{
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * t * t * t * t;
    t -= 2.0f;
    return 1.0f - 0.5f * t * t * t * t;
}

// ---------------------------------------------------------------------------------------------
float quintEaseIn(float t)
{
    return t * t * t * t * t;
}

float quintEaseOut(float t)
{
    t -= 1.0f;
    return t * t * t * t * t + 1.0f;
}

float quintEaseInOut(float t)
{
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * t * t * t * t * t;
    t -= 2.0f;
    return 0.5f * (t * t * t * t * t + 2.0f);
}

// ---------------------------------------------------------------------------------------------
float expoEaseIn(float t)
{
    // The power at t 0 is 2^-10, about 0.001, so the exact start has to be returned separately.
    return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
}

float expoEaseOut(float t)
{
    // Likewise the formula only reaches about 0.999 at t 1.
    return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
}

float expoEaseInOut(float t)
{
    if (t == 0.0f || t == 1.0f) return t;
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1.0f)));
}

// ---------------------------------------------------------------------------------------------
// The square roots take max(0, ...) so an eased time a hair outside 0..1 gives no NaN.
float circEaseIn(float t)
{
    // A quarter circle: t 0.6 gives 1 - sqrt(0.64) = 0.2.
    return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
}

float circEaseOut(float t)
{
    t -= 1.0f;
    return std::sqrt(std::fmax(0.0f, 1.0f - t * t));
}

float circEaseInOut(float t)
{
    t *= 2.0f;
    if (t < 1.0f) return -0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - t * t)) - 1.0f);
    t -= 2.0f;
    return 0.5f * (std::sqrt(std::fmax(0.0f, 1.0f - t * t)) + 1.0f);
}

// ---------------------------------------------------------------------------------------------
float elasticEaseIn(float t, float period)
{
    if (t == 0.0f || t == 1.0f) return t;
    period = periodOrDefault(period);
    // A quarter-period shift puts the sine at -1 when the shifted t is 0, so the growing wave
    // arrives at exactly the end value 1.
    const float shift = period / 4.0f;
    t -= 1.0f;
    return -std::pow(2.0f, 10.0f * t) * std::sin((t - shift) * 2.0f * kPi / period);
}

float elasticEaseOut(float t, float period)
{
    if (t == 0.0f || t == 1.0f) return t;
    period = periodOrDefault(period);
    const float shift = period / 4.0f;
    // The same shift makes the sine -1 at t 0, so the curve starts from -1 + 1 = 0 and its swings
    // around 1 then die away.
    return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * 2.0f * kPi / period) + 1.0f;
}

float elasticEaseInOut(float t, float period)
{
    if (t == 0.0f || t == 1.0f) return t;
    period = periodOrDefault(period);
    const float shift = period / 4.0f;
    // Maps t to -1..1 so the swings are smallest at the ends and largest in the middle. At t 0.5
    // the wave is -1 and the second branch gives -0.5 + 1 = 0.5, where the halves meet.
    t = t * 2.0f - 1.0f;
    const float wave = std::sin((t - shift) * 2.0f * kPi / period);
    if (t < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * t) * wave;
    return 0.5f * std::pow(2.0f, -10.0f * t) * wave + 1.0f;
}

// ---------------------------------------------------------------------------------------------
float backEaseIn(float t)
{
    if (t == 1.0f) return 1.0f;
    // Negative until t is about 0.63, which is the pull backwards before the move. The early
    // return keeps rounding out of the end value.
    return t * t * ((kBackOvershoot + 1.0f) * t - kBackOvershoot);
}

float backEaseOut(float t)
{
    if (t == 0.0f) return 0.0f;
    t -= 1.0f;
    return t * t * ((kBackOvershoot + 1.0f) * t + kBackOvershoot) + 1.0f;
}

float backEaseInOut(float t)
{
    if (t == 0.0f || t == 1.0f) return t;
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * t * t * ((kBackInOutOvershoot + 1.0f) * t - kBackInOutOvershoot);
    t -= 2.0f;
    return 0.5f * (t * t * ((kBackInOutOvershoot + 1.0f) * t + kBackInOutOvershoot) + 2.0f);
}

// ---------------------------------------------------------------------------------------------
float bounceEaseOut(float t)
{
    if (t == 1.0f) return 1.0f;
    // Four parabolas on a time scale of 2.75, with widths 1, 1, 0.5 and 0.25. The scale is 2.75
    // squared, so the first reaches 1 at t 1/2.75. Each later one is centred in its span and its
    // offset makes it touch 1 at both edges: the second dips to 0.75 and climbs back by 7.5625 *
    // (0.5/2.75)^2 = 0.25.
    constexpr float kScale = 7.5625f;
    if (t < 1.0f / 2.75f) return kScale * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return kScale * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return kScale * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return kScale * t * t + 0.984375f;
}

float bounceEaseIn(float t)
{
    return 1.0f - bounceEaseOut(1.0f - t);
}

float bounceEaseInOut(float t)
{
    if (t < 0.5f) return 0.5f * (1.0f - bounceEaseOut(1.0f - 2.0f * t));
    return 0.5f * bounceEaseOut(2.0f * t - 1.0f) + 0.5f;
}

// ---------------------------------------------------------------------------------------------
float easeIn(float t, float rate)
{
    // A rate that is zero, negative or NaN leaves t unchanged. With a usable rate, t at or below 0
    // gives 0, since pow of a negative base with a fractional exponent is NaN.
    if (!(rate > 0.0f) || t <= 0.0f) return rate > 0.0f ? 0.0f : t;
    return std::pow(t, rate);
}

float easeOut(float t, float rate)
{
    if (!(rate > 0.0f) || t <= 0.0f) return rate > 0.0f ? 0.0f : t;
    // The inverse of easeIn for the same rate: with rate 2, easeIn takes 0.5 to 0.25 and this
    // takes 0.25 back to 0.5.
    return std::pow(t, 1.0f / rate);
}

float easeInOut(float t, float rate)
{
    if (!(rate > 0.0f)) return t;
    t *= 2.0f;
    if (t < 1.0f) return t <= 0.0f ? 0.0f : 0.5f * std::pow(t, rate);
    // The distance left to the end on the doubled scale. With rate 2, t 0.75 leaves 0.5 and gives
    // 1 - 0.125 = 0.875; past the end it would be negative, hence the test.
    const float rest = 2.0f - t;
    return rest <= 0.0f ? 1.0f : 1.0f - 0.5f * std::pow(rest, rate);
}

// ---------------------------------------------------------------------------------------------
float bezierAt(float a, float b, float c, float d, float t)
{
    const float u = 1.0f - t;
    return u * u * u * a + 3.0f * u * u * t * b + 3.0f * u * t * t * c + t * t * t * d;
}

float cubicBezierEase(float x1, float y1, float x2, float y2, float t)
{
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Only the xs are clamped; the ys may lie outside 0..1, which lets a custom curve overshoot.
    x1 = std::fmin(1.0f, std::fmax(0.0f, x1));
    x2 = std::fmin(1.0f, std::fmax(0.0f, x2));

    // Find the curve parameter s whose x is t: bisection, which always converges because
    // x(s) rises from 0 to 1 when the control xs lie in 0..1.
    float low = 0.0f;
    float high = 1.0f;
    float s = t;
    // The cap ends the search when float rounding keeps x from coming within the tolerance; forty
    // halvings are more than a float can resolve near 1.
    for (int i = 0; i < 40; ++i) {
        const float x = bezierAt(0.0f, x1, x2, 1.0f, s);
        if (std::fabs(x - t) < 1e-7f) break;
        if (x < t)
            low = s;
        else
            high = s;
        s = 0.5f * (low + high);
    }
    return bezierAt(0.0f, y1, y2, 1.0f, s);
}

} // namespace tween
} // namespace engine
