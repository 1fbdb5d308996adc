/*
 * Runs the game in an SDL window, from opening it to the exit status. openWindow must succeed
 * first, since the constructor needs its view; run then launches the application, connects input,
 * dialogs and recorder, replays a round if one is given, and loops over stepFrame. The replay and
 * the live loop share stepFrame, so both follow the same clock, input and closing rules. Once
 * m_closed is set, stepFrame returns a negative value and saveFrame refuses, which is how every
 * loop here ends.
 */
#include "desktop/WindowRunner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include <SDL2/SDL.h>

#include "app/GameApplication.h"
#include "desktop/JavaSideStandIn.h"
#include "desktop/RoundSession.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/render/GLViewWindow.h"
#include "engine/render/Image.h"

using engine::Director;

namespace {

// 1000 / 16 is 62.5, so the delay alone caps the loop slightly above 60 frames a second.
constexpr int64_t kFrameMs = 16;   // the pace of the window's frames, about 60 a second
constexpr const char* kWindowShot = "out/window.png";

} // namespace

std::string WindowRunner::displayName()
{
    const char* x11 = std::getenv("DISPLAY");
    // A variable that is set but empty counts as not set, so the Wayland name gets its turn.
    if (x11 && *x11) return x11;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland ? wayland : "(none)";
}

engine::GLViewWindow* WindowRunner::openWindow(std::string& why)
{
    // Without this SDL falls back to drivers that have no screen at all, and the "window"
    // opens on nothing. An SDL_VIDEODRIVER of the environment still wins over the hint.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    Director* director = Director::getInstance();
    // The frame size and the design resolution are both given to the director before the window is
    // created.
    director->setFrameSize(static_cast<float>(RunOptions::kWindowWidth), static_cast<float>(RunOptions::kWindowHeight));
    director->setDesignResolutionSize(GameApplication::kDesignWidth, GameApplication::kDesignHeight,
                                      engine::ResolutionPolicy::NoBorder);
    director->setAnimationInterval(GameApplication::kFrameIntervalSec);
    // SDL keeps its last error until it is cleared; without this an older, unrelated message could
    // be reported as the reason below.
    SDL_ClearError();
    engine::GLViewWindow* window =
        engine::GLViewWindow::create(GameApplication::kWindowTitle, RunOptions::kWindowWidth, RunOptions::kWindowHeight);
    if (!window) {
        const char* error = SDL_GetError();
        why = error && *error ? error : "no window or no GLES 2 context";
    }
    return window;
}

// The view must not be null: its SDL window is read here to build m_dialogs.
WindowRunner::WindowRunner(GameApplication& app, JavaSideStandIn& javaSide, RunOptions options,
                           engine::GLViewWindow* view)
    : m_app(app), m_javaSide(javaSide), m_options(std::move(options)), m_view(view), m_dialogs(view->getWindow())
{
}

bool WindowRunner::canRecord() const
{
    std::string problem;
    if (RoundRecorder::canWriteTo(m_options.recordPath, problem)) return true;
    std::printf("play: KT_RECORD=%s cannot be written: %s; nothing played, nothing lost\n",
                m_options.recordPath.c_str(), problem.c_str());
    return false;
}

int WindowRunner::run()
{
    // Checked before the launch, so an unwritable path costs the player no round.
    if (!m_options.recordPath.empty() && !canRecord()) return 1;
    Director* director = Director::getInstance();
    director->setOpenGLView(m_view);
    // The device backend is chosen before the launch, so it is already in place for whatever the
    // application does while starting.
    engine::AudioEngine::setBackend(engine::AudioBackendKind::Device);
    if (!m_app.applicationDidFinishLaunching()) return 1;

    m_dialogs.install(m_javaSide);
    m_input.setLifecycle([this] { m_app.applicationDidEnterBackground(); },
                         [this] { m_app.applicationWillEnterForeground(); });
    const bool recording = !m_options.recordPath.empty();
    if (recording) {
        // Connected before the replay below, so a replayed round passes through the recorder as
        // well.
        m_input.setRecorder(&m_recorder);
        m_dialogs.setPlayerAnswerCallback([this](bool yes) { m_recorder.answered(yes); });
        std::printf("play: recording the round into %s\n", m_options.recordPath.c_str());
    }
    std::printf("play: window %dx%d open; close it to quit\n", RunOptions::kWindowWidth, RunOptions::kWindowHeight);

    // Both clocks start after the launch, so loading time is neither in the first frame's dt nor
    // counted towards closeAfterSec. The replay does count towards it.
    m_startMs = m_lastMs = engine::Clock::nowMilliseconds();
    int result = 0;
    if (!m_options.roundPath.empty()) {
        RoundPlayer::Hooks hooks;
        hooks.stepFrame = [this] { return stepFrame(); };
        hooks.saveFrame = [this](const std::string& path) { return saveFrame(path); };
        hooks.queueAnswer = [this](bool yes) { m_dialogs.queueAnswer(yes); };
        hooks.topInset = RoundPlayer::bannerInset(m_javaSide);
        // A replay cut short because the window closed is not a failure; only one that fails with
        // the window still open sets status 1.
        if (!RoundSession::play(m_options.roundPath, hooks, RunOptions::kOutFolder) && !m_closed) result = 1;
    }
    // The work is all in the condition; after a replay that closed the window, the first call
    // returns -1 and the loop is skipped.
    while (stepFrame() >= 0.0f) {
    }

    // The Java side is only referenced here and can outlive this runner, so it must not keep an
    // answerer tied to m_dialogs.
    m_javaSide.setDialogAnswerer(nullptr);
    if (recording) {
        if (m_recorder.save(m_options.recordPath)) {
            std::printf("play: wrote the round %s\n", m_options.recordPath.c_str());
        } else {
            // A failed save turns the exit status to 1 even when play itself went well.
            std::printf("play: could not write the round %s\n", m_options.recordPath.c_str());
            result = 1;
        }
    }
    return result;
}

float WindowRunner::stepFrame()
{
    Director* director = Director::getInstance();
    if (m_closed) return -1.0f;
    // Input is pumped before the frame runs, so this frame's mainLoop can already act on it.
    if (!m_input.pump() || director->isEnded()) {
        m_closed = true;
        return -1.0f;
    }
    m_javaSide.deliverPendingAnswers();   // answers arrive even while the frame loop is stopped
    // Read after the answers are delivered, so time spent delivering them is part of this frame's
    // dt. With m_lastMs at 1000 and now at 1020, dt is 0.02.
    const int64_t now = engine::Clock::nowMilliseconds();
    const float dt = static_cast<float>(now - m_lastMs) / 1000.0f;
    m_lastMs = now;
    director->mainLoop(dt);
    // The recorder gets the same dt as the director, which keeps recorded time in step with played
    // time.
    m_recorder.frameRan(dt);
    // A closeAfterSec of 2.5 closes on the first frame at or past 2500 ms; 0 or less leaves the
    // window open until it is closed otherwise.
    if (m_options.closeAfterSec > 0.0 && now - m_startMs >= static_cast<int64_t>(m_options.closeAfterSec * 1000.0)) {
        // The picture is taken before any swap, while the drawn frame can still be read back; this
        // last frame is never swapped to the screen.
        writeFrame(kWindowShot);
        m_closed = true;
        return -1.0f;
    }
    m_view->swapBuffers();
    // The time covers both the drawing and the swap: 5 ms spent leaves a delay of 11, and 16 or
    // more leaves none.
    const int64_t spent = engine::Clock::nowMilliseconds() - now;
    if (spent < kFrameMs) SDL_Delay(static_cast<Uint32>(kFrameMs - spent));
    return dt;
}

bool WindowRunner::saveFrame(const std::string& path)
{
    if (m_closed) return false;
    // What a window shows after a swap cannot be read back; draw the frame again and read it first.
    Director::getInstance()->mainLoop(0.0f);
    // The zero-time frame leaves m_lastMs and the recorder alone, so saving a picture adds no
    // recorded frame; its real time falls into the next stepFrame's dt.
    const bool written = writeFrame(path);
    m_view->swapBuffers();
    return written;
}

bool WindowRunner::writeFrame(const std::string& path)
{
    std::error_code ec;
    // The error code is not examined: if the folder cannot be made, saveToFile fails below and
    // that is reported.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    engine::Image* frame = m_view->readFramePixels();
    if (!frame || !frame->saveToFile(path)) {
        std::printf("play: could not read the window's frame into %s\n", path.c_str());
        return false;
    }
    std::printf("play: wrote %s (%dx%d)\n", path.c_str(), frame->getWidth(), frame->getHeight());
    return true;
}
