/*
 * Keeps a node's keyframes in index order and, on each step, enters those the playhead has come to
 * and blends the current one towards its successor. m_currentKey holds the position of the last
 * keyframe entered, so edits to the list and a change of node reset it to -1 and the next step
 * enters afresh.
 */
#include "engine/action/Timeline.h"

#include <algorithm>
#include <new>

#include "engine/action/ActionTimeline.h"
#include "engine/action/TimelineFrame.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

bool indexLess(const TimelineFrame* a, const TimelineFrame* b)
{
    return a->getFrameIndex() < b->getFrameIndex();
}

} // namespace

Timeline* Timeline::create()
{
    auto* timeline = new (std::nothrow) Timeline();
    if (!timeline) return nullptr;
    timeline->autorelease();
    return timeline;
}

Timeline::~Timeline()
{
    removeAllFrames();
    setNode(nullptr);
}

Timeline* Timeline::clone() const
{
    Timeline* copy = create();
    if (!copy) return nullptr;
    copy->m_actionTag = m_actionTag;
    // The bound node is not copied. A keyframe whose clone is null is refused by addFrame and left
    // out.
    for (const TimelineFrame* frame : m_frames)
        copy->addFrame(frame->clone());
    return copy;
}

bool Timeline::addFrame(TimelineFrame* frame)
{
    if (!frame) return false;
    if (std::find(m_frames.begin(), m_frames.end(), frame) != m_frames.end()) return false;
    frame->retain();
    // After every keyframe with an index not above it: equal indices keep their order.
    const auto at = std::upper_bound(m_frames.begin(), m_frames.end(), frame, indexLess);
    m_frames.insert(at, frame);
    m_currentKey = -1;
    return true;
}

bool Timeline::removeFrame(TimelineFrame* frame)
{
    const auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    if (it == m_frames.end()) return false;
    m_frames.erase(it);
    frame->release();
    m_currentKey = -1;
    return true;
}

void Timeline::removeAllFrames()
{
    std::vector<TimelineFrame*> frames;
    // The member list is emptied before the releases, so nothing run by them can reach a freed
    // keyframe through it.
    frames.swap(m_frames);
    for (TimelineFrame* frame : frames)
        frame->release();
    m_currentKey = -1;
}

void Timeline::removeFramesOutside(int start, int end)
{
    std::vector<TimelineFrame*> kept;
    for (TimelineFrame* frame : m_frames) {
        const int index = frame->getFrameIndex();
        if (index >= start && index <= end)
            kept.push_back(frame);
        else
            frame->release();
    }
    m_frames.swap(kept);
    m_currentKey = -1;
}

void Timeline::sortFrames()
{
    std::stable_sort(m_frames.begin(), m_frames.end(), indexLess);
    m_currentKey = -1;
}

TimelineFrame* Timeline::getFirstFrame() const
{
    return m_frames.empty() ? nullptr : m_frames.front();
}

TimelineFrame* Timeline::getLastFrame() const
{
    return m_frames.empty() ? nullptr : m_frames.back();
}

void Timeline::setNode(Node* node)
{
    assignRetained(m_node, node);
    m_currentKey = -1;
}

int Timeline::keyAtOrBefore(int frame) const
{
    int found = -1;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        // The list is sorted, so the first greater index ends the search. With indices 0, 10, 10,
        // 20, frame 12 gives position 2, the later of the equal pair.
        if (m_frames[i]->getFrameIndex() > frame) break;
        found = static_cast<int>(i);
    }
    return found;
}

void Timeline::stepToFrame(int frame, bool continuous, int previousFrame, ActionTimeline& owner)
{
    if (!m_node || m_frames.empty()) return;
    // A callback may edit this track, unbind it or restart the play: hold on to what is used
    // and stop at the first sign of change.
    Timeline* self = this;
    self->retain();
    Node* node = m_node;
    node->retain();
    const unsigned serial = owner.getPlaySerial();

    // After a jump the landing keyframe is entered again, even if it was the current one.
    if (!continuous) m_currentKey = -1;
    const int key = keyAtOrBefore(frame);
    bool intact = true;
    if (key >= 0) {
        // A jump enters the keyframe it lands in; a forward move also enters every keyframe
        // passed since the last one entered.
        int begin = key;
        // With keyframes at 0, 10 and 20, position 0 entered and a move from 5 to 25, begin is 1
        // and both 10 and 20 are entered. If none was entered, the keyframe holding frame 5 comes
        // first, to set the pose.
        if (continuous && m_currentKey < key)
            begin = m_currentKey >= 0 ? m_currentKey + 1 : std::max(0, keyAtOrBefore(previousFrame));
        for (int i = begin; i <= key; ++i) {
            if (i == m_currentKey) continue;
            TimelineFrame* entered = m_frames[static_cast<size_t>(i)];
            const int index = entered->getFrameIndex();
            // The test against frame covers a step whose previous frame equals its target, where
            // no index can lie above the one and not the other.
            const bool reached = continuous ? (index > previousFrame || index == frame) : index == frame;
            entered->retain();
            entered->onEnter(node, owner, reached);
            entered->release();
            // The size test keeps the later reads, up to position key, in range.
            if (owner.getPlaySerial() != serial || m_node != node ||
                static_cast<size_t>(key) >= m_frames.size()) {
                intact = false;
                break;
            }
        }
    }
    if (intact) {
        m_currentKey = key;
        if (key >= 0 && static_cast<size_t>(key) + 1 < m_frames.size()) {
            const TimelineFrame* from = m_frames[static_cast<size_t>(key)];
            const TimelineFrame* to = m_frames[static_cast<size_t>(key) + 1];
            const int span = to->getFrameIndex() - from->getFrameIndex();
            if (from->isTween() && span > 0) {
                // From 10 to 20, frame 15 gives 0.5.
                const float t = static_cast<float>(frame - from->getFrameIndex()) / static_cast<float>(span);
                from->applyTween(node, *to, from->easeProgress(t));
            }
        }
    }
    node->release();
    // The track is released last because this may destroy it; no member is touched afterwards.
    self->release();
}

} // namespace engine
