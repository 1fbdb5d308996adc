/*
 * Turns the animation part of a layout's JSON into a timeline of tracks and keyframes, then binds
 * the tracks to nodes and edits their keys. createActionTimeline reads the ranges and passes each
 * track to readTimeline, which picks one frame reader by the track's property; the readers share
 * the tolerant read helpers and readFrameEasingData. Tracks find their nodes by action tag unless
 * an animation target is set, which then takes them all. Walks down the node tree stop at nested
 * layouts. The key edits that use a track's node need the tracks to be bound first.
 */
#include "framework/layout/KTActionTimeline.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "engine/action/Timeline.h"
#include "engine/action/TimelineFrame.h"
#include "engine/base/ClassCast.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "framework/layout/KTInnerActionFrame.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTBase.h"

using engine::Node;
using engine::Timeline;
using engine::TimelineFrame;
using engine::TimelineFrameKind;
using engine::Vec2;

namespace {

// A static inside the function is built at the first call, so a resolver can be set during static
// initialisation elsewhere.
KTActionTimeline::NestedLayoutResolver& nestedLayoutResolver()
{
    static KTActionTimeline::NestedLayoutResolver resolver;
    return resolver;
}

// ---- reading helpers: a missing or mistyped key gives the default ----

const rapidjson::Value* member(const rapidjson::Value& json, const char* key)
{
    // FindMember needs an object; testing here lets the readers take any JSON value. The pointer
    // returned refers into the document and lives no longer than it.
    if (!json.IsObject()) return nullptr;
    const auto it = json.FindMember(key);
    return it == json.MemberEnd() ? nullptr : &it->value;
}

// Fractions are cut towards zero, so 12.9 reads as 12. The range test comes before the cast
// because converting a double outside the int range is undefined; such a number gives the
// fallback.
int readInt(const rapidjson::Value& json, const char* key, int fallback)
{
    const rapidjson::Value* v = member(json, key);
    if (!v) return fallback;
    if (v->IsInt()) return v->GetInt();
    if (v->IsNumber()) {
        const double d = v->GetDouble();
        if (std::isfinite(d) && d > -2147483648.0 && d < 2147483647.0) return static_cast<int>(d);
    }
    return fallback;
}

float readFloat(const rapidjson::Value& json, const char* key, float fallback)
{
    const rapidjson::Value* v = member(json, key);
    if (!v || !v->IsNumber()) return fallback;
    const double d = v->GetDouble();
    return std::isfinite(d) ? static_cast<float>(d) : fallback;
}

bool readBool(const rapidjson::Value& json, const char* key, bool fallback)
{
    const rapidjson::Value* v = member(json, key);
    if (!v || !v->IsBool()) return fallback;
    return v->GetBool();
}

std::string readString(const rapidjson::Value& json, const char* key, const std::string& fallback)
{
    const rapidjson::Value* v = member(json, key);
    if (!v || !v->IsString()) return fallback;
    return std::string(v->GetString(), v->GetStringLength());
}

// Layout coordinates keep two decimals, cut towards zero.
float cutToTwoDecimals(float value)
{
    // trunc treats both signs alike: 12.349 gives 12.34 and -12.349 gives -12.34, where floor
    // would give -12.35.
    return std::trunc(value * 100.0f) / 100.0f;
}

// The fallback stands for each missing axis by itself: 0 for positions and skews, 1 for scales.
Vec2 readCutPair(const rapidjson::Value& json, float fallback)
{
    return {cutToTwoDecimals(readFloat(json, "X", fallback)), cutToTwoDecimals(readFloat(json, "Y", fallback))};
}

// Keeps the low eight bits, so values wrap rather than clamp: 300 gives 44 and -1 gives 255.
uint8_t readByte(const rapidjson::Value& json, const char* key, int fallback)
{
    return static_cast<uint8_t>(readInt(json, key, fallback) & 0xff);
}

// The common start of the readers: index, tween and easing are filled here, the value by the
// caller. An entry that is not an object gives null, which callers test before setting a value.
TimelineFrame* newFrame(TimelineFrameKind kind, const rapidjson::Value& json)
{
    if (!json.IsObject()) return nullptr;
    TimelineFrame* frame = TimelineFrame::create(kind);
    if (frame) KTActionTimeline::readFrameEasingData(frame, json);
    return frame;
}

// Every keyframe of a track, in file order, of the kind of its "Property".
using FrameReader = TimelineFrame* (*)(const rapidjson::Value&);
// Names must match exactly, case included. An unknown property gives null, and readTimeline then
// returns the track without frames.
FrameReader readerFor(const std::string& property)
{
    static const std::vector<std::pair<std::string, FrameReader>> readers = {
        {"VisibleForFrame", &KTActionTimeline::readVisibleFrame},
        {"Position", &KTActionTimeline::readPositionFrame},
        {"Scale", &KTActionTimeline::readScaleFrame},
        {"RotationSkew", &KTActionTimeline::readRotationSkewFrame},
        {"CColor", &KTActionTimeline::readColorFrame},
        {"FrameEvent", &KTActionTimeline::readEventFrame},
        {"FileData", &KTActionTimeline::readTextureFrame},
        {"Alpha", &KTActionTimeline::readAlphaFrame},
        {"AnchorPoint", &KTActionTimeline::readAnchorPointFrame},
        {"ZOrder", &KTActionTimeline::readZOrderFrame},
        {"ActionValue", &KTActionTimeline::readInnerActionFrame},
    };
    for (const auto& [name, reader] : readers)
        if (name == property) return reader;
    return nullptr;
}

// Filters by the frame's own kind and keeps the track's order, so front, back and an index refer
// to position keys alone.
std::vector<TimelineFrame*> positionFrames(const Timeline* timeline)
{
    std::vector<TimelineFrame*> found;
    for (TimelineFrame* frame : timeline->getFrames())
        if (frame->getKind() == TimelineFrameKind::Position) found.push_back(frame);
    return found;
}

} // namespace

// ---- nested layouts ----

void KTActionTimeline::setNestedLayoutResolver(NestedLayoutResolver resolver)
{
    // An empty resolver brings back the built-in KTLayerJson test in resolveNestedLayout.
    nestedLayoutResolver() = std::move(resolver);
}

// A resolver, once set, decides alone and the KTLayerJson cast is not tried. A layout without a
// timeline still returns true, with null in *timeline; callers that want just the yes or no pass
// null for it.
bool KTActionTimeline::resolveNestedLayout(Node* node, KTActionTimeline** timeline)
{
    if (timeline) *timeline = nullptr;
    if (!node) return false;
    KTActionTimeline* found = nullptr;
    bool isLayout = false;
    if (const NestedLayoutResolver& resolver = nestedLayoutResolver()) {
        isLayout = resolver(node, &found);
    } else if (auto* layout = engine::classCast<KTLayerJson>(node)) {
        isLayout = true;
        found = layout->getActionTimeline();
    }
    // Passes on what was found for layouts only, so a timeline the resolver wrote while answering
    // false does not get out.
    if (timeline) *timeline = isLayout ? found : nullptr;
    return isLayout;
}

// ---- creation and reading ----

KTActionTimeline* KTActionTimeline::create()
{
    auto* timeline = new (std::nothrow) KTActionTimeline();
    if (!timeline) return nullptr;
    timeline->autorelease();
    return timeline;
}

// bindTracks may have bound the tracks to the animation target, so they let go of it before its
// reference is dropped.
KTActionTimeline::~KTActionTimeline()
{
    unbindTracks();
    setAnimationTarget(nullptr);
}

// Returns null without an "Animation" object or with a duration below 1; a duration of 0.5 is cut
// to 0 and so counts as none. Ranges and tracks are optional, and the ranges sit beside
// "Animation", the tracks inside it.
KTActionTimeline* KTActionTimeline::createActionTimeline(const rapidjson::Value& content)
{
    const rapidjson::Value* animation = member(content, "Animation");
    if (!animation || !animation->IsObject()) return nullptr;
    const int duration = readInt(*animation, "Duration", 0);
    if (duration < 1) return nullptr;

    KTActionTimeline* timeline = create();
    if (!timeline) return nullptr;
    timeline->setDuration(duration);
    // A speed that is not above 0 would never reach the end: the default speed is used.
    const float speed = readFloat(*animation, "Speed", 1.0f);
    if (!(speed > 0.0f)) engine::logDebug("KTActionTimeline::createActionTimeline", "speed not above 0, using 1");
    (void)timeline->setTimeSpeed(speed > 0.0f ? speed : 1.0f);

    if (const rapidjson::Value* ranges = member(content, "AnimationList"); ranges && ranges->IsArray()) {
        for (const rapidjson::Value& range : ranges->GetArray())
            (void)timeline->addAnimationInfo(readString(range, "Name", ""), readInt(range, "StartIndex", 0),
                                             readInt(range, "EndIndex", 0));
    }
    if (const rapidjson::Value* tracks = member(*animation, "Timelines"); tracks && tracks->IsArray()) {
        for (const rapidjson::Value& track : tracks->GetArray())
            timeline->addTimeline(readTimeline(track));
    }
    return timeline;
}

// Null is returned just for a non-object or a failed creation. A track with an unknown property or
// no frame array comes back empty but keeps its action tag.
Timeline* KTActionTimeline::readTimeline(const rapidjson::Value& json)
{
    if (!json.IsObject()) return nullptr;
    Timeline* timeline = Timeline::create();
    if (!timeline) return nullptr;
    // A missing tag reads as 0, which stopWalk takes as no tag.
    timeline->setActionTag(readInt(json, "ActionTag", 0));
    const FrameReader reader = readerFor(readString(json, "Property", ""));
    const rapidjson::Value* frames = member(json, "Frames");
    if (!reader || !frames || !frames->IsArray()) return timeline;
    for (const rapidjson::Value& frameJson : frames->GetArray())
        timeline->addFrame(reader(frameJson));
    return timeline;
}

void KTActionTimeline::readFrameEasingData(TimelineFrame* frame, const rapidjson::Value& json)
{
    if (!frame) return;
    const int index = readInt(json, "FrameIndex", 0);
    // An index the frame refuses falls back to 0, so the key is kept at the start instead of being
    // lost.
    if (!frame->setFrameIndex(index)) (void)frame->setFrameIndex(0);
    frame->setTween(readBool(json, "Tween", true));
    const rapidjson::Value* easing = member(json, "EasingData");
    // Without easing data the frame keeps the easing it was created with.
    if (!easing || !easing->IsObject()) return;
    std::vector<Vec2> points;
    if (const rapidjson::Value* list = member(*easing, "Points"); list && list->IsArray()) {
        // A point with a missing coordinate gets 0 there and is not skipped, so the later points
        // keep their places in the list.
        for (const rapidjson::Value& point : list->GetArray())
            points.emplace_back(readFloat(point, "X", 0.0f), readFloat(point, "Y", 0.0f));
    }
    frame->setEasing(readInt(*easing, "Type", 0), points);
}

TimelineFrame* KTActionTimeline::readVisibleFrame(const rapidjson::Value& json)
{
    TimelineFrame* frame = newFrame(TimelineFrameKind::Visibility, json);
    if (frame) frame->setBoolValue(readBool(json, "Value", true));
    return frame;
}

TimelineFrame* KTActionTimeline::readPositionFrame(const rapidjson::Value& json)
{
    TimelineFrame* frame = newFrame(TimelineFrameKind::Position, json);
    if (frame) frame->setVec2Value(readCutPair(json, 0.0f));
    return frame;
}

// A missing axis reads as 1, so it leaves that axis unscaled.
TimelineFrame* KTActionTimeline::readScaleFrame(const rapidjson::Value& json)
{
    TimelineFrame* frame = newFrame(TimelineFrameKind::Scale, json);
    if (frame) frame->setVec2Value(readCutPair(json, 1.0f));
    return frame;
}

TimelineFrame* KTActionTimeline::readRotationSkewFrame(const rapidjson::Value& json)
{
    TimelineFrame* frame = newFrame(TimelineFrameKind::RotationSkew, json);
    if (frame) frame->setVec2Value(readCutPair(json, 0.0f));
    return frame;
}

// Each missing component reads as 255: a colour with just "R": 0 becomes (0, 255, 255), and no
// colour object at all gives white.
TimelineFrame* KTActionTimeline::readColorFrame(const rapidjson::Value& json)
{
    TimelineFrame* frame = newFrame(TimelineFrameKind::Color, json);
    if (!frame) return nullptr;
    engine::Color3B color = engine::Color3B::WHITE;
    if (const rapidjson::Value* c = member(json, "Color"); c && c->IsObject())
        color = engine::Color3B(readByte(*c, "R", 255), readByte(*c, "G", 255), readByte(*c, "B", 255));
    frame->setColorValue(color);
    return frame;
}

// The frame's text is a full path for type "Normal" and the "Plist" string for any other or
// missing type. The path is looked up while reading, so later changes to the search paths do not
// reach it.
TimelineFrame* KTActionTimeline::readTextureFrame(const rapidjson::Value& json)
{
    TimelineFrame* frame = newFrame(TimelineFrameKind::Texture, json);
    if (!frame) return nullptr;
    const rapidjson::Value* file = member(json, "TextureFile");
    if (!file || !file->IsObject()) return frame;
    if (readString(*file, "Type", "") == "Normal") {
        const std::string path = readString(*file, "Path", "");
        if (!path.empty()) frame->setTextValue(engine::FileUtils::getInstance()->fullPathForFilename(path));
    } else {
        frame->setTextValue(readString(*file, "Plist", ""));
    }
    return frame;
}

TimelineFrame* KTActionTimeline::readEventFrame(const rapidjson::Value& json)
{
    TimelineFrame* frame = newFrame(TimelineFrameKind::Event, json);
    if (frame) frame->setTextValue(readString(json, "Value", ""));
    return frame;
}

// readByte wraps, so 255 is opaque but 256 would become 0.
TimelineFrame* KTActionTimeline::readAlphaFrame(const rapidjson::Value& json)
{
    TimelineFrame* frame = newFrame(TimelineFrameKind::Alpha, json);
    if (frame) frame->setIntValue(readByte(json, "Value", 255));
    return frame;
}

TimelineFrame* KTActionTimeline::readAnchorPointFrame(const rapidjson::Value& json)
{
    TimelineFrame* frame = newFrame(TimelineFrameKind::AnchorPoint, json);
    // Anchor points are not cut to two decimals: 0.125 stays 0.125, where readCutPair would make
    // it 0.12.
    if (frame) frame->setVec2Value(Vec2(readFloat(json, "X", 0.0f), readFloat(json, "Y", 0.0f)));
    return frame;
}

TimelineFrame* KTActionTimeline::readZOrderFrame(const rapidjson::Value& json)
{
    TimelineFrame* frame = newFrame(TimelineFrameKind::ZOrder, json);
    if (frame) frame->setIntValue(readInt(json, "Value", 0));
    return frame;
}

// This frame has its own class, so newFrame cannot build it; the object test and the easing data
// are therefore repeated here.
TimelineFrame* KTActionTimeline::readInnerActionFrame(const rapidjson::Value& json)
{
    if (!json.IsObject()) return nullptr;
    KTInnerActionFrame* frame = KTInnerActionFrame::create();
    if (!frame) return nullptr;
    readFrameEasingData(frame, json);
    const std::string type = readString(json, "InnerActionType", "");
    using Mode = engine::InnerActionFrame::PlayMode;
    // Any other type, a missing one included, shows a single frame.
    frame->setPlayMode(type == "LoopAction" ? Mode::Loop : (type == "NoLoopAction" ? Mode::NoLoop : Mode::SingleFrame));
    frame->setSingleFrameIndex(readInt(json, "SingleFrameIndex", 0));
    frame->setAnimationName(readString(json, "CurrentAniamtionName", KTInnerActionFrame::kAllAnimationName));
    return frame;
}

// ---- copies and binding ----

KTActionTimeline* KTActionTimeline::clone() const
{
    KTActionTimeline* copy = create();
    if (copy) copyInto(*copy);
    return copy;
}

// Puts the node in the pose of one frame without leaving this timeline running: the target comes
// first, then the jump, then the stop.
void KTActionTimeline::gotoFrame(Node* node, int frame)
{
    if (!node) return;
    startWithTarget(node);
    gotoFrameAndPause(frame);
    stop();
}

// Takes effect at the next bindTracks; tracks already bound keep their nodes. Null returns to
// binding by action tag.
void KTActionTimeline::setAnimationTarget(Node* node)
{
    engine::assignRetained(m_animationTarget, node);
}

// Framework nodes carry their own animation tag, which goes before the engine's. The cast is there
// because convertToKTBase takes a non-const node.
int KTActionTimeline::actionTagOf(const Node* node) const
{
    if (KTBase* base = convertToKTBase(const_cast<Node*>(node))) return base->getAnimationActionTag();
    return ActionTimeline::actionTagOf(node);
}

// A nested layout has its own tags, which may equal ours, so the search does not go below it. The
// layout node itself can still be matched.
bool KTActionTimeline::shouldSearchChildren(const Node* node) const
{
    return !resolveNestedLayout(const_cast<Node*>(node), nullptr);
}

// With an animation target set, root and the action tags are ignored and all tracks drive that one
// node. Old bindings are dropped first.
void KTActionTimeline::bindTracks(Node* root)
{
    if (!m_animationTarget) {
        ActionTimeline::bindTracks(root);
        return;
    }
    unbindTracks();
    bindAllTracksTo(m_animationTarget);
}

// Root is left out, since stopping its actions would also stop this timeline when it runs there.
void KTActionTimeline::stopAllNodeAction(Node* root)
{
    if (!root) return;
    // A copy of the list, so the walk holds even if stopping an action changes the children.
    const std::vector<Node*> children = root->getChildren();
    for (Node* child : children)
        stopWalk(child);
}

// Stops just the nodes a track is meant for; others keep their actions. The tag test precedes the
// nested layout test, so a layout node driven by this timeline is stopped while its inside is left
// alone.
void KTActionTimeline::stopWalk(Node* node)
{
    const int tag = actionTagOf(node);
    if (tag != 0 && !getTimelinesByTag(tag).empty()) node->stopAllActions();
    if (!shouldSearchChildren(node)) return;
    const std::vector<Node*> children = node->getChildren();
    for (Node* child : children)
        stopWalk(child);
}

// ---- ranges ----

float KTActionTimeline::getAnimationDuration(const std::string& name) const
{
    // An empty name means the whole timeline and an unknown one gives 0. A range from 10 to 40
    // counts as 30 frames.
    if (name.empty()) return framesToSeconds(getDuration());
    Range range;
    if (!getAnimationInfo(name, range)) return 0.0f;
    return framesToSeconds(range.end - range.start);
}

// Drops the tracks that have no overlap with the named range; an unknown name changes nothing. For
// 20..40, a track with keys 0 to 10 goes, while one with keys 10 and 30 stays and, with
// trimFrames, keeps just the key at 30. Ends are inclusive, so a last key at 20 also saves its
// track.
void KTActionTimeline::removeOtherAnimationTimeline(const std::string& name, bool trimFrames)
{
    Range range;
    if (!getAnimationInfo(name, range)) return;
    // removeTimeline changes the timeline's own list, so the loop runs over a copy.
    const std::vector<Timeline*> tracks = getTimelines();
    for (Timeline* track : tracks) {
        // Empty tracks are kept, as they have no first or last frame to compare.
        if (track->getFrames().empty()) continue;
        if (track->getLastFrame()->getFrameIndex() < range.start ||
            track->getFirstFrame()->getFrameIndex() > range.end) {
            removeTimeline(track);
            continue;
        }
        if (trimFrames) track->removeFramesOutside(range.start, range.end);
    }
}

// ---- position keys ----

void KTActionTimeline::setPositionFrameRelative(Node* node)
{
    // Shifts the keys by the node's present position, so movement laid out around the origin plays
    // where the node stands. The shift adds up: with the node at (100, 50), key (10, 0) becomes
    // (110, 50), and a second call makes it (210, 100).
    if (!node) return;
    setPositionFrameOffset(node->getPosition());
}

void KTActionTimeline::setPositionFrameOffset(const Vec2& offset)
{
    for (Timeline* track : getTimelines())
        for (TimelineFrame* frame : positionFrames(track))
            frame->setVec2Value(frame->getVec2Value() + offset);
}

// Needs bound tracks, since the name is read from the track's node. Nodes that share the name are
// all shifted.
void KTActionTimeline::setPositionFrameOffset(const std::string& nodeName, const Vec2& offset)
{
    for (Timeline* track : getTimelines()) {
        if (!track->getNode() || track->getNode()->getName() != nodeName) continue;
        for (TimelineFrame* frame : positionFrames(track))
            frame->setVec2Value(frame->getVec2Value() + offset);
    }
}

// Makes each bound track start its movement from where its node is now; the later keys stay, so
// the first stretch changes in length and direction.
void KTActionTimeline::setFirstKeyframePosition()
{
    for (Timeline* track : getTimelines()) {
        if (!track->getNode()) continue;
        const std::vector<TimelineFrame*> frames = positionFrames(track);
        if (!frames.empty()) frames.front()->setVec2Value(track->getNode()->getPosition());
    }
}

// Needs no binding and does not tell nodes apart: each track with position keys ends at the same
// point.
void KTActionTimeline::setLastKeyframePosition(const Vec2& position)
{
    for (Timeline* track : getTimelines()) {
        const std::vector<TimelineFrame*> frames = positionFrames(track);
        if (!frames.empty()) frames.back()->setVec2Value(position);
    }
}

// index counts position keys from 0 and is not a frame number: with keys at frames 0, 15 and 30,
// index 1 is the key at 15. Tracks with too few keys are skipped.
void KTActionTimeline::setKeyframePosition(int index, const Vec2& position)
{
    if (index < 0) return;
    for (Timeline* track : getTimelines()) {
        const std::vector<TimelineFrame*> frames = positionFrames(track);
        if (static_cast<size_t>(index) < frames.size()) frames[static_cast<size_t>(index)]->setVec2Value(position);
    }
}

// A looping timeline never reports an end; otherwise the base class decides.
bool KTActionTimeline::isDone() const
{
    if (isLooping()) return false;
    return ActionTimeline::isDone();
}
