/*
 * Sends finger downs, moves, ups and cancels through a test stage to framework nodes and checks
 * which callbacks run and in what order. Callbacks made with note() append a word to one journal,
 * which is then compared as a whole, so a missing, extra or misplaced call fails alike.
 * Table-driven tests build a new node for each case and detach it afterwards, because nodes left
 * at the same spot would compete for the next touch. The id of the finger that holds a node is
 * global to all nodes, so a touch has to be ended before the next case begins. Some endings are
 * deferred and need one more frame before their callbacks can be checked.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Ref.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "tests/framework/touch/TouchTestFixture.h"

namespace {

using engine::Vec2;
using touchtest::names;
using touchtest::TouchTestNode;

const Vec2 kNodeAt(300.0f, 500.0f); // nodes are 100 x 100 with the anchor at the bottom left
// The centre of such a node, (50, 50) in its own space.
const Vec2 kInside(350.0f, 550.0f);

class KTBaseClick : public touchtest::TouchFixture {};

// Down at kInside, one move by `offset`, up there.
TEST_F(KTBaseClick, ClickRadiusIsFifteenUnitsOnEitherAxis)
{
    // `expected` is the full journal in order. `movable` decides whether the node also gets a
    // move-end callback, which changes what a long move ends as.
    struct Case {
        const char* name;
        Vec2 offset;
        bool movable;
        std::vector<std::string> expected;
    };
    // The limit is exclusive and applies to each axis by itself: 14 is a click and 15 is not,
    // while (-14, -14) still clicks although its diagonal is about 19.8 units long.
    const std::vector<Case> cases = {
        {"no move", {0, 0}, false, names({"click", "end"})},
        {"14 right", {14, 0}, false, names({"click", "end"})},
        {"14 down and 14 left", {-14, -14}, false, names({"click", "end"})},
        {"15 right", {15, 0}, false, names({"end"})},
        {"15 down", {0, -15}, false, names({"end"})},
        {"movable, 14 up", {0, 14}, true, names({"click", "end"})},
        {"movable, 15 up", {0, 15}, true, names({"moveEnd", "end"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_journal.clear();
        TouchTestNode* node = addNode(kNodeAt);
        node->setOnClick(note("click"));
        node->setOnTouchEnded(note("end"));
        // With this callback a move past the radius ends in "moveEnd"; without it the same move
        // leaves only "end".
        if (c.movable) node->setOnMoveEnded(note("moveEnd"));
        stage().touchDown(kInside);
        stage().touchMove(kInside + c.offset);
        stage().touchUp(kInside + c.offset);
        EXPECT_EQ(m_journal, c.expected);
        node->removeFromParent();
    }
}

TEST_F(KTBaseClick, MovableOnlyNodeAlwaysGetsAMoveEnd)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->setOnMoveEnded(note("moveEnd"));
    node->setOnTouchEnded(note("end"));
    // The finger does not move at all, which would be a click on a node with a click callback.
    // Here the move end takes its place.
    stage().tap(kInside);
    EXPECT_EQ(m_journal, names({"moveEnd", "end"}));
}

TEST_F(KTBaseClick, DoubleClickWithin250Ms)
{
    struct Case {
        const char* name;
        std::vector<int64_t> gapsMs; // before each tap after the first
        bool withDoubleClick;
        std::vector<std::string> expected;
    };
    // The window includes its limit: 250 ms still pairs two taps, 251 ms does not. With three taps
    // at 0, 100 and 200 ms the second pairs with the first and the third with the second, so a
    // double click does not start the pairing afresh.
    const std::vector<Case> cases = {
        {"250 ms apart", {250}, true, names({"click", "double"})},
        {"251 ms apart", {251}, true, names({"click", "click"})},
        {"no double-click callback", {100}, false, names({"click", "click"})},
        {"a third quick tap is a double click again",
         {100, 100},
         true,
         names({"click", "double", "double"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_journal.clear();
        TouchTestNode* node = addNode(kNodeAt);
        node->setOnClick(note("click"));
        if (c.withDoubleClick) node->setOnDoubleClick(note("double"));
        tapNow(kInside);
        for (int64_t gap : c.gapsMs) {
            waitMs(gap);
            tapNow(kInside);
        }
        EXPECT_EQ(m_journal, c.expected);
        node->removeFromParent();
        // Puts far more than the 250 ms window between the last tap of this case and the first tap
        // of the next.
        waitMs(1000);
    }
}

TEST_F(KTBaseClick, CancelledTapReportsTheCancelAndStillClicks)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->setOnClick(note("click"));
    node->setOnTouchCancelled(note("cancelled"));
    node->setOnTouchEnded(note("end"));
    stage().touchDown(kInside);
    stage().touchCancel(kInside);
    // After its own callback the cancel runs through the normal ending. The finger has not left
    // the start point, so that ending includes a click.
    EXPECT_EQ(m_journal, names({"cancelled", "click", "end"}));
    EXPECT_TRUE(stage().logContains("touchCancelled: touch cancelled"));
}

// The top node refuses through its touch-able callback; the touch goes on to the node below.
TEST_F(KTBaseClick, RefusedTouchPassesToTheNodeBelow)
{
    TouchTestNode* below = addNode(kNodeAt);
    below->setOnClick(note("below"));
    // Same place and same draw order value as the first node, but added later, so this one is
    // drawn on top and asked first.
    TouchTestNode* above = addNode(kNodeAt);
    above->setOnClick(note("above"));
    above->setOnTouchAble([this](engine::Node*, KTTouchEvent*) {
        m_journal.push_back("asked");
        return false;
    });
    stage().touchDown(kInside);
    // Looked at while the finger is still down, since the release would undo a press effect and
    // hide the mistake.
    EXPECT_EQ(above->getColor(), engine::Color3B::WHITE) << "no press effect on a refusing node";
    EXPECT_FALSE(above->isTouching());
    stage().touchUp(kInside);
    // The refusing node is asked once and gets nothing more; the node below receives the touch
    // from its beginning and can click.
    EXPECT_EQ(m_journal, names({"asked", "below"}));
}

TEST_F(KTBaseClick, WhoMayTakeATouch)
{
    struct Case {
        const char* name;
        // Runs after the node has its click callback and its parent, so a case may change either
        // of the two before the tap.
        std::function<void(TouchTestNode*, engine::Node* parent)> setUp;
        bool clicks;
    };
    const std::vector<Case> cases = {
        {"plain", [](TouchTestNode*, engine::Node*) {}, true},
        {"disabled", [](TouchTestNode* n, engine::Node*) { n->setEnabled(false, false); }, false},
        {"invisible", [](TouchTestNode* n, engine::Node*) { n->setVisible(false); }, false},
        {"under an invisible parent", [](TouchTestNode*, engine::Node* p) { p->setVisible(false); },
         false},
        {"under an invisible parent, invisible touch allowed",
         [](TouchTestNode* n, engine::Node* p) {
             p->setVisible(false);
             n->setInvisibleTouchAble(true);
         },
         true},
        {"customised rect elsewhere (node space)",
         [](TouchTestNode* n, engine::Node*) {
             // In node space the tap lands at (50, 50), outside this rect that starts at 60 on
             // both axes. The custom rect replaces the node's own area, which would have accepted
             // the tap.
             n->setCustomizeTouchRect(engine::Rect(60, 60, 40, 40), true);
         },
         false},
        {"customised rect edge (node space)",
         [](TouchTestNode* n, engine::Node*) {
             // The tap at (50, 50) lies exactly on the lower left corner, and the edge counts as
             // inside.
             n->setCustomizeTouchRect(engine::Rect(50, 50, 40, 40), true);
         },
         true},
        {"customised world rect beside the node",
         [](TouchTestNode* n, engine::Node*) {
             // Shrinks the node to 300..310 by 500..510 so that its own area misses the tap at
             // (350, 550). Only the world rect, 340..360 by 540..560, can accept it.
             n->setContentSize(engine::Size(10, 10));
             n->setCustomizeTouchRect(engine::Rect(340, 540, 20, 20), false);
         },
         true},
        {"hole in the customised rect",
         [](TouchTestNode* n, engine::Node*) {
             n->setCustomizeTouchRect(engine::Rect(0, 0, 100, 100), true);
             // The hole spans 40..60 on both axes and contains the tap, although the surrounding
             // rect contains it too.
             n->setCustomizeHollowTouchRect(engine::Rect(40, 40, 20, 20));
         },
         false},
        {"hole without a customised rect has no effect",
         [](TouchTestNode* n, engine::Node*) {
             n->setCustomizeHollowTouchRect(engine::Rect(40, 40, 20, 20));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_journal.clear();
        // A parent for this case only: hiding it cannot affect other cases, and removing it takes
        // the node along.
        engine::Node* parent = engine::Node::create();
        m_scene->addChild(parent);
        TouchTestNode* node = addNode(kNodeAt, engine::Size(100, 100), parent);
        node->setOnClick(note("click"));
        c.setUp(node, parent);
        stage().tap(kInside);
        EXPECT_EQ(m_journal.size(), c.clicks ? 1u : 0u);
        parent->removeFromParent();
    }
}

// While finger 0 holds a framework node, finger 1 may take another only if that node allows.
TEST_F(KTBaseClick, SecondFingerAndTouchOneNodeOnce)
{
    // Runs the same two-finger sequence with the flag on and off, so the flag alone accounts for
    // the different journals.
    for (bool once : {true, false}) {
        SCOPED_TRACE(once ? "one node at once" : "several nodes at once");
        m_journal.clear();
        TouchTestNode* held = addNode(Vec2(100, 500));
        held->setOnMoveEnded(note("held"));
        TouchTestNode* other = addNode(kNodeAt);
        other->setOnClick(note("other"));
        other->setTouchOneNodeOnce(once);
        stage().touchDown(Vec2(150, 550), 0);
        // 0 is a valid finger id here; the free state is -1, as checked after the release. Code
        // that tests this value for truth would confuse the two.
        EXPECT_EQ(KTBase::getGlobalMovingTouchId(), 0);
        stage().tap(kInside, 1);
        EXPECT_EQ(m_journal, once ? names({}) : names({"other"}));
        // Has to come before the nodes are removed, so that the next round starts with no finger
        // holding a node.
        stage().touchUp(Vec2(150, 550), 0);
        EXPECT_EQ(KTBase::getGlobalMovingTouchId(), -1);
        held->removeFromParent();
        other->removeFromParent();
    }
}

// A Ref that reports its destruction.
class DeathFlag : public engine::Ref {
public:
    // Keeps a reference to the caller's bool, which must therefore outlive whichever node owns
    // this object.
    explicit DeathFlag(bool& dead) : m_dead(dead) {}
    ~DeathFlag() override { m_dead = true; }

private:
    bool& m_dead;
};

// A callback that removes its own node from the tree frees it; the rest of the touch
// handling must not touch the freed node (the sanitizer run catches it).
TEST_F(KTBaseClick, NodeRemovedAndFreedInsideItsOwnCallback)
{
    // Names the callback in which the node removes itself, one for each stage of a touch from the
    // first question to the last report.
    enum class Slot { TouchAble, Moving, Click, MoveEnded, TouchEnded };
    struct Case {
        const char* name;
        Slot slot;
        bool movable;
        bool endedFromCode; // the moving callback ends the touch; the rest comes a frame later
    };
    const Case cases[] = {
        {"touch-able", Slot::TouchAble, false, false},
        {"moving", Slot::Moving, true, false},
        {"click", Slot::Click, false, false},
        {"click of a movable node", Slot::Click, true, false},
        {"move end", Slot::MoveEnded, true, false},
        {"touch end", Slot::TouchEnded, false, false},
        {"move end of a touch ended from code", Slot::MoveEnded, true, true},
        {"touch end of a touch ended from code", Slot::TouchEnded, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool dead = false;
        auto* flag = new DeathFlag(dead);
        TouchTestNode* node = addNode(kNodeAt);
        node->setUserRef(flag);
        // Gives up the creator's reference and leaves the node as sole owner, so `dead` turns true
        // when the node itself is destroyed and not merely detached.
        flag->release();
        const KTTouchCallback removeSelf = [](engine::Node* n, KTTouchEvent*) {
            n->removeFromParentAndCleanup(true);
        };
        // A default that does nothing; the click cases replace it with `removeSelf` further down.
        node->setOnClick([](engine::Node*, KTTouchEvent*) {});
        node->setOnTouchAble([&](engine::Node* n, KTTouchEvent* e) {
            // The callback still answers true after the removal, so the touch is accepted for a
            // node that may already be gone. That is the hardest form of this case.
            if (c.slot == Slot::TouchAble) removeSelf(n, e);
            return true;
        });
        const KTTouchCallback endFromCode = [](engine::Node* n, KTTouchEvent* e) {
            // Ends the touch from inside the moving callback. The remaining callbacks are put off
            // to a later frame, so in these cases the removal happens outside the input event.
            convertToKTBase(n)->endThisTouch(e->touch);
        };
        const KTTouchCallback nothing = [](engine::Node*, KTTouchEvent*) {};
        if (c.movable)
            node->setOnMoving(c.slot == Slot::Moving ? removeSelf
                                                     : (c.endedFromCode ? endFromCode : nothing));
        if (c.slot == Slot::Click) node->setOnClick(removeSelf);
        if (c.slot == Slot::MoveEnded) node->setOnMoveEnded(removeSelf);
        if (c.slot == Slot::TouchEnded) node->setOnTouchEnded(removeSelf);

        stage().touchDown(kInside);
        // Click cases move 2 units and stay within the 15-unit radius; the others move 30 and
        // leave it. The up comes at 30 for all, so a click case also shows that the release point
        // alone does not cancel the click.
        stage().touchMove(kInside + Vec2(c.slot == Slot::Click ? 2.0f : 30.0f, 0.0f));
        stage().touchUp(kInside + Vec2(30, 0));
        // Needed by the cases that end the touch from code: their move end and touch end have not
        // run before this frame.
        stage().stepFrame();
        EXPECT_TRUE(dead) << "the node was freed";
        EXPECT_EQ(m_scene->getChildrenCount(), 0u);
        // The node is gone before it could finish its touch in the usual way, and the global
        // finger id must be released all the same; otherwise later touches would see a finger
        // still holding a node.
        EXPECT_EQ(KTBase::getGlobalMovingTouchId(), -1);
    }
}

TEST_F(KTBaseClick, NodeRemovedWhileItsCodeEndedTouchWaits)
{
    bool dead = false;
    auto* flag = new DeathFlag(dead);
    TouchTestNode* node = addNode(kNodeAt);
    node->setUserRef(flag);
    flag->release();
    node->setOnClick(note("click"));
    // Asks for a deferred end and then frees the node at once, so the waiting end has no node left
    // to report to.
    node->setOnTouchAble([](engine::Node* n, KTTouchEvent* e) {
        convertToKTBase(n)->endThisTouch(e->touch);
        n->removeFromParentAndCleanup(true);
        return true;
    });
    stage().touchDown(kInside);
    // Gives the deferred end time to come due. It must then drop the touch quietly, which the
    // empty journal confirms.
    stage().stepFrames(2);
    EXPECT_TRUE(dead);
    EXPECT_TRUE(m_journal.empty());
}

TEST_F(KTBaseClick, PressEffectWhileDownAndBackAfter)
{
    struct Case {
        const char* name;
        std::function<void(TouchTestNode*)> setUp;
        engine::Color3B downColor;
        uint8_t downOpacity;
    };
    const engine::Color3B grey(166, 166, 166);
    // Colour and opacity are separate settings. With the colour off the node stays white yet dims
    // to 200, while switching the click effect off leaves both untouched at white and 255.
    const std::vector<Case> cases = {
        {"fresh node", [](TouchTestNode*) {}, grey, 200},
        {"ready-made effect", [](TouchTestNode* n) { n->defaultClickMoveEffect(); }, grey, 180},
        {"no effect", [](TouchTestNode* n) { n->noClickMoveEffect(); }, engine::Color3B::WHITE,
         255},
        {"click effect off", [](TouchTestNode* n) { n->setClickEffect(false); },
         engine::Color3B::WHITE, 255},
        {"colour off", [](TouchTestNode* n) { n->setEffectColorEnabled(false); },
         engine::Color3B::WHITE, 200},
        {"own colour and opacity",
         [](TouchTestNode* n) {
             n->setEffectColor(engine::Color3B(10, 20, 30));
             n->setEffectOpacity(90);
         },
         engine::Color3B(10, 20, 30), 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TouchTestNode* node = addNode(kNodeAt);
        // A plain child without settings of its own, so a changed opacity on it can only come from
        // the press effect on its parent.
        engine::Node* child = engine::Node::create();
        node->addChild(child);
        node->setOnClick(note("click"));
        c.setUp(node);
        stage().touchDown(kInside);
        EXPECT_EQ(node->getColor(), c.downColor);
        EXPECT_EQ(node->getOpacity(), c.downOpacity);
        EXPECT_EQ(child->getOpacity(), c.downOpacity)
            << "a node that does not cascade sets its children";
        // The release must restore both colour and opacity, on the child as well, whichever of
        // them the case changed.
        stage().touchUp(kInside);
        EXPECT_EQ(node->getColor(), engine::Color3B::WHITE);
        EXPECT_EQ(node->getOpacity(), 255);
        EXPECT_EQ(child->getOpacity(), 255);
        node->removeFromParent();
    }
}

TEST_F(KTBaseClick, SelectedNodeKeepsItsEffectAfterTheTouch)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->setOnClick(note("click"));
    bool reported = false;
    node->setOnSelected([&](engine::Node*, bool selected) { reported = selected; });
    // The selection callback runs inside this call, so the flag can be checked without a frame or
    // a touch.
    node->setIsSelected(true);
    EXPECT_TRUE(reported);
    stage().tap(kInside);
    // A finished tap normally brings the opacity back to 255. Selection holds it at the pressed
    // value of 200 until it is taken away below.
    EXPECT_EQ(node->getOpacity(), 200);
    node->setIsSelected(false);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(KTBaseClick, TapThatTurnsIntoASlideLosesThePressLook)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->setOnClick(note("click"));
    stage().touchDown(kInside);
    stage().touchMove(kInside + Vec2(10, 0));
    EXPECT_EQ(node->getOpacity(), 200) << "still inside the click radius";
    // 20 units exceed the 15-unit radius, so the press look goes while the finger is still down
    // and not only at the release.
    stage().touchMove(kInside + Vec2(20, 0));
    EXPECT_EQ(node->getOpacity(), 255);
    stage().touchUp(kInside + Vec2(20, 0));
    // The node has only a click callback, so a tap that became a slide reports nothing.
    EXPECT_TRUE(m_journal.empty());
}

// The suffix and its text are the caller's temporary strings, gone before the touch.
TEST_F(KTBaseClick, PressPictureKeepsItsOwnCopyOfTheNames)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->setOnClick(note("click"));
    {
        const std::string suffix = std::string("_") + "sel";
        const std::string text = std::string("button/") + "play.png";
        // The raw pointers are valid only until the closing brace. A node that stored them without
        // copying would read freed memory at the tap below.
        node->setSelectedSpriteSuffix(suffix.c_str(), text.c_str(), true);
    }
    stage().tap(kInside);
    // Also a temporary string, gone at the end of this statement. The new name replaces the
    // earlier suffix, text and flag, as the second pair of entries shows.
    node->setSelectedFileName(std::string("button/") + "other.png");
    stage().tap(kInside);
    EXPECT_EQ(node->pictures(), names({"add _sel button/play.png flag", "remove _sel flag",
                                       "add | button/other.png", "remove |"}));
    // Null clears the suffix, and the getter then answers null and not an empty string.
    node->setSelectedSpriteSuffix(nullptr, nullptr, false);
    EXPECT_EQ(node->getSelectedSuffix(), nullptr);
}

// The page clears the click flag in the touch-able callback: the touch then ends as a drag.
TEST_F(KTBaseClick, CallbackCanSuppressTheClick)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->setOnClick(note("click"));
    node->setOnMoveEnded(note("moveEnd"));
    node->setOnTouchAble([](engine::Node*, KTTouchEvent* e) {
        // The flag is cleared before any movement is judged, so the tap counts as a drag even
        // though the finger stays put, and only the move end is reported.
        e->setIsClick(false);
        return true;
    });
    stage().tap(kInside);
    EXPECT_EQ(m_journal, names({"moveEnd"}));
}

TEST_F(KTBaseClick, TouchPriorityIsIgnoredAtZeroOnceAListenerExists)
{
    TouchTestNode* registered = addNode(kNodeAt);
    registered->setOnClick(note("a"));
    ASSERT_TRUE(registered->hasSingleTouchListener());
    // Setting the click callback has already registered the listener at priority 0, which follows
    // the scene graph. From then on a new priority is ignored and the getter keeps answering 0.
    registered->setTouchPriority(-5);
    EXPECT_EQ(registered->getTouchPriority(), 0);

    TouchTestNode* early = TouchTestNode::create();
    // Must come before the callback: the listener is created with whatever priority is set at that
    // moment, and only one created with a non-zero value is a fixed-priority listener.
    early->setTouchPriority(-5);
    early->setOnClick(note("b"));
    early->setPosition(kNodeAt);
    m_scene->addChild(early, -1); // drawn below, but asked first by its fixed priority
    stage().tap(kInside);
    EXPECT_EQ(m_journal, names({"b"}));
    early->setTouchPriority(7); // a fixed priority may change: now after the scene graph
    stage().tap(kInside);
    // The journal is not cleared between the taps, so this means that the second tap reached only
    // "a": with priority 7 the early node comes after the scene graph and the touch is taken
    // before it.
    EXPECT_EQ(m_journal, names({"b", "a"}));
}

TEST_F(KTBaseClick, SwallowingCanBeSwitchedOffOnARegisteredNode)
{
    TouchTestNode* below = addNode(kNodeAt);
    below->setOnClick(note("below"));
    TouchTestNode* above = addNode(kNodeAt);
    above->setOnClick(note("above"));
    // Set after the click callback has registered the listener, so the change has to reach the
    // existing listener and not just a later one.
    above->setTouchSwallowsTouches(false);
    stage().tap(kInside);
    EXPECT_EQ(m_journal, names({"above", "below"}));
}

// A full-screen advert starts while a finger holds a node: the touch ends at once with the
// view's first touch, and the real end later changes nothing.
TEST_F(KTBaseClick, AdvertStartEndsAHeldTouch)
{
    TouchTestNode* node = addNode(kNodeAt);
    node->setOnMoveEnded([this](engine::Node*, KTTouchEvent* e) {
        // Records the horizontal distance from the touch-down point, which shows the position at
        // which the touch was ended.
        m_journal.push_back("moveEnd at " +
                            std::to_string(static_cast<int>(e->offsetFromStartWorld.x)));
    });
    node->setOnTouchEnded(note("end"));
    stage().touchDown(kInside);
    stage().touchMove(kInside + Vec2(40, 0));
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kAdvertStartedEvent);
    // The touch is marked as stopped at once, but its callbacks arrive with the next frame, hence
    // the step before the journal is compared.
    EXPECT_TRUE(node->isTouchStopped());
    stage().stepFrame();
    EXPECT_EQ(m_journal, names({"moveEnd at 40", "end"}));
    // The finger goes on to 80 and lifts, but this touch is already over: no second report comes
    // and the node does not follow.
    stage().touchMove(kInside + Vec2(80, 0));
    stage().touchUp(kInside + Vec2(80, 0));
    EXPECT_EQ(m_journal, names({"moveEnd at 40", "end"}));
    // The node moved with the finger up to 40 units, where the advert event ended the touch, and
    // kept that place.
    EXPECT_EQ(node->getPosition(), kNodeAt + Vec2(40, 0));

    // Without a held touch the event changes nothing.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kAdvertStartedEvent);
    // The node now covers 340..440, so the tap is shifted by the same 40 units to hit its centre.
    // The new touch starts with an offset of 0, which shows that the stop did not carry over.
    stage().tap(kInside + Vec2(40, 0));
    EXPECT_EQ(m_journal, names({"moveEnd at 40", "end", "moveEnd at 0", "end"}));
}

} // namespace
