// Playing the layout's timeline: every play runs a clone of the template, tagged 32019.
#include "framework/layout/KTLayerJson2x.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "framework/layout/KTActionTimeline.h"

using engine::Node;

// Turns a request to play a named range, or the whole timeline, into a running action. The
// layout-wide play methods differ only in the name and range mode they hand to playTimeline, which
// stops running plays if asked, checks the name, copies m_timeline, cuts the copy to the range and
// runs it on the target or on this layer. playAnimationRelative takes the same path for one node,
// with its own stop rule. The template must be loaded first: without it the play methods return
// null and a duration is 0.
KTActionTimeline* KTLayerJson2x::playTimeline(const std::string& name, RangeMode mode,
                                              bool stopOthers, bool loop, Node* target,
                                              const KTTimelineCallback& onTimeline)
{
    if (!m_timeline) return nullptr;
    // The stop comes before the name check, so an unknown name with stopOthers set still ends what
    // was playing and then returns null.
    if (stopOthers) {
        stopAllAnimation();
        m_timeline->stopAllNodeAction(this);
    }
    const bool whole = name.empty();
    if (!whole && !m_timeline->hasAnimationInfo(name)) {
        engine::logDebug("KTLayerJson2x::playAnimation", "no animation named " + name);
        return nullptr;
    }

    KTActionTimeline* play = m_timeline->clone();
    if (!play) return nullptr;
    play->setTag(kTagLayoutTimeline);
    // An empty name has no range to cut to, so its mode is ignored. For a named one, Keep passes
    // false and Trim passes true; Whole leaves the other tracks in the clone.
    if (!whole && mode != RangeMode::Whole) play->removeOtherAnimationTimeline(name, mode == RangeMode::Trim);
    if (target) {
        play->setAnimationTarget(target);
        target->runAction(play);
    } else {
        runAction(play);
    }
    // The callback gets the clone once it is attached but before playback is started, so whatever
    // it sets on the timeline is in place for the first frame.
    if (onTimeline) onTimeline(play);
    if (whole) play->gotoFrameAndPlay(0, loop);
    else play->play(name, loop);
    return play;
}

KTActionTimeline* KTLayerJson2x::playAllAnimation(bool stopOthers, bool loop, Node* target,
                                                  const KTTimelineCallback& onTimeline)
{
    return playTimeline("", RangeMode::Whole, stopOthers, loop, target, onTimeline);
}

KTActionTimeline* KTLayerJson2x::playAnimation(const std::string& name, bool stopOthers, bool loop,
                                               Node* target, const KTTimelineCallback& onTimeline)
{
    return playTimeline(name, RangeMode::Whole, stopOthers, loop, target, onTimeline);
}

KTActionTimeline* KTLayerJson2x::playAnimationOnly(const std::string& name, bool stopOthers,
                                                   bool loop, Node* target,
                                                   const KTTimelineCallback& onTimeline)
{
    return playAnimationFramesOnly(name, stopOthers, loop, target, onTimeline, false);
}

KTActionTimeline* KTLayerJson2x::playAnimationFramesOnly(const std::string& name, bool stopOthers,
                                                         bool loop, Node* target,
                                                         const KTTimelineCallback& onTimeline)
{
    return playAnimationFramesOnly(name, stopOthers, loop, target, onTimeline, true);
}

KTActionTimeline* KTLayerJson2x::playAnimationFramesOnly(const std::string& name, bool stopOthers,
                                                         bool loop, Node* target,
                                                         const KTTimelineCallback& onTimeline,
                                                         bool trimFrames)
{
    return playTimeline(name, trimFrames ? RangeMode::Trim : RangeMode::Keep, stopOthers, loop,
                        target, onTimeline);
}

KTActionTimeline* KTLayerJson2x::playAnimationRelative(Node* node, const std::string& name,
                                                       bool stopNodeActions, bool loop,
                                                       const KTTimelineCallback& onTimeline)
{
    if (!m_timeline || !node) return nullptr;
    if (!name.empty() && !m_timeline->hasAnimationInfo(name)) {
        engine::logDebug("KTLayerJson2x::playAnimationRelative", "no animation named " + name);
        return nullptr;
    }
    // Reached only once the name is known to exist, so a wrong name leaves the node undisturbed.
    // This ends all actions of the node, not just those with the timeline tag.
    if (stopNodeActions) node->stopAllActions();
    KTActionTimeline* play = m_timeline->clone();
    if (!play) return nullptr;
    play->setTag(kTagLayoutTimeline);
    if (!name.empty()) play->removeOtherAnimationTimeline(name, true);
    play->setAnimationTarget(node);
    play->setPositionFrameRelative(node);
    node->runAction(play);
    if (onTimeline) onTimeline(play);
    if (name.empty()) play->gotoFrameAndPlay(0, loop);
    else play->play(name, loop);
    return play;
}

void KTLayerJson2x::stopAllAnimation()
{
    // Covers the clones run on this layer, several of them if they were started without
    // stopOthers. A clone given another target runs on that node and is not found by this tag
    // search.
    stopAllActionsByTag(kTagLayoutTimeline);
}

float KTLayerJson2x::getAnimationDuration(const std::string& name) const
{
    return m_timeline ? m_timeline->getAnimationDuration(name) : 0.0f;
}
