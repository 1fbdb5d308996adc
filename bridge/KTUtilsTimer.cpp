/*
 * Runs delayed calls and the delivery of Java answers through the engine's scheduler, with one
 * shared object as their target. The object is made on first use and numbers the delayed calls to
 * give each its own key. When it is destroyed, it cancels whatever is still scheduled on it.
 */
#include "bridge/KTUtilsTimer.h"

#include <new>

#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"

namespace {

KTUtilsTimer* s_instance = nullptr; // the one reference the bridge holds

} // namespace

KTUtilsTimer* KTUtilsTimer::getInstance()
{
    if (!s_instance) s_instance = new (std::nothrow) KTUtilsTimer();
    return s_instance;
}

bool KTUtilsTimer::hasInstance()
{
    return s_instance != nullptr;
}

void KTUtilsTimer::destroyInstance()
{
    if (!s_instance) return;
    KTUtilsTimer* timer = s_instance;
    // Cleared before the release, so code reached from the destructor no longer finds the old
    // instance.
    s_instance = nullptr;
    timer->release();
}

KTUtilsTimer::~KTUtilsTimer()
{
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

std::string KTUtilsTimer::delayExecute(float seconds, const std::function<void(float)>& f)
{
    if (!f) return "";
    KTUtilsTimer* timer = getInstance();
    if (!timer) return "";
    const std::string key = kDelayKeyPrefix + std::to_string(timer->m_delayCount++);
    engine::Director::getInstance()->getScheduler()->scheduleOnce(f, timer, seconds, key);
    return key;
}

void KTUtilsTimer::scheduleAnswerDelivery(const std::function<void()>& f)
{
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (scheduler->isScheduled(kAnswerKey, this)) return;
    scheduler->scheduleOnce([f](float) { f(); }, this, 0.0f, kAnswerKey);
}
