#pragma once

#include <string>

#include "engine/action/TimelineFrame.h"

namespace engine {

// A keyframe that starts the animation of a nested scene part (a node that carries its own
// timeline). The engine keeps what to play; a subclass that knows where the nested timeline
// lives overrides startInnerAnimation() to play it.
class InnerActionFrame : public TimelineFrame {
public:
    enum class PlayMode {
        Loop,        // the range repeats
        NoLoop,      // the range plays once
        SingleFrame, // the nested timeline shows one frame and pauses
    };

    static InnerActionFrame* create();
    [[nodiscard]] TimelineFrame* clone() const override;

    void setPlayMode(PlayMode mode) { m_playMode = mode; }
    [[nodiscard]] PlayMode getPlayMode() const { return m_playMode; }
    void setSingleFrameIndex(int index) { m_singleFrameIndex = index < 0 ? 0 : index; }
    [[nodiscard]] int getSingleFrameIndex() const { return m_singleFrameIndex; }
    // The nested range by frames, used when no animation name is set.
    void setStartFrameIndex(int index) { m_startFrameIndex = index < 0 ? 0 : index; }
    [[nodiscard]] int getStartFrameIndex() const { return m_startFrameIndex; }
    void setEndFrameIndex(int index) { m_endFrameIndex = index < 0 ? 0 : index; }
    [[nodiscard]] int getEndFrameIndex() const { return m_endFrameIndex; }
    // The nested range by name; setting a name makes it the one used.
    void setAnimationName(const std::string& name);
    [[nodiscard]] const std::string& getAnimationName() const { return m_animationName; }
    void setAnimationNameUsed(bool used) { m_animationNameUsed = used; }
    [[nodiscard]] bool isAnimationNameUsed() const { return m_animationNameUsed; }

    // The end of a nested range [start, end] started at parent frame `frameIndex`, cut so the
    // nested animation ends no later than the parent's last frame `parentDuration`.
    [[nodiscard]] static int limitEndToParent(int start, int end, int frameIndex, int parentDuration);

    // Calls startInnerAnimation when the playhead reaches the keyframe.
    void onEnter(Node* node, ActionTimeline& owner, bool reached) override;

protected:
    InnerActionFrame();
    void copyInnerInto(InnerActionFrame& other) const;
    // Plays the nested animation of `node`; nothing by default (the engine's nodes carry no
    // nested timelines).
    virtual void startInnerAnimation(Node* node, ActionTimeline& owner);

private:
    PlayMode m_playMode = PlayMode::Loop;
    int m_singleFrameIndex = 0;
    int m_startFrameIndex = 0;
    int m_endFrameIndex = 0;
    std::string m_animationName;
    bool m_animationNameUsed = false;
};

} // namespace engine
