#pragma once

#include <functional>
#include <string>
#include <vector>

#include "desktop/RoundScript.h"
#include "engine/base/Geometry.h"

namespace engine {
class Node;
} // namespace engine

// Plays a round script on the running engine: touches and keys go into the input queue as
// the platform's would, the frames run through the runner's hook, shots are written to the
// output folder. A command that cannot be played (a point off the screen) is reported with
// its line number and skipped; the round goes on.
//
// Touch points are design units, or distances from the visible area's edges (see
// RoundScript); a distance from the top counts from below the advert banner's strip while
// the banner shows (Hooks::topInset), as the pages' controls do. Each point is taken to the
// screen pixel it falls on (through the director's design resolution and viewport) and
// back, as a finger on that pixel would report it; a point whose pixel is off the frame is
// refused, except by `up`, which lifts the finger at the nearest pixel of the frame's edge.
// After `within <name>` the plain numbers are points in the space of the first node of that
// name that is shown (itself and all its parents visible), searched depth first from the
// running scene at each touch line; while none is shown the line says so and its plain
// numbers are design units.
//
//   RoundPlayer player(hooks, "out");
//   player.play(script);                 // false when the program ended during the round
//   ContactSheet::write(player.getShotPaths(), ...);
//
// Main thread only; the engine is up and a scene runs.
class RoundPlayer {
public:
    static constexpr float kFrameSec = 1.0f / 60.0f;
    static constexpr int kFingerId = 0;

    struct Hooks {
        // Runs one frame; returns the seconds it covered, or a negative number when the
        // program is over (the window closed, the director ended).
        std::function<float()> stepFrame;
        // Writes the frame drawn last to `path`; false when it could not.
        std::function<bool(const std::string& path)> saveFrame;
        // The answer to the next yes/no question the game asks.
        std::function<void(bool yes)> queueAnswer;
        // One line for the person running the round (skipped commands, shots written).
        std::function<void(const std::string& line)> report;
        // Design units the top of the screen is taken by (the banner's strip); may be empty.
        std::function<float()> topInset;
    };

    // The top inset of a round played with the desktop Java side: the banner's strip and the
    // gap the page base leaves under it, while the banner shows.
    [[nodiscard]] static std::function<float()> bannerInset(const class JavaSideStandIn& javaSide);
    // The visible area a round's edge distances count from.
    [[nodiscard]] engine::Rect roundArea() const;

    RoundPlayer(Hooks hooks, std::string outFolder);

    // Plays every command in order. False when the program ended before the last command
    // began (ending during the last one is a round played to its end).
    bool play(const RoundScript& script);

    // The files written by shot commands, in the order of their first shot (a name shot
    // again is overwritten, not listed twice).
    [[nodiscard]] const std::vector<std::string>& getShotPaths() const { return m_shotPaths; }
    // False once a shot could not be written.
    [[nodiscard]] bool haveAllShotsBeenWritten() const { return m_shotsOk; }
    // Shots that could not be written (only the first is reported as it happens).
    [[nodiscard]] int getFailedShotCount() const { return m_failedShots; }

    // `design` as the finger on its screen pixel reports it; false when the pixel is off
    // the frame.
    [[nodiscard]] static bool toTouchLocation(const engine::Vec2& design, engine::Vec2& out);
    // `design` moved onto the frame's nearest pixel, as toTouchLocation reports it.
    [[nodiscard]] static engine::Vec2 edgeLocation(const engine::Vec2& design);

private:
    // One command; false when the program is over.
    bool playCommand(const RoundScript::Command& command);
    // Runs one frame: the seconds it covered, or a negative number once the program is over.
    float nextFrame();
    bool runFrame();
    bool runFor(float seconds);
    bool waitForScene(float seconds, int line);
    bool tap(const engine::Vec2& at);
    bool drag(const engine::Vec2& from, const engine::Vec2& to, float seconds);
    bool pressKey(bool back);
    void shoot(const std::string& name);
    void report(int line, const std::string& message);
    // The written point of a touch line in design units, through the `within` node when one
    // is set (`line` names the command in a report when the node is not on the screen).
    [[nodiscard]] engine::Vec2 locate(const engine::Vec2& value, RoundScript::Edge x,
                                      RoundScript::Edge y, const engine::Rect& visible, int line);
    // The first shown node named `name`, depth first from `node`; null when there is none.
    [[nodiscard]] static engine::Node* findShownNode(engine::Node* node, const std::string& name);

    Hooks m_hooks;
    std::string m_outFolder;
    std::vector<std::string> m_shotPaths;
    bool m_shotsOk = true;
    int m_failedShots = 0;
    bool m_over = false;        // the program ended; no more frames
    std::string m_within;       // the node whose space plain numbers are in; empty: design units
};
