/*
 * Runs follow-up work a short delay after a session starts or resumes. Each entry point schedules
 * a one-shot callback on the director's scheduler, which reads store values from the
 * CommonTemplate table and hands them to KTUtils. Both callbacks refresh promotion and rating; the
 * start callback then also prepares the full-screen advert.
 */
#include "app/SessionTimer.h"

#include <string>

#include "app/CommonTemplate.h"
#include "bridge/KTUtils.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"

namespace {

// The store target of this build: every key is "Google" ":" name.
std::string commonValue(const char* name)
{
    // "THIS_APP_ID" is looked up as "Google:THIS_APP_ID"; a missing entry gives an empty string,
    // so callers can use c_str() without a null check.
    const CommonTemplate* entry = CommonTemplate::Tem(std::string("Google:") + name);
    return entry ? entry->value : std::string();
}

} // namespace

SessionTimer::~SessionTimer()
{
    // The director never goes away; a callback left on its scheduler would outlive us.
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (scheduler) scheduler->unscheduleAllForTarget(this);
}

void SessionTimer::sessionStart()
{
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (!scheduler) return;
    // The object is both captured and passed as the target, which lets the destructor find and
    // cancel the callback.
    scheduler->scheduleOnce([this](float dt) { onSessionStartTimer(dt); }, this, kDelaySec,
                            kStartKey);
}

void SessionTimer::sessionResume()
{
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (!scheduler) return;
    scheduler->scheduleOnce([this](float dt) { onSessionResumeTimer(dt); }, this, kDelaySec,
                            kResumeKey);
}

void SessionTimer::onSessionStartTimer(float)
{
    refreshPromotionAndRating();
    const std::string unitId = commonValue("GOOGLE_ADS_ID_INTERSTITIAL");
    KTUtils::prepareAdsFullScreen(unitId.c_str());
}

void SessionTimer::onSessionResumeTimer(float)
{
    refreshPromotionAndRating();
}

void SessionTimer::refreshPromotionAndRating()
{
    const std::string appId = commonValue("THIS_APP_ID");
    KTUtils::updateMoreGameData("", true, appId.c_str());
    const std::string storeUrl = commonValue("THIS_APP_STORE_URL");
    KTUtils::checkRatingOnStartup("", kRatingMessage, storeUrl.c_str(), false);
}
