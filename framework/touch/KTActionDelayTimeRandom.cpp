#include "framework/touch/KTActionDelayTimeRandom.h"

#include <cmath>
#include <new>

#include "bridge/KTUtils.h"
#include "engine/base/Log.h"

namespace {
constexpr float kStepsPerSecond = 10000.0f; // resolution 0.1 ms
}

KTActionDelayTimeRandom* KTActionDelayTimeRandom::create(float minSeconds, float maxSeconds)
{
    if (!std::isfinite(minSeconds) || !std::isfinite(maxSeconds)) {
        engine::logDebug("KTActionDelayTimeRandom::create", "bound not finite");
        return nullptr;
    }
    auto* action = new (std::nothrow) KTActionDelayTimeRandom();
    if (!action) return nullptr;
    action->m_minSeconds = minSeconds;
    action->m_maxSeconds = maxSeconds;
    action->setDuration(action->drawDuration()); // a negative length waits 0
    action->autorelease();
    return action;
}

float KTActionDelayTimeRandom::drawDuration() const
{
    // A range beyond int steps (over about 2.4 days) is cut to what randomInt can count.
    const double steps =
        std::trunc(static_cast<double>(m_maxSeconds - m_minSeconds) * kStepsPerSecond);
    const int n = steps >= 2147483647.0 ? 2147483647 : static_cast<int>(steps < 0.0 ? 0.0 : steps);
    return m_minSeconds + static_cast<float>(KTUtils::randomInt(n)) / kStepsPerSecond;
}

void KTActionDelayTimeRandom::startWithTarget(engine::Node* target)
{
    // The new length first: the base start and the container then see it.
    setDuration(drawDuration());
    engine::ActionInterval::startWithTarget(target);
}

void KTActionDelayTimeRandom::update(float /*t*/) {}
