#pragma once

#include <cstdint>
#include <string>

#include "desktop/MessageBoxDialogs.h"
#include "desktop/RoundRecorder.h"
#include "desktop/RunOptions.h"
#include "desktop/WindowInput.h"

namespace engine {
class GLViewWindow;
}
class GameApplication;
class JavaSideStandIn;

// Plays the game in a phone-shaped desktop window on the real clock, until the window is
// closed (or after KT_PLAY_SECONDS, writing out/window.png). The mouse is the finger, Escape
// the back key, M or F1 the menu key; the game's questions open message boxes. With
// KT_ROUND the round is replayed in the window first (its shots and contact sheet go to out/,
// its answers before any box); with KT_RECORD what the player does is written as a round
// when the window closes.
class WindowRunner {
public:
    // Fits the director to a window of the runner's size and opens it on the display the
    // environment names (X11 or Wayland; SDL's stand-ins without a screen are not taken unless
    // SDL_VIDEODRIVER asks for one); null when there is no such display or no GLES 2, with
    // `why` saying which.
    [[nodiscard]] static engine::GLViewWindow* openWindow(std::string& why);
    // DISPLAY, else WAYLAND_DISPLAY, as set.
    [[nodiscard]] static std::string displayName();

    WindowRunner(GameApplication& app, JavaSideStandIn& javaSide, RunOptions options, engine::GLViewWindow* view);

    // The program's exit status.
    [[nodiscard]] int run();

private:
    // One frame of the time since the last; negative once the window is closed.
    float stepFrame();
    // Draws a frame of no time and writes it before it is shown.
    bool saveFrame(const std::string& path);
    bool writeFrame(const std::string& path);
    // KT_RECORD's file can be written: checked as the window opens, not when it closes.
    [[nodiscard]] bool canRecord() const;

    GameApplication& m_app;
    JavaSideStandIn& m_javaSide;
    RunOptions m_options;
    engine::GLViewWindow* m_view = nullptr;   // retained by the director
    WindowInput m_input;
    MessageBoxDialogs m_dialogs;
    RoundRecorder m_recorder;
    int64_t m_startMs = 0;
    int64_t m_lastMs = 0;
    bool m_closed = false;
};
