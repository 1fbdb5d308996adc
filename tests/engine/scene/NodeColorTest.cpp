/*
 * Checks how opacity and colour pass from a node to its descendants and what each node then
 * displays. A node has its own value and a displayed one; the displayed one is its own multiplied
 * by the parent's displayed value, in 255ths, if the parent cascades. The tests build small trees
 * without running a scene, change values, flags or parents, and read the displayed values straight
 * away, as no frame is needed for them to update.
 */
#include <gtest/gtest.h>

#include <new>

#include "engine/base/Color.h"
#include "engine/scene/Node.h"
#include "tests/engine/scene/StageFixture.h"

namespace {

using engine::Color3B;
using engine::Node;

// Remembers what its colour hook saw.
class ColorProbe : public Node {
public:
    static ColorProbe* create()
    {
        auto* node = new (std::nothrow) ColorProbe();
        // A node that passes init goes to the autorelease pool, so a caller who wants to keep it
        // must retain it or add it to a parent. One that fails is released and the caller gets
        // null.
        if (node && node->init()) {
            node->autorelease();
            return node;
        }
        if (node) node->release();
        return nullptr;
    }
    void updateColor() override
    {
        ++hookCalls;
        // Reads the displayed values during the call, so a hook that ran before they were updated
        // would record stale ones.
        seenOpacity = getDisplayedOpacity();
        seenColor = getDisplayedColor();
    }
    int hookCalls = 0;
    uint8_t seenOpacity = 0;
    Color3B seenColor;

protected:
    ColorProbe() = default;
};

class NodeColor : public stage_test::StageFixture {};

TEST_F(NodeColor, OpacityReachesOnlyTheLevelsThatCascade)
{
    // The expected values are whole numbers after rounding: 200 * 128 / 255 = 100.4 shows as 100,
    // and 255 * 100 / 255 gives 100 for the grandchild.
    struct Case {
        const char* name;
        bool parentCascades;
        bool childCascades;
        uint8_t childShows;
        uint8_t grandchildShows;
    };
    // Parent 128, child 200, grandchild 255.
    const Case cases[] = {
        {"nothing cascades", false, false, 200, 255},
        {"only the parent cascades", true, false, 100, 255},
        {"both cascade", true, true, 100, 100},
        {"only the child cascades", false, true, 200, 200},
    };
    for (const Case& c : cases) {
        // Both orders must end alike: setting a flag has to apply values already present, and
        // setting a value has to respect flags already present.
        for (bool flagsFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << (flagsFirst ? ", flags set first" : ", values set first"));
            Node* parent = Node::create();
            Node* child = Node::create();
            Node* grandchild = Node::create();
            parent->addChild(child);
            child->addChild(grandchild);
            auto setFlags = [&] {
                parent->setCascadeOpacityEnabled(c.parentCascades);
                child->setCascadeOpacityEnabled(c.childCascades);
            };
            auto setValues = [&] {
                parent->setOpacity(128);
                child->setOpacity(200);
            };
            if (flagsFirst) {
                setFlags();
                setValues();
            } else {
                setValues();
                setFlags();
            }
            EXPECT_EQ(parent->getDisplayedOpacity(), 128);
            EXPECT_EQ(child->getDisplayedOpacity(), c.childShows);
            EXPECT_EQ(grandchild->getDisplayedOpacity(), c.grandchildShows);
            EXPECT_EQ(child->getOpacity(), 200);   // the node's own value is untouched
        }
    }
}

TEST_F(NodeColor, SwitchingCascadeOffRestoresTheChildrenOnly)
{
    Node* top = Node::create();
    Node* middle = Node::create();
    Node* bottom = Node::create();
    top->addChild(middle);
    middle->addChild(bottom);
    top->setCascadeOpacityEnabled(true);
    middle->setCascadeOpacityEnabled(true);
    top->setOpacity(102);
    // 255 * 102 / 255 = 102 at the middle, and the same again at the bottom.
    EXPECT_EQ(bottom->getDisplayedOpacity(), 102);

    // The middle node still shows what the top passes down; its children go back to their own.
    middle->setCascadeOpacityEnabled(false);
    EXPECT_EQ(middle->getDisplayedOpacity(), 102);
    EXPECT_EQ(bottom->getDisplayedOpacity(), 255);
}

TEST_F(NodeColor, ColourMultipliesDownCascadingLevels)
{
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    child->setColor(Color3B(100, 200, 255));
    parent->setColor(Color3B(255, 128, 0));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 200, 255));

    parent->setCascadeColorEnabled(true);
    // Each channel is multiplied separately: 100 * 255 / 255 = 100, 200 * 128 / 255 = 100 and 255
    // * 0 / 255 = 0.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 100, 0));
    EXPECT_EQ(child->getColor(), Color3B(100, 200, 255));

    parent->setCascadeColorEnabled(false);
    // The child's own colour was never overwritten, so it can be shown again exactly, even the
    // blue that had been multiplied by zero.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(100, 200, 255));
}

// A node moved out of a faded layer must not keep the fade.
TEST_F(NodeColor, ADisplayedValueFollowsTheNodeToItsNewParent)
{
    Node* faded = Node::create();
    faded->setCascadeOpacityEnabled(true);
    faded->setCascadeColorEnabled(true);
    faded->setOpacity(51);
    faded->setColor(Color3B::GRAY);
    Node* plain = Node::create();
    plain->setOpacity(10);   // not cascading: its children ignore it

    Node* item = Node::create();
    item->setOpacity(200);
    faded->addChild(item);
    // 200 * 51 / 255 = 40, and the item's default white times grey is grey.
    EXPECT_EQ(item->getDisplayedOpacity(), 40);
    EXPECT_EQ(item->getDisplayedColor(), Color3B::GRAY);

    // Held across the move, because removal drops the old parent's reference before the new one
    // takes its own.
    item->retain();
    item->removeFromParentAndCleanup(false);
    plain->addChild(item);
    EXPECT_EQ(item->getDisplayedOpacity(), 200);
    EXPECT_EQ(item->getDisplayedColor(), Color3B::WHITE);
    item->release();
}

TEST_F(NodeColor, TheColourHookSeesEveryDisplayedChange)
{
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    ColorProbe* probe = ColorProbe::create();
    parent->addChild(probe);

    // Starts the count afresh, so any hook calls made while the probe was created and added do not
    // matter.
    probe->hookCalls = 0;
    parent->setOpacity(0);
    EXPECT_EQ(probe->hookCalls, 1);
    EXPECT_EQ(probe->seenOpacity, 0);

    parent->setColor(Color3B::RED);
    EXPECT_EQ(probe->hookCalls, 2);
    EXPECT_EQ(probe->seenColor, Color3B::RED);

    probe->setOpacity(77);   // its own value: parent opacity 0 still wins
    // The displayed value stays at 77 * 0 / 255 = 0, yet the hook still runs once.
    EXPECT_EQ(probe->hookCalls, 3);
    EXPECT_EQ(probe->seenOpacity, 0);
}

} // namespace
