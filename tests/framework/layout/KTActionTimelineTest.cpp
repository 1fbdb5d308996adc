/*
 * Checks timelines read from layout JSON: their tracks, keys, defaults and durations, and how they
 * play on a layer's nodes. A test usually reads one timeline as a template, clones it, trims or
 * edits the clone and runs that on the layer, so the template stays as it was read. Running binds
 * tracks to nodes by action tag, and frames are then stepped by hand at 60 to the second. The
 * fixture holds references to the timelines it must keep and clears the global resolver for nested
 * layouts after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine/action/InnerActionFrame.h"
#include "engine/action/Timeline.h"
#include "engine/action/TimelineFrame.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTActionTimeline.h"
#include "framework/layout/KTInnerActionFrame.h"
#include "framework/touch/KTLayer.h"
#include "framework/touch/KTSprite.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Node;
using engine::Timeline;
using engine::TimelineFrame;
using engine::TimelineFrameKind;
using engine::Vec2;

// Two nodes animated by position: "hero" (tag 1, keys at 0 and 20) and "cloud" (tag 2, keys
// at 40 and 60); ranges "intro" 0..20 and "outro" 40..60.
const char* const kLayoutContent = R"({
  "Animation": {
    "Duration": 60, "Speed": 1.0,
    "Timelines": [
      {"ActionTag": 1, "Property": "Position", "Frames": [
        {"FrameIndex": 0, "X": 0, "Y": 0},
        {"FrameIndex": 20, "X": 100.129, "Y": -50.999}]},
      {"ActionTag": 2, "Property": "Position", "Frames": [
        {"FrameIndex": 40, "X": 10, "Y": 10},
        {"FrameIndex": 60, "X": 30, "Y": 10}]},
      {"ActionTag": 1, "Property": "FrameEvent", "Frames": [
        {"FrameIndex": 20, "Value": "landed"}]}
    ]
  },
  "AnimationList": [
    {"Name": "intro", "StartIndex": 0, "EndIndex": 20},
    {"Name": "outro", "StartIndex": 40, "EndIndex": 60}
  ]
})";

// A parse error is recorded with EXPECT because gtest's ASSERT macros can't be used in a function
// that returns a value; the test goes on with the document it got.
rapidjson::Document parse(const char* text)
{
    rapidjson::Document doc;
    doc.Parse(text);
    EXPECT_FALSE(doc.HasParseError());
    return doc;
}

// A running layer with two animated nodes whose tags match the layout above. Tests work on clones
// and hand them to keep(), and TearDown gives those references back.
class KTTimeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(96, 170);
        engine::Scene* scene = m_stage->runScene();
        m_layer = KTLayer::create();
        scene->addChild(m_layer);
        m_hero = KTSprite::create();
        m_hero->setName("hero");
        m_hero->setAnimationActionTag(1);
        m_layer->addChild(m_hero);
        m_cloud = Node::create(); // plain nodes carry the tag in their user data
        m_cloud->setName("cloud");
        m_cloud->setUserData(2);
        m_layer->addChild(m_cloud);
        // No key of the cloud's track has this position, so a play that wrongly touches the cloud
        // shows at once.
        m_cloud->setPosition(-7, -7);
    }
    void TearDown() override
    {
        // The resolver is global, and the lambdas that tests install refer to their local
        // variables, so it must be gone before another test runs.
        KTActionTimeline::setNestedLayoutResolver(nullptr);
        for (engine::Ref* kept : m_kept)
            kept->release();
        m_stage.reset();
    }

    // The document dies when this returns, so the timeline must not depend on its memory. The
    // result is null when no timeline could be made.
    KTActionTimeline* readLayout(const char* text = kLayoutContent)
    {
        const rapidjson::Document doc = parse(text);
        KTActionTimeline* timeline = KTActionTimeline::createActionTimeline(doc);
        if (timeline) keep(timeline);
        return timeline;
    }
    // Adds a reference that lasts until TearDown, so a timeline can still be read after its action
    // has ended and the layer has let go of it.
    void keep(engine::Ref* ref)
    {
        ref->retain();
        m_kept.push_back(ref);
    }
    // A clone playing `name` on the layer, as the layout's play operations do.
    KTActionTimeline* playClone(KTActionTimeline* layout, const std::string& name, bool trim)
    {
        // The order matters: the clone is cut to the range first, then runAction binds its tracks
        // to the layer's nodes, and only then does play() start the range. The template passed in
        // isn't changed.
        KTActionTimeline* play = layout->clone();
        keep(play);
        play->setTag(kTagLayoutTimeline);
        play->removeOtherAnimationTimeline(name, trim);
        m_layer->runAction(play);
        EXPECT_TRUE(play->play(name, false));
        return play;
    }

    std::unique_ptr<test::TestStage> m_stage;
    KTLayer* m_layer = nullptr;
    KTSprite* m_hero = nullptr;
    Node* m_cloud = nullptr;
    std::vector<engine::Ref*> m_kept;
};

TEST_F(KTTimeline, ReadsTracksRangesAndKeys)
{
    KTActionTimeline* timeline = readLayout();
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->getDuration(), 60);
    ASSERT_EQ(timeline->getTimelines().size(), 3u);
    // Tracks keep the order of the JSON: 0 is the hero's position, 1 the cloud's and 2 the hero's
    // events.
    const Timeline* hero = timeline->getTimelines()[0];
    EXPECT_EQ(hero->getActionTag(), 1);
    ASSERT_EQ(hero->getFrames().size(), 2u);
    // Positions keep two decimals, cut towards zero.
    EXPECT_FLOAT_EQ(hero->getLastFrame()->getVec2Value().x, 100.12f);
    // Rounding would give 100.13 and -51.00, and rounding down would also give -51.00, so the two
    // values together pin the cut towards zero.
    EXPECT_FLOAT_EQ(hero->getLastFrame()->getVec2Value().y, -50.99f);
    EXPECT_EQ(timeline->getTimelines()[2]->getFirstFrame()->getTextValue(), "landed");
    engine::ActionTimeline::Range outro;
    ASSERT_TRUE(timeline->getAnimationInfo("outro", outro));
    EXPECT_EQ(outro.start, 40);
    EXPECT_EQ(outro.end, 60);
}

TEST_F(KTTimeline, NoTimelineWithoutADuration)
{
    // A zero duration, a missing one, no "Animation" at all and a root that isn't an object.
    const std::vector<const char*> layouts = {
        R"({"Animation": {"Duration": 0, "Timelines": []}})",
        R"({"Animation": {"Timelines": []}})",
        R"({"ObjectData": {}})",
        R"([])",
    };
    for (const char* text : layouts) {
        const rapidjson::Document doc = parse(text);
        EXPECT_EQ(KTActionTimeline::createActionTimeline(doc), nullptr) << text;
    }
}

TEST_F(KTTimeline, ReadsEveryFrameKindWithItsDefaults)
{
    // A "Normal" picture path is looked up through the search paths, and the test's data folder
    // has to be among them.
    engine::FileUtils::getInstance()->addSearchPath(m_stage->getDataFolder(), true);
    const rapidjson::Document doc = parse(R"({"Animation": {"Duration": 10, "Speed": 0, "Timelines": [
      {"ActionTag": 3, "Property": "VisibleForFrame", "Frames": [{"FrameIndex": 1, "Value": false}, {}]},
      {"ActionTag": 3, "Property": "Scale", "Frames": [{"FrameIndex": 2, "Tween": false}]},
      {"ActionTag": 3, "Property": "RotationSkew", "Frames": [{"X": 30.456, "Y": -1.239}]},
      {"ActionTag": 3, "Property": "CColor", "Frames": [{"Color": {"R": 10, "G": 20}}, {}]},
      {"ActionTag": 3, "Property": "Alpha", "Frames": [{"Value": 300}, {}]},
      {"ActionTag": 3, "Property": "AnchorPoint", "Frames": [{"X": 0.5, "Y": 1}]},
      {"ActionTag": 3, "Property": "ZOrder", "Frames": [{"Value": -4}]},
      {"ActionTag": 3, "Property": "FileData", "Frames": [
        {"TextureFile": {"Type": "Normal", "Path": "pic.png"}},
        {"TextureFile": {"Type": "PlistSubImage", "Path": "x.png", "Plist": "atlas_frame"}}]},
      {"ActionTag": 3, "Property": "ActionValue", "Frames": [
        {"InnerActionType": "LoopAction"}, {"InnerActionType": "NoLoopAction", "CurrentAniamtionName": "wave"},
        {"InnerActionType": "Other", "SingleFrameIndex": 7}]},
      {"ActionTag": 3, "Property": "Position", "Frames": [
        {"EasingData": {"Type": -1, "Points": [{"X": 0, "Y": 0}, {"X": 0, "Y": 1}, {"X": 0, "Y": 1}, {"X": 1, "Y": 1}]}},
        {"FrameIndex": 8, "EasingData": {"Type": 5}}]},
      {"ActionTag": 3, "Property": "Unknown", "Frames": [{}]}
    ]}})");
    KTActionTimeline* timeline = KTActionTimeline::createActionTimeline(doc);
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->getTimeSpeed(), 1.0f); // a zero speed would never reach the end
    // An empty name means the whole timeline: 10 frames at 60 a second, with the speed of 0 read
    // as 1.
    EXPECT_FLOAT_EQ(timeline->getAnimationDuration(""), 10.0f / 60.0f);
    const auto& t = timeline->getTimelines();
    // The track with the unknown property counts too, so the indexes below match the order in the
    // JSON.
    ASSERT_EQ(t.size(), 11u);
    auto frame = [&](size_t track, size_t key) { return t[track]->getFrames()[key]; };

    EXPECT_FALSE(frame(0, 1)->getBoolValue());   // sorted: the default-index key comes first
    EXPECT_TRUE(frame(0, 0)->getBoolValue());
    // The key gives neither X nor Y; a missing scale is 1, not 0.
    EXPECT_EQ(frame(1, 0)->getVec2Value(), Vec2(1, 1));
    EXPECT_FALSE(frame(1, 0)->isTween());
    // Rotations are cut to two decimals towards zero like positions: 30.456 gives 30.45 and -1.239
    // gives -1.23.
    EXPECT_FLOAT_EQ(frame(2, 0)->getVec2Value().x, 30.45f);
    EXPECT_FLOAT_EQ(frame(2, 0)->getVec2Value().y, -1.23f);
    // A missing colour part is 255. Both keys of this track have index 0, and keys with equal
    // indexes stay in file order, so the coloured one is first.
    EXPECT_EQ(frame(3, 0)->getColorValue(), engine::Color3B(10, 20, 255));
    EXPECT_EQ(frame(3, 1)->getColorValue(), engine::Color3B::WHITE);
    // Alpha keeps its low eight bits instead of being clamped: 300 becomes 44.
    EXPECT_EQ(frame(4, 0)->getIntValue(), 300 & 0xff);
    EXPECT_EQ(frame(4, 1)->getIntValue(), 255);
    EXPECT_EQ(frame(5, 0)->getVec2Value(), Vec2(0.5f, 1.0f));
    EXPECT_EQ(frame(6, 0)->getIntValue(), -4);
    // A "Normal" picture gives its full path, while a "PlistSubImage" gives the text of its
    // "Plist" field and ignores "Path".
    EXPECT_EQ(frame(7, 0)->getTextValue(), engine::FileUtils::getInstance()->fullPathForFilename("pic.png"));
    EXPECT_EQ(frame(7, 1)->getTextValue(), "atlas_frame");

    using Mode = engine::InnerActionFrame::PlayMode;
    // A type that is neither "LoopAction" nor "NoLoopAction" is read as a single frame.
    const std::vector<Mode> modes = {Mode::Loop, Mode::NoLoop, Mode::SingleFrame};
    for (size_t i = 0; i < modes.size(); ++i) {
        auto* inner = dynamic_cast<KTInnerActionFrame*>(frame(8, i));
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getPlayMode(), modes[i]);
    }
    EXPECT_EQ(dynamic_cast<KTInnerActionFrame*>(frame(8, 0))->getAnimationName(), "-- ALL --");
    // The animation's name is found under the key exactly as it is spelt in the JSON, so the
    // reader and the data have to change together.
    EXPECT_EQ(dynamic_cast<KTInnerActionFrame*>(frame(8, 1))->getAnimationName(), "wave");
    EXPECT_EQ(dynamic_cast<KTInnerActionFrame*>(frame(8, 2))->getSingleFrameIndex(), 7);
    // A clone keeps the framework's keyframe class.
    EXPECT_NE(dynamic_cast<KTInnerActionFrame*>(t[8]->clone()->getFrames()[0]), nullptr);

    EXPECT_EQ(frame(9, 0)->getEasingType(), TimelineFrame::kEasingCustom);
    // The four points form a Bezier curve with x = t * t * t, so x 0.125 is reached at t 0.5.
    // There y is 0.375 + 0.375 + 0.125 = 0.875.
    EXPECT_NEAR(frame(9, 0)->easeProgress(0.125f), 0.875f, 1e-3f);
    EXPECT_EQ(frame(9, 1)->getEasingType(), 5);
    // An unknown property leaves an empty track and doesn't make the whole layout fail.
    EXPECT_TRUE(t[10]->getFrames().empty());
}

TEST_F(KTTimeline, AnimationDurationFollowsRangeAndSpeed)
{
    struct Case {
        // Kept as text because it is pasted straight into the JSON below.
        const char* speed;
        const char* name;
        float seconds;
    };
    // Seconds are the range's frames / (60 * speed): "mid" has 40 - 10 = 30 frames, so 0.5 s at
    // speed 1 and 1 s at speed 0.5. An unknown name gives 0, and a negative speed counts as 1, so
    // -3 gives 0.5 s again.
    const std::vector<Case> cases = {
        {"1.0", "mid", 0.5f}, {"0.5", "mid", 1.0f}, {"1.0", "", 1.0f},
        {"2.0", "", 0.5f},    {"1.0", "nope", 0.0f}, {"-3", "mid", 0.5f},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(R"({"Animation": {"Duration": 60, "Speed": )") + c.speed +
                                 R"(}, "AnimationList": [{"Name": "mid", "StartIndex": 10, "EndIndex": 40}]})";
        const rapidjson::Document doc = parse(text.c_str());
        KTActionTimeline* timeline = KTActionTimeline::createActionTimeline(doc);
        ASSERT_NE(timeline, nullptr);
        EXPECT_FLOAT_EQ(timeline->getAnimationDuration(c.name), c.seconds) << c.speed << " " << c.name;
    }
}

TEST_F(KTTimeline, PlayingOneRangeLeavesTheOtherNodesAlone)
{
    KTActionTimeline* layout = readLayout();
    ASSERT_NE(layout, nullptr);
    KTActionTimeline* play = playClone(layout, "intro", true);
    ASSERT_EQ(play->getTimelines().size(), 2u); // cloud's track has no key in 0..20
    EXPECT_EQ(layout->getTimelines().size(), 3u);
    std::vector<std::string> events;
    // Set on the clone, since that is the timeline that runs; the list shows both the text of the
    // events and how often they came.
    play->setFrameEventCallback([&](const std::string& e, Node*) { events.push_back(e); });
    m_stage->stepFrames(11);
    // The first step shows frame 0, so eleven steps reach frame 10, half way between the keys:
    // 100.12 / 2 = 50.06.
    EXPECT_NEAR(m_hero->getPositionX(), 50.06f, 0.01f);
    // 26 steps in all go past frame 20, so the hero rests on its last key, the event has come
    // exactly once and the finished action has left the layer.
    m_stage->stepFrames(15);
    EXPECT_EQ(m_cloud->getPosition(), Vec2(-7, -7));
    EXPECT_FLOAT_EQ(m_hero->getPositionX(), 100.12f);
    EXPECT_EQ(events, std::vector<std::string>({"landed"}));
    EXPECT_EQ(m_layer->getNumberOfRunningActions(), 0u);

    // Trimming drops keys outside the range from the tracks that stay.
    KTActionTimeline* trimmed = layout->clone();
    keep(trimmed);
    // The range 15..45 keeps the hero's key at 20, the cloud's at 40 and the event at 20, so all
    // three tracks stay, each position track with one key.
    trimmed->addAnimationInfo("late", 15, 45);
    trimmed->removeOtherAnimationTimeline("late", true);
    ASSERT_EQ(trimmed->getTimelines().size(), 3u);
    EXPECT_EQ(trimmed->getTimelines()[0]->getFrames().size(), 1u);
    EXPECT_EQ(trimmed->getTimelines()[1]->getFrames().size(), 1u);
    // An unknown name removes nothing; otherwise a mistyped range would empty the timeline.
    trimmed->removeOtherAnimationTimeline("unknown", true);
    EXPECT_EQ(trimmed->getTimelines().size(), 3u);
}

TEST_F(KTTimeline, TwoPlaysRunSideBySide)
{
    KTActionTimeline* layout = readLayout();
    ASSERT_NE(layout, nullptr);
    // Both clones run on the same layer with the same tag, and starting the second must not stop
    // the first.
    playClone(layout, "intro", false);
    playClone(layout, "outro", false);
    EXPECT_EQ(m_layer->getNumberOfRunningActions(), 2u);
    // Each range is 20 frames long, so 30 steps finish both; neither play may overwrite the node
    // that belongs to the other.
    m_stage->stepFrames(30);
    EXPECT_FLOAT_EQ(m_hero->getPositionX(), 100.12f);
    EXPECT_EQ(m_cloud->getPosition(), Vec2(30, 10));
}

TEST_F(KTTimeline, AnimationTargetAndRelativeKeys)
{
    KTActionTimeline* layout = readLayout();
    ASSERT_NE(layout, nullptr);
    Node* mover = Node::create();
    mover->setPosition(200, 300);
    m_layer->addChild(mover);

    KTActionTimeline* play = layout->clone();
    keep(play);
    play->removeOtherAnimationTimeline("intro", true);
    // The tracks move this node instead of the one with their tag, so mover needs no tag of its
    // own and the hero stays put.
    play->setAnimationTarget(mover);
    // Shifts the position keys by the node's own place, so the motion starts where it stands: the
    // keys x 0 and 100.12 become 200 and 300.12.
    play->setPositionFrameRelative(mover);
    mover->runAction(play);
    ASSERT_TRUE(play->play("intro", false));
    EXPECT_EQ(mover->getPosition(), Vec2(200, 300));
    m_stage->stepFrames(25);
    EXPECT_FLOAT_EQ(mover->getPositionX(), 300.12f);
    EXPECT_EQ(m_hero->getPosition(), Vec2(0, 0));
}

TEST_F(KTTimeline, PositionKeyEditing)
{
    KTActionTimeline* layout = readLayout();
    ASSERT_NE(layout, nullptr);
    // Frame 0 comes before the cloud's first key at 40, so the cloud stays at (-7, -7), which the
    // case that takes the first key from the node relies on.
    layout->gotoFrame(m_layer, 0); // binds, shows frame 0 and lets go
    EXPECT_EQ(m_hero->getPosition(), Vec2(0, 0));
    EXPECT_EQ(layout->getTimelines()[0]->getNode(), nullptr);

    struct Case {
        const char* name;
        std::function<void(KTActionTimeline*)> edit;
        std::vector<Vec2> hero, cloud; // resulting position keys
    };
    // Edits without a name change both position tracks, and a key number counts within each track.
    // The offset (1, 2) turns (100.12, -50.99) into (101.12, -48.99).
    const std::vector<Case> cases = {
        {"offset", [](KTActionTimeline* t) { t->setPositionFrameOffset(Vec2(1, 2)); },
         {{1, 2}, {101.12f, -48.99f}}, {{11, 12}, {31, 12}}},
        {"offset by name", [](KTActionTimeline* t) { t->setPositionFrameOffset("cloud", Vec2(1, 2)); },
         {{0, 0}, {100.12f, -50.99f}}, {{11, 12}, {31, 12}}},
        {"first key from the node", [](KTActionTimeline* t) { t->setFirstKeyframePosition(); }, {{5, 6}, {100.12f, -50.99f}}, {{-7, -7}, {30, 10}}},
        {"last key", [](KTActionTimeline* t) { t->setLastKeyframePosition(Vec2(9, 9)); },
         {{0, 0}, {9, 9}}, {{10, 10}, {9, 9}}},
        {"key by number", [](KTActionTimeline* t) { t->setKeyframePosition(1, Vec2(4, 4)); },
         {{0, 0}, {4, 4}}, {{10, 10}, {4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTActionTimeline* copy = layout->clone();
        keep(copy);
        m_layer->runAction(copy); // bound, so named and first-key edits find their nodes
        // Placed again for every case, after the clone is running, so that (5, 6) is where the
        // hero stands when the edit reads it.
        m_hero->setPosition(5, 6);
        c.edit(copy);
        const auto keys = [](const Timeline* t) {
            std::vector<Vec2> v;
            for (const TimelineFrame* f : t->getFrames()) v.push_back(f->getVec2Value());
            return v;
        };
        // Sizes are compared first, so the loop can't read past the shorter list. The tolerance
        // takes up float error from cutting and adding.
        const auto near = [](const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (std::abs(a[i].x - b[i].x) > 1e-3f || std::abs(a[i].y - b[i].y) > 1e-3f) return false;
            return true;
        };
        EXPECT_TRUE(near(keys(copy->getTimelines()[0]), c.hero));
        EXPECT_TRUE(near(keys(copy->getTimelines()[1]), c.cloud));
        EXPECT_TRUE(copy->getTimelines()[2]->getFrames()[0]->getTextValue() == "landed"); // events untouched
        // Takes this clone off the layer so that the next case starts with nothing else moving the
        // nodes.
        m_layer->stopAction(copy);
    }
    EXPECT_EQ(layout->getTimelines()[0]->getLastFrame()->getVec2Value().x, 100.12f); // template unchanged
}

TEST_F(KTTimeline, StopAllNodeActionStopsOnlyAnimatedNodes)
{
    KTActionTimeline* layout = readLayout();
    ASSERT_NE(layout, nullptr);
    Node* bystander = Node::create();
    m_layer->addChild(bystander);
    // Every node gets its own clone, because an action runs on one target at a time.
    for (Node* n : std::vector<Node*>{m_hero, m_cloud, bystander})
        n->runAction(layout->clone());
    // The template itself isn't running; it only supplies the tags. Nodes under the layer with a
    // matching tag lose their actions, whoever started them, and the bystander has no tag to
    // match.
    layout->stopAllNodeAction(m_layer);
    EXPECT_EQ(m_hero->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(m_cloud->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(bystander->getNumberOfRunningActions(), 1u);
}

TEST_F(KTTimeline, LoopingIsNeverDone)
{
    KTActionTimeline* layout = readLayout();
    ASSERT_NE(layout, nullptr);
    KTActionTimeline* play = layout->clone();
    keep(play);
    m_layer->runAction(play);
    ASSERT_TRUE(play->play("intro", true));
    // 100 frames are five passes over the 20 frames of "intro", so a play that ended after one
    // pass would have gone long ago.
    m_stage->stepFrames(100);
    EXPECT_FALSE(play->isDone());
    EXPECT_EQ(m_layer->getNumberOfRunningActions(), 1u);
}

// A nested layout: a layer whose timeline the resolver hands out.
TEST_F(KTTimeline, NestedTimelineIsCutToTheParentsRemainingFrames)
{
    KTLayer* nestedLayout = KTLayer::create();
    nestedLayout->setAnimationActionTag(9);
    m_layer->addChild(nestedLayout);
    Node* inside = Node::create();
    inside->setUserData(1); // same tag as the hero: must not be bound, the walk stops at layouts
    nestedLayout->addChild(inside);

    // This timeline has no tracks, just a length and a named range, because the test looks only at
    // which frames get played.
    KTActionTimeline* nestedTimeline = KTActionTimeline::create();
    keep(nestedTimeline);
    nestedTimeline->setDuration(60);
    nestedTimeline->addAnimationInfo("wave", 0, 30);
    // True means that the node is a nested layout and its timeline has been handed out; for other
    // nodes the output is left alone. The captured variables are locals of the test, so the lambda
    // is good only until the test ends.
    KTActionTimeline::setNestedLayoutResolver([&](Node* node, KTActionTimeline** timeline) {
        if (node != nestedLayout) return false;
        *timeline = nestedTimeline;
        return true;
    });

    const rapidjson::Document doc = parse(R"({"Animation": {"Duration": 60, "Timelines": [
      {"ActionTag": 9, "Property": "ActionValue", "Frames": [
        {"FrameIndex": 50, "InnerActionType": "NoLoopAction", "CurrentAniamtionName": "wave"}]},
      {"ActionTag": 1, "Property": "Position", "Frames": [{"FrameIndex": 0, "X": 3, "Y": 3}]}]}})");
    KTActionTimeline* parent = KTActionTimeline::createActionTimeline(doc);
    ASSERT_NE(parent, nullptr);
    keep(parent);
    m_layer->runAction(parent);
    parent->gotoFrameAndPlay(0, false);
    // Two nodes carry tag 1, and the track must take the one directly on the layer, not the one
    // inside the nested layout.
    EXPECT_EQ(parent->getTimelines()[1]->getNode(), m_hero);
    EXPECT_EQ(inside->getPosition(), Vec2(0, 0));
    // Step 51 shows frame 50, where the nested key starts "wave".
    m_stage->stepFrames(51);
    auto* running = dynamic_cast<KTActionTimeline*>(nestedLayout->getActionByTag(kTagLayoutTimeline));
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->getStartFrame(), 0);
    // The parent has 60 - 50 = 10 frames left, so the 30 frames of "wave" are cut to 0..10.
    EXPECT_EQ(running->getEndFrame(), 10);
    EXPECT_FALSE(running->isLooping());
}

} // namespace

namespace {

// A looping parent reaches its nested keyframe at every pass: after ten passes the nested
// layout runs one nested timeline, the one started last, not ten.
TEST_F(KTTimeline, LoopingParentKeepsOneNestedTimeline)
{
    // Shared by both cases, so whatever one case leaves running on it has to be stopped before the
    // next.
    KTLayer* nestedLayout = KTLayer::create();
    nestedLayout->setAnimationActionTag(9);
    m_layer->addChild(nestedLayout);
    KTActionTimeline* nestedTimeline = KTActionTimeline::create();
    keep(nestedTimeline);
    nestedTimeline->setDuration(60);
    KTActionTimeline::setNestedLayoutResolver([&](Node* node, KTActionTimeline** timeline) {
        if (node != nestedLayout) return false;
        *timeline = nestedTimeline;
        return true;
    });
    struct Case {
        const char* name;
        const char* type;
    };
    const Case cases[] = {{"looping nested", "LoopAction"}, {"nested once", "NoLoopAction"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the type differs between the cases. The key at frame 5 lies inside the parent's 20
        // frames, so each pass reaches it once.
        const std::string text = std::string(R"({"Animation": {"Duration": 20, "Timelines": [
          {"ActionTag": 9, "Property": "ActionValue", "Frames": [
            {"FrameIndex": 5, "InnerActionType": ")") + c.type +
                                 R"(", "CurrentAniamtionName": "-- ALL --"}]}]}})";
        const rapidjson::Document doc = parse(text.c_str());
        KTActionTimeline* parent = KTActionTimeline::createActionTimeline(doc);
        ASSERT_NE(parent, nullptr);
        keep(parent);
        m_layer->runAction(parent);
        parent->gotoFrameAndPlay(0, true);
        // One parent pass is 20 frames. Looking after every pass shows a pile-up as soon as the
        // second nested start fails to replace the first.
        for (int pass = 1; pass <= 10; ++pass) {
            m_stage->stepFrames(20);
            EXPECT_EQ(nestedLayout->getNumberOfRunningActions(), 1u) << "pass " << pass;
        }
        // The parent goes first, so it can't start another nested play, and then the nested layout
        // is emptied for the next case.
        m_layer->stopAction(parent);
        nestedLayout->stopAllActions();
    }
}

} // namespace
