/*
 * Plays a nested layout's animation when a parent timeline reaches the keyframe.
 * startInnerAnimation ends the earlier copy, settles the frame range, then runs a fresh clone of
 * the nested timeline on the node. The clone is kept in m_started, which stopStarted and the
 * destructor give up. A cloned keyframe begins with no started copy.
 */
#include "framework/layout/KTInnerActionFrame.h"

#include <new>

#include "engine/scene/Node.h"
#include "framework/layout/KTActionTimeline.h"

KTInnerActionFrame* KTInnerActionFrame::create()
{
    auto* frame = new (std::nothrow) KTInnerActionFrame();
    if (!frame) return nullptr;
    frame->autorelease();
    return frame;
}

engine::TimelineFrame* KTInnerActionFrame::clone() const
{
    KTInnerActionFrame* frame = create();
    if (frame) copyInnerInto(*frame);
    return frame;
}

KTInnerActionFrame::~KTInnerActionFrame()
{
    if (m_started) m_started->release();
}

// The copy started on an earlier pass, if it still runs (a stopped action forgets its
// target, so a target means a live layout running it).
void KTInnerActionFrame::stopStarted()
{
    if (!m_started) return;
    if (engine::Node* target = m_started->getTarget()) target->stopAction(m_started);
    m_started->release();
    m_started = nullptr;
}

void KTInnerActionFrame::startInnerAnimation(engine::Node* node, engine::ActionTimeline& owner)
{
    // Done before the checks below, so a pass that plays nothing still ends the earlier copy.
    stopStarted();
    KTActionTimeline* nested = nullptr;
    if (!KTActionTimeline::resolveNestedLayout(node, &nested) || !nested) return;

    // Find the range before anything runs: an unknown name plays nothing.
    int start = getStartFrameIndex();
    int end = getEndFrameIndex();
    if (isAnimationNameUsed()) {
        if (getAnimationName() == kAllAnimationName) {
            start = 0;
            end = nested->getDuration();
        } else {
            engine::ActionTimeline::Range range;
            // Single-frame mode returns before the range is used, so an unknown name stops only
            // the playing modes.
            if (getPlayMode() != PlayMode::SingleFrame && !nested->getAnimationInfo(getAnimationName(), range)) return;
            start = range.start;
            end = range.end;
        }
    }

    KTActionTimeline* play = nested->clone();
    if (!play) return;
    play->setTag(kTagLayoutTimeline);
    node->runAction(play);
    // The extra reference keeps the pointer valid after the action ends, so stopStarted can still
    // ask for its target.
    play->retain();
    m_started = play;
    if (getPlayMode() == PlayMode::SingleFrame) {
        play->gotoFrameAndPause(getSingleFrameIndex());
        return;
    }
    end = limitEndToParent(start, end, getFrameIndex(), owner.getDuration());
    play->gotoFrameAndPlay(start, end, getPlayMode() == PlayMode::Loop);
}
