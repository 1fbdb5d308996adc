#include "desktop/HeadlessRunner.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/GameApplication.h"
#include "desktop/JavaSideStandIn.h"
#include "desktop/MessageBoxDialogs.h"
#include "desktop/RoundPlayer.h"
#include "desktop/RoundSession.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"

using engine::Director;

namespace {

// Played when no round file is found: the first scene, as it stands after a second.
constexpr const char* kFallbackRound = "wait 1\nshot first-scene\n";
constexpr double kFrameMicros = 1e6 / 60.0;
constexpr const char* kStoreFile = "UserDefault.xml";

} // namespace

HeadlessRunner::HeadlessRunner(GameApplication& app, JavaSideStandIn& javaSide, RunOptions options)
    : m_app(app), m_javaSide(javaSide), m_options(std::move(options))
{
}

int HeadlessRunner::run()
{
    engine::Clock::useManualTime(true);
    startClockOnToday();
    Director* director = Director::getInstance();
    director->setFrameSize(static_cast<float>(m_options.headlessWidth), static_cast<float>(m_options.headlessHeight));
    director->setDesignResolutionSize(GameApplication::kDesignWidth, GameApplication::kDesignHeight,
                                      engine::ResolutionPolicy::NoBorder);
    director->setAnimationInterval(RoundPlayer::kFrameSec);
    director->setDrawingEnabled(true);
    if (!director->getOpenGLView()) {
        std::printf("play: no OpenGL ES 2 on this machine\n");
        return 1;
    }
    useFreshStore();
    if (!m_app.applicationDidFinishLaunching()) return 1;
    std::printf("play: playing headless at %dx%d\n", m_options.headlessWidth, m_options.headlessHeight);
    if (!m_options.recordPath.empty()) std::printf("play: KT_RECORD records in a window only; nothing is recorded\n");

    MessageBoxDialogs dialogs;
    dialogs.install(m_javaSide);
    RoundPlayer::Hooks hooks;
    hooks.stepFrame = [this] { return stepFrame(); };
    hooks.saveFrame = [this](const std::string& path) { return saveFrame(path); };
    hooks.queueAnswer = [&dialogs](bool yes) { dialogs.queueAnswer(yes); };
    hooks.topInset = RoundPlayer::bannerInset(m_javaSide);

    std::string round = m_options.roundPath;
    if (round.empty() && !m_options.roundWasGiven) round = RunOptions::findDefaultRound();
    bool ok = false;
    if (round.empty()) {
        std::printf("play: no round found (%s); showing the first scene\n", RunOptions::kDefaultRound);
        ok = RoundSession::play(RoundScript::parse(kFallbackRound), "the fallback round", hooks, RunOptions::kOutFolder);
    } else {
        ok = RoundSession::play(round, hooks, RunOptions::kOutFolder);
    }
    m_javaSide.setDialogAnswerer(nullptr);   // the dialogs go out of scope here
    return ok ? 0 : 1;
}

void HeadlessRunner::startClockOnToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&local);
    if (midnight == static_cast<std::time_t>(-1)) return;
    engine::Clock::setMilliseconds(static_cast<int64_t>(midnight) * 1000 + engine::Clock::kManualStartMs);
}

// A headless round plays the program's first run every time: the stored flags of an earlier
// round (the story told, the choice made) would change the pages it walks through.
void HeadlessRunner::useFreshStore()
{
    const std::filesystem::path store = std::filesystem::path(RunOptions::kOutFolder) / "store" / kStoreFile;
    std::error_code ec;
    std::filesystem::remove(store, ec);
    std::filesystem::create_directories(store.parent_path(), ec);
    engine::UserDefault::getInstance()->setFilePath(store.string());
    std::printf("play: the round's store is %s\n", store.string().c_str());
}

float HeadlessRunner::stepFrame()
{
    Director* director = Director::getInstance();
    if (director->isEnded()) return -1.0f;
    // Answers arrive even while the frame loop is stopped (a full-screen advert).
    m_javaSide.deliverPendingAnswers();
    // The clock follows the frame count, so rounding never adds up over a long round.
    ++m_frames;
    const auto micros = static_cast<int64_t>(std::llround(static_cast<double>(m_frames) * kFrameMicros));
    engine::Clock::advanceSeconds(static_cast<double>(micros - m_clockMicros) / 1e6);
    m_clockMicros = micros;
    director->mainLoop(RoundPlayer::kFrameSec);
    return director->isEnded() ? -1.0f : RoundPlayer::kFrameSec;
}

bool HeadlessRunner::saveFrame(const std::string& path)
{
    engine::GLView* view = Director::getInstance()->getOpenGLView();
    engine::Image* frame = view ? view->readFramePixels() : nullptr;
    if (!frame || !frame->saveToFile(path)) return false;
    std::printf("play: wrote %s (%dx%d)\n", path.c_str(), frame->getWidth(), frame->getHeight());
    return true;
}
