// Feeds arbitrary bytes to the bridge's readers of what the Java side answers. The first
// byte picks the answer, the rest is its text: an asynchronous answer of one of the types
// the bridge handles (or of another type, for a pending callback), delivered over the next
// frames; a query's answer (banner size, uptime, folder listing, device facts) read through
// a transport that answers every query with the text; or one of the text readers directly.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/JavaTransport.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "fuzz/FuzzStage.h"

namespace {

// Every query answered with the current input's text; requests dropped.
class FuzzTransport : public JavaTransport {
public:
    void actionVoid(int, const std::string&) override {}
    void actionVoidCallback(int, int, const std::string&) override {}
    std::string actionRetString(int, const std::string&) override { return answer; }
    std::string answer;
};

FuzzTransport g_transport;

// The answer types the bridge acts on itself, and one it hands to the pending callback.
// Ending the program is left out: it would end the fuzzing.
const int kTypes[] = {JavaAnswer::kNamedEvent,          JavaAnswer::kRewardVideoStarted,
                      JavaAnswer::kRewardVideoClosed,   JavaAnswer::kMoreGameShown,
                      JavaAnswer::kMoreGameClosed,      JavaAnswer::kMoreGameSelected,
                      JavaAnswer::kResumeSound,         JavaAnswer::kOfferwall,
                      JavaAnswer::kPauseSound,          JavaAnswer::kResumeSound2,
                      JavaAnswer::kInterstitialStarted, JavaAnswer::kInterstitialClosed,
                      JavaAnswer::kInterstitialFailed,  JavaAnswer::kAdsClicked,
                      JavaAnswer::kPermissionResult,    0};
constexpr int kTypeCount = static_cast<int>(sizeof(kTypes) / sizeof(kTypes[0]));

void asyncAnswer(int pick, const std::string& text)
{
    KTUtils::callaction_void_callback(3, 7, "", [](int, const char* answer) {
        (void)std::string(answer ? answer : "");
    });
    KTUtils::requestAndroidPermission(KTUtils::str2Permission(text));
    KTUtils::cppCallback(pick % 2 ? 0 : JavaAnswer::kLowMemoryCode + 1, text.c_str(),
                         kTypes[pick % kTypeCount]);
    for (int i = 0; i < 8; ++i)
        fuzzstage::stepFrame(); // events go out 0.1 s later
    engine::Director::getInstance()->startAnimation();
}

void queries(const std::string& text)
{
    g_transport.answer = text;
    (void)KTUtils::getAdsSize('b');
    (void)KTUtils::getSystemUptime();
    (void)KTUtils::backPressed();
    (void)KTUtils::isNetworkAvailable();
    (void)KTUtils::getDeviceType();
    (void)KTUtils::isLowPerformanceDevice();
    std::vector<std::string> files;
    KTUtils::getFolderFiles("/sdcard/pictures", files, ".png", 1);
    g_transport.answer.clear();
    // The device type is asked once a run: a restart of the bridge asks again.
    KTUtils::resetBridge();
    KTUtils::start();
}

void readers(const std::string& text)
{
    float x = 0.0f;
    float y = 0.0f;
    KTUtils::parsePositionString(text, x, y);
    KTUtils::parsePositionCString(text.c_str(), x, y);
    (void)KTUtils::parseColorString(text);
    (void)KTUtils::str2Permission(text);
    std::vector<int> numbers;
    KTUtils::parseIntString(text, numbers);
    std::vector<std::string> pieces;
    KTUtils::split(text, ",|", pieces);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)fuzzstage::scene();
    JavaTransport::setCurrent(&g_transport);
    KTUtils::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const int pick = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (pick % 3) {
    case 0: asyncAnswer(pick / 3, text); break;
    case 1: queries(text); break;
    default: readers(text); break;
    }
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
