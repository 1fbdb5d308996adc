/*
 * Holds the settings for playing a nested animation and calls the startInnerAnimation hook when
 * the playhead reaches the keyframe on a bound node; the base hook does nothing.
 */
#include "engine/action/InnerActionFrame.h"

#include <new>

namespace engine {

InnerActionFrame* InnerActionFrame::create()
{
    auto* frame = new (std::nothrow) InnerActionFrame();
    if (!frame) return nullptr;
    frame->autorelease();
    return frame;
}

InnerActionFrame::InnerActionFrame() : TimelineFrame(TimelineFrameKind::InnerAction)
{
    setTween(false);
}

TimelineFrame* InnerActionFrame::clone() const
{
    InnerActionFrame* frame = create();
    if (frame) copyInnerInto(*frame);
    return frame;
}

void InnerActionFrame::copyInnerInto(InnerActionFrame& other) const
{
    // The base frame's data is copied first, then the nested play settings.
    copyInto(other);
    other.m_playMode = m_playMode;
    other.m_singleFrameIndex = m_singleFrameIndex;
    other.m_startFrameIndex = m_startFrameIndex;
    other.m_endFrameIndex = m_endFrameIndex;
    other.m_animationName = m_animationName;
    other.m_animationNameUsed = m_animationNameUsed;
}

void InnerActionFrame::setAnimationName(const std::string& name)
{
    m_animationName = name;
    m_animationNameUsed = true;
}

int InnerActionFrame::limitEndToParent(int start, int end, int frameIndex, int parentDuration)
{
    if (end < start) end = start;
    // For a range 0..50 started at parent frame 30 of 60, 30 frames remain and the end becomes 30.
    // A keyframe beyond the parent's end gets a one-frame range.
    const int remaining = parentDuration - frameIndex;
    if (remaining < 0) return start;
    if (end - start > remaining) return start + remaining;
    return end;
}

void InnerActionFrame::onEnter(Node* node, ActionTimeline& owner, bool reached)
{
    // Entering without having reached the keyframe must not restart the nested animation.
    if (!node || !reached) return;
    startInnerAnimation(node, owner);
}

void InnerActionFrame::startInnerAnimation(Node* /*node*/, ActionTimeline& /*owner*/) {}

} // namespace engine
