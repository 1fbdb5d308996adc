/*
 * Plays animations on numbered tracks and blends them into a skeleton's pose. update moves the
 * clocks, starts queued entries and finishes mixes; apply then poses the skeleton from the lowest
 * track up, without moving the clocks. A track holds its current entry, which links forward to
 * queued entries through m_next and back to those being mixed out through m_mixingFrom. What
 * happens to entries is collected in m_pending and handed to listeners by drain, which does
 * nothing while m_draining is set, so no listener runs while update or clearTracks walks the
 * tracks.
 */
#include "skeleton/AnimationState.h"

#include "skeleton/AnimationStateData.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

namespace skeleton {

namespace {

// Whole loops of `duration` in `time`, kept within int range.
int loopsIn(float time, float duration)
{
    if (duration <= 0.0f || time <= 0.0f) return 0;
    const float loops = std::floor(time / duration);
    // The cap is tested before the cast, because converting a float that int cannot hold is
    // undefined. A time of 5 with duration 2 gives 2.
    return loops >= 2.0e9f ? 2000000000 : static_cast<int>(loops);
}

// How far an entry has mixed in from what it replaced: 0..1.
float mixPercent(const TrackEntry& entry)
{
    // Nothing to mix from, or no mix duration, counts as fully mixed in, which also avoids
    // dividing by zero. A time of 0.1 in a mix of 0.4 gives 0.25.
    if (!entry.getMixingFrom() || entry.getMixDuration() <= 0.0f) return 1.0f;
    return std::min(1.0f, entry.getMixTime() / entry.getMixDuration());
}

} // namespace

AnimationState::AnimationState(const AnimationStateData& data)
    : m_data(data), m_emptyAnimation("<empty>", {})
{}

AnimationState::~AnimationState() = default;

// ------------------------------------------------------------------------------------------
// Time

void AnimationState::update(float delta)
{
    const float scaled = delta * m_timeScale;
    // Listeners run after every track has moved, not in the middle of it.
    const bool wasDraining = m_draining;
    m_draining = true;
    for (size_t i = 0; i < m_tracks.size(); ++i)
        advanceTrack(i, scaled);
    m_draining = wasDraining;
    drain();
}

void AnimationState::advanceTrack(size_t track, float delta)
{
    EntryPtr current = m_tracks[track];
    if (!current) return;

    // Entries mixing out keep playing; a mix that completed last time is over now.
    finishMixes(*current);
    for (TrackEntry* from = current->getMixingFrom(); from; from = from->getMixingFrom()) {
        from->m_trackTime += delta * from->m_timeScale;
    }
    // Mix time grows by the size of the step, without the entries' own time scales, so a mix also
    // finishes when playing backwards.
    for (TrackEntry* to = current.get(); to->getMixingFrom(); to = to->getMixingFrom()) {
        to->m_mixTime += std::fabs(delta);
    }

    float entryDelta = delta * current->m_timeScale;
    // What is left of the step after the delay is played at once: a delay of 0.05 and a step of
    // 0.2 start the entry at 0.15.
    if (current->m_delay > 0.0f) {
        current->m_delay -= entryDelta;
        if (current->m_delay > 0.0f) return;
        entryDelta = -current->m_delay;
        current->m_delay = 0.0f;
    }

    float lastTime = current->m_trackTime;
    current->m_trackTime += entryDelta;

    // Hand over to queued entries whose start time has been reached (playing forwards).
    while (entryDelta >= 0.0f && current->m_next &&
           current->m_trackTime >= current->m_next->m_delay) {
        // For a queued entry m_delay is a time on the track of the entry before it. With m_delay 1
        // and time scales of 1, a step to 1.15 reports the old entry's events up to 1 and starts
        // the next at 0.15. The loop repeats, so one long step can pass through several short
        // entries.
        EntryPtr next = current->m_next;
        // The max keeps the span from running backwards when the start time had already passed
        // before this step.
        reportTimePassed(current, lastTime, std::max(lastTime, next->m_delay));
        const float overshoot = current->m_timeScale != 0.0f
                                    ? (current->m_trackTime - next->m_delay) / current->m_timeScale
                                    : 0.0f;
        // Cut before setCurrent links next back to this entry, or the two would own each other.
        current->m_next.reset();
        next->m_delay = 0.0f;
        next->m_trackTime = overshoot * next->m_timeScale;
        setCurrent(static_cast<int>(track), next, true);
        // Set after setCurrent, which puts the mix time back to 0.
        next->m_mixTime = std::fabs(overshoot);
        current = next;
        lastTime = 0.0f;
    }
    reportTimePassed(current, lastTime, current->m_trackTime);

    // A track is not cleared while its entry is still mixing. After setEmptyAnimation, where the
    // end equals the mix duration, this lets the fade reach its last step; the next update ends
    // the mix and then clears the track.
    if (current->m_trackTime >= current->m_trackEnd && !current->m_mixingFrom) {
        clearTrack(static_cast<int>(track));
    }
}

// Looks from the newest entry down and cuts the chain at the first finished mix. All that lies
// beyond it ends too, since a fully mixed entry leaves it no weight.
void AnimationState::finishMixes(TrackEntry& current)
{
    for (TrackEntry* to = &current; to->m_mixingFrom; to = to->m_mixingFrom.get()) {
        if (to->m_mixTime >= to->m_mixDuration) {
            EntryPtr from = std::move(to->m_mixingFrom);
            to->m_mixingFrom.reset();
            endChain(from);
            return;
        }
    }
}

// Queues the event keys passed and the completion of a loop or of the animation.
void AnimationState::reportTimePassed(const EntryPtr& entry, float lastTime, float time)
{
    // Only an entry's first report includes its starting time, so that a key at time 0 is not
    // missed.
    const bool first = !entry->m_advanced;
    entry->m_advanced = true;
    const Animation& animation = *entry->m_animation;
    const float duration = animation.getDuration();

    m_firedEvents.clear();
    animation.collectEvents(lastTime, time, entry->m_loop, first, m_firedEvents);
    const int loops = loopsIn(time, duration);
    for (const Event* event : m_firedEvents)
        notify(StateEventType::Event, entry, event, loops);

    bool complete = false;
    int loopCount = 1;
    if (duration <= 0.0f) {
        complete = first;
    } else if (entry->m_loop) {
        const float lastLoop = std::floor(lastTime / duration);
        const float loop = std::floor(time / duration);
        // With duration 2, going from 3.9 to 4.1 changes the loop from 1 to 2 and reports one
        // Complete with count 2. Going back from 4.1 to 3.9 reports the same count, because the
        // later time is used.
        complete = loop != lastLoop;
        loopCount = loopsIn(std::max(time, lastTime), duration);
    } else {
        complete = lastTime < duration && time >= duration;
    }
    if (complete) notify(StateEventType::Complete, entry, nullptr, loopCount);
}

// ------------------------------------------------------------------------------------------
// Posing

bool AnimationState::apply(Skeleton& skeleton)
{
    bool applied = false;
    const bool wasDraining = m_draining;
    m_draining = true;
    m_lowerTimelines.clear();
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        const EntryPtr& current = m_tracks[i];
        // An entry added to an empty track with a delay is already current, but must not pose
        // until the delay has run out.
        if (!current || current->m_delay > 0.0f) continue;
        applyTrack(skeleton, i);
        applied = true;
    }
    m_draining = wasDraining;
    drain();
    return applied;
}

void AnimationState::applyTrack(Skeleton& skeleton, size_t track)
{
    TrackEntry& current = *m_tracks[track];
    // The base: lower tracks' result for what they keyed, the setup pose for the rest.
    m_base.captureSetup(skeleton.getData());
    m_base.setLowestLayer(track == 0);
    for (const Timeline* lower : m_lowerTimelines) {
        m_base.takeFromSkeleton(skeleton, lower->getKind(), lower->getTargetIndex());
    }

    // The newest entry first, then what it mixes from; weights share 1 down the chain.
    m_chain.clear();
    m_weights.clear();
    // For a chain of three, with the newest mixed in 0.25 and the next 0.5, the weights are 0.25,
    // 0.375 and 0.375. The oldest has nothing to mix from, so its mix is 1 and it takes all that
    // remains.
    float remaining = 1.0f;
    for (TrackEntry* entry = &current; entry; entry = entry->getMixingFrom()) {
        const float mix = mixPercent(*entry);
        m_chain.push_back(entry);
        m_weights.push_back(remaining * mix);
        remaining *= 1.0f - mix;
    }

    // Oldest first: the first entry to write a value sets it, later ones add to it.
    m_written.clear();
    for (size_t k = m_chain.size(); k-- > 0;) {
        const TrackEntry& entry = *m_chain[k];
        const float time = entry.getAnimationTime();
        // Only the part written by older entries is searched: it is sorted, while what this entry
        // pushes is not until the sort below. Two timelines of one entry on the same property
        // therefore both use Set.
        const size_t writtenBefore = m_written.size();
        for (const Timeline& timeline : entry.m_animation->getTimelines()) {
            switch (timeline.getKind()) {
            case TimelineKind::Event:
                continue;
            case TimelineKind::Attachment:
            case TimelineKind::DrawOrder:
                // Pictures and order are not blended: the newest entry decides them.
                if (k == 0) timeline.apply(skeleton, time, 1.0f, MixMode::Set, m_base);
                continue;
            case TimelineKind::Rotate:
            case TimelineKind::Translate:
            case TimelineKind::Scale:
            case TimelineKind::Shear:
            case TimelineKind::Color:
            case TimelineKind::TwoColor:
            case TimelineKind::Deform:
            case TimelineKind::IkConstraint:
            case TimelineKind::TransformConstraint:
            case TimelineKind::PathPosition:
            case TimelineKind::PathSpacing:
            case TimelineKind::PathMix:
                break;
            }
            const uint32_t property = timeline.getPropertyId();
            const bool seen = std::binary_search(
                m_written.begin(), m_written.begin() + static_cast<long>(writtenBefore), property);
            timeline.apply(skeleton, time, m_weights[k], seen ? MixMode::Add : MixMode::Set,
                           m_base);
            m_written.push_back(property);
            m_lowerTimelines.push_back(&timeline);
        }
        std::sort(m_written.begin(), m_written.end());
    }
    current.m_applied = true;
}

// ------------------------------------------------------------------------------------------
// Tracks

TrackEntry* AnimationState::setAnimation(int track, const std::string& name, bool loop)
{
    return setAnimation(track, m_data.getSkeletonData().findAnimation(name), loop);
}

TrackEntry* AnimationState::setAnimation(int track, const Animation* animation, bool loop)
{
    if (track < 0 || !animation) return nullptr;
    EntryPtr& slot = trackSlot(track);
    EntryPtr current = slot;
    bool interrupt = true;
    if (current) {
        disposeQueue(*current);
        if (!current->m_applied) {
            // Never shown: drop it and mix from what it was mixing from.
            slot = current->m_mixingFrom;
            current->m_mixingFrom.reset();
            notify(StateEventType::Interrupt, current);
            notifyEnd(current);
            current = slot;
            // The entry underneath had its Interrupt when this one replaced it. If A was shown and
            // B and C are then set with no apply between, B gets Interrupt, End and Dispose, and C
            // mixes from A.
            interrupt = false;
        }
    }
    EntryPtr entry = makeEntry(track, *animation, loop, current.get());
    setCurrent(track, entry, interrupt);
    drain();
    // The caller gets a pointer without ownership, so it must not be used after the entry's
    // Dispose.
    return entry.get();
}

TrackEntry* AnimationState::addAnimation(int track, const std::string& name, bool loop, float delay)
{
    return addAnimation(track, m_data.getSkeletonData().findAnimation(name), loop, delay);
}

TrackEntry* AnimationState::addAnimation(int track, const Animation* animation, bool loop,
                                         float delay)
{
    if (track < 0 || !animation) return nullptr;
    return queueEntry(track, *animation, loop, delay, nullptr);
}

TrackEntry* AnimationState::setEmptyAnimation(int track, float mixDuration)
{
    TrackEntry* entry = setAnimation(track, &m_emptyAnimation, false);
    if (!entry) return nullptr;
    entry->m_mixDuration = mixDuration;
    entry->m_trackEnd = mixDuration;
    return entry;
}

TrackEntry* AnimationState::addEmptyAnimation(int track, float mixDuration, float delay)
{
    if (track < 0) return nullptr;
    // The mix duration goes in with the call because a delay of 0 or less is worked out from it.
    TrackEntry* entry = queueEntry(track, m_emptyAnimation, false, delay, &mixDuration);
    if (entry) entry->m_trackEnd = mixDuration;
    return entry;
}

TrackEntry* AnimationState::queueEntry(int track, const Animation& animation, bool loop,
                                       float delay, const float* mixDuration)
{
    EntryPtr& slot = trackSlot(track);
    TrackEntry* last = slot.get();
    while (last && last->m_next)
        last = last->m_next.get();

    EntryPtr entry = makeEntry(track, animation, loop, last);
    if (mixDuration) entry->m_mixDuration = *mixDuration;
    if (!last) {
        setCurrent(track, entry, true);
    } else {
        last->m_next = entry;
        // Zero or less counts from the end of the entry before, less the mix. With duration 2, mix
        // 0.25 and delay 0, a single play still within its length gives 1.75; a loop now at 5 ends
        // its round at 6 and gives 5.75.
        if (delay <= 0.0f) {
            const float duration = last->m_animation->getDuration();
            if (duration > 0.0f) {
                const float end = last->m_loop
                                      ? duration * (1.0f + std::floor(last->m_trackTime / duration))
                                      : std::max(duration, last->m_trackTime);
                delay += end - entry->m_mixDuration;
            } else {
                delay = last->m_trackTime;
            }
        }
    }
    entry->m_delay = delay;
    TrackEntry* result = entry.get();
    drain();
    return result;
}

// Empties the slot before anything is delivered. Queued entries get Dispose first, then the
// current entry and what it mixes from get End and Dispose. No skeleton is touched, so the last
// pose stays.
void AnimationState::clearTrack(int track)
{
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size()) return;
    EntryPtr current = std::move(m_tracks[static_cast<size_t>(track)]);
    m_tracks[static_cast<size_t>(track)].reset();
    if (!current) return;
    disposeQueue(*current);
    endChain(current);
    drain();
}

void AnimationState::clearTracks()
{
    const bool wasDraining = m_draining;
    m_draining = true; // deliver once, after every track is cleared
    for (size_t i = 0; i < m_tracks.size(); ++i)
        clearTrack(static_cast<int>(i));
    m_tracks.clear();
    m_draining = wasDraining;
    drain();
}

TrackEntry* AnimationState::getCurrent(int track) const
{
    if (track < 0 || static_cast<size_t>(track) >= m_tracks.size()) return nullptr;
    return m_tracks[static_cast<size_t>(track)].get();
}

AnimationState::EntryPtr AnimationState::makeEntry(int track, const Animation& animation, bool loop,
                                                   const TrackEntry* last)
{
    auto entry = std::make_shared<TrackEntry>(animation, track, loop);
    entry->m_mixDuration = last ? m_data.getMix(last->m_animation, &animation) : 0.0f;
    return entry;
}

// Growing the vector can move the slots, so a reference from an earlier call must not be used
// after a higher track is asked for.
AnimationState::EntryPtr& AnimationState::trackSlot(int track)
{
    if (static_cast<size_t>(track) >= m_tracks.size())
        m_tracks.resize(static_cast<size_t>(track) + 1);
    return m_tracks[static_cast<size_t>(track)];
}

void AnimationState::setCurrent(int track, const EntryPtr& entry, bool interrupt)
{
    EntryPtr& slot = trackSlot(track);
    EntryPtr from = slot;
    slot = entry;
    if (from) {
        if (interrupt) notify(StateEventType::Interrupt, from);
        entry->m_mixingFrom = from;
        entry->m_mixTime = 0.0f;
    }
    notify(StateEventType::Start, entry);
}

// Queued entries that never started only get Dispose.
void AnimationState::disposeQueue(TrackEntry& entry)
{
    EntryPtr next = std::move(entry.m_next);
    entry.m_next.reset();
    while (next) {
        notify(StateEventType::Dispose, next);
        EntryPtr after = std::move(next->m_next);
        next->m_next.reset();
        next = std::move(after);
    }
}

// Ends an entry and everything it was mixing from.
void AnimationState::endChain(const EntryPtr& first)
{
    EntryPtr entry = first;
    while (entry) {
        notifyEnd(entry);
        EntryPtr from = std::move(entry->m_mixingFrom);
        entry->m_mixingFrom.reset();
        entry = std::move(from);
    }
}

// ------------------------------------------------------------------------------------------
// Notifications

void AnimationState::notify(StateEventType type, const EntryPtr& entry, const Event* event,
                            int loopCount)
{
    Pending pending;
    pending.what.type = type;
    pending.what.trackIndex = entry->m_trackIndex;
    pending.what.entry = entry.get();
    pending.what.event = event;
    pending.what.loopCount = loopCount;
    // This shared pointer keeps the entry alive until its listeners have run, even if the track
    // has let go of it; the plain pointer in what.entry would not.
    pending.entry = entry;
    m_pending.push_back(std::move(pending));
}

void AnimationState::notifyEnd(const EntryPtr& entry)
{
    notify(StateEventType::End, entry);
    notify(StateEventType::Dispose, entry);
}

void AnimationState::drain()
{
    // A listener that calls setAnimation comes back here and returns at once; the loop already
    // running delivers what it queued.
    if (m_draining) return;
    m_draining = true;
    // Listeners may queue more notifications; they are delivered in this same round.
    for (size_t i = 0; i < m_pending.size(); ++i) {
        // Copied, because a listener can make m_pending grow and move; the listener is copied too,
        // so it can be replaced while it runs.
        const Pending pending = m_pending[i];
        if (pending.entry->m_listener) {
            const StateListener listener = pending.entry->m_listener;
            listener(*this, pending.what);
        }
        if (m_listener) {
            const StateListener listener = m_listener;
            listener(*this, pending.what);
        }
    }
    m_pending.clear();
    m_draining = false;
}

} // namespace skeleton
