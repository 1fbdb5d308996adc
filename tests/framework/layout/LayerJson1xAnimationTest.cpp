/*
 * Plays the animations of a JSON layout on a test stage and checks where the nodes stand at chosen
 * moments. The fixture joins a fixed widget tree to a test's animation text, writes both to a new
 * file and puts the loaded layer into the scene. A test then starts an animation by name and steps
 * the stage clock to the moment it wants to check. Times come from frame numbers multiplied by the
 * unit time, so 30 frames at 0.1 last 3 seconds. The later tests cover replaced tracks, unordered
 * frames and animations that cannot run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/action/IntervalActions.h"
#include "engine/action/TweenFunction.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTLayerJson1x.h"
#include "framework/touch/KTSprite.h"
#include "tests/framework/touch/PictureFixture.h"

namespace {

// The tree every animation here runs on: a root panel anchored at its corner holding "box"
// (200 x 100 at (50, 60), anchored at its centre) with "star" at its centre, and "moon"
// at (10, 10) on the root itself.
const char* const kTree = R"("widgetTree": {"classname": "Panel",
    "options": {"width": 400, "height": 300, "anchorPointX": 0, "anchorPointY": 0},
    "children": [
      {"classname": "Panel", "options": {"name": "box", "x": 50, "y": 60, "width": 200,
         "height": 100},
       "children": [{"classname": "ImageView", "options": {"name": "star"}}]},
      {"classname": "ImageView", "options": {"name": "moon", "x": 10, "y": 10}}]})";

// One track on "moon" from (0, 0) at frame 0 to (100, 0) at frame 10, the last step eased.
std::string moonSlide(const std::string& name, int tweenType, float unitTime = 0.1f)
{
    // With the default unit time the slide lasts 10 * 0.1 = 1 second. The tween type sits on frame
    // 10 because a frame's type shapes the step that ends there, not the one that starts there.
    return R"({"name": ")" + name + R"(", "unittime": )" + std::to_string(unitTime) +
           R"(, "actionnodelist": [{"name": "moon", "ActionTag": 12, "actionframelist": [
             {"frameid": 0, "positionx": 0, "positiony": 0},
             {"frameid": 10, "positionx": 100, "positiony": 0, "tweenType": )" +
           std::to_string(tweenType) + "}]}]}";
}

// Tests call load() with one or more animation objects separated by commas, because the text is
// pasted as it stands into the "actionlist" array.
class LayerJson1xAnimation : public touchtest::PictureFixture {
protected:
    // Loads kTree with these animation objects and puts the loader on stage.
    KTLayerJson1x* load(const std::string& animations)
    {
        // A new number for every load keeps a test that loads several layouts in a loop from
        // reading an earlier case's file.
        const std::string name = "json/anim" + std::to_string(++m_fileNo) + ".json";
        std::error_code ignored;
        std::filesystem::create_directories(m_root / "json", ignored);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the loader opens the file.
        std::ofstream(m_root / name)
            << "{" << kTree << R"(, "animation": {"actionlist": [)" << animations << "]}}";
        // The purge has to come between the write and create(), so that nothing FileUtils
        // remembered from before the file existed is used for it.
        engine::FileUtils::getInstance()->purgeCachedEntries();
        KTLayerJson1x* layer = KTLayerJson1x::create(name);
        // A failed load is handed back as null and not added, which leaves it to the test to stop
        // with ASSERT_NE.
        if (layer) m_scene->addChild(layer);
        return layer;
    }

    // Starts at 0 for every test, since GoogleTest builds a new fixture object each time.
    int m_fileNo = 0;
};

// "walk": star 0 -> 10 -> 30 frames; "both": walk's star track plus moon to frame 40.
const char* const kWalk = R"(
  {"name": "walk", "unittime": 0.1, "actionnodelist": [
    {"name": "star", "ActionTag": 11, "actionframelist": [
      {"frameid": 0},
      {"frameid": 10, "positionx": 10, "rotation": 90, "scalex": 2, "scaley": 3,
       "opacity": 384},
      {"frameid": 30, "positionx": 30, "positiony": -20}]}]},
  {"name": "both", "actionnodelist": [
    {"name": "star", "ActionTag": 11, "actionframelist": [{"frameid": 0}, {"frameid": 30}]},
    {"name": "moon", "ActionTag": 12, "actionframelist": [{"frameid": 0}, {"frameid": 40}]}]})";

TEST_F(LayerJson1xAnimation, KeyFramesPlayAtTheirTimesRelativeToTheParentsAnchor)
{
    KTLayerJson1x* page = load(kWalk);
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(page->getAnimationDuration("walk"), 3.0f, 1e-4f);
    // "both" names no unit time, so the default of 0.1 applies: 40 * 0.1 = 4 seconds, against 3
    // for the star's track.
    EXPECT_NEAR(page->getAnimationDuration("both"), 4.0f, 1e-4f); // the longer track
    EXPECT_FALSE(page->isAnimationLoop("walk"));

    KTSprite* star = page->getSubSprite("star");
    ASSERT_NE(star, nullptr);
    // Moves the star off its loaded place, so the position checked below can only come from frame
    // 0 of the animation.
    star->setPosition(0, 0);
    EXPECT_EQ(page->playAnimation("walk", false, true, nullptr, nullptr), nullptr);
    stage().stepFrame(); // frame 0 sets the node at once: the centre of the box
    // Frame 0 gives no position, which counts as (0, 0) from the parent's anchor point. The box is
    // 200 x 100 and anchored at its centre, so the star lands on (100, 50).
    EXPECT_NEAR(star->getPositionX(), 100.0f, 1e-3f);
    EXPECT_NEAR(star->getPositionY(), 50.0f, 1e-3f);
    EXPECT_TRUE(page->isAnimationPlaying("walk"));

    stage().stepSeconds(1.0f); // frame 10
    // Positions in a frame are offsets from the same anchor point: 100 + 10 = 110, while the
    // absent "positiony" leaves y at 50.
    EXPECT_NEAR(star->getPositionX(), 110.0f, 1e-2f);
    EXPECT_NEAR(star->getPositionY(), 50.0f, 1e-2f);
    EXPECT_NEAR(star->getRotation(), 90.0f, 1e-2f);
    EXPECT_NEAR(star->getScaleX(), 2.0f, 1e-3f);
    EXPECT_NEAR(star->getScaleY(), 3.0f, 1e-3f);
    EXPECT_EQ(star->getOpacity(), 128); // the low byte of 384

    stage().stepSeconds(1.0f); // halfway to frame 30
    // Two seconds in is frame 20, midway between frames 10 and 30: x is (110 + 130) / 2 = 120 and
    // y is (50 + 30) / 2 = 40.
    EXPECT_NEAR(star->getPositionX(), 120.0f, 1e-2f);
    EXPECT_NEAR(star->getPositionY(), 40.0f, 1e-2f);
    EXPECT_TRUE(page->isAnimationPlaying("walk"));

    stage().stepSeconds(1.0f);
    // One more frame takes the clock past the 3 second end, so the check that the animation has
    // stopped does not depend on rounding.
    stage().stepFrame();
    EXPECT_NEAR(star->getPositionX(), 130.0f, 1e-2f);
    EXPECT_NEAR(star->getPositionY(), 30.0f, 1e-2f);
    // Frame 30 names neither scale nor opacity. A missing member means its default, 1 and 255
    // here, and not the value that frame 10 left behind.
    EXPECT_NEAR(star->getScaleX(), 1.0f, 1e-3f);
    EXPECT_EQ(star->getOpacity(), 255);
    EXPECT_FALSE(page->isAnimationPlaying("walk"));
}

TEST_F(LayerJson1xAnimation, TweenTypeChoosesTheEasingOfTheStepEndingAtItsFrame)
{
    struct Case {
        int tweenType;
        engine::TweenType easing;
    };
    // 28 and -1 lie just outside the numbers that have an easing and must fall back to linear
    // instead of failing.
    const Case cases[] = {
        {0, engine::TweenType::Linear},         {1, engine::TweenType::SineIn},
        {6, engine::TweenType::QuadraticInOut}, {16, engine::TweenType::ExponentialIn},
        {21, engine::TweenType::CircleInOut},   {22, engine::TweenType::ElasticIn},
        {23, engine::TweenType::BackOut},       {24, engine::TweenType::BackInOut},
        {26, engine::TweenType::BounceOut},     {27, engine::TweenType::BounceInOut},
        {28, engine::TweenType::Linear},        {-1, engine::TweenType::Linear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tweenType);
        KTLayerJson1x* page = load(moonSlide("slide", c.tweenType));
        ASSERT_NE(page, nullptr);
        engine::Node* moon = page->getSubNode("moon");
        page->playAnimation("slide", false, false, nullptr, nullptr);
        // Applies frame 0 first, so the half second that follows is measured from x = 0.
        stage().stepFrame();
        stage().stepSeconds(0.5f);
        // Half a second is half of the 1 second slide. SineIn, for instance, gives 1 - cos(45
        // degrees), about 0.293, so the moon should be near x = 29.3, where linear would give 50.
        EXPECT_NEAR(moon->getPositionX(), 100.0f * engine::tween::ease(c.easing, 0.5f), 0.05f);
        page->removeFromParent();
    }
}

// Tracks are told apart on a node by their ActionTag. Counting the running actions shows whether a
// second play replaced the first run or was added to it.
TEST_F(LayerJson1xAnimation, PlayingAgainReplacesTheRunningTrackOfTheSameTag)
{
    const std::string spin = R"({"name": "spin", "loop": true, "actionnodelist": [
        {"name": "star", "ActionTag": 11, "actionframelist": [{"frameid": 0}, {"frameid": 5,
           "rotation": 180}]},
        {"name": "moon", "ActionTag": 12, "actionframelist": [{"frameid": 0}, {"frameid": 5,
           "positionx": 40}]}]})";
    struct Case {
        const char* name;
        bool stopAll;
        size_t starActions; // the star also runs an action of its own, tag 999
    };
    const Case cases[] = {
        {"stopping only the track's tag", false, 2},
        {"stopping everything on the node", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTLayerJson1x* page = load(spin);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->isAnimationLoop("spin"));
        engine::Node* star = page->getSubNode("star");
        engine::Node* moon = page->getSubNode("moon");
        engine::Action* own = engine::DelayTime::create(100.0f);
        // The tag differs from the star track's 11, so stopping by tag must leave this action
        // alone. Its 100 seconds outlast the test's 2.3, so it cannot end by itself and upset the
        // counts.
        own->setTag(999);
        star->runAction(own);

        page->playAnimation("spin", c.stopAll, false, nullptr, nullptr);
        // A round of 5 frames takes 0.5 seconds, so the first run is still under way when the
        // second play arrives.
        stage().stepSeconds(0.3f);
        page->playAnimation("spin", c.stopAll, false, nullptr, nullptr);
        stage().stepSeconds(2.0f); // many rounds: it loops
        // Stopping by tag leaves the star's own action and one track, 2 in all. Stopping
        // everything leaves just the new track. A first run that was not replaced would add one
        // more.
        EXPECT_EQ(star->getNumberOfRunningActions(), c.starActions);
        EXPECT_EQ(moon->getNumberOfRunningActions(), 1u);
        EXPECT_TRUE(page->isAnimationPlaying("spin"));

        page->stopAnimation("spin");
        EXPECT_FALSE(page->isAnimationPlaying("spin"));
        // Stopping takes away the track alone: the star's own action remains in the first case,
        // and nothing remains in the second, where play had already stopped it.
        EXPECT_EQ(star->getNumberOfRunningActions(), c.starActions - 1);
        EXPECT_EQ(moon->getNumberOfRunningActions(), 0u);
        page->removeFromParent();
    }
}

TEST_F(LayerJson1xAnimation, PlayAllPlaysInNameOrderAndStopAllStopsEveryOne)
{
    // Listed "zeta" first; by name "alpha" plays first and "zeta" then takes the moon over.
    KTLayerJson1x* page = load(R"(
        {"name": "zeta", "actionnodelist": [{"name": "moon", "actionframelist": [
          {"frameid": 0, "positionx": 70}]}]},
        {"name": "alpha", "actionnodelist": [
          {"name": "moon", "actionframelist": [{"frameid": 0, "positionx": 20}]},
          {"name": "star", "ActionTag": 3, "actionframelist": [{"frameid": 0},
             {"frameid": 100}]}]})");
    ASSERT_NE(page, nullptr);
    engine::Node* moon = page->getSubNode("moon");
    EXPECT_EQ(page->playAllAnimation(true, false, nullptr, nullptr), nullptr);
    stage().stepFrame();
    // Both animations place the moon, and the later one wins. In file order "alpha" would come
    // last and leave it at 20.
    EXPECT_NEAR(moon->getPositionX(), 70.0f, 1e-3f);
    // The star's track runs 100 * 0.1 = 10 seconds. "zeta" stops everything on the moon but does
    // not touch the star, so "alpha" still counts as playing.
    EXPECT_TRUE(page->isAnimationPlaying("alpha")); // the star's long track

    page->stopAllAnimation();
    EXPECT_FALSE(page->isAnimationPlaying("alpha"));
    EXPECT_FALSE(page->isAnimationPlaying("zeta"));
}

// Frames listed out of order, or a negative time per frame, must not make actions of
// negative length.
TEST_F(LayerJson1xAnimation, OutOfOrderFramesAndNegativeUnitTimeNeverRunBackwards)
{
    struct Case {
        const char* name;
        std::string animation;
        float duration;
        float halfwayX; // at half the duration
        float endX;
    };
    // In the first case the step from frame 20 back to frame 10 takes no time. The total stays 20
    // * 0.1 = 2 seconds, x is 10 after one second, and at the end it jumps from 20 to the last
    // listed value, 10.
    const Case cases[] = {
        {"frames 0, 20, 10", R"({"name": "a", "actionnodelist": [{"name": "moon",
            "actionframelist": [{"frameid": 0}, {"frameid": 20, "positionx": 20},
                                {"frameid": 10, "positionx": 10}]}]})",
         2.0f, 10.0f, 10.0f},
        {"unittime -1 taken as 0.1", moonSlide("a", 0, -1.0f), 1.0f, 50.0f, 100.0f},
        {"unittime 0 runs at once", moonSlide("a", 0, 0.0f), 0.0f, 100.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTLayerJson1x* page = load(c.animation);
        ASSERT_NE(page, nullptr);
        EXPECT_NEAR(page->getAnimationDuration("a"), c.duration, 1e-4f);
        engine::Node* moon = page->getSubNode("moon");
        page->playAnimation("a", false, false, nullptr, nullptr);
        stage().stepFrame();
        stage().stepSeconds(c.duration / 2);
        EXPECT_NEAR(moon->getPositionX(), c.halfwayX, 1e-2f);
        // The extra 0.1 seconds goes beyond the end, and also gives the case of zero duration some
        // time to pass.
        stage().stepSeconds(c.duration / 2 + 0.1f);
        EXPECT_NEAR(moon->getPositionX(), c.endX, 1e-2f);
        EXPECT_FALSE(page->isAnimationPlaying("a"));
        page->removeFromParent();
    }
}

// The animation keeps its nodes: one a page has removed can still be played safely.
TEST_F(LayerJson1xAnimation, ARemovedNodeCanStillBePlayed)
{
    KTLayerJson1x* page = load(kWalk);
    ASSERT_NE(page, nullptr);
    page->removeSubNode("star", true);
    // Drops references still waiting in the pool, so the star now lives only as long as the
    // animation holds it.
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(page->getSubNode("star"), nullptr);

    page->playAnimation("walk", true, false, nullptr, nullptr);
    EXPECT_TRUE(page->isAnimationPlaying("walk"));
    // Runs past the 3 seconds of "walk", so the whole track has had time to play on a star without
    // a parent.
    stage().stepSeconds(3.5f);
    page->stopAllAnimation();
    page->removeFromParent();
    stage().stepFrame();
}

TEST_F(LayerJson1xAnimation, IncompleteAnimationsAndUnknownNamesDoNothing)
{
    // "ghosts" holds one kind of unusable track per line: an unknown node, no frames, no node
    // name, and frames that are not objects. In "huge" the frame distance is 4294967295, too large
    // for a 32-bit int, and multiplied by 1e30 it also exceeds the range of a float.
    KTLayerJson1x* page = load(R"(
        {"loop": true, "actionnodelist": [{"name": "moon", "actionframelist": [{"frameid": 9}]}]},
        {"name": "empty", "loop": true, "actionnodelist": []},
        {"name": "nolist", "loop": true},
        {"name": "ghosts", "loop": true, "actionnodelist": [
          {"name": "nobody", "actionframelist": [{"frameid": 5}]},
          {"name": "star", "actionframelist": []},
          {"actionframelist": [{"frameid": 5}]},
          {"name": "moon", "actionframelist": ["frame", 3]}]},
        "not an object",
        {"name": "huge", "unittime": 1e30, "actionnodelist": [{"name": "moon",
           "actionframelist": [{"frameid": -2147483648}, {"frameid": 2147483647}]}]})");
    ASSERT_NE(page, nullptr);
    // The file sets "loop" to true for these two, so false shows that an animation without a
    // filled node list is not stored.
    EXPECT_FALSE(page->isAnimationLoop("empty"));
    EXPECT_FALSE(page->isAnimationLoop("nolist"));
    EXPECT_TRUE(page->isAnimationLoop("ghosts")); // stored, though no track was usable
    EXPECT_EQ(page->getAnimationDuration("ghosts"), 0.0f);

    engine::Node* moon = page->getSubNode("moon");
    const engine::Vec2 before = moon->getPosition();
    for (const char* name : {"ghosts", "missing", "", "huge"}) {
        page->playAnimation(name, true, true, nullptr, nullptr);
        EXPECT_FALSE(page->isAnimationPlaying(name)) << name;
        page->stopAnimation(name);
    }
    EXPECT_EQ(page->getAnimationDuration("missing"), 0.0f);
    stage().stepSeconds(1.0f);
    // The comparison is exact because no action may have touched the moon, not even one that
    // brings it back to its place.
    EXPECT_EQ(moon->getPosition(), before);
}

} // namespace
