#pragma once

#include <string>

#include "engine/action/InnerActionFrame.h"

class KTActionTimeline;

// A keyframe that plays the timeline of a nested layout: a copy of the nested layout's
// timeline runs on it, showing one frame, or playing a range by frames or by name ("-- ALL --"
// is the whole nested timeline), looped or once. A range never outlasts the parent timeline.
// Reaching the keyframe again (a looping parent's next pass) stops the copy it started
// before, so one nested copy per keyframe runs at a time.
class KTInnerActionFrame : public engine::InnerActionFrame {
public:
    static constexpr const char* kAllAnimationName = "-- ALL --";

    static KTInnerActionFrame* create();
    [[nodiscard]] engine::TimelineFrame* clone() const override;

    ~KTInnerActionFrame() override;

protected:
    KTInnerActionFrame() = default;
    void startInnerAnimation(engine::Node* node, engine::ActionTimeline& owner) override;

private:
    void stopStarted();

    KTActionTimeline* m_started = nullptr; // retained: the copy started last, or null
};
