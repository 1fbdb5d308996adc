// The requests of KTUtils to the Java side (adverts apart): each builds its text and sends
// it with its action code.
#include "bridge/KTUtils.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "bridge/JavaTransportCodes.h"
#include "engine/base/Log.h"

namespace {

std::string textOrEmpty(const char* text)
{
    return text ? std::string(text) : std::string();
}

// Null and "" both count as not given.
bool isGiven(const char* text)
{
    return text && *text;
}

// The parts joined by the separator; a null part is empty.
std::string joinParts(std::initializer_list<const char*> parts, const char* separator)
{
    std::string joined;
    bool first = true;
    for (const char* part : parts) {
        // A flag is used instead of testing whether the result is empty, so an empty first part
        // keeps its place: null and "a" joined by "|" give "|a", not "a". The number of fields
        // therefore stays fixed.
        if (!first) joined += separator;
        first = false;
        if (part) joined += part;
    }
    return joined;
}

// Returns string literals, so the pointers stay valid in a parts list however long it is held.
const char* flagText(bool flag)
{
    return flag ? "1" : "0";
}

// "title|message", or the message alone when there is no title.
std::string titledText(const char* title, const char* message)
{
    // "Hi" and "Bye" give "Hi|Bye"; without a title the text is "Bye", with no separator. A null
    // message under a title gives "Hi|".
    return isGiven(title) ? joinParts({title, message}, "|") : textOrEmpty(message);
}

std::string trimmed(const std::string& text)
{
    // The text kept is the range from begin up to, but not including, end. For blank text the two
    // meet and the result is empty. The casts to unsigned char are needed because isspace is
    // undefined for negative char values.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// A rectangle in design units as "x,y,w,h" in screen pixels, the origin left out.
std::string runtimeRectText(const engine::Rect& rect)
{
    // The casts drop the fraction before the conversion, so 10.9 is converted as 10. Both
    // coordinates use alignment 1, while showMoreGameButton lets its caller choose.
    return KTUtils::formatString("%d,%d,%d,%d",
                                 KTUtils::design2RuntimeX(static_cast<int>(rect.origin.x), 1),
                                 KTUtils::design2RuntimeY(static_cast<int>(rect.origin.y), 1),
                                 KTUtils::design2RuntimeW(static_cast<int>(rect.size.width)),
                                 KTUtils::design2RuntimeH(static_cast<int>(rect.size.height)));
}

// The camera request's text: text|f1|f2|f3|f4|f5|data.
std::string cameraText(const char* text, bool f1, bool f2, bool f3, bool f4, bool f5,
                       const char* data)
{
    return joinParts({text, flagText(f1), flagText(f2), flagText(f3), flagText(f4), flagText(f5),
                      data},
                     "|");
}

} // namespace

// ---------------------------------------------------------------------------------------
void KTUtils::openURL(const char* url)
{
    callaction_void(JavaAction::kOpenUrl, url);
}

void KTUtils::sendEMail(const char* to, const char* subject, const char* body,
                        const char* attachment)
{
    // The joined temporary lives until the whole call has returned, so its c_str() is valid
    // throughout. Null arguments keep their fields: without an attachment the text ends in "|".
    callaction_void(JavaAction::kSendEMail, joinParts({to, subject, body, attachment}, "|").c_str());
}

void KTUtils::showMessageYesNo(const char* title, const char* message, int tag,
                               const ActionCallback& callback)
{
    callaction_void_callback(JavaAction::kMessageYesNo, tag, titledText(title, message).c_str(),
                             callback);
}

void KTUtils::showMessage(const char* title, const char* message)
{
    // This takes the single callback slot with an empty callback. A callback still waiting from an
    // earlier request is replaced, and an answer that reaches the default case of handleAnswerType
    // is then dropped.
    callaction_void_callback(JavaAction::kMessage, -1, titledText(title, message).c_str(), nullptr);
}

void KTUtils::showMessage3Button(const char* title, const char* message, const char* button1,
                                 const char* button2, const char* button3, int tag,
                                 const ActionCallback& callback)
{
    std::string text = textOrEmpty(message);
    if (isGiven(title)) {
        text = joinParts({title, message, button1}, "|");
        // Unlike joinParts, a missing second or third button adds no separator: "T", "M", "A", "B"
        // and null give "T|M|A|B". The first button keeps its field even when it is empty.
        if (isGiven(button2)) text += std::string("|") + button2;
        if (isGiven(button3)) text += std::string("|") + button3;
    }
    callaction_void_callback(JavaAction::kMessage3Button, tag, text.c_str(), callback);
}

void KTUtils::showAwardDialog(const char* a, const char* b)
{
    callaction_void(JavaAction::kAwardDialog, joinParts({a, b}, "|").c_str());
}

void KTUtils::showForParentDialog(const char* a, const char* b)
{
    callaction_void(JavaAction::kForParentDialog, joinParts({a, b}, "|").c_str());
}

void KTUtils::showVerificationDialog(int n)
{
    callaction_void(JavaAction::kVerificationDialog, std::to_string(n).c_str());
}

void KTUtils::facebookUploadPhoto(const char* path, const char* title, const char* text)
{
    // The field order differs from the parameter order: path "a.png", title "T" and text "Hi" are
    // sent as "Hi|a.png|T". sharePhoto and richSharePhoto send the same request through here.
    callaction_void(JavaAction::kUploadPhoto, joinParts({text, path, title}, "|").c_str());
}

void KTUtils::sharePhoto(const char* path, const char* title, const char* text)
{
    facebookUploadPhoto(path, title, text);
}

void KTUtils::richSharePhoto(const char* path, const char* title, const char* text)
{
    facebookUploadPhoto(path, title, text);
}

// ---------------------------------------------------------------------------------------
void KTUtils::showMoreGameButton(int x, int y, int w, int h, const char* image,
                                 const char* pressedImage, int alignment, char type)
{
    std::string text = formatString("%d,%d,%d,%d,%c", design2RuntimeX(x, alignment),
                                    design2RuntimeY(y, alignment), design2RuntimeW(w),
                                    design2RuntimeH(h), type);
    // Both image fields are written even when null, so seven comma-separated fields are sent: four
    // numbers, the type character and two images. With no images the text ends in ",,".
    text += "," + textOrEmpty(image) + "," + textOrEmpty(pressedImage);
    callaction_void(JavaAction::kShowMoreGameButton, text.c_str());
}

void KTUtils::hideMoreGameButton()
{
    callaction_void(JavaAction::kHideMoreGameButton, "");
}

void KTUtils::updateMoreGameData(const char* folder, bool flag, const char* appId)
{
    const std::string id = textOrEmpty(appId);
    // This only shows a message; control goes on to the start check and, if that passes, to the
    // request with the id as given.
    if (id.empty() || id == "debug_appid") showMessage("ERROR", "please set APPID");
    // s_started must be set before this call. Otherwise endForMissingStart gets the method's name
    // and no request is sent.
    if (!s_started) {
        endForMissingStart("KTUtils::updateMoreGameData");
        return;
    }
    callaction_void(JavaAction::kUpdateMoreGameData,
                    joinParts({folder, flagText(flag), appId}, ",").c_str());
}

void KTUtils::setMoreGameFolder(const char* folder)
{
    callaction_void(JavaAction::kMoreGameFolder, folder);
}

void KTUtils::showMoreGameDialog(const char* a, const char* b)
{
    callaction_void(JavaAction::kMoreGameDialog, joinParts({a, b}, ",").c_str());
}

bool KTUtils::isMoreGameEnabled()
{
    // Only an exact "0" means disabled. The empty string that callaction_retstr returns without a
    // transport therefore counts as enabled, the opposite of the "Y" checks further down.
    return callaction_retstr(JavaAction::kMoreGameEnabled, "") != "0";
}

void KTUtils::setMoreGameDialogClickCallbackEnabled(bool enabled)
{
    callaction_void(JavaAction::kMoreGameDialogClickCallback, flagText(enabled));
}

void KTUtils::setMoreGameEventCallbackEnabled()
{
    callaction_void(JavaAction::kMoreGameEventCallback, "");
}

// ---------------------------------------------------------------------------------------
void KTUtils::checkRatingOnStartup(const char* title, const char* message, const char* url,
                                   bool flag)
{
    callaction_void(JavaAction::kRatingOnStartup,
                    joinParts({title, message, url, flagText(flag)}, ",").c_str());
}

void KTUtils::firstTimeRating(const char* title, const char* message, const char* url)
{
    // The fixed true is sent as "1" in the fourth field; otherwise this is the same request as
    // checkRatingOnStartup.
    checkRatingOnStartup(title, message, url, true);
}

void KTUtils::promptForRating(const char* title, const char* message, const char* url, bool flag)
{
    callaction_void(JavaAction::kPromptForRating,
                    joinParts({title, message, url, flagText(flag)}, ",").c_str());
    // Logged once the request has been handed over, whatever the player does with it, since
    // callaction_void brings back no result.
    umengEvent0("initiativeRate");
}

void KTUtils::setRateClickCallbackEnabled(bool enabled)
{
    callaction_void(JavaAction::kRateClickCallback, flagText(enabled));
}

// ---------------------------------------------------------------------------------------
void KTUtils::umengEvent(const char* name, ...)
{
    std::string text = textOrEmpty(name);
    va_list values;
    va_start(values, name);
    // The values must be C strings closed by a null pointer, as the loop has no other way to stop;
    // without it, va_arg reads past the arguments, which is undefined. The call ("buy", "gold",
    // "5", null) sends "buy,gold,5".
    for (const char* value = va_arg(values, const char*); value;
         value = va_arg(values, const char*)) {
        text += ",";
        text += value;
    }
    va_end(values);
    callaction_void(JavaAction::kAnalyticsEvent, text.c_str());
}

void KTUtils::umengEvent0(const char* name)
{
    // The typed null is the end mark the loop looks for. A bare NULL could be passed as an integer
    // narrower than a pointer and be misread by va_arg.
    umengEvent(name, static_cast<const char*>(nullptr));
}

void KTUtils::umengEvent1(const char* name, const char* value)
{
    // A null value acts as the end mark itself, so only the name is sent.
    umengEvent(name, value, static_cast<const char*>(nullptr));
}

// ---------------------------------------------------------------------------------------
void KTUtils::showARCamera(int tag, const char* text, bool f1, bool f2, bool f3, bool f4,
                           const ActionCallback& callback, bool f5, const char* data)
{
    // The callback stands between f4 and f5 in the parameters, but in the text f5 directly follows
    // f4.
    callaction_void_callback(JavaAction::kCamera, tag,
                             cameraText(text, f1, f2, f3, f4, f5, data).c_str(), callback);
}

void KTUtils::selectPhotoFromDeviceAlbum(int tag, const ActionCallback& callback, bool flag)
{
    // Album and camera picking share the action code of showARCamera and are told apart by the
    // last field. The comma separates command and flag inside it: with flag true the whole text is
    // "|0|0|0|0|0|OPEN_ALBUM,1".
    const std::string data = std::string("OPEN_ALBUM,") + flagText(flag);
    callaction_void_callback(JavaAction::kCamera, tag,
                             cameraText("", false, false, false, false, false, data.c_str()).c_str(),
                             callback);
}

void KTUtils::selectPhotoFromDeviceCamera(int tag, const ActionCallback& callback, bool flag)
{
    const std::string data = std::string("OPEN_CAMERA,") + flagText(flag);
    callaction_void_callback(JavaAction::kCamera, tag,
                             cameraText("", false, false, false, false, false, data.c_str()).c_str(),
                             callback);
}

void KTUtils::playVideo(const char* path, const ActionCallback& callback, const char* text,
                        const engine::Rect& rect1, const engine::Rect& rect2)
{
    // Both texts need names because joinParts receives bare pointers, which must outlive the join.
    // The commas stay inside a rectangle's field, since "|" separates the fields:
    // path|text|x,y,w,h|x,y,w,h.
    const std::string first = runtimeRectText(rect1);
    const std::string second = runtimeRectText(rect2);
    callaction_void_callback(JavaAction::kPlayVideo, 0,
                             joinParts({path, text, first.c_str(), second.c_str()}, "|").c_str(),
                             callback);
}

// ---------------------------------------------------------------------------------------
void KTUtils::talkingStartRecord(float a, float b, float c, bool flag, float d, int tag,
                                 const ActionCallback& callback)
{
    // "%f" writes six decimals: 0.5, 1, 2, true and 3 give
    // "0.500000,1.000000,2.000000,1,3.000000". The flag is passed as a character to match "%c", so
    // flagText, which returns a string, would not fit.
    const std::string text = formatString("%f,%f,%f,%c,%f", static_cast<double>(a),
                                          static_cast<double>(b), static_cast<double>(c),
                                          flag ? '1' : '0', static_cast<double>(d));
    callaction_void_callback(JavaAction::kStartRecord, tag, text.c_str(), callback);
}

void KTUtils::talkingStopRecord()
{
    callaction_void(JavaAction::kStopRecord, "");
}

void KTUtils::talkingStartPlayLast(float x, int tag, const ActionCallback& callback)
{
    callaction_void_callback(JavaAction::kPlayLastRecord, tag,
                             formatString("%f", static_cast<double>(x)).c_str(), callback);
}

void KTUtils::talkingStopPlaying(bool flag)
{
    callaction_void(JavaAction::kStopPlaying, flagText(flag));
}

void KTUtils::clearAllLocalNotifications()
{
    callaction_void(JavaAction::kClearLocalNotifications, "");
}

void KTUtils::addLocalNotification(const char* text, float seconds, bool flag, const char* data)
{
    // Held in a variable so that the pointer given to joinParts stays valid; 60 seconds become
    // "60.000000".
    const std::string time = formatString("%f", static_cast<double>(seconds));
    callaction_void(JavaAction::kAddLocalNotification,
                    joinParts({text, time.c_str(), flagText(flag), data}, "|").c_str());
}

void KTUtils::playVibrateEffect()
{
    callaction_void(JavaAction::kVibrate, "");
}

void KTUtils::playUIImpactFeedback(int n)
{
    callaction_void(JavaAction::kImpactFeedback, std::to_string(n).c_str());
}

// ---------------------------------------------------------------------------------------
bool KTUtils::backPressed()
{
    // Trimmed first, so an answer such as "1\n" still counts. An empty answer, as when there is no
    // transport, gives false.
    return trimmed(callaction_retstr(JavaAction::kBackPressed, "")) == "1";
}

bool KTUtils::isNetworkAvailable()
{
    // The comparison is exact: an empty answer, "y" or "Y " all read as no network.
    return callaction_retstr(JavaAction::kNetworkAvailable, "") == "Y";
}

bool KTUtils::isWifiNetworkAvailable()
{
    return callaction_retstr(JavaAction::kWifiAvailable, "") == "Y";
}

std::string KTUtils::getTemporaryFolderPath()
{
    return callaction_retstr(JavaAction::kTemporaryFolder, "");
}

std::string KTUtils::getDeviceOSFullname()
{
    return callaction_retstr(JavaAction::kDeviceOSFullname, "");
}

std::string KTUtils::getLocalizedString(const char* key)
{
    // Without a transport the result is an empty string, not the key.
    return callaction_retstr(JavaAction::kLocalizedString, key);
}

int64_t KTUtils::getSystemUptime()
{
    const std::string answer = callaction_retstr(JavaAction::kSystemUptime, "");
    // strtoll reads the leading digits and gives 0 when there are none, so an empty answer becomes
    // 0 and cannot be told from a real zero. Values out of range are clamped to the limits of long
    // long.
    return std::strtoll(answer.c_str(), nullptr, 10);
}

// ---------------------------------------------------------------------------------------
bool KTUtils::hasAndroidPermission(const std::vector<int>& permissions)
{
    // Asks about the whole list in one request and gets one answer for it; only an exact "Y" gives
    // true.
    return callaction_retstr(JavaAction::kHasPermission, joinPermissions(permissions).c_str()) == "Y";
}

void KTUtils::requestAndroidPermission(const std::vector<int>& permissions)
{
    // Stored before the request is sent, so that a permission answer finds the list it refers to.
    // A later request replaces the list, and a "Y" arriving after that reports the newer one.
    permissionListCache = permissions;
    const std::string text = joinPermissions(permissions);
    callaction_void(JavaAction::kRequestPermission, text.c_str());
    engine::logDebug("KTUtils::requestAndroidPermission",
                     "KTUtils Request Android Permission : " + text + ".");
}

std::vector<int> KTUtils::str2Permission(const std::string& text)
{
    std::vector<int> permissions;
    parseIntString(text, permissions);
    return permissions;
}

std::string KTUtils::joinPermissions(const std::vector<int>& permissions)
{
    std::string text;
    for (size_t i = 0; i < permissions.size(); ++i) {
        // The comma goes before each number except the first: 3 and 7 give "3,7", a single 3 gives
        // "3", and an empty list gives an empty string.
        if (i > 0) text += ",";
        text += std::to_string(permissions[i]);
    }
    return text;
}
