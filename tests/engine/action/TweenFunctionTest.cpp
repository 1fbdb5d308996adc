/*
 * Checks the easing functions as pure maths, with no nodes or frames involved. The table of tween
 * kinds feeds the two general tests, which go through the ease dispatcher to check both ends of
 * the curves and that no two are alike. The remaining tests pin down values worked out by hand,
 * the size of overshoots, and the parameters of the elastic, rate and Bezier functions, which are
 * called directly. Tolerances are absolute and small, so a changed constant in a curve is likely
 * to show as a failure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/action/TweenFunction.h"

using engine::TweenType;
namespace tween = engine::tween;

namespace {

// The name goes along with the kind because a failure message would otherwise show only a number.
struct TweenCase {
    const char* name;
    TweenType type;
};

// The list is kept by hand: a kind added to TweenType but not here is skipped by the end-point and
// uniqueness tests without any failure.
const TweenCase kEveryTween[] = {
    {"Linear", TweenType::Linear},
    {"SineIn", TweenType::SineIn},
    {"SineOut", TweenType::SineOut},
    {"SineInOut", TweenType::SineInOut},
    {"QuadraticIn", TweenType::QuadraticIn},
    {"QuadraticOut", TweenType::QuadraticOut},
    {"QuadraticInOut", TweenType::QuadraticInOut},
    {"CubicIn", TweenType::CubicIn},
    {"CubicOut", TweenType::CubicOut},
    {"CubicInOut", TweenType::CubicInOut},
    {"QuarticIn", TweenType::QuarticIn},
    {"QuarticOut", TweenType::QuarticOut},
    {"QuarticInOut", TweenType::QuarticInOut},
    {"QuinticIn", TweenType::QuinticIn},
    {"QuinticOut", TweenType::QuinticOut},
    {"QuinticInOut", TweenType::QuinticInOut},
    {"ExponentialIn", TweenType::ExponentialIn},
    {"ExponentialOut", TweenType::ExponentialOut},
    {"ExponentialInOut", TweenType::ExponentialInOut},
    {"CircleIn", TweenType::CircleIn},
    {"CircleOut", TweenType::CircleOut},
    {"CircleInOut", TweenType::CircleInOut},
    {"ElasticIn", TweenType::ElasticIn},
    {"ElasticOut", TweenType::ElasticOut},
    {"ElasticInOut", TweenType::ElasticInOut},
    {"BackIn", TweenType::BackIn},
    {"BackOut", TweenType::BackOut},
    {"BackInOut", TweenType::BackInOut},
    {"BounceIn", TweenType::BounceIn},
    {"BounceOut", TweenType::BounceOut},
    {"BounceInOut", TweenType::BounceInOut},
};

} // namespace

// Every curve starts at 0 and ends at 1; a curve that misses an end makes an eased move
// stop short or jump on its first frame.
TEST(TweenFunction, EveryCurveStartsAtZeroAndEndsAtOne)
{
    // Near rather than equal, because curves built from sines, powers or roots can miss 0 and 1 by
    // a rounding error.
    for (const TweenCase& c : kEveryTween) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(tween::ease(c.type, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(tween::ease(c.type, 1.0f), 1.0f, 1e-6f);
    }
}

// The dispatch reaches a different curve for every kind: no two kinds share a value at the
// sample points (a copy-pasted case would).
TEST(TweenFunction, EveryKindHasItsOwnCurve)
{
    // The middle, 0.5, is left out on purpose of these samples: symmetric in-out curves all pass
    // through 0.5 there and could not be told apart by it.
    const float samples[] = {0.2f, 0.45f, 0.7f, 0.9f};
    for (size_t i = 0; i < std::size(kEveryTween); ++i) {
        // Starting at i + 1 compares each pair once and never a kind with itself. The 31 kinds
        // make 31 * 30 / 2 = 465 pairs.
        for (size_t j = i + 1; j < std::size(kEveryTween); ++j) {
            // One sample more than 1e-4 apart is enough; two curves may cross at the other points.
            bool differs = false;
            for (float t : samples)
                differs |= std::fabs(tween::ease(kEveryTween[i].type, t) -
                                     tween::ease(kEveryTween[j].type, t)) > 1e-4f;
            EXPECT_TRUE(differs) << kEveryTween[i].name << " and " << kEveryTween[j].name;
        }
    }
}

// Values at chosen points, worked out by hand from the curves' definitions.
TEST(TweenFunction, KnownValues)
{
    struct Case {
        const char* name;
        TweenType type;
        float t;
        float expected;
    };
    const float halfSqrt2 = std::sqrt(2.0f) / 2.0f;
    // In-out curves run the in shape at half size and then its mirror: quadratic at 0.25 is 2 *
    // 0.25^2 = 0.125, cubic at 0.75 is 1 - 4 * 0.25^3 = 0.9375. Bounce out at 0.5 lies on its
    // second arc: 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75 = 0.765625. The elastic row uses the
    // default period of 0.3, whose sine is zero at a quarter period, t = 0.075, leaving exactly 1.
    const Case cases[] = {
        {"sine in at 0.5 is 1 - cos(pi/4)", TweenType::SineIn, 0.5f, 1.0f - halfSqrt2},
        {"sine out at 0.5 is sin(pi/4)", TweenType::SineOut, 0.5f, halfSqrt2},
        {"sine in-out is symmetric at 0.5", TweenType::SineInOut, 0.5f, 0.5f},
        {"quadratic in at 0.5", TweenType::QuadraticIn, 0.5f, 0.25f},
        {"quadratic out at 0.5", TweenType::QuadraticOut, 0.5f, 0.75f},
        {"quadratic in-out at 0.25", TweenType::QuadraticInOut, 0.25f, 0.125f},
        {"cubic in at 0.5", TweenType::CubicIn, 0.5f, 0.125f},
        {"cubic out at 0.5", TweenType::CubicOut, 0.5f, 0.875f},
        {"cubic in-out at 0.75", TweenType::CubicInOut, 0.75f, 0.9375f},
        {"quartic in at 0.5", TweenType::QuarticIn, 0.5f, 0.0625f},
        {"quartic out at 0.5", TweenType::QuarticOut, 0.5f, 0.9375f},
        {"quintic in at 0.5", TweenType::QuinticIn, 0.5f, 0.03125f},
        {"quintic out at 0.5", TweenType::QuinticOut, 0.5f, 0.96875f},
        {"quintic in-out at 0.5", TweenType::QuinticInOut, 0.5f, 0.5f},
        {"exponential in at 0.5 is 2^-5", TweenType::ExponentialIn, 0.5f, 0.03125f},
        {"exponential out at 0.5 is 1 - 2^-5", TweenType::ExponentialOut, 0.5f, 0.96875f},
        {"exponential in-out at 0.5", TweenType::ExponentialInOut, 0.5f, 0.5f},
        {"circle in at 0.6 is 1 - 0.8", TweenType::CircleIn, 0.6f, 0.2f},
        {"circle out at 0.4 is 0.8", TweenType::CircleOut, 0.4f, 0.8f},
        {"bounce out at 0.5", TweenType::BounceOut, 0.5f, 0.765625f},
        {"bounce out touches 1 at its first landing", TweenType::BounceOut, 1.0f / 2.75f, 1.0f},
        {"bounce in mirrors bounce out", TweenType::BounceIn, 0.5f, 1.0f - 0.765625f},
        {"bounce in-out at 0.5", TweenType::BounceInOut, 0.5f, 0.5f},
        {"back in-out at 0.5", TweenType::BackInOut, 0.5f, 0.5f},
        {"elastic out settles to 1 with one period left", TweenType::ElasticOut, 0.3f / 4.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(tween::ease(c.type, c.t), c.expected, 1e-5f);
    }
}

// The overshooting curves leave 0..1 on the right side, the others stay inside.
TEST(TweenFunction, OvershootOnlyWhereTheCurveSwings)
{
    // The extremes start at 0, inside the normal range, so only values the curves really reach can
    // move them past the limits checked below.
    float backOutMax = 0.0f;
    float backInMin = 0.0f;
    float elasticOutMax = 0.0f;
    // The ends are skipped, as they are fixed at 0 and 1 and cannot be the overshoot.
    for (int i = 1; i < 100; ++i) {
        const float t = i / 100.0f;
        backOutMax = std::fmax(backOutMax, tween::backEaseOut(t));
        backInMin = std::fmin(backInMin, tween::backEaseIn(t));
        elasticOutMax = std::fmax(elasticOutMax, tween::elasticEaseOut(t));
    }
    // The usual overshoot of 1.70158 peaks about 10 % beyond the end.
    EXPECT_NEAR(backOutMax, 1.1f, 0.01f);
    // Back-in is back-out turned about the centre, so its dip below 0 is as deep as the other's
    // rise above 1.
    EXPECT_NEAR(backInMin, -0.1f, 0.01f);
    // With the default period the sine peaks at t = 0.15, where the decay is 2^-1.5, so the curve
    // reaches about 1.35.
    EXPECT_GT(elasticOutMax, 1.2f);

    // In-out kinds exercise both the in and the out half of their family in a single sweep.
    const TweenType bounded[] = {TweenType::SineInOut, TweenType::QuinticInOut,
                                 TweenType::CircleInOut, TweenType::ExponentialInOut,
                                 TweenType::BounceInOut};
    for (TweenType type : bounded) {
        for (int i = 0; i <= 100; ++i) {
            const float value = tween::ease(type, i / 100.0f);
            // The small margin allows for rounding at the ends. The kind is cast to int because a
            // scoped enum has no stream output of its own.
            EXPECT_GE(value, -1e-6f) << static_cast<int>(type) << " at " << i;
            EXPECT_LE(value, 1.0f + 1e-6f) << static_cast<int>(type) << " at " << i;
        }
    }
}

// Elastic out is 1 plus a decaying sine, and the period sets where that sine crosses zero. A
// period that was ignored would put the crossings in the same place for both values tried here.
TEST(TweenFunction, ElasticPeriodSetsTheSwing)
{
    // With period p, elastic out equals 1 at t = p / 4 + k p / 2 (the sine's zeros).
    for (float period : {0.2f, 0.5f}) {
        SCOPED_TRACE(period);
        // This is the crossing for k = 1: t = 0.15 for a period of 0.2, and 0.375 for 0.5.
        EXPECT_NEAR(tween::elasticEaseOut(period / 4.0f + period / 2.0f, period), 1.0f, 1e-5f);
        // At half a period the sine is at its peak, so the curve is far from 1: by 2^-1 = 0.5 for
        // a period of 0.2, and by 2^-2.5, about 0.18, for 0.5.
        EXPECT_GT(std::fabs(tween::elasticEaseOut(period / 2.0f, period) - 1.0f), 1e-3f);
    }
    // A period of 0 or less falls back to the default instead of dividing by zero.
    EXPECT_FLOAT_EQ(tween::elasticEaseIn(0.7f, 0.0f), tween::elasticEaseIn(0.7f));
    EXPECT_FLOAT_EQ(tween::elasticEaseInOut(0.3f, -1.0f), tween::elasticEaseInOut(0.3f));
}

// The rate is an exponent: in is t^rate, out is t^(1/rate), and in-out joins two half-size pieces.
// At 0.75 with rate 2 the second piece gives 1 - 0.5 * (2 - 1.5)^2 = 0.875.
TEST(TweenFunction, RateCurves)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the three rate curves share the signature of
        // time and rate.
        float (*curve)(float, float);
        float t;
        float rate;
        float expected;
    };
    // Rates of 0 or less return t unchanged. Taken literally, rate 0 would make ease-in a constant
    // 1 and ease-out divide by zero.
    const Case cases[] = {
        {"in, rate 2", tween::easeIn, 0.5f, 2.0f, 0.25f},
        {"in, rate 3", tween::easeIn, 0.5f, 3.0f, 0.125f},
        {"out, rate 2 is the square root", tween::easeOut, 0.25f, 2.0f, 0.5f},
        {"in-out, rate 2, first half", tween::easeInOut, 0.25f, 2.0f, 0.125f},
        {"in-out, rate 2, second half", tween::easeInOut, 0.75f, 2.0f, 0.875f},
        {"in-out ends at 1", tween::easeInOut, 1.0f, 3.0f, 1.0f},
        {"rate 0 is linear, not constant 1", tween::easeIn, 0.3f, 0.0f, 0.3f},
        {"negative rate is linear", tween::easeOut, 0.3f, -2.0f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve(c.t, c.rate), c.expected, 1e-6f);
    }
}

TEST(TweenFunction, BezierCurves)
{
    // The one-dimensional form: the ends, and the middle of a symmetric curve.
    EXPECT_FLOAT_EQ(tween::bezierAt(0.0f, 0.2f, 0.9f, 1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(tween::bezierAt(0.0f, 0.2f, 0.9f, 1.0f, 1.0f), 1.0f);
    // The last argument is the curve parameter and the four before it are the points, so here only
    // the third and fourth count: 0.375 + 0.125 = 0.5.
    EXPECT_NEAR(tween::bezierAt(0.0f, 0.0f, 1.0f, 1.0f, 0.5f), 0.5f, 1e-6f);
    // 0.125 a + 0.375 b + 0.375 c + 0.125 d at the middle.
    EXPECT_NEAR(tween::bezierAt(0.0f, 1.0f, 0.0f, 1.0f, 0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(tween::bezierAt(0.0f, 1.0f, 1.0f, 1.0f, 0.5f), 0.875f, 1e-6f);

    // The two-dimensional form read as y(x): straight control points give the identity,
    // and an ease-in-out shape is symmetric about the middle.
    for (float t : {0.1f, 0.37f, 0.5f, 0.8f})
        EXPECT_NEAR(tween::cubicBezierEase(0.25f, 0.25f, 0.75f, 0.75f, t), t, 1e-4f) << t;
    // The control points mirror each other through (0.5, 0.5), as 1 - 0.42 = 0.58 and 1 - 0 = 1,
    // so the curve must pass through the centre.
    EXPECT_NEAR(tween::cubicBezierEase(0.42f, 0.0f, 0.58f, 1.0f, 0.5f), 0.5f, 1e-4f);
    // The last argument is an x position, not the curve parameter. The same symmetry makes the
    // values at x = 0.2 and x = 0.8 add up to 1, and the flat start keeps the early one below the
    // diagonal.
    const float early = tween::cubicBezierEase(0.42f, 0.0f, 0.58f, 1.0f, 0.2f);
    const float late = tween::cubicBezierEase(0.42f, 0.0f, 0.58f, 1.0f, 0.8f);
    EXPECT_LT(early, 0.2f);
    EXPECT_NEAR(early + late, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(tween::cubicBezierEase(0.42f, 0.0f, 0.58f, 1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(tween::cubicBezierEase(0.42f, 0.0f, 0.58f, 1.0f, 1.0f), 1.0f);
}
