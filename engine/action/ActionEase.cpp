/*
 * Feeds an inner interval action progress that has been bent by a curve. Each create() builds an
 * object, hands the action to an initWithAction() and returns the result autoreleased, or releases
 * it and returns null when the action is refused. While running, update() passes raw progress to
 * the subclass's easedTime() and sends the answer on to the inner action. The ease keeps a copy of
 * the inner duration, which is refreshed on start and during updates.
 */
#include "engine/action/ActionEase.h"

#include "engine/base/Log.h"

namespace engine {

bool ActionEase::initWithAction(ActionInterval* action)
{
    if (!action) {
        logDebug("ActionEase::create", "null action");
        return false;
    }
    // Balanced by the release in the destructor. A refused null action leaves m_inner null, which
    // the destructor checks for.
    action->retain();
    m_inner = action;
    m_duration = action->getDuration();
    return true;
}

ActionEase::~ActionEase()
{
    if (m_inner) m_inner->release();
}

void ActionEase::startWithTarget(Node* target)
{
    // The inner duration may have changed since initWithAction() copied it.
    m_duration = m_inner->getDuration();
    ActionInterval::startWithTarget(target);
    m_inner->startWithTarget(target);
    m_duration = m_inner->getDuration(); // it may choose its length when it starts
}

void ActionEase::stop()
{
    // Read before the base stop(), which may clear m_target. An ease that has no target does not
    // pass the stop on.
    const bool running = m_target != nullptr;
    ActionInterval::stop();
    if (running) m_inner->stop();
}

void ActionEase::update(float t)
{
    if (!m_target) return;
    // The end skips the curve, so a Bézier with p3 = 0.9 still finishes the inner action at 1.
    if (t >= 1.0f) {
        m_inner->update(1.0f);
        return;
    }
    // The eased value is not clamped: a curve that overshoots can hand the inner action progress
    // below 0 or above 1.
    m_inner->update(t <= 0.0f ? 0.0f : easedTime(t));
    m_duration = m_inner->getDuration();
}

// ---------------------------------------------------------------------------------------------
EaseTween* EaseTween::create(ActionInterval* action, TweenType type)
{
    auto* ease = new (std::nothrow) EaseTween();
    if (!ease) return nullptr;
    ease->m_type = type;
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

// ---------------------------------------------------------------------------------------------
bool EaseRate::initWithAction(ActionInterval* action, float rate)
{
    if (!ActionEase::initWithAction(action)) return false;
    m_rate = rate;
    return true;
}

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    auto* ease = new (std::nothrow) EaseIn();
    if (!ease) return nullptr;
    // The two-argument overload in EaseRate hides the base one, so the rate cannot be left out
    // here.
    if (!ease->initWithAction(action, rate)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseOut* EaseOut::create(ActionInterval* action, float rate)
{
    auto* ease = new (std::nothrow) EaseOut();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action, rate)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate)
{
    auto* ease = new (std::nothrow) EaseInOut();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action, rate)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

// ---------------------------------------------------------------------------------------------
bool EaseElastic::initWithAction(ActionInterval* action, float period)
{
    if (!ActionEase::initWithAction(action)) return false;
    // A NaN period fails the comparison too and gets the default, as 0 and -0.3 do, while 0.45 is
    // kept. getPeriod() reports the value chosen here.
    m_period = period > 0.0f ? period : tween::kDefaultElasticPeriod;
    return true;
}

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period)
{
    auto* ease = new (std::nothrow) EaseElasticIn();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action, period)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period)
{
    auto* ease = new (std::nothrow) EaseElasticOut();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action, period)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period)
{
    auto* ease = new (std::nothrow) EaseElasticInOut();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action, period)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

// ---------------------------------------------------------------------------------------------
EaseBezier* EaseBezier::create(ActionInterval* action, float p0, float p1, float p2, float p3)
{
    auto* ease = new (std::nothrow) EaseBezier();
    if (!ease) return nullptr;
    if (!ease->initWithAction(action)) {
        ease->release();
        return nullptr;
    }
    // Stored without a range check. p0 is not used at progress 0 itself, where update() sends 0.
    ease->m_p0 = p0;
    ease->m_p1 = p1;
    ease->m_p2 = p2;
    ease->m_p3 = p3;
    ease->autorelease();
    return ease;
}

} // namespace engine
