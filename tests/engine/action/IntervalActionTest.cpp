/*
 * Drives move, scale, rotate, fade, tint and Bezier actions over simulated frames and checks the
 * node properties they write. The tests take a node from addNode, hand it an action through
 * runAction, advance time with step or steps, and read the node back. The first step after
 * runAction counts as time 0 whatever its dt, so an action with a duration above zero needs one
 * more step than its duration divided by dt. This is why a half-second action sampled at its end
 * appears as two steps of 0.5. Tables of cases share one loop, with a new node per case so that no
 * start state carries over.
 */
#include "tests/engine/action/ActionStage.h"

#include <cmath>
#include <functional>
#include <limits>

#include "engine/action/ActionEase.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"

using namespace engine;
using actiontest::ActionStage;
using actiontest::Kept;

namespace {

using Reader = std::function<float(Node*)>;

// These wrappers give the getters one signature, so a table row can name the property it samples
// as a plain Reader.
float positionX(Node* n)
{
    return n->getPositionX();
}
float positionY(Node* n)
{
    return n->getPositionY();
}
float scaleX(Node* n)
{
    return n->getScaleX();
}
float scaleY(Node* n)
{
    return n->getScaleY();
}
float rotation(Node* n)
{
    return n->getRotation();
}
// Opacity is widened to float here so that it shares the tolerance check with the other
// properties; whole values such as 191 stay exact.
float opacity(Node* n)
{
    return n->getOpacity();
}

} // namespace

using IntervalActions = ActionStage;

// Each action sampled after every frame. The first frame after running counts as time 0,
// then each frame adds dt; the last sample is the step that reaches the end.
TEST_F(IntervalActions, SampledFrameByFrame)
{
    // One row is a whole scenario. The prepare step runs before runAction because the action takes
    // its start value from the node, and make builds a new action when the case runs rather than
    // when the table is built.
    struct Case {
        const char* name;
        std::function<void(Node*)> prepare;
        std::function<Action*()> make;
        Reader read;
        float dt;
        // One value per frame, so the length of the list also sets how many steps are run. The
        // last entry must be the end value, because the action is expected to be gone right after
        // it.
        std::vector<float> expected;
    };
    // The samples follow start + (end - start) * time / duration. MoveBy from x 10 by -40 over 0.5
    // s at 0.125 s a frame loses 10 per frame: 10, 0, -10, -20, -30. Opacity is rounded to the
    // nearest whole value: FadeOut passes 191.25, 127.5 and 63.75, read as 191, 128 and 64, where
    // truncation would give 127 and 63. A zero duration has a single sample, because the frame at
    // time 0 is already the end.
    const Case cases[] = {
        {"MoveTo x",
         [](Node*) {},
         [] { return MoveTo::create(1.0f, Vec2(100, 40)); },
         positionX,
         0.25f,
         {0, 25, 50, 75, 100}},
        {"MoveTo y",
         [](Node*) {},
         [] { return MoveTo::create(1.0f, Vec2(100, 40)); },
         positionY,
         0.25f,
         {0, 10, 20, 30, 40}},
        {"MoveBy from elsewhere",
         [](Node* n) { n->setPosition(10, 0); },
         [] { return MoveBy::create(0.5f, Vec2(-40, 10)); },
         positionX,
         0.125f,
         {10, 0, -10, -20, -30}},
        {"ScaleTo uniform",
         [](Node*) {},
         [] { return ScaleTo::create(0.5f, 2.0f); },
         scaleY,
         0.125f,
         {1, 1.25f, 1.5f, 1.75f, 2}},
        {"ScaleTo per axis, x",
         [](Node*) {},
         [] { return ScaleTo::create(0.5f, 1.1f, 0.8f); },
         scaleX,
         0.25f,
         {1, 1.05f, 1.1f}},
        {"ScaleTo per axis, y",
         [](Node*) {},
         [] { return ScaleTo::create(0.5f, 1.1f, 0.8f); },
         scaleY,
         0.25f,
         {1, 0.9f, 0.8f}},
        {"ScaleBy multiplies the start scale",
         [](Node* n) { n->setScale(2.0f); },
         [] { return ScaleBy::create(0.5f, 3.0f); },
         scaleX,
         0.125f,
         {2, 3, 4, 5, 6}},
        {"RotateBy more than a turn",
         [](Node*) {},
         [] { return RotateBy::create(0.5f, 450.0f); },
         rotation,
         0.125f,
         {0, 112.5f, 225, 337.5f, 450}},
        {"FadeTo",
         [](Node*) {},
         [] { return FadeTo::create(0.5f, 55); },
         opacity,
         0.125f,
         {255, 205, 155, 105, 55}},
        {"FadeOut rounds",
         [](Node*) {},
         [] { return FadeOut::create(1.0f); },
         opacity,
         0.25f,
         {255, 191, 128, 64, 0}},
        {"FadeIn from the current opacity",
         [](Node* n) { n->setOpacity(55); },
         [] { return FadeIn::create(0.5f); },
         opacity,
         0.25f,
         {55, 155, 255}},
        {"zero duration lands on the first frame",
         [](Node*) {},
         [] { return MoveTo::create(0.0f, Vec2(7, 7)); },
         positionX,
         0.25f,
         {7}},
        {"eased, zero duration",
         [](Node*) {},
         [] { return EaseSineOut::create(MoveTo::create(0.0f, Vec2(7, 7))); },
         positionX,
         0.25f,
         {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        c.prepare(node);
        node->runAction(c.make());
        for (size_t frame = 0; frame < c.expected.size(); ++frame) {
            step(c.dt);
            EXPECT_NEAR(c.read(node), c.expected[frame], 1e-4f) << "frame " << frame;
        }
        // The step that writes the end value also takes the action off the node; no extra frame is
        // needed to clean up.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "done at its end";
        node->removeFromParent();
    }
}

// Summed frame deltas do not add up exactly; the action still ends on the frame its time
// is reached, not one later.
TEST_F(IntervalActions, EndsOnTheFrameItsTimeIsReached)
{
    struct Case {
        const char* name;
        float seconds;
        float dt;
        int framesToEnd; // including the first frame, which counts as time 0
    };
    // The count is the frame at time 0 plus the frames needed to cover the duration: 0.5 s by 0.1
    // s is 1 + 5 = 6. With a dt of 1 s and a duration of 0.2 s it is still 2, since the first
    // frame does not use its dt.
    const Case cases[] = {
        {"0.5 s by 0.1 s", 0.5f, 0.1f, 6},
        {"0.3 s by 0.1 s", 0.3f, 0.1f, 4},
        {"0.3 s by 0.03 s, the sum falls short", 0.3f, 0.03f, 11},
        {"0.6 s by 0.01 s, the sum falls short", 0.6f, 0.01f, 61},
        {"1 s at 60 frames a second", 1.0f, 1.0f / 60.0f, 61},
        {"10 s at 60 frames a second", 10.0f, 1.0f / 60.0f, 601},
        {"0.7 s by 0.7 s", 0.7f, 0.7f, 2},
        {"dt longer than the action", 0.2f, 1.0f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        node->runAction(MoveTo::create(c.seconds, Vec2(100, 0)));
        // Stopping one frame short checks the other side of the limit: a tolerance for rounding
        // that is too generous would end the action here already.
        steps(c.framesToEnd - 1, c.dt);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        EXPECT_LT(node->getPositionX(), 100.0f);
        step(c.dt);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        // Exact equality is intended. The last step must land on the target itself, not on a value
        // interpolated from a summed time.
        EXPECT_EQ(node->getPositionX(), 100.0f);
        node->removeFromParent();
    }
}

// RotateTo reduces the difference between destination and start to at most half a turn, then adds
// it to the start. The final angle is therefore equivalent to the destination but need not equal
// it: from 170 to -170 the difference of -340 becomes +20, giving 180 halfway and 190 at the end.
TEST_F(IntervalActions, RotateToTakesTheShorterWay)
{
    struct Case {
        const char* name;
        float start;
        float destination;
        float half; // after half the time
        float end;
    };
    // More reductions: 0 to 270 becomes -90, so the node ends at -90. From 725 to 0 the nearest
    // equivalent of 0 is 720, a turn of -5 that passes 722.5. From 30 to 390 is a full turn, which
    // reduces to no movement.
    const Case cases[] = {
        {"a quarter turn", 0, 90, 45, 90},
        {"to 270 by turning back 90", 0, 270, -45, -90},
        {"negative angles", -45, -120, -82.5f, -120},
        {"across 180 keeps turning on", 170, -170, 180, 190},
        {"a start beyond one turn", 725, 0, 722.5f, 720},
        {"to where it is", 30, 390, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        node->setRotation(c.start);
        node->runAction(RotateTo::create(1.0f, c.destination));
        // This step is time 0 and the next one is half the duration, so the first check sees the
        // halfway angle.
        step(0.5f);
        step(0.5f);
        EXPECT_NEAR(node->getRotation(), c.half, 1e-3f);
        step(0.5f);
        EXPECT_NEAR(node->getRotation(), c.end, 1e-3f);
        EXPECT_FLOAT_EQ(node->getRotationSkewY(), node->getRotationSkewX())
            << "uniform turns both skews";
        node->removeFromParent();
    }
}

// The first angle drives skew X and the second skew Y, each from its own start. RotateBy then adds
// to what RotateTo left: 40 + 5 = 45 and -20 + 15 = -5.
TEST_F(IntervalActions, RotatePerAxisTurnsEachSkew)
{
    Node* node = addNode();
    node->setRotationSkewY(10.0f);
    node->runAction(RotateTo::create(0.5f, 40.0f, -20.0f));
    steps(2, 0.5f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 40.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), -20.0f);

    node->runAction(RotateBy::create(0.5f, 5.0f, 15.0f));
    steps(2, 0.5f);
    EXPECT_FLOAT_EQ(node->getRotationSkewX(), 45.0f);
    EXPECT_FLOAT_EQ(node->getRotationSkewY(), -5.0f);
}

// A curve path: the node passes through the cubic's midpoint, 1/8 P0 + 3/8 P1 + 3/8 P2 +
// 1/8 P3, and stops exactly on the end point.
TEST_F(IntervalActions, BezierFollowsTheCubic)
{
    // The order is first control point, second control point, end point. The start is not part of
    // the config; it comes from the node.
    const BezierConfig curve{Vec2(0, 100), Vec2(100, 100), Vec2(100, 0)};
    struct Case {
        const char* name;
        Vec2 start;
        bool relative;
        Vec2 middle;
        Vec2 end;
    };
    // From (-80, 40) the middle is x = -10 + 0 + 37.5 + 12.5 = 40 and y = 5 + 37.5 + 37.5 + 0 =
    // 80. For BezierBy the start is added to all three points, so the origin's (50, 75) and (100,
    // 0) shift by (10, 10).
    const Case cases[] = {
        {"BezierTo from the origin", Vec2(0, 0), false, Vec2(50, 75), Vec2(100, 0)},
        {"BezierTo from elsewhere", Vec2(-80, 40), false, Vec2(40, 80), Vec2(100, 0)},
        {"BezierBy is relative to the start", Vec2(10, 10), true, Vec2(60, 85), Vec2(110, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode(c.start);
        // The cast gives both branches of the conditional the common type Action*.
        node->runAction(c.relative ? static_cast<Action*>(BezierBy::create(1.0f, curve))
                                   : BezierTo::create(1.0f, curve));
        step(0.5f);
        EXPECT_EQ(node->getPosition(), c.start);
        step(0.5f);
        EXPECT_NEAR(node->getPositionX(), c.middle.x, 1e-3f);
        EXPECT_NEAR(node->getPositionY(), c.middle.y, 1e-3f);
        step(0.5f);
        EXPECT_EQ(node->getPosition(), c.end);
        node->removeFromParent();
    }
}

// Relative moves add up: two at once, or one while something else moves the node.
TEST_F(IntervalActions, MoveByStacksWithOtherMoves)
{
    // Each action must add only its own share per frame. If either wrote a position computed from
    // its start alone, it would erase the other's axis and the sum would not reach (100, 50).
    Node* node = addNode();
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    node->runAction(MoveBy::create(1.0f, Vec2(0, 50)));
    steps(3, 0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));

    // A drag halfway through shifts the rest of the move.
    Node* dragged = addNode();
    dragged->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    steps(2, 0.5f);
    EXPECT_FLOAT_EQ(dragged->getPositionX(), 50.0f);
    dragged->setPosition(dragged->getPosition() + Vec2(0, 30));
    step(0.5f);
    EXPECT_EQ(dragged->getPosition(), Vec2(100, 30));

    // MoveTo is absolute: it ends on its point whatever moved the node meanwhile.
    Node* absolute = addNode();
    absolute->runAction(MoveTo::create(1.0f, Vec2(100, 0)));
    steps(2, 0.5f);
    absolute->setPosition(0, 30);
    step(0.5f);
    EXPECT_EQ(absolute->getPosition(), Vec2(100, 0));
}

// An eased action lands exactly on its end value, however the curve rounds; and colour and
// opacity overshoots clamp instead of wrapping round the byte.
TEST_F(IntervalActions, EasedActionsEndExactlyAndClamp)
{
    // From 100.3 to -0.7, start + (end - start) * 1 is not -0.7 in floats.
    const Vec2 target(-0.7f, 123.3f);
    // The start is chosen so that plain interpolation misses the target by a rounding error, which
    // the exact comparison below would catch.
    Node* node = addNode(Vec2(100.3f, 0.2f));
    node->runAction(EaseBackOut::create(MoveTo::create(0.3f, target)));
    float furthest = 0.0f;
    // Forty frames of 0.01 s outlast the 0.3 s action, so the loop covers the overshoot and the
    // landing. The move in y spans about 123, and a ten percent overshoot peaks about 12 past the
    // target, well over the 5 asked for.
    for (int i = 0; i < 40; ++i) {
        step(0.01f);
        furthest = std::fmax(furthest, node->getPositionY());
    }
    EXPECT_EQ(node->getPosition(), target);
    EXPECT_GT(furthest, target.y + 5.0f) << "back-out overshoots before it settles";

    Node* fading = addNode();
    fading->setOpacity(0);
    // At the peak the eased opacity is about 1.1 * 255 = 280, which would wrap to 24 in a byte.
    // Clamped, it holds 255 while the curve goes above 1 and comes back, so the value may never
    // fall between frames.
    fading->runAction(EaseBackOut::create(FadeIn::create(0.5f)));
    uint8_t previous = 0;
    for (int i = 0; i < 60; ++i) {
        step(0.01f);
        EXPECT_GE(fading->getOpacity(), previous) << "frame " << i << ": overshoot wrapped round";
        previous = fading->getOpacity();
    }
    EXPECT_EQ(fading->getOpacity(), 255);

    Node* tinted = addNode();
    tinted->runAction(EaseBackIn::create(TintTo::create(0.5f, Color3B(0, 128, 255))));
    // This frame is time 0; the next one lands a tenth of the way in, where back-in is negative.
    // Red going from 255 to 0 is then pushed a few units above 255.
    step(0.01f);
    step(0.05f); // back-in first pulls away from the target: above white, clamped
    EXPECT_EQ(tinted->getColor().r, 255);
    steps(60, 0.01f);
    EXPECT_EQ(tinted->getColor(), Color3B(0, 128, 255));
}

// Red falls while green and blue rise, so channels that are swapped or share a start value show up
// at the halfway check: (200 + 0) / 2, (0 + 100) / 2, (100 + 200) / 2.
TEST_F(IntervalActions, TintToBlendsEachChannel)
{
    Node* node = addNode();
    node->setColor(Color3B(200, 0, 100));
    node->runAction(TintTo::create(1.0f, 0, 100, 200));
    step(0.5f);
    step(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(100, 50, 150));
    step(0.5f);
    EXPECT_EQ(node->getColor(), Color3B(0, 100, 200));
}

// The same action object runs again after it finished or was stopped, from the node's
// state at the new start.
TEST_F(IntervalActions, RunAgainAfterFinishingOrStopping)
{
    Node* node = addNode();
    // Kept holds on to the action between runs, so the same object can be handed to runAction
    // again after the node has dropped it.
    Kept<Action> move(MoveBy::create(0.5f, Vec2(10, 0)));
    node->runAction(move.get());
    steps(2, 0.5f);
    // An assertion rather than an expectation: if the action were still running, starting it again
    // below would test something else.
    ASSERT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.0f);

    node->runAction(move.get());
    steps(2, 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 20.0f);

    Kept<Action> scale(ScaleTo::create(1.0f, 3.0f));
    node->runAction(scale.get());
    steps(2, 0.5f);
    node->stopAction(scale.get());
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    EXPECT_EQ(scale->getTarget(), nullptr) << "a stopped action forgets its target";
    // Resetting the scale tells a restart from a resume. A restart is at 2 after two steps,
    // halfway from 1 to 3, while an action that kept its elapsed half second would already be at
    // 3.
    node->setScale(1.0f);
    node->runAction(scale.get());
    steps(2, 0.5f);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f) << "restarted from the new start, not resumed";
    step(0.5f);
    EXPECT_FLOAT_EQ(node->getScale(), 3.0f);
}

// Negative, NaN and infinite durations, and easing without an inner action, make create return
// null instead of an action that could never end properly. Callers can pass that result straight
// to runAction, as the last part does.
TEST_F(IntervalActions, BadDurationsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(MoveTo::create(-0.1f, Vec2::ZERO), nullptr);
    EXPECT_EQ(DelayTime::create(nan), nullptr);
    EXPECT_EQ(FadeOut::create(infinity), nullptr);
    EXPECT_EQ(EaseSineOut::create(nullptr), nullptr);
    // A refused action is not run and the node carries on.
    Node* node = addNode();
    node->runAction(ScaleTo::create(-1.0f, 2.0f));
    step(0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
}
