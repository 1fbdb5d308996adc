// The transport calls of KTUtils and the handling of the Java side's answers.
#include "bridge/KTUtils.h"

#include <string>

#include "bridge/JavaTransport.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtilsTimer.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/TextureCache.h"

namespace {

constexpr float kEventDelaySec = 0.1f; // handled answers raise their events this much later

// Constructing std::string from a null pointer is undefined, so null from a caller or from Java
// becomes an empty string here.
std::string textOrEmpty(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Looked up on each use rather than stored, so a delayed event asks for the dispatcher at the
// moment it runs.
engine::EventDispatcher* dispatcher()
{
    return engine::Director::getInstance()->getEventDispatcher();
}

} // namespace

// There is one slot for all requests: registering a new callback replaces the earlier one, which
// then gets no further answers.
KTUtils::ActionCallback KTUtils::s_pendingCallback;
int KTUtils::s_pendingCallbackId = 0;
// Incremented before use, so the first request gets id 1 and 0 stays free to mean that no callback
// is pending.
int KTUtils::s_lastCallbackId = 0;
int KTUtils::s_lastCallbackCode = 0;
int KTUtils::s_lastCallbackType = 0;
// The code and text below count only while this is true; deliverPendingAnswer clears it when it
// takes them.
bool KTUtils::s_hasPendingAnswer = false;
int KTUtils::s_pendingAnswerCode = 0;
std::string KTUtils::s_pendingAnswerText;

// ---------------------------------------------------------------------------------------
void KTUtils::callaction_void(int code, const char* text)
{
    JavaTransport* transport = JavaTransport::getCurrent();
    // Without a transport the request is dropped and the caller is not told.
    if (!transport) return;
    transport->actionVoid(code, textOrEmpty(text));
}

int KTUtils::callaction_void_callback(int code, int tag, const char* text,
                                      const ActionCallback& callback)
{
    // The callback is registered before the transport is called, so an answer that arrives during
    // the call already finds it. Without a transport it stays registered and an id is still
    // returned.
    s_pendingCallback = callback;
    s_pendingCallbackId = ++s_lastCallbackId;
    // Kept locally because code run during the transport call could register or withdraw a
    // callback and so change the static id.
    const int id = s_pendingCallbackId;
    JavaTransport* transport = JavaTransport::getCurrent();
    if (transport) transport->actionVoidCallback(code, tag, textOrEmpty(text));
    return id;
}

std::string KTUtils::callaction_retstr(int code, const char* text)
{
    JavaTransport* transport = JavaTransport::getCurrent();
    if (!transport) return "";
    return transport->actionRetString(code, textOrEmpty(text));
}

void KTUtils::withdrawPendingCallback(int callbackId)
{
    // A stale id changes nothing: if request 1 was replaced by request 2, withdrawing 1 leaves the
    // callback of 2 in place.
    if (callbackId == 0 || callbackId != s_pendingCallbackId) return;
    s_pendingCallback = nullptr;
    s_pendingCallbackId = 0;
}

int KTUtils::getPendingCallbackId()
{
    return s_pendingCallbackId;
}

int KTUtils::getLastActionCallbackType()
{
    return s_lastCallbackType;
}

int KTUtils::getLastActionCallbackCode()
{
    return s_lastCallbackCode;
}

// ---------------------------------------------------------------------------------------
void KTUtils::cppCallback(int code, const char* text, int type)
{
    // Low memory: nothing else happens, whatever the type.
    if (code == JavaAnswer::kLowMemoryCode) {
        engine::TextureCache::getInstance()->removeUnusedTextures();
        return;
    }
    // The handlers work on this copy, so delayed events do not depend on the Java side's buffer
    // after the call returns.
    const std::string answer = textOrEmpty(text);
    // "name,value": dispatched at once; without a name before the comma, dropped.
    if (type == JavaAnswer::kNamedEvent) {
        // Only the first comma splits: "level,3,4" raises "level" with the value "3,4", and
        // "level," raises it with an empty value.
        const size_t comma = answer.find(',');
        if (comma == std::string::npos || comma == 0) return;
        dispatcher()->dispatchCustomEvent(answer.substr(0, comma), answer.substr(comma + 1));
        return;
    }
    // Low memory and named events have returned by now, so the two getters keep describing the
    // last answer that went to handleAnswerType.
    s_lastCallbackCode = code;
    s_lastCallbackType = type;
    handleAnswerType(code, answer, type);
}

std::string KTUtils::javaActionRetString(int)
{
    return "";
}

// Types with a case of their own are used up here and do not reach the pending callback; only the
// default case goes on to it.
void KTUtils::handleAnswerType(int code, const std::string& text, int type)
{
    engine::Director* director = engine::Director::getInstance();
    switch (type) {
    case JavaAnswer::kEndProgram:
        director->end();
        return;
    case JavaAnswer::kRewardVideoStarted:
        pauseGameSound();
        director->stopAnimation();
        dispatchLaterWithoutValue(JavaEvent::kTouchCancel);
        dispatchLater(JavaEvent::kRewardVideoStarted, text);
        return;
    case JavaAnswer::kRewardVideoClosed:
        // Undoes the start case in reverse order: animation first, then sound. The two cases must
        // stay paired, or the game remains paused or silent.
        director->startAnimation();
        resumeGameSound();
        dispatchLater(JavaEvent::kRewardVideoClosed, text);
        return;
    case JavaAnswer::kMoreGameShown:
        dispatchLater(JavaEvent::kMoreGame, "show");
        return;
    case JavaAnswer::kMoreGameClosed:
        dispatchLater(JavaEvent::kMoreGame, "close");
        return;
    case JavaAnswer::kMoreGameSelected:
        dispatchLater(JavaEvent::kMoreGame, "selected");
        return;
    case JavaAnswer::kResumeSound:
    case JavaAnswer::kResumeSound2:
        resumeGameSound();
        return;
    case JavaAnswer::kOfferwall:
        // This event carries the integer code instead of text, so it cannot go through
        // dispatchLater. The code is captured by value because this method has returned when the
        // timer fires.
        KTUtilsTimer::delayExecute(kEventDelaySec, [code](float) {
            dispatcher()->dispatchCustomEvent(JavaEvent::kOfferwall, code);
        });
        return;
    case JavaAnswer::kPauseSound:
        pauseGameSound();
        return;
    case JavaAnswer::kInterstitialStarted:
        pauseGameSound();
        director->stopAnimation();
        dispatchLaterWithoutValue(JavaEvent::kTouchCancel);
        dispatchLater(JavaEvent::kInterstitialStarted, text);
        return;
    case JavaAnswer::kInterstitialClosed:
        director->startAnimation();
        resumeGameSound();
        dispatchLater(JavaEvent::kInterstitialClosed, text);
        return;
    case JavaAnswer::kInterstitialFailed:
        dispatchLater(JavaEvent::kInterstitialFailed, text);
        return;
    case JavaAnswer::kAdsClicked:
        dispatchLater(JavaEvent::kAdsClicked, text);
        return;
    // The answer says only yes or no; the permissions come from the list stored by
    // requestAndroidPermission. After a request for 3 and 7, "Y" raises the event with "3,7", and
    // another text raises it with an empty value.
    case JavaAnswer::kPermissionResult:
        dispatchLater(JavaEvent::kPermission,
                      text == "Y" ? joinPermissions(permissionListCache) : std::string());
        return;
    default:
        break;
    }
    // Any other type is an answer for the pending callback. The last one that arrives
    // before the delivery runs is the one delivered, once; it owns its text until then.
    if (!s_pendingCallback) return;
    s_hasPendingAnswer = true;
    s_pendingAnswerCode = code;
    s_pendingAnswerText = text;
    KTUtilsTimer* timer = KTUtilsTimer::getInstance();
    if (timer) timer->scheduleAnswerDelivery([] { deliverPendingAnswer(); });
}

void KTUtils::deliverPendingAnswer()
{
    // When two answers arrive before delivery, the first run takes the newer one and a second run
    // ends here.
    if (!s_hasPendingAnswer) return;
    s_hasPendingAnswer = false;
    // Moved out first: the callback may send a new request, and a new answer may arrive
    // while it runs.
    const int code = s_pendingAnswerCode;
    const std::string text = std::move(s_pendingAnswerText);
    // A moved-from string has unspecified content, so it is emptied explicitly.
    s_pendingAnswerText.clear();
    if (!s_pendingCallback) return;
    // A copy, so that the callback may replace or withdraw itself.
    const ActionCallback callback = s_pendingCallback;
    // The pointer is valid only during the call, so a callback that needs the text later must copy
    // it. The callback stays registered afterwards and receives later answers until it is replaced
    // or withdrawn.
    callback(code, text.c_str());
}

void KTUtils::dispatchLater(const std::string& eventName, const std::string& value)
{
    // Both strings are captured by value: callers pass literals such as "show", whose temporary
    // std::string is gone before the delay ends.
    KTUtilsTimer::delayExecute(kEventDelaySec, [eventName, value](float) {
        dispatcher()->dispatchCustomEvent(eventName, value);
    });
}

void KTUtils::dispatchLaterWithoutValue(const std::string& eventName)
{
    KTUtilsTimer::delayExecute(kEventDelaySec,
                               [eventName](float) { dispatcher()->dispatchCustomEvent(eventName); });
}
