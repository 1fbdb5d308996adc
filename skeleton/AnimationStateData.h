#pragma once

#include <map>
#include <string>
#include <utility>

namespace skeleton {

class Animation;
class SkeletonData;

// Mix (crossfade) durations between animations of one skeleton data: per ordered pair of
// animations, else the default. Set up on the main thread before the states using it run.
class AnimationStateData {
public:
    explicit AnimationStateData(const SkeletonData& data) : m_data(data) {}

    [[nodiscard]] const SkeletonData& getSkeletonData() const { return m_data; }

    [[nodiscard]] float getDefaultMix() const { return m_defaultMix; }
    void setDefaultMix(float seconds) { m_defaultMix = seconds; }
    // False (nothing set) when either name is unknown.
    bool setMix(const std::string& fromName, const std::string& toName, float seconds);
    void setMix(const Animation* from, const Animation* to, float seconds);
    // Seconds to mix from `from` into `to`; the default mix when no pair is set.
    [[nodiscard]] float getMix(const Animation* from, const Animation* to) const;

private:
    const SkeletonData& m_data;
    float m_defaultMix = 0.0f;
    std::map<std::pair<const Animation*, const Animation*>, float> m_mixes;
};

} // namespace skeleton
