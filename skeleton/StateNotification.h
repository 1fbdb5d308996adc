#pragma once

#include <functional>

namespace skeleton {

class AnimationState;
class TrackEntry;
struct Event;

// What happened to a track entry. Start is 0, as the glue's callers expect.
enum class StateEventType {
    Start = 0, // the entry became its track's current entry
    Interrupt, // another entry replaced it (it may still be mixing out)
    End,       // it left the track (replaced after its mix, or cleared); Dispose follows
    Complete,  // it reached its end (each loop, for looping entries)
    Dispose,   // it is freed after this notification; drop every pointer to it
    Event,     // one of its animation's event keys was passed
};

struct StateNotification {
    StateEventType type = StateEventType::Start;
    int trackIndex = 0;
    TrackEntry* entry = nullptr;
    const Event* event = nullptr; // Event notifications only
    int loopCount = 0;            // Complete: loops finished so far; Event: loops before the key
};

// Called on the state's thread after the state has finished its own work, so it may set,
// queue or clear animations; those notifications follow in the same round.
using StateListener = std::function<void(AnimationState& state, const StateNotification& what)>;

} // namespace skeleton
