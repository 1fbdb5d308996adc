#pragma once

#include "skeleton/Animation.h"
#include "skeleton/PoseBase.h"
#include "skeleton/StateNotification.h"
#include "skeleton/TrackEntry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skeleton {

class AnimationStateData;
class Skeleton;

// Plays animations on numbered tracks and poses a skeleton with them. Higher tracks are
// laid over lower ones. Setting an animation on a busy track crossfades from the old entry
// over the pair's mix duration (AnimationStateData); queued entries start when the current
// one has played their delay.
//
// Each frame: update(dt), apply(skeleton), skeleton.updateWorldTransform(). Notifications
// (start, interrupt, end, complete, event, dispose) are queued while the state works and
// delivered at the end of update, apply and of each call that changes tracks; a listener
// may change tracks safely. Main thread only (one owner).
//
// Mixing: an entry mixing in from others is a weighted average. With m = mixTime /
// mixDuration of the newest entry, it weighs m and everything it mixes from weighs 1 - m
// (shared the same way further down). Values an entry does not key count as the base: the
// lower tracks' result where they keyed the value, else the setup pose.
class AnimationState {
public:
    explicit AnimationState(const AnimationStateData& data);
    ~AnimationState(); // frees every entry without notifying
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    // Advances every track by `delta` seconds times the state's and each entry's time scale.
    void update(float delta);
    // Poses the skeleton's local values. False when no track has anything to apply.
    bool apply(Skeleton& skeleton);

    // Plays the animation now on the track, mixing from what it showed. Null (nothing
    // changes) for an unknown name or a negative track.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    TrackEntry* setAnimation(int track, const Animation* animation, bool loop);
    // Queues the animation after the track's last entry. A delay above 0 counts seconds of
    // that entry's track time; 0 or less means its end (the end of its current loop) plus
    // the delay, minus the mix duration, so the mix finishes at that end. On an empty track
    // it plays at once (after the delay, if positive).
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay);
    TrackEntry* addAnimation(int track, const Animation* animation, bool loop, float delay);
    // An empty animation mixes the track out to the base over `mixDuration`, then the track
    // is cleared.
    TrackEntry* setEmptyAnimation(int track, float mixDuration);
    TrackEntry* addEmptyAnimation(int track, float mixDuration, float delay);

    // Ends the track's entries (and drops its queue) at once, leaving the pose as it is.
    void clearTrack(int track);
    void clearTracks();

    // The track's current entry; null for an empty or unknown track.
    [[nodiscard]] TrackEntry* getCurrent(int track) const;
    // One more than the highest track index used since the last clearTracks().
    [[nodiscard]] size_t getTrackCount() const { return m_tracks.size(); }

    // Multiplies every track's speed; negative plays backwards.
    [[nodiscard]] float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale; }
    void setListener(StateListener listener) { m_listener = std::move(listener); }
    [[nodiscard]] const AnimationStateData& getData() const { return m_data; }

private:
    using EntryPtr = std::shared_ptr<TrackEntry>;
    struct Pending {
        StateNotification what;
        EntryPtr entry; // keeps the entry alive until it has been notified
    };

    EntryPtr makeEntry(int track, const Animation& animation, bool loop, const TrackEntry* last);
    TrackEntry* queueEntry(int track, const Animation& animation, bool loop, float delay,
                           const float* mixDuration);
    EntryPtr& trackSlot(int track);
    void setCurrent(int track, const EntryPtr& entry, bool interrupt);
    void advanceTrack(size_t track, float delta);
    void finishMixes(TrackEntry& current);
    void reportTimePassed(const EntryPtr& entry, float lastTime, float time);
    void applyTrack(Skeleton& skeleton, size_t track);
    void disposeQueue(TrackEntry& entry);
    void endChain(const EntryPtr& first);
    void notify(StateEventType type, const EntryPtr& entry, const Event* event = nullptr,
                int loopCount = 0);
    void notifyEnd(const EntryPtr& entry);
    void drain();

    const AnimationStateData& m_data;
    std::vector<EntryPtr> m_tracks;
    float m_timeScale = 1.0f;
    StateListener m_listener;
    std::vector<Pending> m_pending;
    bool m_draining = false;
    Animation m_emptyAnimation;
    // Scratch reused by apply().
    PoseBase m_base;
    std::vector<TrackEntry*> m_chain;
    std::vector<float> m_weights;
    std::vector<uint32_t> m_written;
    std::vector<const Timeline*> m_lowerTimelines; // values written by the tracks applied so far
    std::vector<const Event*> m_firedEvents;
};

} // namespace skeleton
