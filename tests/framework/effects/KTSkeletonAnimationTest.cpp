/*
 * Plays, fades, binds, redraws, taps and clones a small two-bone skeleton figure, checking it by
 * bone positions, opacities and captured pixels. Most tests get the node from the fixture's
 * addFigure(), start something on it and advance the stage by simulated seconds before reading the
 * result. The "rise" animation is the main yardstick: it lifts the "right" bone from y = 300 to
 * 700 in one second, so a height tells the playing time. The "body" slot shows red around (200,
 * 300) and "hat" green around (500, 300), which is what the picture tests probe. Skeletons made
 * from the same files share their data, and tests on shared pixels and clones build on that.
 */
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Slot.h"
#include "skeleton/StateNotification.h"
#include "skeleton/TrackEntry.h"
#include "tests/framework/effects/SkeletonAnimationFixture.h"

namespace effects_test {
namespace {

using skeleton::StateEventType;
using skeleton::StateNotification;
using KTSkeletonAnimationTest = SkeletonAnimationFixture;

// ---- playing ----

struct PlayCase {
    const char* name;
    bool loop;
    float seconds;
    // Number of Complete events expected once the given seconds have passed.
    int completes;
};

// Printed by its name in test listings, not as raw bytes.
[[maybe_unused]] void PrintTo(const PlayCase& c, std::ostream* out)
{
    *out << c.name;
}

// Joins the stage set-up of the fixture with one PlayCase per run.
class KTSkeletonAnimationPlayTest : public SkeletonAnimationFixture,
                                    public ::testing::WithParamInterface<PlayCase> {};

TEST_P(KTSkeletonAnimationPlayTest, EndCallbackFiresOncePerPlay)
{
    const PlayCase& c = GetParam();
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    int completes = 0;
    // The lambda counts into a local variable by reference, so the listener has to be taken off
    // before the test body ends.
    node->setListener([&](skeleton::SkeletonNode&, const StateNotification& what) {
        if (what.type == StateEventType::Complete) ++completes;
    });
    ASSERT_NE(node->playAnimation("rise", c.loop), nullptr);
    m_stage->stepSeconds(c.seconds);
    EXPECT_EQ(completes, c.completes);
    EXPECT_EQ(node->getAnimationName(0), "rise");
    EXPECT_EQ(node->isAnimationLoop(0), c.loop);
    // The node may outlive this function, and a later event would then write to a counter that no
    // longer exists.
    node->setListener(nullptr);
}

// "rise" lasts one second. Played once, it completes a single time however long the stage runs on,
// and not yet at 0.9 s; looping for 3.5 s it completes at 1, 2 and 3 s.
INSTANTIATE_TEST_SUITE_P(Loops, KTSkeletonAnimationPlayTest,
                         ::testing::Values(PlayCase{"Once", false, 3.0f, 1},
                                           PlayCase{"OnceNotYet", false, 0.9f, 0},
                                           PlayCase{"Looping", true, 3.5f, 3}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) {
                             return std::string(info.param.name);
                         });

// Wrong names must come back as plain defaults instead of failing: null entries, empty names, full
// opacity, false. With nothing playing, the track also counts as completed, and a track index that
// was not used counts as not looping.
TEST_F(KTSkeletonAnimationTest, UnknownNamesGiveEmptyResults)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->playAnimation("nope", false), nullptr);
    EXPECT_EQ(node->playAnimationReverse("nope", false), nullptr);
    EXPECT_EQ(node->getPlayingAnimationName(0), "");
    EXPECT_EQ(node->getAnimationName(0), "");
    EXPECT_TRUE(node->isSkeletonAniCompleted(0));
    EXPECT_FALSE(node->isAnimationLoop(5));
    EXPECT_EQ(node->getSlotOpacity("nope"), 255);
    EXPECT_FALSE(node->bindNodeToBone(engine::Node::create(), "nope"));
    // The cast picks the Image overload, which a bare nullptr might leave ambiguous. Null is a
    // valid image for a known slot, where it clears the region, so the false here comes from the
    // unknown name.
    EXPECT_FALSE(node->setSlotAttachmentTexture("nope", "", static_cast<engine::Image*>(nullptr)));
}

// A null value matches the event by name alone, while a given value must match as well. "ping"
// carries "up" at 0.5 s, so asking for "down" gives -1, just as a wrong animation name does.
TEST_F(KTSkeletonAnimationTest, EventTimeIsFoundOrMinusOne)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    struct Case {
        const char* animation;
        const char* event;
        const char* value;
        float time;
    };
    const Case cases[] = {
        {"rise", "ping", nullptr, 0.5f}, {"rise", "ping", "up", 0.5f},
        {"rise", "ping", "down", -1.0f}, {"wave", "ping", nullptr, -1.0f},
        {"nope", "ping", nullptr, -1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(node->getAnimationEventTime(c.animation, c.event, c.value), c.time)
            << c.animation << " " << c.event << " " << (c.value ? c.value : "-");
    }
}

TEST_F(KTSkeletonAnimationTest, ReversePlayStartsAtTheEndAndReachesTheStart)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->playAnimationReverse("rise", false), nullptr);
    // Read before any step, so the call itself must already have posed the skeleton. It starts
    // 0.01 s before the end, at 0.99 s, where y = 300 + 396 = 696.
    EXPECT_NEAR(node->getBonePosition("right").y, 300.0f + 400.0f * 0.99f, 0.5f);
    // Running backwards is done with a negative time scale on the node, which a later forward play
    // has to undo.
    EXPECT_LT(node->getTimeScale(), 0.0f);

    m_stage->stepSeconds(0.5f);
    EXPECT_NEAR(node->getBonePosition("right").y, 300.0f + 400.0f * 0.49f, 1.0f);
    // 1.5 s have passed in total on a one-second animation, so the time has run past zero and the
    // pose must rest at the start, y = 300.
    m_stage->stepSeconds(1.0f);
    EXPECT_NEAR(node->getBonePosition("right").y, 300.0f, 0.5f);

    // Played normally afterwards, it runs forwards again.
    ASSERT_NE(node->playAnimation("rise", false), nullptr);
    // If the scale stayed negative, a forward play would run away from its start and the bone
    // would not reach 500 after half a second.
    EXPECT_GT(node->getTimeScale(), 0.0f);
    m_stage->stepSeconds(0.5f);
    EXPECT_NEAR(node->getBonePosition("right").y, 500.0f, 1.0f);
}

// Counting down needs room below the starting time, so a reversed loop starts far along the track,
// at 9999.99 s. Within the one-second loop that is 0.99 s, and half a second later 9999.49 gives
// 0.49 s, or y = 496.
TEST_F(KTSkeletonAnimationTest, ReverseLoopStartsJustBeforeTheEndAndRunsBackwards)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    skeleton::TrackEntry* entry = node->playAnimationReverse("rise", true);
    ASSERT_NE(entry, nullptr);
    EXPECT_NEAR(entry->getTrackTime(), 10000.0f - 0.01f, 0.01f);
    EXPECT_NEAR(node->getBonePosition("right").y, 300.0f + 400.0f * 0.99f, 1.0f);
    m_stage->stepSeconds(0.5f);
    // The wider tolerance suits the large track time: near 10000 a float moves in steps of about
    // 0.001 s, and one such step already shifts the bone by 0.4.
    EXPECT_NEAR(node->getBonePosition("right").y, 300.0f + 400.0f * 0.49f, 2.0f);
}

// "wave" lasts two seconds, so it is still playing at 1.0 s. At 2.5 s "rise" has run for half a
// second, which puts the bone at 300 + 200 = 500.
TEST_F(KTSkeletonAnimationTest, QueuedAnimationFollowsTheCurrentOne)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    ASSERT_NE(node->playAnimation("wave", false), nullptr);
    ASSERT_NE(node->addAnimation("rise", false), nullptr);
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(node->getPlayingAnimationName(0), "wave");
    m_stage->stepSeconds(1.5f);
    EXPECT_EQ(node->getPlayingAnimationName(0), "rise");
    EXPECT_EQ(node->getAnimationName(0), "rise");
    EXPECT_NEAR(node->getBonePosition("right").y, 500.0f, 2.0f);
}

// ---- slot fades ----

struct FadeCase {
    // Also becomes the last part of the generated test name, so it has to be unique in the list
    // and made of letters, digits or underscores.
    const char* name;
    uint8_t start;
    uint8_t target;
    float duration;
    int halfway; // opacity after half the time
};

// Printed by its name in test listings, not as raw bytes.
[[maybe_unused]] void PrintTo(const FadeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Runs the fade test once per FadeCase on a fresh figure.
class KTSkeletonAnimationFadeTest : public SkeletonAnimationFixture,
                                    public ::testing::WithParamInterface<FadeCase> {};

TEST_P(KTSkeletonAnimationFadeTest, ReachesItsOpacityInItsTime)
{
    const FadeCase& c = GetParam();
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    // The fade starts from the opacity the slot has at that moment, so the start value has to be
    // set first.
    node->setSlotOpacity("body", c.start);
    node->slotFadeTo("body", c.duration, c.target);
    m_stage->stepSeconds(c.duration / 2.0f);
    EXPECT_NEAR(node->getSlotOpacity("body"), c.halfway, 2);
    // The extra 0.05 s carries the clock past the end even if the frames do not add up to exactly
    // the duration, so the target must be met exactly.
    m_stage->stepSeconds(c.duration / 2.0f + 0.05f);
    EXPECT_EQ(node->getSlotOpacity("body"), c.target);
    // Ended: the alpha stays where it was put.
    node->setSlotOpacity("body", 77);
    // A fade still running would overwrite the 77 during these frames.
    m_stage->stepSeconds(0.2f);
    EXPECT_EQ(node->getSlotOpacity("body"), 77);
    // The other slot was not touched, so fading works per slot and not on the whole figure.
    EXPECT_EQ(node->getSlotOpacity("hat"), 255);
}

// The halfway value is start + (target - start) / 2: for Partway 255 - 200 / 2 = 155. For the full
// ranges it is 127.5, written as 127 and covered by the tolerance of 2.
INSTANTIATE_TEST_SUITE_P(Fades, KTSkeletonAnimationFadeTest,
                         ::testing::Values(FadeCase{"Out", 255, 0, 1.0f, 127},
                                           FadeCase{"In", 0, 255, 0.5f, 127},
                                           FadeCase{"Partway", 255, 55, 2.0f, 155}),
                         [](const ::testing::TestParamInfo<FadeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(KTSkeletonAnimationTest, FadeToTheCurrentOpacityKeepsTheRunningFade)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    node->slotFadeOut("body", 1.0f);
    m_stage->stepSeconds(0.5f);
    // About 127 here. Taken as a new fade, a target equal to the current value would replace the
    // running one and leave the slot half visible.
    const uint8_t now = node->getSlotOpacity("body");
    node->slotFadeTo("body", 1.0f, now); // nothing to do: ignored
    node->slotFadeTo("body", 0.0f, 10);  // no time: ignored
    // 1.1 s have now passed since the fade out began, so reaching 0 shows that neither ignored
    // call stopped or restarted it.
    m_stage->stepSeconds(0.6f);
    EXPECT_EQ(node->getSlotOpacity("body"), 0);

    node->slotFadeIn("body", 1.0f);
    m_stage->stepSeconds(0.5f);
    // Stopping freezes the slot at its current opacity, without jumping to the target or back to
    // the start.
    node->stopSlotFadeTo("body");
    const uint8_t stopped = node->getSlotOpacity("body");
    m_stage->stepSeconds(0.5f);
    EXPECT_EQ(node->getSlotOpacity("body"), stopped);
}

// ---- bound nodes ----

TEST_F(KTSkeletonAnimationTest, BoundNodeFollowsItsBone)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    // Skeleton, holder and binding get different offsets and scales, so leaving out any one step
    // of the conversion shows up in the numbers.
    node->setPosition(engine::Vec2(100.0f, 50.0f));
    node->setScale(0.5f);
    engine::Node* holder = engine::Node::create();
    holder->setPosition(engine::Vec2(20.0f, 10.0f));
    m_scene->addChild(holder);
    // The follower is not a child of the skeleton, so its position must be converted from the
    // skeleton's space into that of its own parent.
    engine::Node* follower = engine::Node::create();
    holder->addChild(follower);
    // The offset (10, 0) is in skeleton units and is scaled with the skeleton. The last two
    // arguments turn on following its scale, with a factor of 2 on top.
    ASSERT_TRUE(node->bindNodeToBone(follower, "right", engine::Vec2(10.0f, 0.0f), false, 0.0f,
                                     true, 2.0f));
    ASSERT_NE(node->playAnimation("rise", false), nullptr);

    struct Step {
        float seconds;
        float boneY;
    };
    // At y = 500 the follower belongs at 50 + 250 - 10 = 290, and at y = 700 at 390, while x stays
    // at 335 in both steps.
    for (const Step& s : {Step{0.5f, 500.0f}, Step{0.5f, 700.0f}}) {
        m_stage->stepSeconds(s.seconds);
        // Skeleton point (510, boneY) -> world (100 + 255, 50 + boneY / 2) -> holder space.
        EXPECT_NEAR(follower->getPositionX(), 100.0f + 255.0f - 20.0f, 0.5f);
        EXPECT_NEAR(follower->getPositionY(), 50.0f + s.boneY / 2.0f - 10.0f, 1.0f);
        EXPECT_NEAR(follower->getScaleX(), 0.5f * 2.0f, 1e-4f);
    }

    // After unbinding, the position belongs to the caller again: the next frame must leave the
    // zero set here alone.
    node->removeBindNode(follower);
    follower->setPosition(engine::Vec2());
    m_stage->stepFrame();
    EXPECT_EQ(follower->getPosition(), engine::Vec2());
}

TEST_F(KTSkeletonAnimationTest, BoundNodeFollowsRotationOfTheSkeleton)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    node->setRotation(30.0f);
    engine::Node* follower = engine::Node::create();
    m_scene->addChild(follower);
    // The first flag turns on following the rotation and the second leaves the scale out. The slot
    // is found through its bone: "hat" hangs on "right", so the follower must land exactly on that
    // bone's world position.
    ASSERT_TRUE(node->bindNodeToSlotAttachment(follower, "hat", "", true, false));
    m_stage->stepFrame();
    EXPECT_NEAR(follower->getRotation(), 30.0f, 1e-3f);
    EXPECT_EQ(follower->getPosition(), node->getBoneWorldPosition("right"));
}

TEST_F(KTSkeletonAnimationTest, BoundNodeDroppedByItsOwnerStaysValid)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    engine::Node* follower = engine::Node::create();
    m_scene->addChild(follower);
    ASSERT_TRUE(node->bindNodeToBone(follower, "left"));
    // Taking the node from the scene and clearing the pool drop the references of both, which
    // leaves the binding's own as the one that keeps it alive.
    follower->removeFromParent();
    engine::AutoreleasePool::getInstance()->clear();
    // The skeleton still holds it; a frame must not touch freed memory.
    m_stage->stepFrames(2);
    EXPECT_EQ(follower->getParent(), nullptr);
    // The binding gives up its reference here, so the pointer should not be used after this line.
    node->removeBindNode(follower);
}

// ---- slot pictures ----

TEST_F(KTSkeletonAnimationTest, SlotPictureFromFileFillsTheSlotsBox)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    // The unchanged figure is captured first, so blue found later is known to come from the new
    // picture.
    engine::Image* before = capture(node);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(pixelAt(*before, 200.0f, 300.0f), kRed);

    // blue.png is 4 x 2; the body box is 200 x 300 centred on (200, 300).
    node->setSlotTexture("body", pathOf("blue.png"));
    node->setSlotTexture("body", pathOf("blue.png")); // again: the first one is disposed
    engine::Image* after = capture(node);
    ASSERT_NE(after, nullptr);
    struct Probe {
        float x, y;
        uint32_t colour;
    };
    // The body box spans 100..300 by 150..450. Three probes lie 10 units inside its corners and
    // must be blue, which a 4 x 2 picture reaches only if it is stretched to the box. Two probes
    // lie just outside and must be empty, and the hat must still be green.
    const Probe probes[] = {
        {200.0f, 300.0f, kBlue}, {110.0f, 160.0f, kBlue},   {290.0f, 440.0f, kBlue},
        {110.0f, 440.0f, kBlue}, {80.0f, 300.0f, kNothing}, {200.0f, 480.0f, kNothing},
        {500.0f, 300.0f, kGreen},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(pixelAt(*after, p.x, p.y), p.colour) << "at " << p.x << ", " << p.y;
    }

    // Clearing empties the slot; it does not bring the original red picture back.
    node->clearSlotTexture("body");
    engine::Image* cleared = capture(node);
    ASSERT_NE(cleared, nullptr);
    EXPECT_EQ(pixelAt(*cleared, 200.0f, 300.0f), kNothing);
}

TEST_F(KTSkeletonAnimationTest, SlotPictureUnderALongPageName)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage(pathOf("blue.png"));
    ASSERT_NE(texture, nullptr);
    // A thousand characters are far more than a short fixed-size name buffer would hold, so the
    // name has to be carried at full length.
    const std::string longName(1000, 'p');
    // Registering the texture under the name first lets setSlotTexture() find it there; no file of
    // that name exists.
    skeleton::SlotTextureRegistry::getInstance()->addSlotAttachmentTexture(longName, texture);
    node->setSlotTexture("hat", longName);
    skeleton::Slot* hat = node->findSlot("hat");
    ASSERT_NE(hat, nullptr);
    ASSERT_NE(hat->getAttachment(), nullptr);
    // The attachment gets a fixed name, independent of the texture name that was passed in.
    EXPECT_EQ(hat->getAttachment()->getName(), "ktattachment");
    engine::Image* picture = capture(node);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pixelAt(*picture, 500.0f, 300.0f), kBlue);
}

// Both figures come from the same files and so draw from the same atlas page. Pixels written
// through the first one must therefore appear in the second.
TEST_F(KTSkeletonAnimationTest, WrittenPixelsShowInEverySkeletonOfTheAtlas)
{
    KTSkeletonAnimation* first = addFigure();
    KTSkeletonAnimation* second = addFigure();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(capture(first), nullptr); // binds the page
    // The vector starts as zeros, so setting the third and fourth byte of each RGBA pixel is
    // enough for opaque blue.
    std::vector<uint8_t> blue(8 * 8 * 4);
    for (size_t i = 0; i < blue.size(); i += 4) {
        blue[i + 2] = 255;
        blue[i + 3] = 255;
    }
    engine::Image* image = engine::Image::createWithRawData(8, 8, blue.data(), false);
    ASSERT_NE(image, nullptr);
    // The image is 8 x 8 to match the region it replaces.
    EXPECT_TRUE(first->setSlotAttachmentTexture("body", "", image));
    engine::Image* picture = capture(second);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pixelAt(*picture, 200.0f, 300.0f), kBlue);
    // The hat's region lies on the same page and must keep its pixels, so the write stayed within
    // the body's region.
    EXPECT_EQ(pixelAt(*picture, 500.0f, 300.0f), kGreen);

    // An image of the wrong size is refused.
    engine::Image* small = engine::Image::createWithRawData(4, 2, blue.data(), false);
    // The smaller image reads just the first 32 bytes of the same buffer. The refusal must come
    // from its size, since the slot and the attachment name are valid ones.
    EXPECT_FALSE(first->setSlotAttachmentTexture("hat", "green", small));
    // Null clears the region.
    EXPECT_TRUE(first->setSlotAttachmentTexture("hat", "green", static_cast<engine::Image*>(nullptr)));
    picture = capture(second);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(pixelAt(*picture, 500.0f, 300.0f), kNothing);
}

// ---- space ----

TEST_F(KTSkeletonAnimationTest, ZeroSizesGiveCentredAnchorsAndNoTouchArea)
{
    // "flat" has its scale set to zero, so its drawn size is zero, while "off" keeps its size and
    // is shifted against its bone. The attachment names are those of regions in the fixture's
    // atlas.
    const std::string json = writeFile("hidden.json", R"({
"bones": [ { "name": "root" }, { "name": "b", "parent": "root", "x": 10, "y": 10 } ],
"slots": [ { "name": "flat", "bone": "b", "attachment": "red" },
           { "name": "off", "bone": "b", "attachment": "green" } ],
"skins": { "default": {
  "flat": { "red": { "width": 20, "height": 40, "x": 5, "scaleX": 0, "scaleY": 0 } },
  "off": { "green": { "width": 20, "height": 40, "x": 5, "y": -10 } } } }
})");
    KTSkeletonAnimation* node = KTSkeletonAnimation::createWithFile(json, m_atlas, 1.0f);
    ASSERT_NE(node, nullptr);
    // The anchor is the offset divided by the size, which has no value for a zero size; the centre
    // is given instead.
    const engine::Vec2 flat = node->getSlotAnchorPoint("flat");
    EXPECT_FLOAT_EQ(flat.x, 0.5f);
    EXPECT_FLOAT_EQ(flat.y, 0.5f);
    // The bone's place within the picture as a fraction: the picture is moved by (5, -10), so the
    // bone sits at -5 / 20 + 0.5 = 0.25 across and 10 / 40 + 0.5 = 0.75 up.
    const engine::Vec2 off = node->getSlotAnchorPoint("off");
    EXPECT_FLOAT_EQ(off.x, -5.0f / 20.0f + 0.5f);
    EXPECT_FLOAT_EQ(off.y, 10.0f / 40.0f + 0.5f);

    EXPECT_GT(node->getContentRectInNode().size.width, 0.0f);
    // Flattening one axis must empty the rectangle in both directions, so width goes to 0 as well
    // although the x scale is still 1.
    node->setScaleY(0.0f);
    const engine::Rect area = node->getContentRectInNode();
    EXPECT_EQ(area.size.width, 0.0f);
    EXPECT_EQ(area.size.height, 0.0f);
}

// ---- touch and clone ----

TEST_F(KTSkeletonAnimationTest, TouchOnTheBoundsClicks)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    node->setPosition(engine::Vec2(30.0f, 40.0f));
    int clicks = 0;
    node->setOnClick([&](engine::Node*, KTTouchEvent*) { ++clicks; });
    // One frame lets the node take up its new position before the first tap.
    m_stage->stepFrame();

    struct Tap {
        engine::Vec2 at;
        int clicks;
    };
    // Bounds: body (100..300, 150..450) and hat (450..550, 250..350), moved by (30, 40).
    const Tap taps[] = {
        {{230.0f, 340.0f}, 1}, {{135.0f, 195.0f}, 1}, {{540.0f, 340.0f}, 1},
        {{700.0f, 340.0f}, 0}, {{230.0f, 100.0f}, 0},
    };
    for (const Tap& t : taps) {
        clicks = 0;
        m_stage->tap(t.at);
        // Half a second between taps gives the click time to arrive and keeps two taps from
        // running together.
        m_stage->stepSeconds(0.5f);
        EXPECT_EQ(clicks, t.clicks) << "at " << t.at.x << ", " << t.at.y;
    }

    // A customised size replaces the bounds.
    node->setTouchAbleSize(engine::Size(50.0f, 50.0f));
    // The 50 x 50 area starts at the node's position and covers 30..80 by 40..90. The earlier hit
    // at (230, 340) must now miss, and (60, 60), outside the old bounds, must click.
    clicks = 0;
    m_stage->tap(engine::Vec2(230.0f, 340.0f));
    m_stage->stepSeconds(0.5f);
    EXPECT_EQ(clicks, 0);
    m_stage->tap(engine::Vec2(60.0f, 60.0f));
    m_stage->stepSeconds(0.5f);
    EXPECT_EQ(clicks, 1);
}

TEST_F(KTSkeletonAnimationTest, CloneSharesDataAndKeepsTheLook)
{
    KTSkeletonAnimation* node = addFigure();
    ASSERT_NE(node, nullptr);
    node->setOpacity(100);
    node->setPosition(engine::Vec2(12.0f, 34.0f));
    // clone() returns a more general type, so the cast also proves that the copy is a skeleton
    // animation.
    auto* copy = dynamic_cast<KTSkeletonAnimation*>(node->clone(true, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getSharedSkeletonData(), node->getSharedSkeletonData());
    EXPECT_EQ(copy->getSkeletonDataFile(), m_json);
    EXPECT_EQ(copy->getAtlasFile(), m_atlas);
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_EQ(copy->getPosition(), node->getPosition());
    // Copying must reuse the cached data; a second entry would mean the files were loaded again.
    EXPECT_EQ(KTSkeletonDataCache::getInstance()->getEntryCount(), 1u);

    // With the first flag false the copy still shares the skeleton data but takes none of the
    // look, so its opacity is the default 255 and not 100.
    KTSkeletonAnimation* plain = node->cloneWithSkeletonData(false, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getSkeletonData().get(), node->getSkeletonData().get());
    EXPECT_EQ(plain->getOpacity(), 255);
}

} // namespace
} // namespace effects_test
