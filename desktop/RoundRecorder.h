#pragma once

#include <string>
#include <vector>

#include "desktop/RoundScript.h"
#include "engine/base/Geometry.h"

// Writes what the player does in the window as a round script (see RoundScript.h), so the
// round can be replayed headless. The window tells it every touch and key as it queues them
// for the engine, every answer given to a question, and every frame that ran; the recorder
// keeps the time between them as waits, rounded to whole frames of 1/60 s.
//
// A press that stays within kTapSlop of where it went down and lasts at most kTapMaxSec is
// written as one `tap`; any other press as its `down`, `move`s and `up` with the waits
// between them, delivered frame by frame as the window delivered them. An answer is written
// before the input that caused its question (the last input before it), since a replay
// needs the answer queued before the question comes.
//
//   RoundRecorder recorder;
//   recorder.touchDown(p); recorder.frameRan(dt); recorder.touchUp(p);
//   recorder.save("round.txt");
class RoundRecorder {
public:
    static constexpr float kFrameSec = 1.0f / 60.0f;
    static constexpr float kTapMaxSec = 0.3f;    // a click held longer is a press
    static constexpr float kTapSlop = 6.0f;      // design units a click may wander

    // One frame of `seconds` ran (after the input told before it was delivered).
    void frameRan(float seconds);
    // Touch points in design units, as queued for the engine.
    void touchDown(const engine::Vec2& at);
    void touchMove(const engine::Vec2& at);
    void touchUp(const engine::Vec2& at);
    void keyPressed(RoundScript::Kind key);     // Back or Menu
    void answered(bool yes);

    // The script so far (a press still held is written as its events so far).
    [[nodiscard]] std::string getText() const;
    // Writes getText() to `path`; false (one diagnostic line) when it cannot.
    bool save(const std::string& path) const;
    // Whether a round can be saved to `path` (its folder exists and takes new files); else
    // false and `problem` says why. Nothing is written.
    [[nodiscard]] static bool canWriteTo(const std::string& path, std::string& problem);

private:
    struct Held {
        RoundScript::Command command;   // down, move, up or answer
        double atSec = 0.0;
    };

    void emit(const RoundScript::Command& command, double atSec, double replaySec, bool isInput);
    void flushPress();
    [[nodiscard]] bool pressIsTap() const;
    [[nodiscard]] static RoundScript::Command touch(RoundScript::Kind kind, const engine::Vec2& at);

    std::vector<std::string> m_lines;
    int m_lastInputLine = -1;        // index in m_lines of the last input command written
    std::vector<Held> m_press;       // the press being held, not yet written
    double m_timeSec = 0.0;          // recorded time: the frames that ran
    double m_replaySec = 0.0;        // how long the lines written so far take to replay
};
