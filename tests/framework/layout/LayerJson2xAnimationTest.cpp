/*
 * Plays the animations stored in a JSON layout on a stage that is stepped by hand, and checks
 * where the nodes end up. Text from timeline() goes through layout() into a content file; the
 * fixture's load() creates the page from that file and adds it to a running scene. A test then
 * starts a play, steps the stage past the end of the range and reads node positions. The timeline
 * the page holds is a template: a play hands back a separate timeline under the same tag, and that
 * one moves the nodes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTActionTimeline.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJson2x.h"
#include "framework/touch/KTSprite.h"
#include "tests/framework/layout/LayerJsonTestSupport.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Node;
using engine::Vec2;
using layouttest::layout;

// "hero" (tag 1) moves 0 -> 100 along x over frames 0..20; "cloud" (tag 2) moves from
// (10, 10) to (30, 10) over frames 40..60.
const char* const kNodes = R"(
    {"ctype":"SpriteObjectData","Name":"hero","ActionTag":1,"Position":{"X":50,"Y":50}},
    {"ctype":"SpriteObjectData","Name":"cloud","ActionTag":2,"Position":{"X":5,"Y":5}})";

// Returns the members "Animation" and "AnimationList" without enclosing braces, for layout() to
// place in a document. The speed is pasted in as bare text, so a caller controls the exact JSON
// number. "intro" spans the hero's two keys and "outro" the cloud's, while "mid" starts and ends
// between keys or on the cloud's first one.
std::string timeline(const std::string& speed, int duration = 60)
{
    return R"("Animation":{"Duration":)" + std::to_string(duration) + R"(,"Speed":)" + speed + R"(,"Timelines":[
        {"ActionTag":1,"Property":"Position","Frames":[
          {"FrameIndex":0,"X":0,"Y":0},{"FrameIndex":20,"X":100,"Y":0}]},
        {"ActionTag":2,"Property":"Position","Frames":[
          {"FrameIndex":40,"X":10,"Y":10},{"FrameIndex":60,"X":30,"Y":10}]}]},
      "AnimationList":[{"Name":"intro","StartIndex":0,"EndIndex":20},
                       {"Name":"mid","StartIndex":10,"EndIndex":40},
                       {"Name":"outro","StartIndex":40,"EndIndex":60}])";
}

class LayerJson2xAnimationTest : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the stage exists before
    // runScene() is called on it and outlives the content root.
    test::TestStage stage{768, 1363};
    layouttest::ContentRoot content;
    engine::Scene* scene = stage.runScene();

    // The file has to be written first, because create() is given just its path. A page that loads
    // joins the running scene, so stage steps reach its actions; a null page is passed on for the
    // test to assert. Tests that load several pages give each its own file name.
    KTLayerJson* load(const std::string& text, const std::string& file = "json/anim.json")
    {
        content.write(file, text);
        KTLayerJson* page = KTLayerJson::create(file);
        if (page) scene->addChild(page);
        return page;
    }
};

TEST_F(LayerJson2xAnimationTest, DurationFollowsTheSpeed)
{
    KTLayerJson* normal = load(layout(kNodes, timeline("1.0")), "json/normal.json");
    KTLayerJson* slow = load(layout(kNodes, timeline("0.5")), "json/slow.json");
    ASSERT_TRUE(normal && slow);
    // "mid" covers frames 10 to 40. Those 30 frames last 0.5 s at speed 1, which means 60 frames a
    // second; at speed 0.5 they last 1 s.
    EXPECT_FLOAT_EQ(normal->getAnimationDuration("mid"), 0.5f);
    EXPECT_FLOAT_EQ(slow->getAnimationDuration("mid"), 1.0f);
    EXPECT_FLOAT_EQ(normal->getAnimationDuration(""), 1.0f);
    // A name that is not in the list has length 0, not the length of the whole timeline.
    EXPECT_FLOAT_EQ(normal->getAnimationDuration("unknown"), 0.0f);
    // A speed of 0 would never end: the default speed is used.
    KTLayerJson* stopped = load(layout(kNodes, timeline("0")), "json/stopped.json");
    ASSERT_NE(stopped, nullptr);
    EXPECT_FLOAT_EQ(stopped->getAnimationDuration("mid"), 0.5f);
}

TEST_F(LayerJson2xAnimationTest, LayoutWithoutDurationHasNoTimelineAndPlaysNothing)
{
    // With a duration of 0 the tracks and the named ranges are still in the file, but the page
    // gets no timeline from them.
    KTLayerJson* page = load(layout(kNodes, timeline("1.0", 0)));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getActionTimeline(), nullptr);
    Node* hero = page->getSubNode("hero");
    int called = 0;
    const KTTimelineCallback count = [&](KTActionTimeline*) { ++called; };
    // The entries share one counter, so a play that returns null but still reported to its
    // callback would be noticed.
    const std::function<KTActionTimeline*()> plays[] = {
        [&] { return page->playAnimation("intro", true, false, nullptr, count); },
        [&] { return page->playAnimation("", false, false, nullptr, count); },
        [&] { return page->playAllAnimation(true, true, nullptr, count); },
        [&] { return page->playAnimationOnly("intro", true, false, nullptr, count); },
        [&] { return page->playAnimationFramesOnly("intro", true, false, nullptr, count); },
        [&] { return page->playAnimationRelative(hero, "intro", true, false, count); },
    };
    for (const auto& play : plays) EXPECT_EQ(play(), nullptr);
    EXPECT_EQ(called, 0);
    EXPECT_FLOAT_EQ(page->getAnimationDuration("intro"), 0.0f);
}

TEST_F(LayerJson2xAnimationTest, FrameZeroIsShownAtLoadAndPlaysRunClones)
{
    KTLayerJson* page = load(layout(kNodes, timeline("1.0")));
    ASSERT_NE(page, nullptr);
    KTActionTimeline* layoutTimeline = page->getActionTimeline();
    ASSERT_NE(layoutTimeline, nullptr);
    EXPECT_EQ(layoutTimeline->getTag(), kTagLayoutTimeline);
    Node* hero = page->getSubNode("hero");
    EXPECT_EQ(hero->getPosition(), Vec2(0.0f, 0.0f)); // the file said (50, 50); frame 0 wins

    // The callback fills this in before playAnimation() returns: the comparison below runs without
    // a stage step in between.
    KTActionTimeline* seen = nullptr;
    KTActionTimeline* play = page->playAnimation("intro", false, false, nullptr,
                                                 [&](KTActionTimeline* t) { seen = t; });
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(seen, play);
    EXPECT_NE(play, layoutTimeline);
    EXPECT_EQ(play->getTag(), kTagLayoutTimeline);
    // Template and clone carry the same tag, so this look-up shows that the clone is the one
    // running on the page.
    EXPECT_EQ(page->getActionByTag(kTagLayoutTimeline), play);
    // Half a second is 30 frames and "intro" needs 20, so the hero has reached its last key at x =
    // 100.
    stage.stepSeconds(0.5f);
    EXPECT_NEAR(hero->getPositionX(), 100.0f, 0.01f);
    EXPECT_FALSE(layoutTimeline->isPlaying()); // the template itself never plays

    // An unknown name plays nothing.
    EXPECT_EQ(page->playAnimation("nope", false, false, nullptr, nullptr), nullptr);
}

TEST_F(LayerJson2xAnimationTest, PlayAnimationOnlyLeavesNodesWithoutKeysInTheRangeInPlace)
{
    KTLayerJson* page = load(layout(kNodes, timeline("1.0")));
    ASSERT_NE(page, nullptr);
    Node* hero = page->getSubNode("hero");
    Node* cloud = page->getSubNode("cloud");

    // The hero has no key in 40..60: it stays where the page put it.
    for (bool trim : {false, true}) {
        // Reset in both rounds to a point that lies on none of the hero's keys, so that a write by
        // the play would show.
        hero->setPosition(Vec2(77.0f, 77.0f));
        KTActionTimeline* play = trim ? page->playAnimationFramesOnly("outro", true, false, nullptr, nullptr)
                                      : page->playAnimationOnly("outro", true, false, nullptr, nullptr);
        ASSERT_NE(play, nullptr);
        stage.stepSeconds(0.5f);
        EXPECT_EQ(hero->getPosition(), Vec2(77.0f, 77.0f)) << trim;
        EXPECT_NEAR(cloud->getPositionX(), 30.0f, 0.01f) << trim;
    }

    // A plain play of the range shows every track's state, the hero's last key included.
    hero->setPosition(Vec2(77.0f, 77.0f));
    // The hero's last key is at frame 20, before this range begins. Its value x = 100 holds
    // through frames 40..60 and overwrites the 77.
    ASSERT_NE(page->playAnimation("outro", true, false, nullptr, nullptr), nullptr);
    stage.stepSeconds(0.5f);
    EXPECT_NEAR(hero->getPositionX(), 100.0f, 0.01f);
}

TEST_F(LayerJson2xAnimationTest, StopOthersEndsTheRunningClone)
{
    KTLayerJson* page = load(layout(kNodes, timeline("1.0")));
    ASSERT_NE(page, nullptr);
    Node* hero = page->getSubNode("hero");
    KTActionTimeline* first = page->playAllAnimation(false, true, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    // The third play below stops this one, and the test still reads it afterwards; its own
    // reference keeps the object alive until then.
    first->retain();
    KTActionTimeline* second = page->playAnimation("outro", false, false, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    stage.stepFrames(2);
    EXPECT_FALSE(first->isDone()); // two plays run side by side

    // The first flag is true here and ends the earlier plays. The two plays above passed false,
    // which left them both running.
    KTActionTimeline* third = page->playAnimation("intro", true, false, nullptr, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(first->getTarget(), nullptr);
    first->release();
    stage.stepSeconds(0.5f);
    EXPECT_NEAR(hero->getPositionX(), 100.0f, 0.01f);
    page->stopAllAnimation();
    EXPECT_EQ(page->getActionByTag(kTagLayoutTimeline), nullptr);
}

TEST_F(LayerJson2xAnimationTest, RelativePlayMovesFromWhereTheNodeStands)
{
    KTLayerJson* page = load(layout(kNodes, timeline("1.0")));
    ASSERT_NE(page, nullptr);
    KTSprite* walker = KTSprite::create();
    walker->setPosition(Vec2(200.0f, 300.0f));
    page->addChild(walker);
    KTActionTimeline* play = page->playAnimationRelative(walker, "intro", true, false, nullptr);
    ASSERT_NE(play, nullptr);
    // The action runs on the node that was passed in, so it is found there and not by asking the
    // page.
    EXPECT_EQ(walker->getActionByTag(kTagLayoutTimeline), play);
    stage.stepSeconds(0.5f);
    // The track's change is added to the starting point: 200 + 100 = 300 in x, and 300 + 0 in y.
    EXPECT_NEAR(walker->getPositionX(), 300.0f, 0.01f);
    EXPECT_NEAR(walker->getPositionY(), 300.0f, 0.01f);
    // The layout's own node did not move.
    EXPECT_EQ(page->getSubNode("hero")->getPosition(), Vec2(0.0f, 0.0f));
}

TEST_F(LayerJson2xAnimationTest, NestedTimelineIsCutToTheParentsRemainingFrames)
{
    // The inner layout swims its fish 300 along x over 30 frames.
    content.write("json/inner.json", layout(
        R"({"ctype":"SpriteObjectData","Name":"fish","ActionTag":5})",
        R"("Animation":{"Duration":30,"Speed":1,"Timelines":[
            {"ActionTag":5,"Property":"Position","Frames":[
              {"FrameIndex":0,"X":0,"Y":0},{"FrameIndex":30,"X":300,"Y":0}]}]},
          "AnimationList":[{"Name":"swim","StartIndex":0,"EndIndex":30}])"));
    // The outer one starts "swim" at frame 50 of its 60.
    KTLayerJson* outer = load(layout(
        R"({"ctype":"ProjectNodeObjectData","Name":"pond","ActionTag":9,"FileData":{"Path":"json/inner.json"}})",
        R"("Animation":{"Duration":60,"Speed":1,"Timelines":[
            {"ActionTag":9,"Property":"ActionValue","Frames":[
              {"FrameIndex":50,"InnerActionType":"NoLoopAction","CurrentAniamtionName":"swim"}]}]})"),
        "json/outer.json");
    ASSERT_NE(outer, nullptr);
    KTLayerJson* pond = outer->getSubLayerJson("pond");
    ASSERT_NE(pond, nullptr);
    // The fish belongs to the nested layout's registry, so it has to be looked up through the
    // pond.
    EXPECT_EQ(outer->getSubNode("fish"), nullptr);
    Node* fish = pond->getSubNode("fish");
    ASSERT_NE(fish, nullptr);
    ASSERT_NE(pond->getActionTimeline(), nullptr);

    ASSERT_NE(outer->playAllAnimation(true, false, nullptr, nullptr), nullptr);
    // The outer 60 frames and a full 30-frame swim would take 1.5 s together, so an uncut swim
    // would stand at 300 by now. The key at frame 50 leaves 10 frames, hence 300 * 10 / 30 = 100.
    stage.stepSeconds(3.0f);
    EXPECT_NEAR(fish->getPositionX(), 100.0f, 0.5f);
}

} // namespace
