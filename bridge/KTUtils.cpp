/*
 * Keeps the program's launch state, click throttle and device facts, and converts coordinates and
 * answer texts for the rest of the class. Everything is static state shared by all callers.
 * start() is meant to run once per launch, as it creates the timer and advances the two stored
 * first-run flags. Device type and store name come from the Java side on first use and are then
 * answered from memory; the device facts are derived from that cached type. resetBridge() returns
 * the in-memory state to its initial values.
 */
#include "bridge/KTUtils.h"

#include <cstdlib>
#include <string>

#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtilsTimer.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/UserDefault.h"

namespace {

constexpr const char* kFirstRunKey = "isFirstRunAfterInstall";
// Reads as true until the first start() stores false; from then on it tells start() that this is a
// later run.
constexpr const char* kInstallRunKey = "isFirstRunAfterInstall2";

// The device facts, each worked out on first use.
struct DeviceFacts {
    // Set once the facts are worked out, since all the other fields being false is also a valid
    // result.
    bool known = false;
    bool smallScreen = false;
    bool iPhone5 = false;
    bool lowPerformance = false;
    bool iosLow = false;
    bool iosLowIPad2 = false;
    bool iosLowIPad2Mini1 = false;
};
// Derived from KTUtils::s_deviceType, so both must be cleared together; otherwise old facts would
// outlive a new device type.
DeviceFacts s_deviceFacts;

// Searching backwards from position 0 lets rfind try only the start of the text, so a prefix found
// further on does not count.
bool beginsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

const DeviceFacts& deviceFacts()
{
    if (s_deviceFacts.known) return s_deviceFacts;
    const std::string type = KTUtils::getDeviceType();
    // Set whatever the answer was: an empty type leaves every fact false until resetBridge().
    s_deviceFacts.known = true;
    s_deviceFacts.smallScreen = beginsWith(type, "iPhone");
    s_deviceFacts.iPhone5 = type == "iPhone5";
    // "iPhone" is matched whole here, so "iPhone5" counts as a small screen but not as low
    // performance.
    s_deviceFacts.lowPerformance = type == "iPhone" || beginsWith(type, "Android");
    s_deviceFacts.iosLow = type == "iPad1" || type == "iPhone";
    // Each of the wider sets builds on the one before, so the order matters: "iPad2" fails iosLow
    // but passes this one and the Mini 1 set.
    s_deviceFacts.iosLowIPad2 = s_deviceFacts.iosLow || type == "iPad2";
    s_deviceFacts.iosLowIPad2Mini1 = s_deviceFacts.iosLowIPad2 || type == "iPadMini1";
    return s_deviceFacts;
}

// How many times the viewport origin counts for an alignment.
float originFactor(int alignment)
{
    switch (alignment) {
    case 1: return 0.0f;
    case 2: return 2.0f;
    default: return 1.0f;
    }
}

// A part of an answer text read as a float, 0 when it holds no number.
float readFloat(const std::string& text)
{
    // strtof leaves end at begin when it can read no number. Trailing text is ignored, so "12px"
    // gives 12.
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    return end == begin ? 0.0f : value;
}

} // namespace

bool KTUtils::s_adsDisabled = false;
int KTUtils::s_adsLastPosY = 0;
std::string KTUtils::s_deviceType;
std::map<std::string, int64_t> KTUtils::s_canClickLastTimeMap;
std::vector<int> KTUtils::permissionListCache;

bool KTUtils::s_started = false;
bool KTUtils::s_storeNameAsked = false;
std::string KTUtils::s_storeName;
bool KTUtils::s_deviceTypeAsked = false;
int KTUtils::s_advertCounter = 0;
std::string KTUtils::s_getFreeKey;

// ---------------------------------------------------------------------------------------
int64_t KTUtils::millisecond()
{
    return engine::Clock::nowMilliseconds();
}

void KTUtils::start()
{
    // A second call in the first run would find the install flag already false and clear the
    // first-run flag too early.
    if (s_started) return;
    s_started = true;
    KTUtilsTimer::getInstance();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // The first run stores only the install flag, so the first-run flag keeps its default of true
    // for that whole run. The second run finds the install flag false and stores the first-run
    // flag as false.
    if (store->getBoolForKey(kInstallRunKey, true)) {
        store->setBoolForKey(kInstallRunKey, false);
    } else {
        store->setBoolForKey(kFirstRunKey, false);
    }
    store->flush();
}

bool KTUtils::isStarted()
{
    return s_started;
}

// The default of true carries the first run, when the key is not yet stored. In the second run it
// also stays true until start() has run, so ask after start().
bool KTUtils::isFirstRunAfterInstall()
{
    return engine::UserDefault::getInstance()->getBoolForKey(kFirstRunKey, true);
}

bool KTUtils::isInstallRun()
{
    return engine::UserDefault::getInstance()->getBoolForKey(kInstallRunKey, true);
}

void KTUtils::onAppResume(bool)
{
}

bool KTUtils::canClick(const char* key, long ms)
{
    // A std::string must not be built from null, so a null key shares one throttle entry with "".
    const std::string name = key ? key : "";
    const int64_t now = millisecond();
    auto found = s_canClickLastTimeMap.find(name);
    if (found == s_canClickLastTimeMap.end()) {
        s_canClickLastTimeMap.emplace(name, now);
        return true;
    }
    // With ms = 500 and a click accepted at 1000, a call at 1500 is refused (500 is not more than
    // 500) and one at 1501 is accepted.
    const int64_t elapsed = now - found->second;
    // A negative difference means the clock was set back: the old time says nothing.
    if (elapsed > static_cast<int64_t>(ms) || elapsed < 0) {
        found->second = now;
        return true;
    }
    return false;
}

std::string KTUtils::delayExecute(float seconds, const std::function<void(float)>& f)
{
    return KTUtilsTimer::delayExecute(seconds, f);
}

void KTUtils::endForMissingStart(const char* operation)
{
    engine::logDebug(operation, "please call ::start");
    engine::Director::getInstance()->end();
}

// ---------------------------------------------------------------------------------------
void KTUtils::setAdsDisabled(bool disabled)
{
    s_adsDisabled = disabled;
}

bool KTUtils::isAdsDisabled()
{
    return s_adsDisabled;
}

// ---------------------------------------------------------------------------------------
std::string KTUtils::getDeviceType()
{
    // A separate flag, not an empty string, marks the question as asked, so an empty answer is
    // also kept and not requested again.
    if (!s_deviceTypeAsked) {
        s_deviceTypeAsked = true;
        s_deviceType = callaction_retstr(JavaAction::kDeviceType, "");
    }
    return s_deviceType;
}

bool KTUtils::isSmallScreen()
{
    return deviceFacts().smallScreen;
}

bool KTUtils::isIPhone5()
{
    return deviceFacts().iPhone5;
}

bool KTUtils::isLowPerformanceDevice()
{
    return deviceFacts().lowPerformance;
}

bool KTUtils::isIosLowPerformanceDevice()
{
    return deviceFacts().iosLow;
}

bool KTUtils::isIosLowPerformanceDeviceIPad2()
{
    return deviceFacts().iosLowIPad2;
}

bool KTUtils::isIosLowPerformanceDeviceIPad2Mini1()
{
    return deviceFacts().iosLowIPad2Mini1;
}

int KTUtils::getDeviceOSVersion()
{
    return 0;
}

std::string KTUtils::getDeviceOrientation()
{
    return "0";
}

std::string KTUtils::getStatusBarOrientation()
{
    return "0";
}

std::string KTUtils::getSystemLanguage()
{
    return "EN";
}

std::string KTUtils::getPlatformStoreName()
{
    if (!s_storeNameAsked) {
        s_storeNameAsked = true;
        s_storeName = callaction_retstr(JavaAction::kStoreName, "");
    }
    return s_storeName;
}

// ---------------------------------------------------------------------------------------
int KTUtils::design2RuntimeX(int x, int alignment)
{
    const engine::Director* director = engine::Director::getInstance();
    const float origin = director->getViewportRect().origin.x;
    // With origin 20, scale 2 and x = 100, alignment 0 gives 220, alignment 1 gives 200 and
    // alignment 2 gives 240. The cast cuts the fraction off towards zero.
    return static_cast<int>(origin * originFactor(alignment) +
                            static_cast<float>(x) * director->getScaleX());
}

int KTUtils::design2RuntimeY(int y, int alignment)
{
    const engine::Director* director = engine::Director::getInstance();
    const float origin = director->getViewportRect().origin.y;
    return static_cast<int>(origin * originFactor(alignment) +
                            static_cast<float>(y) * director->getScaleY());
}

// Sizes are only scaled; the viewport origin matters for positions alone.
int KTUtils::design2RuntimeW(int w)
{
    return static_cast<int>(static_cast<float>(w) * engine::Director::getInstance()->getScaleX());
}

int KTUtils::design2RuntimeH(int h)
{
    return static_cast<int>(static_cast<float>(h) * engine::Director::getInstance()->getScaleY());
}

int KTUtils::runtime2DesignW(int w)
{
    const float scale = engine::Director::getInstance()->getScaleX();
    // Guards the division while the scale is not positive. Fractions are cut, so a round trip can
    // lose a pixel: at scale 1.5, 100 becomes 66, and 66 converts back to 99.
    return scale > 0.0f ? static_cast<int>(static_cast<float>(w) / scale) : 0;
}

int KTUtils::runtime2DesignH(int h)
{
    const float scale = engine::Director::getInstance()->getScaleY();
    return scale > 0.0f ? static_cast<int>(static_cast<float>(h) / scale) : 0;
}

// ---------------------------------------------------------------------------------------
void KTUtils::parsePositionCString(const char* text, float& x, float& y)
{
    parsePositionString(text ? std::string(text) : std::string(), x, y);
}

void KTUtils::parsePositionString(const std::string& text, float& x, float& y)
{
    // Set before any return, so the caller gets 0 for each part that cannot be read.
    x = 0.0f;
    y = 0.0f;
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return;
    // x lies between the first character and the comma, y between the comma and the last
    // character; a comma at either end leaves that part empty.
    if (comma > 1) x = readFloat(text.substr(1, comma - 1));
    // The second test keeps the unsigned length below above zero. For "{12,34}" the comma is at 3
    // and the size is 7, so y is the 2 characters from index 4. The outer characters are dropped
    // unchecked: "12,34" would give 2 and 3.
    if (text.size() >= 2 && comma + 1 < text.size() - 1) {
        y = readFloat(text.substr(comma + 1, text.size() - 1 - (comma + 1)));
    }
}

engine::Color3B KTUtils::parseColorString(const std::string& text)
{
    const size_t first = text.find('|');
    const size_t second = first == std::string::npos ? first : text.find('|', first + 1);
    if (second == std::string::npos) return engine::Color3B::BLACK;
    const auto channel = [](const std::string& part) {
        // strtol gives 0 for a part without a number.
        return static_cast<uint8_t>(std::strtol(part.c_str(), nullptr, 10));
    };
    // A third "|" ends the blue part, so anything after it is ignored; without one, blue runs to
    // the end of the text.
    const size_t third = text.find('|', second + 1);
    return engine::Color3B(channel(text.substr(0, first)),
                           channel(text.substr(first + 1, second - first - 1)),
                           channel(text.substr(second + 1, third == std::string::npos
                                                                   ? std::string::npos
                                                                   : third - second - 1)));
}

// ---------------------------------------------------------------------------------------
void KTUtils::resetBridge()
{
    KTUtilsTimer::destroyInstance();
    // Lets start() run again. The stored first-run flags are not touched here, so that next
    // start() counts as a further run.
    s_started = false;
    s_pendingCallback = nullptr;
    s_pendingCallbackId = 0;
    s_lastCallbackCode = 0;
    s_lastCallbackType = 0;
    s_hasPendingAnswer = false;
    s_pendingAnswerCode = 0;
    s_pendingAnswerText.clear();
    s_storeNameAsked = false;
    s_storeName.clear();
    s_deviceTypeAsked = false;
    s_deviceType.clear();
    s_deviceFacts = DeviceFacts();
    s_advertCounter = 0;
    s_getFreeKey.clear();
    s_adsDisabled = false;
    s_adsLastPosY = 0;
    s_canClickLastTimeMap.clear();
    permissionListCache.clear();
}
