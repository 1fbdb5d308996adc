#pragma once

#include <new>

#include "engine/action/ActionInterval.h"
#include "engine/action/TweenFunction.h"

namespace engine {

// Plays an interval action along an easing curve: the inner action gets the eased progress.
// The duration is the inner action's. The first and last updates pass exactly 0 and 1, so
// the inner action ends exactly where it would without easing.
// Every create(...) returns null (with a log line) for a null action.
class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    [[nodiscard]] ActionInterval* getInnerAction() const { return m_inner; }

    ~ActionEase() override;

protected:
    ActionEase() = default;
    [[nodiscard]] bool initWithAction(ActionInterval* action);
    // The eased progress for raw progress t, strictly between 0 and 1.
    [[nodiscard]] virtual float easedTime(float t) const = 0;

private:
    ActionInterval* m_inner = nullptr; // retained
};

// Eases with a curve chosen at run time (the layout timelines' easing kinds).
class EaseTween : public ActionEase {
public:
    static EaseTween* create(ActionInterval* action, TweenType type);
    [[nodiscard]] TweenType getTweenType() const { return m_type; }

protected:
    EaseTween() = default;
    [[nodiscard]] float easedTime(float t) const override { return tween::ease(m_type, t); }

    TweenType m_type = TweenType::Linear;
};

// One named easing per curve kind: EaseSineOut::create(MoveTo::create(...)).
template <TweenType kType> class EaseNamed : public EaseTween {
public:
    static EaseNamed* create(ActionInterval* action)
    {
        auto* ease = new (std::nothrow) EaseNamed();
        if (!ease) return nullptr;
        ease->m_type = kType;
        if (!ease->initWithAction(action)) {
            ease->release();
            return nullptr;
        }
        ease->autorelease();
        return ease;
    }

protected:
    EaseNamed() = default;
};

using EaseSineIn = EaseNamed<TweenType::SineIn>;
using EaseSineOut = EaseNamed<TweenType::SineOut>;
using EaseSineInOut = EaseNamed<TweenType::SineInOut>;
using EaseQuadraticIn = EaseNamed<TweenType::QuadraticIn>;
using EaseQuadraticOut = EaseNamed<TweenType::QuadraticOut>;
using EaseQuadraticInOut = EaseNamed<TweenType::QuadraticInOut>;
using EaseCubicIn = EaseNamed<TweenType::CubicIn>;
using EaseCubicOut = EaseNamed<TweenType::CubicOut>;
using EaseCubicInOut = EaseNamed<TweenType::CubicInOut>;
using EaseQuarticIn = EaseNamed<TweenType::QuarticIn>;
using EaseQuarticOut = EaseNamed<TweenType::QuarticOut>;
using EaseQuarticInOut = EaseNamed<TweenType::QuarticInOut>;
using EaseQuinticIn = EaseNamed<TweenType::QuinticIn>;
using EaseQuinticOut = EaseNamed<TweenType::QuinticOut>;
using EaseQuinticInOut = EaseNamed<TweenType::QuinticInOut>;
using EaseExponentialIn = EaseNamed<TweenType::ExponentialIn>;
using EaseExponentialOut = EaseNamed<TweenType::ExponentialOut>;
using EaseExponentialInOut = EaseNamed<TweenType::ExponentialInOut>;
using EaseCircleIn = EaseNamed<TweenType::CircleIn>;
using EaseCircleOut = EaseNamed<TweenType::CircleOut>;
using EaseCircleInOut = EaseNamed<TweenType::CircleInOut>;
using EaseBackIn = EaseNamed<TweenType::BackIn>;
using EaseBackOut = EaseNamed<TweenType::BackOut>;
using EaseBackInOut = EaseNamed<TweenType::BackInOut>;
using EaseBounceIn = EaseNamed<TweenType::BounceIn>;
using EaseBounceOut = EaseNamed<TweenType::BounceOut>;
using EaseBounceInOut = EaseNamed<TweenType::BounceInOut>;

// Eases by t to a power: in (slow start), out (slow end), in-out. A rate of 0 or less is linear.
class EaseRate : public ActionEase {
public:
    [[nodiscard]] float getRate() const { return m_rate; }

protected:
    EaseRate() = default;
    [[nodiscard]] bool initWithAction(ActionInterval* action, float rate);

    float m_rate = 1.0f;
};

class EaseIn : public EaseRate {
public:
    static EaseIn* create(ActionInterval* action, float rate);

protected:
    EaseIn() = default;
    [[nodiscard]] float easedTime(float t) const override { return tween::easeIn(t, m_rate); }
};

class EaseOut : public EaseRate {
public:
    static EaseOut* create(ActionInterval* action, float rate);

protected:
    EaseOut() = default;
    [[nodiscard]] float easedTime(float t) const override { return tween::easeOut(t, m_rate); }
};

class EaseInOut : public EaseRate {
public:
    static EaseInOut* create(ActionInterval* action, float rate);

protected:
    EaseInOut() = default;
    [[nodiscard]] float easedTime(float t) const override { return tween::easeInOut(t, m_rate); }
};

// Elastic easings with a period (the length of one swing in units of progress).
class EaseElastic : public ActionEase {
public:
    [[nodiscard]] float getPeriod() const { return m_period; }

protected:
    EaseElastic() = default;
    [[nodiscard]] bool initWithAction(ActionInterval* action, float period);

    float m_period = tween::kDefaultElasticPeriod;
};

class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action,
                                 float period = tween::kDefaultElasticPeriod);

protected:
    EaseElasticIn() = default;
    [[nodiscard]] float easedTime(float t) const override
    {
        return tween::elasticEaseIn(t, m_period);
    }
};

class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action,
                                  float period = tween::kDefaultElasticPeriod);

protected:
    EaseElasticOut() = default;
    [[nodiscard]] float easedTime(float t) const override
    {
        return tween::elasticEaseOut(t, m_period);
    }
};

class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* action,
                                    float period = tween::kDefaultElasticPeriod);

protected:
    EaseElasticInOut() = default;
    [[nodiscard]] float easedTime(float t) const override
    {
        return tween::elasticEaseInOut(t, m_period);
    }
};

// Eases along the one-dimensional cubic Bézier through four values (normally 0, b, c, 1).
class EaseBezier : public ActionEase {
public:
    static EaseBezier* create(ActionInterval* action, float p0, float p1, float p2, float p3);

protected:
    EaseBezier() = default;
    [[nodiscard]] float easedTime(float t) const override
    {
        return tween::bezierAt(m_p0, m_p1, m_p2, m_p3, t);
    }

private:
    float m_p0 = 0.0f;
    float m_p1 = 0.0f;
    float m_p2 = 1.0f;
    float m_p3 = 1.0f;
};

} // namespace engine
