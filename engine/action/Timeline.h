#pragma once

#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class ActionTimeline;
class Node;
class TimelineFrame;

// One track of a timeline: the keyframes of one property of one node. The node is found by
// its action tag when the timeline starts (see ActionTimeline) and is retained while bound.
//
// Keyframes are kept sorted by frame index (equal indices keep their order of addition).
// Before the first keyframe the track leaves its node alone; at or after a keyframe the
// node takes that keyframe's value, moving towards the next keyframe when it tweens.
class Timeline : public Ref {
public:
    static Timeline* create();

    // A copy with copies of every keyframe, unbound (autoreleased).
    [[nodiscard]] Timeline* clone() const;

    void setActionTag(int tag) { m_actionTag = tag; }
    [[nodiscard]] int getActionTag() const { return m_actionTag; }

    // Inserts `frame` (retained) in index order; false for null or a frame already here.
    bool addFrame(TimelineFrame* frame);
    // False when the frame is not in this track.
    bool removeFrame(TimelineFrame* frame);
    void removeAllFrames();
    // Keyframes whose index lies outside [start, end] are removed.
    void removeFramesOutside(int start, int end);
    // Restores index order after keyframe indices were changed.
    void sortFrames();
    [[nodiscard]] const std::vector<TimelineFrame*>& getFrames() const { return m_frames; }
    [[nodiscard]] TimelineFrame* getFirstFrame() const;
    [[nodiscard]] TimelineFrame* getLastFrame() const;

    // The node this track drives (retained), or null.
    void setNode(Node* node);
    [[nodiscard]] Node* getNode() const { return m_node; }

    // Moves the track to `frame`. With `continuous` the playhead came forward from
    // `previousFrame` and every keyframe passed on the way is entered in order (so events
    // on the way fire); otherwise it jumped and only the keyframe it lands in is entered.
    void stepToFrame(int frame, bool continuous, int previousFrame, ActionTimeline& owner);
    // Forgets the entered keyframe, so the next step enters again.
    void resetPlayhead() { m_currentKey = -1; }

    ~Timeline() override;

protected:
    Timeline() = default;

private:
    // The position of the last keyframe with index <= frame, or -1.
    [[nodiscard]] int keyAtOrBefore(int frame) const;

    std::vector<TimelineFrame*> m_frames; // retained, sorted by index
    Node* m_node = nullptr;               // retained while bound
    int m_actionTag = 0;
    int m_currentKey = -1;                // position of the entered keyframe, -1 none
};

} // namespace engine
