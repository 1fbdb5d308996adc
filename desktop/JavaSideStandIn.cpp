/*
 * Answers the game's JavaTransport requests inside the process and records each one for later
 * lookup. A query gets its text as the return value, from an override if one is set, else from a
 * built-in table. Replies to the other requests join a pending queue, which a one-shot scheduler
 * task or a direct call to deliverPendingAnswers empties through JavaTransport::cppCallback. The
 * object receives requests only while installed as the current transport, and its folders live
 * under a temporary root that the destructor deletes.
 */
#include "desktop/JavaSideStandIn.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "bridge/JavaTransportCodes.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"

namespace {

namespace fs = std::filesystem;

// A phone banner is 50 units high on a 320-unit wide screen.
constexpr float kBannerHeightPerWidth = 50.0f / 320.0f;

// Folder paths here are joined to names by plain concatenation, so they must end in a slash. An
// empty path stays empty, since adding one would turn it into the file system root.
std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string makeRootFolder()
{
    // The process id keeps programs running side by side apart, and this counter does the same for
    // objects within one process: the second object of process 4321 gets "kt-java-4321-2".
    static int s_count = 0;
    std::error_code ec;
    const fs::path root = fs::temp_directory_path(ec) /
                          ("kt-java-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count));
    fs::create_directories(root / "tmp", ec);
    fs::create_directories(root / "album", ec);
    if (ec) engine::logDebug("JavaSideStandIn", "cannot make " + root.string() + ": " + ec.message());
    return withSlash(root.string());
}

engine::Scheduler* scheduler()
{
    return engine::Director::getInstance()->getScheduler();
}

} // namespace

// Both subfolder paths are built from m_rootFolder, so it must be declared before them: members
// are initialised in declaration order, whatever the order written here.
JavaSideStandIn::JavaSideStandIn()
    : m_rootFolder(makeRootFolder()),
      m_temporaryFolder(m_rootFolder + "tmp/"),
      m_albumFolder(m_rootFolder + "album/")
{
}

JavaSideStandIn::~JavaSideStandIn()
{
    // The transport and the delivery task both hold a bare pointer to this object, so both are
    // detached before it goes away.
    uninstall();
    scheduler()->unscheduleAllForTarget(this);
    std::error_code ec;
    fs::remove_all(m_rootFolder, ec);
}

void JavaSideStandIn::install()
{
    JavaTransport::setCurrent(this);
}

void JavaSideStandIn::uninstall()
{
    // A transport installed after this one stays current.
    if (JavaTransport::getCurrent() == this) JavaTransport::setCurrent(nullptr);
}

// ---------------------------------------------------------------------------------------
void JavaSideStandIn::actionVoid(int code, const std::string& text)
{
    record(RequestKind::Void, code, 0, text);
    switch (code) {
    case JavaAction::kShowBanner:
        m_bannerShown = true;
        break;
    case JavaAction::kHideBanner:
        m_bannerShown = false;
        break;
    case JavaAction::kAlbumPicture:
        m_albumPictures.push_back(text);
        break;
    case JavaAction::kRequestPermission:
        // A void action has no tag, so the reply carries the action's own code. It is queued like
        // the others, not called back from inside the request.
        injectAnswer(code, m_permissionsGranted ? "Y" : "N", JavaAnswer::kPermissionResult);
        break;
    default:
        break;
    }
}

void JavaSideStandIn::actionVoidCallback(int code, int tag, const std::string& text)
{
    record(RequestKind::Callback, code, tag, text);
    // The reply carries the request's tag instead of its code, which lets the game match it to the
    // question it asked.
    if (code == JavaAction::kMessageYesNo || code == JavaAction::kMessage3Button) answerDialog(code, tag, text);
    if (code == JavaAction::kCamera) answerCamera(tag, text);
}

// The AR camera "takes" its picture at once: a copy of the picture it was handed (the part
// before the first "|"), answered with the request's tag. The device pickers and a picture
// that cannot be read get no answer, as when the player closes the camera.
void JavaSideStandIn::answerCamera(int tag, const std::string& text)
{
    // Without a bar, find returns npos and substr keeps the whole text.
    const std::string picture = text.substr(0, text.find('|'));
    std::error_code ec;
    if (picture.empty() || !fs::is_regular_file(picture, ec)) return;
    // The counter gives each picture its own name, so a later one does not overwrite an earlier
    // one: the third, copied from a .png, is "arcamera3.png".
    const std::string taken = m_temporaryFolder + "arcamera" + std::to_string(++m_cameraPictures) +
                              fs::path(picture).extension().string();
    fs::copy_file(picture, taken, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        engine::logDebug("JavaSideStandIn::answerCamera", taken + ": " + ec.message());
        return;
    }
    injectAnswer(tag, taken, kDialogAnswerType);
}

std::string JavaSideStandIn::actionRetString(int code, const std::string& text)
{
    record(RequestKind::Query, code, 0, text);
    // Overrides come first, so setAnswer can replace any built-in reply, even with an empty text.
    const auto found = m_answers.find(code);
    if (found != m_answers.end()) return found->second;
    return ownAnswer(code, text);
}

void JavaSideStandIn::record(RequestKind kind, int code, int tag, const std::string& text)
{
    m_requests.push_back({kind, code, tag, text});
}

void JavaSideStandIn::answerDialog(int code, int tag, const std::string& text)
{
    // An installed answerer takes over completely: its empty answer leaves the dialog open and
    // does not fall back to the policy.
    if (m_dialogAnswerer) {
        const std::string answer = m_dialogAnswerer(code, text);
        if (!answer.empty()) injectAnswer(tag, answer, kDialogAnswerType);
        return;
    }
    switch (m_dialogPolicy) {
    case DialogPolicy::Yes:
        injectAnswer(tag, "Y", kDialogAnswerType);
        return;
    case DialogPolicy::No:
        injectAnswer(tag, "N", kDialogAnswerType);
        return;
    case DialogPolicy::Silent:
        return;
    }
}

std::string JavaSideStandIn::ownAnswer(int code, const std::string& text) const
{
    switch (code) {
    case JavaAction::kAlbumFolder: return m_albumFolder;
    case JavaAction::kTemporaryFolder: return m_temporaryFolder;
    case JavaAction::kVersion: return "1.0.0";
    case JavaAction::kFolderFiles: return listFolder(text);
    case JavaAction::kBackPressed: return "0";
    case JavaAction::kDeviceType: return "AndroidDesktop";
    case JavaAction::kAdsVisible:
    case JavaAction::kAdsReallyVisible: return m_bannerShown ? "Y" : "N";
    case JavaAction::kNetworkAvailable:
    case JavaAction::kWifiAvailable: return "Y";
    case JavaAction::kStoreName: return "GooglePlay";
    case JavaAction::kMoreGameEnabled: return "1";
    // Read from the engine's clock, so it follows manual time when that is in use.
    case JavaAction::kSystemUptime: return std::to_string(engine::Clock::nowMilliseconds());
    case JavaAction::kOfferwallReady: return "0";
    case JavaAction::kAdsSize: return bannerSizeText();
    case JavaAction::kDeviceOSFullname: return "Linux desktop";
    case JavaAction::kInterstitialReady: return "1";
    case JavaAction::kHasPermission: return m_permissionsGranted ? "Y" : "N";
    default: return "";
    }
}

// "folder|suffix" -> the names of the folder's files ending with suffix, each followed by "|".
std::string JavaSideStandIn::listFolder(const std::string& query) const
{
    const size_t bar = query.find('|');
    const std::string folder = query.substr(0, bar);
    const std::string suffix = bar == std::string::npos ? "" : query.substr(bar + 1);
    std::vector<std::string> names = engine::FileUtils::getInstance()->listFiles(folder, suffix);
    // Sorting makes the reply independent of the order the folder is listed in: b.png and a.png
    // give "a.png|b.png|".
    std::sort(names.begin(), names.end());
    std::string answer;
    for (const std::string& name : names) answer += name + "|";
    return answer;
}

float JavaSideStandIn::getBannerHeight() const
{
    const engine::Size frame = engine::Director::getInstance()->getFrameSize();
    // Cut to whole pixels exactly as in bannerSizeText, so both report the same height: a 720-wide
    // frame gives 112.5, hence 112 here and "{720,112}" there.
    return static_cast<float>(static_cast<int>(frame.width * kBannerHeightPerWidth));
}

std::string JavaSideStandIn::bannerSizeText() const
{
    const engine::Size frame = engine::Director::getInstance()->getFrameSize();
    const int width = static_cast<int>(frame.width);
    const int height = static_cast<int>(frame.width * kBannerHeightPerWidth);
    return "{" + std::to_string(width) + "," + std::to_string(height) + "}";
}

// ---------------------------------------------------------------------------------------
std::vector<JavaSideStandIn::Request> JavaSideStandIn::getRequests(int code) const
{
    std::vector<Request> found;
    for (const Request& request : m_requests) {
        if (request.code == code) found.push_back(request);
    }
    return found;
}

const JavaSideStandIn::Request* JavaSideStandIn::findLastRequest(int code) const
{
    // Searches from the newest request back. The result points into m_requests, so it is valid no
    // longer than that entry; getRequests returns copies.
    for (auto it = m_requests.rbegin(); it != m_requests.rend(); ++it) {
        if (it->code == code) return &*it;
    }
    return nullptr;
}

size_t JavaSideStandIn::countRequests(int code) const
{
    return static_cast<size_t>(std::count_if(m_requests.begin(), m_requests.end(),
                                             [code](const Request& r) { return r.code == code; }));
}

void JavaSideStandIn::setAnswer(int code, const std::string& answer)
{
    m_answers[code] = answer;
}

void JavaSideStandIn::removeAnswer(int code)
{
    m_answers.erase(code);
}

void JavaSideStandIn::setAlbumFolder(const std::string& folder)
{
    // The destructor removes only m_rootFolder, so an album folder set elsewhere stays on disk
    // with its files.
    m_albumFolder = withSlash(folder);
    std::error_code ec;
    fs::create_directories(m_albumFolder, ec);
    if (ec) engine::logDebug("JavaSideStandIn::setAlbumFolder", m_albumFolder + ": " + ec.message());
}

// ---------------------------------------------------------------------------------------
void JavaSideStandIn::injectAnswer(int code, const std::string& text, int type)
{
    m_pendingAnswers.push_back({code, text, type});
    scheduleDelivery();
}

size_t JavaSideStandIn::deliverPendingAnswers()
{
    // Taken first: a delivered answer may make the game ask again, and that answer waits.
    const std::vector<Answer> answers = std::move(m_pendingAnswers);
    m_pendingAnswers.clear();
    for (const Answer& answer : answers) {
        JavaTransport::cppCallback(answer.code, answer.text.c_str(), answer.type);
    }
    // Covers answers queued during the loop; scheduleDelivery does nothing if injectAnswer has
    // already arranged their delivery.
    if (!m_pendingAnswers.empty()) scheduleDelivery();
    return answers.size();
}

void JavaSideStandIn::scheduleDelivery()
{
    // One task serves the whole queue, so three answers injected before it runs share it. If a
    // direct call empties the queue first, the task finds nothing to deliver.
    if (scheduler()->isScheduled(kDeliveryKey, this)) return;
    scheduler()->scheduleOnce([this](float) { deliverPendingAnswers(); }, this, 0.0f, kDeliveryKey);
}
