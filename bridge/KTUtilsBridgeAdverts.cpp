// The advert requests of KTUtils: banner, full-screen adverts, the counted interstitial,
// the reward video and the offer wall.
#include "bridge/KTUtils.h"

#include <string>

#include "bridge/JavaTransportCodes.h"
#include "engine/director/Director.h"
#include "engine/platform/UserDefault.h"

namespace {

constexpr const char* kFirstPlayKey = "isFirstPlay";
constexpr const char* kPlayClickKey = "playClick";
constexpr long kPlayClickIntervalMs = 3000;
constexpr const char* kRewardVideoClickKey = "_playGetFree_";
constexpr long kRewardVideoIntervalMs = 2000;
constexpr int kStartupLocation = 1;
constexpr int kResumeLocation = 2;

} // namespace

// The request goes out as one comma-separated text: type, x, y, width, height, unit id, offset x,
// offset y. With type 'T', place -1,-2, size 0,0, unit "u", offset (10, 0) and a scale of 1.5 it
// reads "T,-1,-2,0,0,u,15,0".
void KTUtils::showAds(const char* unitId, char type, int x, int y, int w, int h, int alignment,
                      const engine::Vec2& offset)
{
    if (!s_started) {
        endForMissingStart("KTUtils::showAds");
        return;
    }
    // Kept in design units, before the conversion below, and also when adverts are disabled.
    s_adsLastPosY = y;
    if (s_adsDisabled) return;
    // Negative places are the Java side's own (edges, centre); they go unchanged.
    const int runtimeX = x >= 0 ? design2RuntimeX(x, alignment) : x;
    const int runtimeY = y >= 0 ? design2RuntimeY(y, alignment) : y;
    const int runtimeW = w > 0 ? design2RuntimeW(w) : w;
    const int runtimeH = h > 0 ? design2RuntimeH(h) : h;
    const engine::Director* director = engine::Director::getInstance();
    // The offset is only scaled, without the alignment used for places, and the cast drops the
    // fraction: 2.5 at scale 1.5 is 3.75 and is sent as 3.
    const int offsetX = static_cast<int>(offset.x * director->getScaleX());
    const int offsetY = static_cast<int>(offset.y * director->getScaleY());
    const std::string text = formatString("%c,%d,%d,%d,%d,%s,%d,%d", type, runtimeX, runtimeY,
                                          runtimeW, runtimeH, unitId ? unitId : "", offsetX,
                                          offsetY);
    callaction_void(JavaAction::kShowBanner, text.c_str());
}

void KTUtils::hideAds()
{
    callaction_void(JavaAction::kHideBanner, "");
}

bool KTUtils::isAdsVisible()
{
    // Only the exact answer "Y" counts, so an empty answer reads as not visible.
    return callaction_retstr(JavaAction::kAdsVisible, "") == "Y";
}

bool KTUtils::isAdsReallyVisible()
{
    return callaction_retstr(JavaAction::kAdsReallyVisible, "") == "Y";
}

engine::Size KTUtils::getAdsSize(char type)
{
    // The letter needs its own terminator because the transport takes a C string.
    const char letter[2] = {type, '\0'};
    float width = 0.0f;
    float height = 0.0f;
    parsePositionString(callaction_retstr(JavaAction::kAdsSize, letter), width, height);
    return {width, height};
}

// ---------------------------------------------------------------------------------------
void KTUtils::prepareAdsFullScreen(const char* unitId)
{
    if (s_adsDisabled) return;
    callaction_void(JavaAction::kPrepareFullScreenAds, unitId);
}

void KTUtils::showAdsFullScreen()
{
    if (s_adsDisabled) return;
    callaction_void(JavaAction::kShowFullScreenAds, "");
}

// The argument is ignored. With adverts disabled the answer is false without asking Java, and here
// "1" is the positive answer, not "Y".
bool KTUtils::isInterstitialReady(int)
{
    if (s_adsDisabled) return false;
    return callaction_retstr(JavaAction::kInterstitialReady, "") == "1";
}

void KTUtils::showQuarnCrossInterstitial()
{
    callaction_void(JavaAction::kCrossInterstitial, "");
}

// With everyN 3 and neither flag set, the first two calls only raise the counter to 1 and 2; the
// third reaches 3, sends the request and starts again from 0. Either flag skips the wait. The
// resume, startup and play-button variants all feed this one counter.
void KTUtils::showChartboost(int everyN, bool force, bool ignore, int location)
{
    ++s_advertCounter;
    if (!force && !ignore && s_advertCounter < everyN) return;
    if (!s_adsDisabled) callaction_void(JavaAction::kChartboost, std::to_string(location).c_str());
    // The round also ends when adverts are disabled and nothing was sent.
    s_advertCounter = 0;
}

void KTUtils::showChartboostOnAppResume(bool force, bool ignore, int everyN)
{
    showChartboost(everyN, force, ignore, kResumeLocation);
}

void KTUtils::showChartboostOnAppStartup(bool skip, bool force, bool ignore, int everyN)
{
    // Leaving here also keeps the counter as it is, so a skipped start does not bring the next
    // advert closer.
    if (skip || isFirstRunAfterInstall()) return;
    showChartboost(everyN, force, ignore, kStartupLocation);
}

void KTUtils::showChartboostOnPlayButton(bool, bool force, bool ignore, int everyN)
{
    // Checked first, so a refused press neither uses up the first-play flag nor raises the
    // counter.
    if (!canClick(kPlayClickKey, kPlayClickIntervalMs)) return;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // The very first press of the player's life shows nothing.
    if (store->getBoolForKey(kFirstPlayKey, true)) {
        // Flushed at once, so the flag survives if the process ends soon after.
        store->setBoolForKey(kFirstPlayKey, false);
        store->flush();
        return;
    }
    showChartboost(everyN, force, ignore, kStartupLocation);
}

void KTUtils::setChartboostParentControlEnabled()
{
    callaction_void(JavaAction::kChartboostParentControl, "");
}

// ---------------------------------------------------------------------------------------
void KTUtils::playGetFreeRewardVideo(const char* key)
{
    // A refused press leaves the key of the previous request in place. The key is stored before
    // Java is called, so getGetFreeKey already answers for this video while it is being requested.
    if (!canClick(kRewardVideoClickKey, kRewardVideoIntervalMs)) return;
    s_getFreeKey = key ? key : "";
    callaction_void(JavaAction::kRewardVideo, "");
}

const std::string& KTUtils::getGetFreeKey()
{
    return s_getFreeKey;
}

void KTUtils::showOfferwall()
{
    callaction_void(JavaAction::kShowOfferwall, "");
}

bool KTUtils::isOfferwallReady()
{
    return callaction_retstr(JavaAction::kOfferwallReady, "") == "1";
}

void KTUtils::checkOfferwallRewardOnStartup()
{
    callaction_void(JavaAction::kOfferwallRewardOnStartup, "");
}
