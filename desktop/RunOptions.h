#pragma once

#include <string>

// How the runner plays, from the environment:
//   DISPLAY / WAYLAND_DISPLAY   a window when one is set, else headless
//   KT_ROUND=<file>             the round script to play (headless: desktop/rounds/round.txt
//                               when not given; in a window: none, the player plays)
//   KT_RECORD=<file>            the window writes what the player does there as a round
//   KT_PLAY_SIZE=WxH            the headless frame size in pixels (540x960)
//   KT_PLAY_SECONDS=<s>         the window closes after s seconds, writing out/window.png
//   KT_DEMO=1                   the engine demo is the first scene instead of the game's
// A value that does not read is reported on one line and the default is kept.
struct RunOptions {
    static constexpr int kHeadlessWidth = 540;   // half a 1080 x 1920 phone: its shape, a quarter of the fill
    static constexpr int kHeadlessHeight = 960;
    static constexpr int kWindowWidth = 432;     // a phone-like window that fits a laptop screen
    static constexpr int kWindowHeight = 768;
    static constexpr int kLargestSide = 4096;
    static constexpr const char* kDefaultRound = "desktop/rounds/round.txt";
    static constexpr const char* kOutFolder = "out";
    static constexpr const char* kAlbumFolder = "out/album";

    bool hasDisplay = false;
    std::string roundPath;        // empty: no round
    bool roundWasGiven = false;   // KT_ROUND named it (a missing file is then an error)
    std::string recordPath;       // empty: no recording
    int headlessWidth = kHeadlessWidth;
    int headlessHeight = kHeadlessHeight;
    double closeAfterSec = 0.0;   // 0: the window stays open
    bool demoScene = false;       // start with the engine demo

    [[nodiscard]] static RunOptions fromEnvironment();

    // Recording and the timed close only work in a window.
    [[nodiscard]] bool needsWindow() const { return !recordPath.empty() || closeAfterSec > 0.0; }

    // "WxH" with whole sides of 1 .. kLargestSide; false leaves the outputs alone.
    [[nodiscard]] static bool parseFrameSize(const std::string& text, int& width, int& height);
    // The committed round: beside the working folder (the repository root, where `make play`
    // runs), else two folders above the program (build/<preset>/play); empty when neither has it.
    [[nodiscard]] static std::string findDefaultRound();
};
