/*
 * Turns the "actionlist" of a layout into ready-made engine actions and plays them by name.
 * Reading goes down from the list to an animation, its tracks and their key frames; each track
 * ends as one tagged action, kept with its node in a record in m_animations. Target nodes are
 * found by name while reading, so the node tree has to exist first. Playing, stopping and the
 * queries look the record up and walk its nodes, actions and tags side by side, where one index
 * means one track.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/action/ActionEase.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "framework/layout/KTLayerJson1x.h"

using engine::logDebug;

namespace {

constexpr float kDefaultUnitTimeSec = 0.1f; // seconds per frame unit

// The easing of a key frame's "tweenType"; none (linear) for 0 and every unknown value.
std::optional<engine::TweenType> tweenOf(int tweenType)
{
    using engine::TweenType;
    // The order is the mapping: "tweenType" minus one is the index, so 5 gives entry 4,
    // QuadraticOut. An entry inserted in the middle would shift the easing of every later number.
    static constexpr TweenType kTable[] = {
        TweenType::SineIn,        TweenType::SineOut,        TweenType::SineInOut,        // 1-3
        TweenType::QuadraticIn,   TweenType::QuadraticOut,   TweenType::QuadraticInOut,   // 4-6
        TweenType::CubicIn,       TweenType::CubicOut,       TweenType::CubicInOut,       // 7-9
        TweenType::QuarticIn,     TweenType::QuarticOut,     TweenType::QuarticInOut,     // 10-12
        TweenType::QuinticIn,     TweenType::QuinticOut,     TweenType::QuinticInOut,     // 13-15
        TweenType::ExponentialIn, TweenType::ExponentialOut, TweenType::ExponentialInOut, // 16-18
        TweenType::CircleIn,      TweenType::CircleOut,      TweenType::CircleInOut,      // 19-21
        TweenType::ElasticIn,                                                             // 22
        TweenType::BackOut,                                                               // 23
        TweenType::BackInOut,                                                             // 24
        TweenType::BounceIn,      TweenType::BounceOut,      TweenType::BounceInOut,      // 25-27
    };
    constexpr int kCount = static_cast<int>(sizeof(kTable) / sizeof(kTable[0]));
    // Checked before the table is indexed: 0, negative numbers and anything above 27 mean no
    // easing.
    if (tweenType < 1 || tweenType > kCount) return std::nullopt;
    return kTable[tweenType - 1];
}

} // namespace

// Gives back the references readJsonAnimation took, one per track. A node driven by two tracks is
// listed twice and was retained twice, so it is released twice as well.
KTJsonAnimation::~KTJsonAnimation()
{
    for (engine::Action* action : actions)
        action->release();
    for (engine::Node* node : nodes)
        node->release();
}

// ---------------------------------------------------------------------------------------------
// Reading
void KTLayerJson1x::readAllJsonAnimation(const rapidjson::Value& animation)
{
    const rapidjson::Value* list = Json_getArray(animation, "actionlist");
    if (!list) return;
    for (const rapidjson::Value& entry : list->GetArray()) {
        if (entry.IsObject()) readJsonAnimation(entry);
    }
}

// Builds the whole record first and stores it at the end. A track that cannot be used is left out
// on its own; the animation's other tracks still load.
void KTLayerJson1x::readJsonAnimation(const rapidjson::Value& animation)
{
    const auto nameMember = animation.FindMember("name");
    if (nameMember == animation.MemberEnd() || !nameMember->value.IsString()) return;
    const std::string name = nameMember->value.GetString();
    const rapidjson::Value* tracks = Json_getArray(animation, "actionnodelist");
    // Leaving before a record exists keeps an earlier animation of the same name in place.
    if (!tracks || tracks->Empty()) return;

    auto record = std::make_unique<KTJsonAnimation>();
    record->loop = Json_getBool(animation, "loop", false);
    // A negative time per frame would make actions of negative length.
    float unitTime = Json_getFloat(animation, "unittime", kDefaultUnitTimeSec);
    // Zero passes this check and gives every step zero length; infinite or NaN values fall back to
    // 0.1 like negative ones.
    if (!std::isfinite(unitTime) || unitTime < 0.0f) unitTime = kDefaultUnitTimeSec;

    for (const rapidjson::Value& track : tracks->GetArray()) {
        if (!track.IsObject()) continue;
        const auto target = track.FindMember("name");
        if (target == track.MemberEnd() || !target->value.IsString()) continue;
        engine::Node* node = getSubNode(target->value.GetString());
        if (!node) continue;
        const rapidjson::Value* frames = Json_getArray(track, "actionframelist");
        if (!frames || frames->Empty()) continue;

        const int tag = Json_getInt(track, "ActionTag", 0);
        float length = 0.0f;
        engine::Action* action =
            readJsonNodeAnimation(*frames, node, unitTime, record->loop, tag, &length);
        if (!action) continue;
        // The record must own both: the same action is run again on later plays, and between plays
        // nothing else here holds it.
        node->retain();
        action->retain();
        // The three lists grow together, after the last check that can skip a track, so index i is
        // the same track in each.
        record->nodes.push_back(node);
        record->actions.push_back(action);
        record->tags.push_back(tag);
        record->duration = std::max(record->duration, length);
    }
    // A later animation with the same name replaces the earlier record, whose destructor then
    // releases its nodes and actions. A record without a usable track is stored too: it plays
    // nothing and has duration 0.
    m_animations[name] = std::move(record);
}

// Chains the key frames into one sequence, where each step lasts from the previous frame's id to
// its own. With a unit time of 0.1, the ids 0, 10 and 25 give steps of 0, 1.0 and 1.5 seconds and
// a length of 2.5. `length` is written only on success.
engine::Action* KTLayerJson1x::readJsonNodeAnimation(const rapidjson::Value& frames,
                                                     engine::Node* node, float unitTime, bool loop,
                                                     int tag, float* length)
{
    std::vector<engine::FiniteTimeAction*> steps;
    // Counting starts at frame 0, so a first key frame with id 5 is reached after five units and
    // not at once. 64 bits keep the difference of two int ids from overflowing.
    int64_t previous = 0;
    double total = 0.0;
    for (const rapidjson::Value& frame : frames.GetArray()) {
        if (!frame.IsObject()) continue;
        const int64_t id = Json_getInt(frame, "frameid", 0);
        // Frames out of order take no time rather than negative time.
        const double step = std::max(0.0, static_cast<double>(id - previous) * unitTime);
        // Follows the id even when it goes back: the ids 10, 5, 12 at 0.1 take 1.0, 0 and 0.7
        // seconds.
        previous = id;
        // The actions take a float, so a step that does not fit drops the whole track before the
        // cast.
        if (!(step <= FLT_MAX)) {
            logDebug("KTLayerJson1x::readJsonNodeAnimation", "frame step out of range", tag);
            return nullptr;
        }
        engine::FiniteTimeAction* action =
            readJsonNodeAnimationFrame(frame, node, static_cast<float>(step));
        if (!action) return nullptr;
        steps.push_back(action);
        total += step;
    }
    if (steps.empty()) return nullptr;

    engine::ActionInterval* sequence = engine::Sequence::create(steps);
    if (!sequence) return nullptr;
    engine::Action* result = sequence;
    if (loop) result = engine::RepeatForever::create(sequence);
    if (!result) return nullptr;
    // The tag goes on the outermost action, the one the node runs, because stopping and querying
    // search the node by tag. For a looping track the length below is still that of one pass.
    result->setTag(tag);
    *length = static_cast<float>(std::min(total, static_cast<double>(FLT_MAX)));
    return result;
}

// Position (relative to the parent's anchor point, as the node's own), rotation, scale and
// opacity together over `step` seconds, eased by the frame's tween type.
engine::FiniteTimeAction* KTLayerJson1x::readJsonNodeAnimationFrame(const rapidjson::Value& frame,
                                                                    engine::Node* node, float step)
{
    // The offset is computed once, at load: a parent of 200 x 100 with anchor (0.5, 0.5) adds
    // (100, 50), so "positionx" 10 becomes 110. A parent resized later does not change the stored
    // target.
    engine::Vec2 offset;
    if (const engine::Node* parent = node->getParent()) {
        const engine::Size size = parent->getContentSize();
        const engine::Vec2 anchor = parent->getAnchorPoint();
        offset = engine::Vec2(size.width * anchor.x, size.height * anchor.y);
    }
    const engine::Vec2 position(Json_getFloat(frame, "positionx", 0.0f) + offset.x,
                                Json_getFloat(frame, "positiony", 0.0f) + offset.y);
    // Keeps the low eight bits and does not clamp: 256 becomes 0.
    const auto opacity = static_cast<uint8_t>(Json_getInt(frame, "opacity", 255) & 0xFF);
    const std::optional<engine::TweenType> tween = tweenOf(Json_getInt(frame, "tweenType", 0));

    // Each of the four is eased on its own: they share the step's length, so this is the
    // eased group, and a curve that overshoots (back, elastic) reaches past the key values,
    // which a spawn would cut at its end.
    auto eased = [&tween](engine::ActionInterval* action) -> engine::FiniteTimeAction* {
        if (!action || !tween) return action;
        return engine::EaseTween::create(action, *tween);
    };
    engine::FiniteTimeAction* move = eased(engine::MoveTo::create(step, position));
    engine::FiniteTimeAction* rotate =
        eased(engine::RotateTo::create(step, Json_getFloat(frame, "rotation", 0.0f)));
    // A key missing from the frame means its default, not the node's present value: without
    // "scalex" the node is scaled back to 1.
    engine::FiniteTimeAction* scale = eased(engine::ScaleTo::create(
        step, Json_getFloat(frame, "scalex", 1.0f), Json_getFloat(frame, "scaley", 1.0f)));
    engine::FiniteTimeAction* fade = eased(engine::FadeTo::create(step, opacity));
    if (!move || !rotate || !scale || !fade) return nullptr;
    return engine::Spawn::create({move, rotate, scale, fade});
}

// ---------------------------------------------------------------------------------------------
// Playing
const KTJsonAnimation* KTLayerJson1x::findAnimation(const std::string& name) const
{
    const auto found = m_animations.find(name);
    return found == m_animations.end() ? nullptr : found->second.get();
}

// Goes through the names in map order and passes stopOthers on to each play, so where two
// animations share a node, the later name clears the earlier one's actions there.
KTActionTimeline* KTLayerJson1x::playAllAnimation(bool stopOthers, bool /*loop*/,
                                                  engine::Node* /*target*/,
                                                  const KTTimelineCallback& /*onTimeline*/)
{
    for (const auto& entry : m_animations) {
        (void)playAnimation(entry.first, stopOthers, true, nullptr, KTTimelineCallback());
    }
    return nullptr;
}

// The loop comes from the file; the same action objects run again on every play.
KTActionTimeline* KTLayerJson1x::playAnimation(const std::string& name, bool stopOthers,
                                               bool /*loop*/, engine::Node* /*target*/,
                                               const KTTimelineCallback& /*onTimeline*/)
{
    const KTJsonAnimation* record = findAnimation(name);
    if (!record) return nullptr;
    for (size_t i = 0; i < record->nodes.size(); ++i) {
        engine::Node* node = record->nodes[i];
        engine::Action* action = record->actions[i];
        if (stopOthers) {
            // Clears everything running on the node, including actions that did not come from a
            // layout animation.
            node->stopAllActions();
        } else {
            node->stopActionByTag(record->tags[i]);
        }
        // Another action of the same tag may have been the one stopped; this one must not
        // still be running when it starts again.
        if (action->getTarget()) action->getTarget()->stopAction(action);
        node->runAction(action);
    }
    return nullptr;
}

// Works by tag, not by action object: whatever runs on the node under the track's tag is what gets
// stopped.
void KTLayerJson1x::stopAnimation(const std::string& name)
{
    const KTJsonAnimation* record = findAnimation(name);
    if (!record) return;
    for (size_t i = 0; i < record->nodes.size(); ++i) {
        record->nodes[i]->stopActionByTag(record->tags[i]);
    }
}

// Only nodes and tags named by the animations are touched; other actions on those nodes go on.
void KTLayerJson1x::stopAllAnimation()
{
    for (const auto& entry : m_animations)
        stopAnimation(entry.first);
}

float KTLayerJson1x::getAnimationDuration(const std::string& name) const
{
    const KTJsonAnimation* record = findAnimation(name);
    return record ? record->duration : 0.0f;
}

bool KTLayerJson1x::isAnimationLoop(const std::string& name) const
{
    const KTJsonAnimation* record = findAnimation(name);
    return record && record->loop;
}

// True while at least one track's tag is found on its node, so tracks of unequal length count as
// playing until the last has ended. Another action with the same tag on that node counts too.
bool KTLayerJson1x::isAnimationPlaying(const std::string& name) const
{
    const KTJsonAnimation* record = findAnimation(name);
    if (!record) return false;
    for (size_t i = 0; i < record->nodes.size(); ++i) {
        if (record->nodes[i]->getActionByTag(record->tags[i])) return true;
    }
    return false;
}
