/*
 * Derives an entry's animation time and completion from its unwrapped track time, through a
 * pointer to an animation that must outlive the entry.
 */
#include "skeleton/TrackEntry.h"

#include "skeleton/Animation.h"

namespace skeleton {

TrackEntry::TrackEntry(const Animation& animation, int trackIndex, bool loop)
    : m_animation(&animation), m_trackIndex(trackIndex), m_loop(loop)
{}

float TrackEntry::getAnimationTime() const
{
    return m_animation->toAnimationTime(m_trackTime, m_loop);
}

bool TrackEntry::isComplete() const
{
    return m_trackTime >= m_animation->getDuration();
}

} // namespace skeleton
