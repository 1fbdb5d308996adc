#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/action/Action.h"

namespace engine {

class Node;
class Timeline;

// Keyframe animation of a node tree, run as an action on the tree's root: a set of tracks
// (Timeline), each driving one property of one node found by its action tag, with named
// frame ranges. Frames advance at 60 per second times the time speed.
//
//   auto* timeline = ActionTimeline::create();   // tracks and ranges added, or read
//   root->runAction(timeline);                    // binds the tracks to root's descendants
//   timeline->play("enter", false);               // or gotoFrameAndPlay / gotoFrameAndPause
//
// Binding (startWithTarget): the target's descendants are walked depth first in child
// order; a node whose action tag (by default an int in its user data) is not 0 binds every
// track with that tag. A track with no such node stays idle.
//
// Playing: the frame in which a play starts shows its first frame; the first step after it
// is not charged (as with interval actions). Reaching the range's end shows the end frame
// and calls the last-frame callback once; a looping play shows the end for one frame and
// goes on from the start (a pass of start..end lasts end - start + 1 frames), otherwise
// playing stops and the action is done. A range whose end is not after its start
// shows its start, calls the last-frame callback and stops even when asked to loop.
//
// Starting the action again after a play ended replays that range.
// Callbacks may stop the action or start another play; the step in progress then ends.
class ActionTimeline : public Action {
public:
    static constexpr float kFramesPerSecond = 60.0f;

    struct Range {
        int start = 0;
        int end = 0;
    };
    using LastFrameCallback = std::function<void()>;
    // The event keyframe's text and the node its track drives.
    using FrameEventCallback = std::function<void(const std::string& event, Node* node)>;

    static ActionTimeline* create();

    // Same duration, speed, copies of every track and every named range; unbound, not
    // playing, without callbacks (autoreleased).
    [[nodiscard]] virtual ActionTimeline* clone() const;

    // ---- tracks ----
    // Adds `timeline` (retained); false for null or a track already here.
    bool addTimeline(Timeline* timeline);
    bool removeTimeline(Timeline* timeline);
    void removeAllTimelines();
    [[nodiscard]] const std::vector<Timeline*>& getTimelines() const { return m_timelines; }
    // The tracks with this action tag, in order of addition.
    [[nodiscard]] std::vector<Timeline*> getTimelinesByTag(int tag) const;

    // ---- named ranges ----
    // Adds or replaces the range; false (nothing changes) for an empty name, a negative
    // start or an end before the start.
    bool addAnimationInfo(const std::string& name, int start, int end);
    void removeAnimationInfo(const std::string& name);
    [[nodiscard]] bool hasAnimationInfo(const std::string& name) const;
    // False when there is no such range.
    [[nodiscard]] bool getAnimationInfo(const std::string& name, Range& out) const;
    [[nodiscard]] const std::map<std::string, Range>& getAnimationInfos() const { return m_ranges; }

    // ---- timing ----
    // Frames; negative values are taken as 0.
    void setDuration(int frames) { m_duration = frames < 0 ? 0 : frames; }
    [[nodiscard]] int getDuration() const { return m_duration; }
    // A speed that is not above 0 (or not finite) is refused with a log line: the timeline
    // would never reach its end.
    bool setTimeSpeed(float speed);
    [[nodiscard]] float getTimeSpeed() const { return m_timeSpeed; }
    // Seconds that `frames` frames take at the current speed.
    [[nodiscard]] float framesToSeconds(int frames) const;

    // ---- playing ----
    // From `start` to the duration; the looping form as asked, the short form loops.
    void gotoFrameAndPlay(int start);
    void gotoFrameAndPlay(int start, bool loop);
    void gotoFrameAndPlay(int start, int end, bool loop);
    // The named range; false (nothing changes) for an unknown name.
    bool play(const std::string& name, bool loop);
    // Shows `frame` at once and stops playing.
    void gotoFrameAndPause(int frame);
    void pause() { m_playing = false; }
    void resume();
    [[nodiscard]] bool isPlaying() const { return m_playing; }
    [[nodiscard]] bool isLooping() const { return m_loop; }
    [[nodiscard]] int getCurrentFrame() const { return m_currentFrame; }
    [[nodiscard]] int getStartFrame() const { return m_startFrame; }
    [[nodiscard]] int getEndFrame() const { return m_endFrame; }
    // Frames played since the current play (or loop pass) began.
    [[nodiscard]] double getPlayedFrames() const { return m_frameTime - m_startFrame; }

    void setLastFrameCallback(LastFrameCallback callback) { m_lastFrameCallback = std::move(callback); }
    void clearLastFrameCallback() { m_lastFrameCallback = nullptr; }
    void setFrameEventCallback(FrameEventCallback callback) { m_frameEventCallback = std::move(callback); }
    void clearFrameEventCallback() { m_frameEventCallback = nullptr; }

    // Called by event keyframes.
    void emitFrameEvent(const std::string& event, Node* node);
    // Changes whenever a play starts, pauses at a frame or the action starts or stops;
    // keyframe code uses it to notice that a callback changed the play.
    [[nodiscard]] unsigned getPlaySerial() const { return m_playSerial; }

    // ---- action ----
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    // True once a play that does not loop has shown its last frame.
    [[nodiscard]] bool isDone() const override;

    ~ActionTimeline() override;

protected:
    ActionTimeline() = default;

    // Copies duration, speed, tracks (cloned) and ranges into `other`.
    void copyInto(ActionTimeline& other) const;
    // The tag that binds `node`'s tracks; 0 for none. By default an int (or 64-bit int) held
    // in the node's user data.
    [[nodiscard]] virtual int actionTagOf(const Node* node) const;
    // Whether the binding walk looks into `node`'s children; true by default.
    [[nodiscard]] virtual bool shouldSearchChildren(const Node* node) const;
    // Binds the tracks to the nodes under `root` (see the class note); startWithTarget calls
    // it with the target.
    virtual void bindTracks(Node* root);
    // Every track drives `node`.
    void bindAllTracksTo(Node* node);
    void unbindTracks();
    // The whole timeline moves to `frame`.
    void stepToFrame(int frame, bool continuous, int previousFrame);

private:
    void bindWalk(Node* node);
    void startPlay(int start, int end, bool loop);
    // Calls the last-frame callback and stops a play that does not loop; false when the
    // play does not go on (stopped, or changed by the callback).
    bool finishPass();
    // Shows the end frame and ends the pass; false when the play does not go on.
    bool reachEnd(int previousFrame);
    // A looping play starts its next pass `over` frames in.
    void wrapToStart(double over);

    std::vector<Timeline*> m_timelines; // retained
    std::map<std::string, Range> m_ranges;
    int m_duration = 0;          // frames
    float m_timeSpeed = 1.0f;
    double m_frameTime = 0.0;    // playhead in frames (fractional)
    int m_currentFrame = 0;
    int m_startFrame = 0;
    int m_endFrame = 0;
    bool m_loop = false;
    bool m_playing = false;
    bool m_firstStep = false;    // the next step only settles, it does not advance
    bool m_finished = false;     // a play that does not loop reached its end
    bool m_passEnded = false;    // this pass has shown its end frame
    unsigned m_playSerial = 0;
    LastFrameCallback m_lastFrameCallback;
    FrameEventCallback m_frameEventCallback;
};

} // namespace engine
