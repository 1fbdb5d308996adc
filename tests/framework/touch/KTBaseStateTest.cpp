/*
 * Checks the state that a framework node keeps beyond plain touch handling: saved properties and
 * their restores, following another node, cloning, fades and other ready-made actions, and the
 * grey look. Timed work advances as the stage is stepped, so a test starts an action, steps past
 * its delay and duration with some slack, and reads the result. Checks made before the first step
 * cover what a call changes at once. Trees often mix framework nodes with plain engine nodes,
 * since many operations treat the two differently.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "bridge/KTUtils.h"
#include "engine/base/Ref.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "tests/framework/touch/TouchTestFixture.h"

namespace {

using engine::Vec2;
using touchtest::names;
using touchtest::TouchTestNode;

const Vec2 kNodeAt(300.0f, 500.0f);
const Vec2 kInside(350.0f, 550.0f);

// Reports its own destruction through a bool of the test. Attached to a node as user object, with
// the node as sole owner, it shows when that node is freed. The bool must outlive it, because only
// a reference is held.
class DeathFlag : public engine::Ref {
public:
    explicit DeathFlag(bool& dead) : m_dead(dead) {}
    ~DeathFlag() override { m_dead = true; }

private:
    bool& m_dead;
};

class KTBaseState : public touchtest::TouchFixture {};

TEST_F(KTBaseState, SavedPropertiesComeBack)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->setScaleX(1.5f);
    node->setScaleY(0.5f);
    node->setRotation(30);
    node->setLocalZOrder(3);
    node->setGlobalZOrder(2.7f);
    node->setOpacity(120);
    node->saveCurrentProperties();
    // The fraction of 2.7 is lost on saving, which is why the restore further down yields 2.0 and
    // not the value set.
    EXPECT_EQ(node->getSavedGlobalZOrder(), 2) << "kept as a whole number";

    node->setPosition(Vec2(0, 0));
    node->setScale(1);
    node->setRotation(0);
    node->setLocalZOrder(9);
    node->setGlobalZOrder(0);
    // Visible and enabled were saved as true, the state the node started in, so both are switched
    // off here to make their restores observable.
    node->setVisible(false);
    node->setOpacity(255);
    node->setEnabled(false, false);

    // A duration of 0 applies the saved value immediately; the checks below run without stepping a
    // frame.
    node->restoreSavedPosition(0);
    node->restoreSavedScale(0);
    node->restoreSavedRotation(0);
    node->restoreSavedZOrder();
    node->restoreSavedGlobalZOrder();
    node->restoreSavedVisible();
    node->restoreSavedOpacity(0);
    node->restoreSavedEnabled(false);
    EXPECT_EQ(node->getPosition(), kNodeAt);
    EXPECT_EQ(node->getScaleX(), 1.5f);
    EXPECT_EQ(node->getScaleY(), 0.5f);
    EXPECT_EQ(node->getRotation(), 30);
    EXPECT_EQ(node->getLocalZOrder(), 3);
    EXPECT_EQ(node->getGlobalZOrder(), 2.0f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), 120);
    EXPECT_TRUE(node->isEnabled());
}

// Restores with a duration animate: half-way in between, at the end the saved value.
TEST_F(KTBaseState, TimedRestoresAnimate)
{
    // One row per animated property. The changed value and the restore live in one function, and
    // read turns the property into a float so that the same checks serve all rows. For scale, y
    // stands for both axes.
    struct Case {
        const char* name;
        std::function<void(TouchTestNode*)> changeAndRestore;
        std::function<float(TouchTestNode*)> read;
        float saved, changed;
    };
    const std::vector<Case> cases = {
        {"position",
         [](TouchTestNode* n) {
             n->setPositionX(400);
             n->restoreSavedPosition(0.5f);
         },
         [](TouchTestNode* n) { return n->getPositionX(); }, 300, 400},
        {"scale",
         [](TouchTestNode* n) {
             n->setScale(3);
             n->restoreSavedScale(0.5f);
         },
         [](TouchTestNode* n) { return n->getScaleY(); }, 1, 3},
        {"rotation",
         [](TouchTestNode* n) {
             n->setRotation(90);
             n->restoreSavedRotation(0.5f);
         },
         [](TouchTestNode* n) { return n->getRotation(); }, 0, 90},
        {"opacity",
         [](TouchTestNode* n) {
             n->setOpacity(55);
             n->restoreSavedOpacity(0.5f);
         },
         [](TouchTestNode* n) { return static_cast<float>(n->getOpacity()); }, 255, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchTestNode* node = addNode(kNodeAt);
        // Has to come before the change, or the restore would lead back to the changed value.
        node->saveCurrentProperties();
        c.changeAndRestore(node);
        stage().stepSeconds(0.25f);
        const float middle = c.read(node);
        const float span = std::fabs(c.changed - c.saved);
        // Half-way the value must be at least a fifth of the span from both ends. For position
        // that means between 320 and 380, which leaves room for frame rounding but rules out a
        // jump to either end.
        EXPECT_GT(std::fabs(middle - c.saved), span * 0.2f);
        EXPECT_GT(std::fabs(middle - c.changed), span * 0.2f);
        // Brings the total to 0.55 s, just past the 0.5 s duration, so the last step has certainly
        // been applied.
        stage().stepSeconds(0.3f);
        EXPECT_FLOAT_EQ(c.read(node), c.saved);
        node->removeFromParent();
    }
}

TEST_F(KTBaseState, RestorePositionWithEnablingSteps)
{
    TouchTestNode* node = addNode(kNodeAt);
    engine::Node* plain = engine::Node::create();
    node->addChild(plain);
    // This framework node hangs below a plain node, while direct hangs straight below the moving
    // one. The difference decides which of them is disabled during the restore.
    TouchTestNode* child = TouchTestNode::create();
    plain->addChild(child);
    TouchTestNode* direct = TouchTestNode::create();
    node->addChild(direct);
    node->saveCurrentPosition();
    node->setPosition(Vec2(0, 0));
    int called = 0;
    node->restoreSavedPosition(0.2f, false, true, true, 0.1f, [&] { ++called; });
    stage().stepFrames(2);
    // While the restore is running the node and its direct framework child are disabled, and the
    // callback has not been called yet.
    EXPECT_FALSE(node->isEnabled());
    EXPECT_FALSE(direct->isEnabled());
    EXPECT_TRUE(child->isEnabled()) << "enabling goes down through framework children only";
    EXPECT_EQ(called, 0);
    // The move of 0.2 s and the further 0.1 s make 0.3 s; the longer step covers both, after which
    // everything is enabled again and the callback has run exactly once.
    stage().stepSeconds(0.35f);
    EXPECT_EQ(node->getPosition(), kNodeAt);
    EXPECT_TRUE(node->isEnabled());
    EXPECT_TRUE(direct->isEnabled());
    EXPECT_EQ(called, 1);
}

// Saving and restoring the enabled flags reaches every framework node below, through plain
// nodes as well.
TEST_F(KTBaseState, SavedEnabledFlagsOfTheWholeTree)
{
    TouchTestNode* node = addNode(kNodeAt);
    engine::Node* plain = engine::Node::create();
    node->addChild(plain);
    TouchTestNode* deep = TouchTestNode::create();
    plain->addChild(deep);
    // Saved as disabled while the root is saved as enabled. Both flags are then flipped, so the
    // restore succeeds only if each node kept its own value rather than taking the root's.
    deep->setEnabled(false, false);
    node->saveCurrentEnabled(true);
    node->setEnabled(false, false);
    deep->setEnabled(true, false);
    node->restoreSavedEnabled(true);
    EXPECT_TRUE(node->isEnabled());
    EXPECT_FALSE(deep->isEnabled());
}

TEST_F(KTBaseState, FollowerTakesTheTargetsPlaceScaleAndRotation)
{
    // Gives the target a parent with its own place, scale and rotation, so the follower, which
    // sits elsewhere in the tree, has to work with world values instead of copying the target's
    // local ones.
    engine::Node* holder = engine::Node::create();
    holder->setPosition(Vec2(100, 100));
    holder->setScale(2);
    holder->setRotation(30);
    m_scene->addChild(holder);
    engine::Node* target = engine::Node::create();
    target->setPosition(Vec2(50, 20));
    target->setRotation(15);
    holder->addChild(target);
    TouchTestNode* follower = addNode(Vec2(0, 0));

    follower->followNode(target, Vec2(10, -5), true, true);
    // The follower is placed during a frame, so a frame has to pass before its position is read.
    stage().stepFrame();
    const Vec2 world = holder->convertToWorldSpace(target->getPosition());
    // The offset is added in world units: 10 stays 10 although the holder doubles its children.
    EXPECT_NEAR(follower->getPositionX(), world.x + 10, 1e-3);
    EXPECT_NEAR(follower->getPositionY(), world.y - 5, 1e-3);
    EXPECT_FLOAT_EQ(follower->getScaleX(), 2);
    // The holder's 30 and the target's 15 add up to 45. Equal skew on both axes amounts to a plain
    // rotation.
    EXPECT_FLOAT_EQ(follower->getRotationSkewX(), 45);
    EXPECT_FLOAT_EQ(follower->getRotationSkewY(), 45);

    target->setPosition(Vec2(0, 0));
    stage().stepFrame();
    // With the target on the holder's origin, its world place is (100, 100), and the offset (10,
    // -5) gives (110, 95).
    EXPECT_NEAR(follower->getPositionX(), 110, 1e-3);
    EXPECT_NEAR(follower->getPositionY(), 95, 1e-3);

    // A null target ends the following. The target is moved afterwards to show that the follower
    // stays where it was.
    follower->followNode(nullptr, Vec2::ZERO, true, true);
    target->setPosition(Vec2(80, 80));
    stage().stepFrame();
    EXPECT_NEAR(follower->getPositionX(), 110, 1e-3) << "no longer following";
}

// The followed node leaves the tree while the follower lives on: it stays alive until the
// follower lets go, and the follower keeps its place meanwhile.
TEST_F(KTBaseState, FollowedNodeRemovedFromTheTree)
{
    bool targetDead = false;
    engine::Node* target = engine::Node::create();
    auto* flag = new DeathFlag(targetDead);
    target->setUserObject(flag);
    // Gives up the reference from creation, leaving the node as the only owner. Without this the
    // flag would outlive the node and never report.
    flag->release();
    target->setPosition(Vec2(200, 200));
    m_scene->addChild(target);
    TouchTestNode* follower = addNode(Vec2(0, 0));
    follower->followNode(target, Vec2::ZERO, false, false);
    stage().stepFrame();
    EXPECT_EQ(follower->getPosition(), Vec2(200, 200));

    // Takes away the tree's hold on the target, so the follower's reference is what keeps it
    // alive. Frames are stepped before the check so that a release put off to the end of a frame
    // would show.
    target->removeFromParent();
    stage().stepFrames(2);
    EXPECT_FALSE(targetDead);
    EXPECT_EQ(follower->getPosition(), Vec2(200, 200));
    follower->followNode(nullptr, Vec2::ZERO, false, false);
    stage().stepFrame();
    EXPECT_TRUE(targetDead);

    // A follower freed while following lets its target go too.
    bool secondDead = false;
    engine::Node* second = engine::Node::create();
    auto* secondFlag = new DeathFlag(secondDead);
    second->setUserObject(secondFlag);
    secondFlag->release();
    m_scene->addChild(second);
    follower->followNode(second, Vec2::ZERO, false, false);
    // The target goes first, which leaves the follower as its last holder. Freeing the follower
    // must then free the target as well.
    second->removeFromParent();
    follower->removeFromParent();
    stage().stepFrame();
    EXPECT_TRUE(secondDead);
}

TEST_F(KTBaseState, CloneLooksTheSameInItsNewParent)
{
    // The two parents differ in place, scale and rotation, so copying local values would look
    // wrong. The node's world scale is 3 by 2 and its world rotation 30; below a parent of scale
    // 0.5 the copy needs a scale of 6 by 4.
    engine::Node* from = engine::Node::create();
    from->setPosition(Vec2(100, 100));
    from->setScale(2);
    from->setRotation(20);
    m_scene->addChild(from);
    TouchTestNode* node = addNode(Vec2(20, 30), engine::Size(100, 100), from);
    node->setScaleX(1.5f);
    node->setRotation(10);
    node->setLocalZOrder(4);
    engine::Node* to = engine::Node::create();
    to->setPosition(Vec2(400, 300));
    to->setScale(0.5f);
    m_scene->addChild(to);

    engine::Node* copy = node->cloneToNode(to, KTBase::kKeepZOrder, true, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getParent(), to);
    EXPECT_EQ(copy->getLocalZOrder(), 4);
    // The positions are local to different parents and can only be compared once both are
    // converted to world space.
    const Vec2 original = from->convertToWorldSpace(node->getPosition());
    const Vec2 cloned = to->convertToWorldSpace(copy->getPosition());
    EXPECT_NEAR(cloned.x, original.x, 1e-3);
    EXPECT_NEAR(cloned.y, original.y, 1e-3);
    EXPECT_FLOAT_EQ(KTUtils::getNodeToWorldScale(copy).x, KTUtils::getNodeToWorldScale(node).x);
    EXPECT_FLOAT_EQ(KTUtils::getNodeToWorldScale(copy).y, KTUtils::getNodeToWorldScale(node).y);
    EXPECT_FLOAT_EQ(KTUtils::getNodeToWorldRotation(copy), KTUtils::getNodeToWorldRotation(node));
}

TEST_F(KTBaseState, CopiedPropertiesWithAndWithoutTouch)
{
    for (bool withTouch : {true, false}) {
        SCOPED_TRACE(withTouch ? "with touch" : "without touch");
        // The journal belongs to the fixture and would otherwise carry the click of the first
        // round into the second.
        m_journal.clear();
        // The original is never put into the scene, so a click in the journal can only come from
        // the copy.
        TouchTestNode* node = TouchTestNode::create();
        node->setOnClick(note("click"));
        node->setUserString("tool:brush");
        node->setUserTag(7);
        node->setName("original");
        {
            // The string is destroyed at the end of this block, before the suffix is read from the
            // copy. The node therefore has to keep its own text and not the pointer it was given.
            const std::string suffix = "_on";
            node->setSelectedSpriteSuffix(suffix.c_str(), "x.png", true);
        }
        auto* copy = static_cast<TouchTestNode*>(node->clone(withTouch, false));
        copy->setPosition(kNodeAt);
        m_scene->addChild(copy);
        EXPECT_EQ(copy->getUserString(), "tool:brush");
        EXPECT_EQ(copy->getUserTag(), 7);
        EXPECT_EQ(copy->getName(), "original");
        ASSERT_NE(copy->getSelectedSuffix(), nullptr);
        EXPECT_STREQ(copy->getSelectedSuffix(), "_on");
        EXPECT_FALSE(copy->getSelectedSuffixFlag());
        stage().tap(kInside);
        // The copy made without touch sits in the same place and gets the same tap, yet the
        // original's click callback does not fire.
        EXPECT_EQ(m_journal, withTouch ? names({"click"}) : names({}));
        copy->removeFromParent();
    }
}

TEST_F(KTBaseState, CloneOfChildren)
{
    for (bool withPlain : {true, false}) {
        SCOPED_TRACE(withPlain ? "with plain children" : "framework children only");
        engine::Node* from = engine::Node::create();
        TouchTestNode* framework = TouchTestNode::create();
        // The tags 11 to 14 identify the copies later, because with some children left out their
        // positions in the list are not a reliable key.
        from->addChild(framework, 2, 11);
        engine::Sprite* sprite = engine::Sprite::create();
        sprite->setPosition(Vec2(5, 6));
        sprite->setScaleX(-1);
        from->addChild(sprite, 1, 12);
        engine::LayerColor* layer = engine::LayerColor::create(engine::Color4B(1, 2, 3, 4), 30, 40);
        from->addChild(layer, 0, 13);
        from->addChild(engine::Node::create(), 0, 14); // a kind that is not copied
        engine::Node* to = engine::Node::create();
        KTBase::cloneSubNodes(from, to, false, withPlain);
        // The framework node, the sprite and the layer make three; without plain children just the
        // framework node remains.
        ASSERT_EQ(to->getChildrenCount(), withPlain ? 3u : 1u);
        EXPECT_NE(convertToKTBase(to->getChildByTag(11)), nullptr);
        EXPECT_EQ(to->getChildByTag(11)->getLocalZOrder(), 2);
        EXPECT_EQ(to->getChildByTag(14), nullptr);
        // Tags 12 and 13 belong to plain children, which this round did not copy.
        if (!withPlain) continue;
        auto* spriteCopy = dynamic_cast<engine::Sprite*>(to->getChildByTag(12));
        ASSERT_NE(spriteCopy, nullptr);
        EXPECT_EQ(spriteCopy->getPosition(), Vec2(5, 6));
        EXPECT_EQ(spriteCopy->getScaleX(), -1);
        auto* layerCopy = dynamic_cast<engine::LayerColor*>(to->getChildByTag(13));
        ASSERT_NE(layerCopy, nullptr);
        EXPECT_EQ(layerCopy->getContentSize(), engine::Size(30, 40));
        // The layer's four-part colour is split: the last part, 4, is read back as opacity and the
        // first three as colour.
        EXPECT_EQ(layerCopy->getOpacity(), 4);
        EXPECT_EQ(layerCopy->getColor(), engine::Color3B(1, 2, 3));
    }
}

// ---------------------------------------------------------------------------------------
// Fades: 0..255 from the current opacity; -1 the current, -2 the saved one, other negatives
// their low byte, each from 0.
TEST_F(KTBaseState, FadeTargets)
{
    struct Case {
        const char* name;
        int opacity;
        uint8_t atStart, atEnd;
    };
    // The current opacity is 50 and the saved one 90, so the end value tells which was used. For
    // -300 the low byte is -300 + 512 = 212. Only the plain value starts from 50; the negative
    // targets drop the node to 0 first.
    const Case cases[] = {
        {"a value", 128, 50, 128},
        {"the current opacity", -1, 0, 50},
        {"the saved opacity", -2, 0, 90},
        {"a low byte", -300, 0, 212},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchTestNode* node = addNode(kNodeAt);
        node->setSavedOpacity(90);
        node->setOpacity(50);
        node->runActionFadeTo(0.2f, c.opacity, 0.0f, false, 0, true);
        // Read before any frame has passed: the starting opacity is set by the call itself, not by
        // the first step of the action.
        EXPECT_EQ(node->getOpacity(), c.atStart);
        stage().stepSeconds(0.3f);
        EXPECT_EQ(node->getOpacity(), c.atEnd);
        node->removeFromParent();
    }
}

TEST_F(KTBaseState, FadeInShowsAfterTheDelayAndFadesChildren)
{
    TouchTestNode* node = addNode(kNodeAt);
    engine::Node* plain = engine::Node::create();
    node->addChild(plain);
    node->setVisible(false);
    node->runActionFadeIn(0.2f, 0.1f, true, 0, false);
    // The opacity drops to 0 at once, for the plain child too, so nothing flashes up when the node
    // becomes visible after the delay.
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(plain->getOpacity(), 0);
    stage().stepSeconds(0.05f);
    // 0.05 s is still inside the delay of 0.1 s. The next step brings the total to 0.4 s, past
    // delay and fade together.
    EXPECT_FALSE(node->isVisible());
    stage().stepSeconds(0.35f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(plain->getOpacity(), 255);
}

// A layer that does not cascade is only shown; its children fade themselves and are shown
// only as deep as `depth` says. A cascading node fades alone.
TEST_F(KTBaseState, FadeOfLayersAndDepth)
{
    // The three end values are the node's own opacity and those of a framework and a plain child;
    // childrenShown is the visibility expected of both children.
    struct Case {
        const char* name;
        KTInstanceType type;
        bool cascades;
        int depth;
        uint8_t ownEnd, frameworkChildEnd, plainChildEnd;
        bool childrenShown;
    };
    // Everything starts at 40, so an end value of 40 means untouched. A framework child fades to
    // its saved 90, a plain one has no saved value and goes to 255. The layer without cascading
    // keeps 40 itself, while the sprite reaches its saved 77. With cascading the node goes to 77
    // and the children are left alone, hidden and at 40.
    const Case cases[] = {
        {"layer, depth 0", KTInstanceType::Layer, false, 0, 40, 90, 255, false},
        {"layer, depth 1", KTInstanceType::Layer, false, 1, 40, 90, 255, true},
        {"sprite, depth 1", KTInstanceType::Sprite, false, 1, 77, 90, 255, true},
        {"cascading layer", KTInstanceType::Layer, true, 1, 77, 40, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchTestNode* node = TouchTestNode::create(engine::Size(100, 100), c.type);
        m_scene->addChild(node);
        node->setCascadeOpacityEnabled(c.cascades);
        node->setSavedOpacity(77);
        node->setOpacity(40);
        node->setVisible(false);
        TouchTestNode* framework = TouchTestNode::create();
        framework->setSavedOpacity(90);
        framework->setOpacity(40);
        // Hidden beforehand, so being visible at the end proves that the fade reached this child
        // within the given depth.
        framework->setVisible(false);
        node->addChild(framework);
        engine::Node* plain = engine::Node::create();
        plain->setOpacity(40);
        plain->setVisible(false);
        node->addChild(plain);

        node->runActionFadeInSavedOpacity(0.2f, 0.0f, true, c.depth, false);
        stage().stepSeconds(0.3f);
        EXPECT_TRUE(node->isVisible());
        EXPECT_EQ(node->getOpacity(), c.ownEnd);
        EXPECT_EQ(framework->getOpacity(), c.frameworkChildEnd);
        EXPECT_EQ(plain->getOpacity(), c.plainChildEnd);
        EXPECT_EQ(framework->isVisible(), c.childrenShown);
        EXPECT_EQ(plain->isVisible(), c.childrenShown);
        node->removeFromParent();
    }
}

TEST_F(KTBaseState, FadeOutHidesAndSkipsHiddenPlainChildren)
{
    TouchTestNode* node = addNode(kNodeAt);
    engine::Node* shown = engine::Node::create();
    engine::Node* hidden = engine::Node::create();
    hidden->setVisible(false);
    node->addChild(shown);
    node->addChild(hidden);
    node->runActionFadeOut(0.2f, 0.0f, true, 0, false);
    stage().stepSeconds(0.3f);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(shown->getOpacity(), 0);
    EXPECT_FALSE(shown->isVisible());
    // A plain child that was already hidden is left out of the fade and keeps its full opacity,
    // whereas the shown one ends at 0 and hidden.
    EXPECT_EQ(hidden->getOpacity(), 255);
}

TEST_F(KTBaseState, ReadyMadeMovesAndDelays)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->runActionMoveIn(0.2f, Vec2(0, -100), 0.1f);
    // The call hides the node and moves it to the offset right away; it appears and travels back
    // to its place once the delay of 0.1 s is over.
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getPosition(), kNodeAt + Vec2(0, -100));
    stage().stepSeconds(0.4f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), kNodeAt);

    node->runActionMoveOut(0.2f, Vec2(50, 0), 0.0f);
    stage().stepSeconds(0.1f);
    EXPECT_TRUE(node->isVisible());
    stage().stepSeconds(0.2f);
    EXPECT_FALSE(node->isVisible());
    // The move out is undone after hiding, so a later show finds the node at kNodeAt and not 50 to
    // the right.
    EXPECT_EQ(node->getPosition(), kNodeAt) << "back at its place, hidden";

    int calls = 0;
    node->runActionRepeat(0.1f, 3, [&] { ++calls; });
    // Three rounds of 0.1 s need 0.3 s. Stepping a full second shows that the repeat stops by
    // itself.
    stage().stepSeconds(1.0f);
    EXPECT_EQ(calls, 3);

    node->runActionDelayRemoveSelf(0.1f);
    stage().stepSeconds(0.2f);
    // The node was the scene's only child, so an empty scene proves the removal. The node pointer
    // must not be used from here on.
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
}

TEST_F(KTBaseState, GreyLookOnTheTree)
{
    TouchTestNode* node = addNode(kNodeAt);
    TouchTestNode* child = TouchTestNode::create();
    node->addChild(child);
    engine::Sprite* sprite = engine::Sprite::create();
    node->addChild(sprite);
    node->setGrayEnabled(true, true);
    EXPECT_TRUE(node->isGrayEnabled());
    EXPECT_TRUE(child->isGrayEnabled());
    // One grey state is shared by the node, its framework child and the plain sprite, so comparing
    // pointers is enough to see whether each has the look.
    engine::ProgramState* grey = node->getProgramState();
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(child->getProgramState(), grey);
    EXPECT_EQ(sprite->getProgramState(), grey);
    node->setGrayEnabled(false, true);
    EXPECT_FALSE(child->isGrayEnabled());
    EXPECT_NE(node->getProgramState(), grey);
    EXPECT_NE(sprite->getProgramState(), grey);
    // Turning grey off has to give the sprite another state in place of the grey one, not leave it
    // with none.
    EXPECT_NE(sprite->getProgramState(), nullptr);
}

} // namespace
