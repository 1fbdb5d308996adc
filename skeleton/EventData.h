#pragma once

#include <string>

namespace skeleton {

// A named event of the skeleton with its default values.
struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    // A sound to play with the event ("audio"; empty: none), its volume 0..1 and its
    // balance -1 (left) .. 1 (right).
    std::string audioPath;
    float volume = 1.0f;
    float balance = 0.0f;
};

// One key of an animation's event timeline: the event, its time in the animation (seconds)
// and the values the key gives (the event's defaults unless the key overrides them).
struct Event {
    const EventData* data = nullptr;
    float time = 0.0f;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    float volume = 1.0f;
    float balance = 0.0f;
};

} // namespace skeleton
