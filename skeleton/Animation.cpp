/*
 * Turns a running play time into a time inside the animation, poses a skeleton with it, and finds
 * the event keys passed between two play times. The duration worked out in the constructor drives
 * both jobs, and a duration of 0 is handled apart so that nothing divides by it. Posing and event
 * collection are separate: apply reports no keys, and collectEvents touches no skeleton. Neither
 * remembers the previous play time, so the caller has to keep it.
 */
#include "skeleton/Animation.h"

#include "skeleton/PoseBase.h"
#include "skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>

namespace skeleton {

namespace {

// std::fmod keeps the sign of its first argument, so a negative remainder is lifted by one period:
// -0.5 with period 2 gives 1.5. The period must be above 0; the callers test the duration first.
float positiveModulo(float value, float period)
{
    float r = std::fmod(value, period);
    if (r < 0.0f) r += period;
    return r;
}

} // namespace

Animation::Animation(std::string name, std::vector<Timeline> timelines)
    : m_name(std::move(name)), m_timelines(std::move(timelines))
{
    // Starts from the member's initial 0, so an animation without timelines has duration 0. The
    // loop reads the member because the parameter has been moved from.
    for (const Timeline& timeline : m_timelines) {
        m_duration = std::max(m_duration, timeline.getLastTime());
    }
}

float Animation::toAnimationTime(float playTime, bool loop) const
{
    if (m_duration <= 0.0f) return 0.0f;
    // At exactly the duration, looping gives 0, the first frame, while the clamp below stays on
    // the last.
    if (loop) return positiveModulo(playTime, m_duration);
    return std::clamp(playTime, 0.0f, m_duration);
}

void Animation::apply(Skeleton& skeleton, float time, bool loop, float weight, MixFrom from) const
{
    PoseBase base;
    switch (from) {
    case MixFrom::Setup:
        base.captureSetup(skeleton.getData());
        break;
    case MixFrom::Current:
        base.captureCurrent(skeleton);
        break;
    }
    const float animationTime = toAnimationTime(time, loop);
    for (const Timeline& timeline : m_timelines) {
        timeline.apply(skeleton, animationTime, weight, MixMode::Set, base);
    }
}

void Animation::collectEvents(float lastTime, float time, bool loop, bool includeStart,
                              std::vector<const Event*>& out) const
{
    if (lastTime == time && !includeStart) return;
    const bool forwards = time >= lastTime;
    const float span = std::fabs(time - lastTime);
    const float duration = m_duration;

    // Each test says whether a key at animation time `t` lies in the span passed.
    auto inRange = [&](float t) {
        if (!loop || duration <= 0.0f) {
            // Clamping both ends keeps a finished animation quiet: from 3 to 4 with duration 2,
            // both become 2 and (2, 2] is empty.
            const float from = std::clamp(lastTime, 0.0f, duration);
            const float to = std::clamp(time, 0.0f, duration);
            if (forwards) return (includeStart ? t >= from : t > from) && t <= to;
            return t >= to && t < from;
        }
        if (span >= duration) return true;
        const float start = positiveModulo(lastTime, duration);
        if (forwards) {
            // With a span below one loop there is at most one wrap. For duration 2, going from 1.5
            // to 2.25 gives end 2.25: keys in (1.5, 2] are `first`, keys up to 0.25 are `wrapped`.
            const float end = start + span;
            const bool first =
                (includeStart ? t >= start : t > start) && t <= std::min(end, duration);
            const bool wrapped = end > duration && t <= end - duration;
            return first || wrapped;
        }
        // Backwards from 0.5 to -0.25 with duration 2, end is -0.25: keys in [0, 0.5) are `first`,
        // keys in [1.75, 2) are `wrapped`.
        const float end = start - span;
        const bool first = t >= std::max(end, 0.0f) && t < start;
        const bool wrapped = end < 0.0f && t >= end + duration && t < duration;
        return first || wrapped;
    };

    for (const Timeline& timeline : m_timelines) {
        if (timeline.getKind() != TimelineKind::Event) continue;
        const std::vector<Event>& events = timeline.getEvents();
        if (!loop || duration <= 0.0f || span >= duration) {
            for (const Event& event : events) {
                if (inRange(event.time)) out.push_back(&event);
            }
            continue;
        }
        // A wrapping span fires the keys after the start position first, then those from
        // the beginning of the next loop (or, backwards, the mirror of that).
        const float start = positiveModulo(lastTime, duration);
        if (forwards) {
            for (const Event& event : events) {
                if (event.time >= start && inRange(event.time)) out.push_back(&event);
            }
            for (const Event& event : events) {
                if (event.time < start && inRange(event.time)) out.push_back(&event);
            }
        } else {
            for (auto it = events.rbegin(); it != events.rend(); ++it) {
                if (it->time < start && inRange(it->time)) out.push_back(&*it);
            }
            for (auto it = events.rbegin(); it != events.rend(); ++it) {
                if (it->time >= start && inRange(it->time)) out.push_back(&*it);
            }
        }
    }
}

float Animation::findEventTime(const std::string& eventName, const std::string* stringValue,
                               int timelineIndex) const
{
    // The first match in timeline order wins, which need not be the earliest in time when several
    // event timelines hold the name.
    for (size_t i = 0; i < m_timelines.size(); ++i) {
        if (timelineIndex >= 0 && static_cast<size_t>(timelineIndex) != i) continue;
        const Timeline& timeline = m_timelines[i];
        if (timeline.getKind() != TimelineKind::Event) continue;
        for (const Event& event : timeline.getEvents()) {
            if (!event.data || event.data->name != eventName) continue;
            if (stringValue && event.stringValue != *stringValue) continue;
            return event.time;
        }
    }
    return -1.0f;
}

} // namespace skeleton
