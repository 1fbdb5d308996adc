#pragma once

#include <functional>
#include <string>

#include <rapidjson/document.h>

#include "engine/action/ActionTimeline.h"
#include "engine/base/Geometry.h"

namespace engine {
class Node;
class Timeline;
class TimelineFrame;
} // namespace engine

class KTActionTimeline;

// The action tag of every running copy of a layout's timeline.
constexpr int kTagLayoutTimeline = 32019;

// The layout's timeline: the engine's timeline read from a layout file's "Content" object,
// bound to nodes by the framework's animation tag, with an optional animation target (every
// track then drives that one node), single-range trimming and position-key editing.
//
// A layout keeps one as a template and plays clones of it:
//   KTActionTimeline* play = layoutTimeline->clone();
//   play->setTag(kTagLayoutTimeline);
//   play->removeOtherAnimationTimeline("enter", true); // the other nodes stay as they are
//   layer->runAction(play);
//   play->play("enter", false);
class KTActionTimeline : public engine::ActionTimeline {
public:
    // Answers whether `node` is a nested layout (the binding walk does not enter it) and
    // gives its timeline (null when it has none). Without one set, every KTLayerJson is a
    // nested layout with its own timeline; tests set their own, and null returns to that.
    using NestedLayoutResolver = std::function<bool(engine::Node* node, KTActionTimeline** timeline)>;
    static void setNestedLayoutResolver(NestedLayoutResolver resolver);
    // True when `node` is a nested layout; `timeline` (may be null) receives its timeline.
    static bool resolveNestedLayout(engine::Node* node, KTActionTimeline** timeline);

    static KTActionTimeline* create();
    // Null when "Animation" is missing or its "Duration" is below 1.
    static KTActionTimeline* createActionTimeline(const rapidjson::Value& content);

    // Track and keyframe readers (autoreleased results; null for a non-object).
    static engine::Timeline* readTimeline(const rapidjson::Value& json);
    static engine::TimelineFrame* readVisibleFrame(const rapidjson::Value& json);
    static engine::TimelineFrame* readPositionFrame(const rapidjson::Value& json);
    static engine::TimelineFrame* readScaleFrame(const rapidjson::Value& json);
    static engine::TimelineFrame* readRotationSkewFrame(const rapidjson::Value& json);
    static engine::TimelineFrame* readColorFrame(const rapidjson::Value& json);
    static engine::TimelineFrame* readTextureFrame(const rapidjson::Value& json);
    static engine::TimelineFrame* readEventFrame(const rapidjson::Value& json);
    static engine::TimelineFrame* readAlphaFrame(const rapidjson::Value& json);
    static engine::TimelineFrame* readAnchorPointFrame(const rapidjson::Value& json);
    static engine::TimelineFrame* readZOrderFrame(const rapidjson::Value& json);
    static engine::TimelineFrame* readInnerActionFrame(const rapidjson::Value& json);
    // Index, tween flag and easing, common to every keyframe.
    static void readFrameEasingData(engine::TimelineFrame* frame, const rapidjson::Value& json);

    [[nodiscard]] KTActionTimeline* clone() const override;

    // Binds to `node` and shows `frame` without running; the binding is let go afterwards.
    void gotoFrame(engine::Node* node, int frame = 0);
    // Every track drives `node` (retained) when set; null returns to binding by tag.
    void setAnimationTarget(engine::Node* node);
    [[nodiscard]] engine::Node* getAnimationTarget() const { return m_animationTarget; }
    // Stops every action of each node under `root` whose tag has tracks.
    void stopAllNodeAction(engine::Node* root);

    // Seconds: a named range's length, the whole duration for an empty name, 0 when unknown.
    [[nodiscard]] float getAnimationDuration(const std::string& name) const;
    // Drops the tracks with no key inside the named range; with `trimFrames` the others lose
    // their keys outside it. Tracks without keys stay. Nothing for an unknown name.
    void removeOtherAnimationTimeline(const std::string& name, bool trimFrames);

    // Position-key editing.
    void setPositionFrameRelative(engine::Node* node);   // every key += node's position
    void setPositionFrameOffset(const engine::Vec2& offset);
    // Only tracks bound to a node of that name.
    void setPositionFrameOffset(const std::string& nodeName, const engine::Vec2& offset);
    // Each bound track's first position key takes its node's current position.
    void setFirstKeyframePosition();
    void setLastKeyframePosition(const engine::Vec2& position);
    // Each track's position key number `index` (from 0).
    void setKeyframePosition(int index, const engine::Vec2& position);

    // False while looping; otherwise true once the end frame has been reached.
    [[nodiscard]] bool isDone() const override;

    ~KTActionTimeline() override;

protected:
    KTActionTimeline() = default;
    [[nodiscard]] int actionTagOf(const engine::Node* node) const override;
    [[nodiscard]] bool shouldSearchChildren(const engine::Node* node) const override;
    void bindTracks(engine::Node* root) override;

private:
    void stopWalk(engine::Node* node);

    engine::Node* m_animationTarget = nullptr; // retained
};
