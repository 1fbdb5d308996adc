/*
 * Keeps crossfade times in a map keyed by an ordered pair of animation pointers; the overload
 * taking names resolves both through the skeleton data and then stores through the pointer
 * overload.
 */
#include "skeleton/AnimationStateData.h"

#include "skeleton/SkeletonData.h"

namespace skeleton {

bool AnimationStateData::setMix(const std::string& fromName, const std::string& toName,
                                float seconds)
{
    const Animation* from = m_data.findAnimation(fromName);
    const Animation* to = m_data.findAnimation(toName);
    if (!from || !to) return false;
    setMix(from, to, seconds);
    return true;
}

void AnimationStateData::setMix(const Animation* from, const Animation* to, float seconds)
{
    // Indexing overwrites, so the last time set for a pair wins.
    m_mixes[std::make_pair(from, to)] = seconds;
}

float AnimationStateData::getMix(const Animation* from, const Animation* to) const
{
    auto found = m_mixes.find(std::make_pair(from, to));
    return found == m_mixes.end() ? m_defaultMix : found->second;
}

} // namespace skeleton
