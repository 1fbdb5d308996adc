#include "desktop/HeadlessRunner.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "engine/render/TextureCache.h"
#include "framework/layout/KTLayerJsonPreload.h"

using engine::Director;

namespace {

// Played when no round file is found: the first scene, as it stands after a second.
constexpr const char* kFallbackRound = "wait 1\nshot first-scene\n";
constexpr double kFrameMicros = 1e6 / 60.0;
constexpr const char* kStoreFile = "UserDefault.xml";
constexpr int kSettleTimeoutMs = 5000; // bound on each wait for a background thread
// Set to 1, every frame is drawn, as on a phone; by default only the frames a shot looks at.
constexpr const char* kEveryFrameVariable = "KT_DRAW_EVERY_FRAME";

bool drawsEveryFrame()
{
    const char* value = std::getenv(kEveryFrameVariable);
    return value && std::strcmp(value, "1") == 0;
}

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

    // Nothing looks at most frames: the game runs every one, the screen is drawn for shots.
    // (Captures and render textures draw into their own targets whenever the game asks.)
    const bool everyFrame = drawsEveryFrame();
    director->setDrawOnDemand(!everyFrame);
    std::printf("play: drawing %s\n", everyFrame ? "every frame" : "the frames shots look at");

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
    const auto started = std::chrono::steady_clock::now();
    if (round.empty()) {
        std::printf("play: no round found (%s); showing the first scene\n", RunOptions::kDefaultRound);
        ok = RoundSession::play(RoundScript::parse(kFallbackRound), "the fallback round", hooks, RunOptions::kOutFolder);
    } else {
        ok = RoundSession::play(round, hooks, RunOptions::kOutFolder);
    }
    reportSpeed(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    director->setDrawOnDemand(false);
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
    // The end of the frame drawn on demand runs at that frame's time, as when drawn.
    director->finishFrame();
    // Answers arrive even while the frame loop is stopped (a full-screen advert).
    m_javaSide.deliverPendingAnswers();
    // The clock follows the frame count, so rounding never adds up over a long round.
    ++m_frames;
    const auto micros = static_cast<int64_t>(std::llround(static_cast<double>(m_frames) * kFrameMicros));
    engine::Clock::advanceSeconds(static_cast<double>(micros - m_clockMicros) / 1e6);
    m_clockMicros = micros;
    settleBackgroundWork();
    director->mainLoop(RoundPlayer::kFrameSec);
    return director->isEnded() ? -1.0f : RoundPlayer::kFrameSec;
}

// The line `make bench` reads: game time against the time the round took.
void HeadlessRunner::reportSpeed(double wallSeconds) const
{
    const double gameSeconds = static_cast<double>(m_clockMicros) / 1e6;
    std::printf("play: %lld frames, %.2f s of game time in %.2f s: %.1f times real time\n",
                static_cast<long long>(m_frames), gameSeconds, wallSeconds,
                wallSeconds > 0.0 ? gameSeconds / wallSeconds : 0.0);
}

// A frame on this clock takes microseconds where a phone's takes 16 ms, in which the
// layout preloader's workers and the texture loader mostly finish what they hold. Letting
// them finish before each frame keeps the round what it is on a phone, and the same at
// every run whatever the machine's load.
void HeadlessRunner::settleBackgroundWork()
{
    KTLayerJsonPreload* preload = KTLayerJsonPreload::getInstance();
    if (preload && !preload->waitForWorkers(kSettleTimeoutMs)) {
        std::printf("play: the layout preloader did not finish within %d ms\n", kSettleTimeoutMs);
    }
    if (!engine::TextureCache::getInstance()->waitForLoader(kSettleTimeoutMs)) {
        std::printf("play: the texture loader did not finish within %d ms\n", kSettleTimeoutMs);
    }
}

bool HeadlessRunner::saveFrame(const std::string& path)
{
    // On demand, the frame the shot looks at is drawn now (a no-op when every frame is).
    (void)Director::getInstance()->drawFrameNow();
    engine::GLView* view = Director::getInstance()->getOpenGLView();
    engine::Image* frame = view ? view->readFramePixels() : nullptr;
    if (!frame || !frame->saveToFile(path)) return false;
    std::printf("play: wrote %s (%dx%d)\n", path.c_str(), frame->getWidth(), frame->getHeight());
    return true;
}
