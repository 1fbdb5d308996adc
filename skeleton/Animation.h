#pragma once

#include "skeleton/Timeline.h"

#include <string>
#include <vector>

namespace skeleton {

class Skeleton;

// Where a partial application (weight below 1) mixes from.
enum class MixFrom { Setup, Current };

// A named set of timelines. The duration is the time of the last key of any timeline.
class Animation {
public:
    Animation(std::string name, std::vector<Timeline> timelines);

    [[nodiscard]] const std::string& getName() const { return m_name; }
    [[nodiscard]] float getDuration() const { return m_duration; }
    [[nodiscard]] const std::vector<Timeline>& getTimelines() const { return m_timelines; }

    // The time inside the animation for a play time: wrapped when looping, else held in
    // 0..duration (so playing backwards past the start rests on the first frame).
    [[nodiscard]] float toAnimationTime(float playTime, bool loop) const;

    // Poses the skeleton at play time `time`. Weight 1 sets every keyed value; less mixes
    // from the setup pose or from the current pose by that fraction. Attachments and draw
    // order switch at any weight. Fires no events. Local values only: call
    // Skeleton::updateWorldTransform afterwards.
    void apply(Skeleton& skeleton, float time, bool loop, float weight = 1.0f,
               MixFrom from = MixFrom::Setup) const;

    // Appends the event keys passed when play time goes from `lastTime` to `time`: forwards
    // the keys in (lastTime, time] (or [lastTime, time] with includeStart), backwards those
    // in [time, lastTime). Looping wraps; a key fires at most once per call, however many
    // loops the span covers.
    void collectEvents(float lastTime, float time, bool loop, bool includeStart,
                       std::vector<const Event*>& out) const;

    // The time of the first event key named `eventName` (and, when `stringValue` is given,
    // with that string value), in timeline `timelineIndex` or, for -1, in any timeline.
    // -1 when there is none.
    [[nodiscard]] float findEventTime(const std::string& eventName, const std::string* stringValue,
                                      int timelineIndex) const;

private:
    std::string m_name;
    std::vector<Timeline> m_timelines;
    float m_duration = 0.0f;
};

} // namespace skeleton
