#pragma once

#include <cstdint>

#include "desktop/RunOptions.h"

class GameApplication;
class JavaSideStandIn;

// Plays the game without a display: the director draws into the headless view at the
// options' frame size (only the frames a shot looks at, unless KT_DRAW_EVERY_FRAME=1; the
// game runs every frame alike), the clock is manual and moves 1/60 s a frame, and a round script
// drives the game (the committed round unless KT_ROUND names another), with its shots and
// contact sheet written to out/. Questions the script does not answer are answered "N".
class HeadlessRunner {
public:
    HeadlessRunner(GameApplication& app, JavaSideStandIn& javaSide, RunOptions options);

    // The program's exit status: 0 when the round played and every picture was written.
    [[nodiscard]] int run();

    // Puts the manual clock early on today (local time): what the game dates, such as the
    // names of the photos saved to the album, carries the day it is played, and every run
    // of the day plays the same frames with the same random draws.
    static void startClockOnToday();

private:
    void useFreshStore();
    float stepFrame();
    void settleBackgroundWork();
    bool saveFrame(const std::string& path);
    void reportSpeed(double wallSeconds) const;

    GameApplication& m_app;
    JavaSideStandIn& m_javaSide;
    RunOptions m_options;
    int64_t m_frames = 0;          // frames run; the clock follows them
    int64_t m_clockMicros = 0;     // how far this runner has moved the clock
};
