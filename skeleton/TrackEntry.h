#pragma once

#include "skeleton/StateNotification.h"

#include <limits>
#include <memory>

namespace skeleton {

class Animation;

// One animation played on a track of an AnimationState. The state owns it; a pointer to it
// stays valid until its Dispose notification has been delivered.
class TrackEntry {
public:
    TrackEntry(const Animation& animation, int trackIndex, bool loop);

    [[nodiscard]] const Animation& getAnimation() const { return *m_animation; }
    [[nodiscard]] int getTrackIndex() const { return m_trackIndex; }

    [[nodiscard]] bool isLoop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    // Multiplies the state's time scale for this entry; 0 pauses it, negative plays backwards.
    [[nodiscard]] float getTimeScale() const { return m_timeScale; }
    void setTimeScale(float scale) { m_timeScale = scale; }

    // Seconds played on the track (not wrapped). Setting it seeks: the span jumped over
    // fires no events.
    [[nodiscard]] float getTrackTime() const { return m_trackTime; }
    void setTrackTime(float seconds) { m_trackTime = seconds; }
    // The time inside the animation (wrapped when looping, held in 0..duration otherwise).
    [[nodiscard]] float getAnimationTime() const;
    // True once the track time has reached the animation's duration.
    [[nodiscard]] bool isComplete() const;

    // Queued entries: seconds of the previous entry's track time after which this one starts.
    // The first entry of an empty track waits this long before it plays.
    [[nodiscard]] float getDelay() const { return m_delay; }
    void setDelay(float seconds) { m_delay = seconds; }
    // Seconds over which this entry mixes in from the one it replaced.
    [[nodiscard]] float getMixDuration() const { return m_mixDuration; }
    void setMixDuration(float seconds) { m_mixDuration = seconds; }
    [[nodiscard]] float getMixTime() const { return m_mixTime; }
    // Track time at which the entry leaves the track (the largest float: never).
    [[nodiscard]] float getTrackEnd() const { return m_trackEnd; }
    void setTrackEnd(float seconds) { m_trackEnd = seconds; }

    // The entry this one is mixing in from, and the one queued after it; null when none.
    [[nodiscard]] TrackEntry* getMixingFrom() const { return m_mixingFrom.get(); }
    [[nodiscard]] TrackEntry* getNext() const { return m_next.get(); }

    // Notified before the state's own listener.
    void setListener(StateListener listener) { m_listener = std::move(listener); }

private:
    friend class AnimationState;

    const Animation* m_animation;
    int m_trackIndex;
    bool m_loop;
    float m_timeScale = 1.0f;
    float m_trackTime = 0.0f;
    float m_delay = 0.0f;
    float m_mixDuration = 0.0f;
    float m_mixTime = 0.0f;
    float m_trackEnd = std::numeric_limits<float>::max();
    bool m_applied = false;  // posed the skeleton at least once
    bool m_advanced = false; // its time has moved at least once (keys at 0 have fired)
    std::shared_ptr<TrackEntry> m_mixingFrom;
    std::shared_ptr<TrackEntry> m_next;
    StateListener m_listener;
};

} // namespace skeleton
