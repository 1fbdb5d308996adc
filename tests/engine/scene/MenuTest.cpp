/*
 * Sends simulated touches to menus on a test stage and checks which item callbacks run. A test
 * builds items with makeItem, wraps them in a Menu and adds it to m_scene; touches given relative
 * to kCentre then land relative to the menu's origin. Each callback appends its item's name to
 * m_fired and the sender to m_senders, so the tests read the outcome, and where it matters the
 * order, from those logs. Tests that loop over cases clear the logs and remove the menu between
 * them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemFont.h"
#include "engine/scene/MenuItemLabel.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestStage.h"

namespace {

using namespace engine;

// The window is 768 x 1363 design units; a menu's origin sits at its centre.
const Vec2 kCentre(384.0f, 681.5f);

class MenuTouch : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(216, 384);
        m_scene = m_stage->runScene();
    }
    void TearDown() override { m_stage.reset(); }

    // A 100 x 40 item whose callback writes its name to the log.
    MenuItemLabel* makeItem(const std::string& name)
    {
        // The face is a bare node: only its content size matters here, as that gives the item its
        // touch area.
        Node* face = Node::create();
        face->setContentSize(Size(100.0f, 40.0f));
        // The callback captures the fixture, so it may only run while the fixture is alive; the
        // stage is torn down before that ends.
        return MenuItemLabel::create(face, [this, name](Ref* sender) {
            m_fired.push_back(name);
            m_senders.push_back(sender);
        });
    }

    std::unique_ptr<test::TestStage> m_stage;
    Scene* m_scene = nullptr;
    std::vector<std::string> m_fired;
    // These pointers are not retained, so compare them only while the menu still holds its item.
    std::vector<Ref*> m_senders;
};

TEST_F(MenuTouch, CallbackFiresOnReleaseOverTheItemOnly)
{
    struct Case {
        const char* name;
        Vec2 down;
        std::vector<Vec2> moves;
        Vec2 up;
        bool fires;
    };
    const Vec2 inside = kCentre + Vec2(30.0f, 10.0f);
    const Vec2 outside = kCentre + Vec2(0.0f, 200.0f);
    // The item is 100 wide and centred, so its right edge is at 50 and this point misses it by one
    // unit.
    const Vec2 justOutside = kCentre + Vec2(51.0f, 0.0f);
    const Case cases[] = {
        {"tap inside", inside, {}, inside, true},
        {"tap outside", outside, {}, outside, false},
        {"tap just past the right edge", justOutside, {}, justOutside, false},
        {"slide out and release outside", inside, {outside}, outside, false},
        {"slide out and back in", inside, {outside, inside}, inside, true},
        {"start outside, release inside", outside, {inside}, inside, false},
        {"move within the item", inside, {kCentre}, kCentre, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_fired.clear();
        m_senders.clear();
        MenuItemLabel* item = makeItem("play");
        Menu* menu = Menu::createWithItem(item);
        ASSERT_NE(menu, nullptr);
        m_scene->addChild(menu);

        m_stage->touchDown(c.down);
        for (const Vec2& move : c.moves)
            m_stage->touchMove(move);
        // Neither the press nor a move may fire the callback, even in the cases that fire in the
        // end.
        EXPECT_TRUE(m_fired.empty()) << "fired before the finger was lifted";
        m_stage->touchUp(c.up);

        if (c.fires) {
            ASSERT_EQ(m_fired.size(), 1u);
            EXPECT_EQ(m_senders[0], item);
        } else {
            EXPECT_TRUE(m_fired.empty());
        }
        // However the touch ends, the item must not be left looking pressed.
        EXPECT_FALSE(item->isSelected());
        // A menu left in the scene would lie under the next case's touches and could claim them.
        menu->removeFromParent();
    }
}

TEST_F(MenuTouch, SelectedItemGrowsWhileTheFingerIsOnIt)
{
    MenuItemLabel* item = makeItem("play");
    Menu* menu = Menu::createWithItem(item);
    m_scene->addChild(menu);

    m_stage->touchDown(kCentre);
    EXPECT_TRUE(item->isSelected());
    EXPECT_FLOAT_EQ(item->getScale(), MenuItemLabel::kSelectedZoom);
    // 300 units up is far beyond the item's half height of 20, even while it is zoomed.
    m_stage->touchMove(kCentre + Vec2(0.0f, 300.0f));
    EXPECT_FALSE(item->isSelected());
    EXPECT_FLOAT_EQ(item->getScale(), 1.0f);
    m_stage->touchUp(kCentre + Vec2(0.0f, 300.0f));
}

TEST_F(MenuTouch, VerticallyAlignedItemsEachAnswerForTheirOwnArea)
{
    MenuItemLabel* top = makeItem("top");
    MenuItemLabel* bottom = makeItem("bottom");
    Menu* menu = Menu::createWithArray({top, bottom});
    m_scene->addChild(menu);
    menu->alignItemsVerticallyWithPadding(20.0f);

    // Two 40-unit items 20 apart, centred on the menu's origin.
    EXPECT_FLOAT_EQ(top->getPositionY(), 30.0f);
    // The column is 40 + 20 + 40 = 100 high and runs from 50 to -50, so the item centres lie 20
    // inside each end, at 30 and -30.
    EXPECT_FLOAT_EQ(bottom->getPositionY(), -30.0f);
    EXPECT_FLOAT_EQ(top->getPositionX(), 0.0f);

    // The bottom item is tapped first, so the expected log differs from the order in which the
    // items were added.
    m_stage->tap(kCentre + Vec2(0.0f, -30.0f));
    m_stage->tap(kCentre + Vec2(0.0f, 30.0f));
    m_stage->tap(kCentre); // the padding between them
    EXPECT_EQ(m_fired, (std::vector<std::string>{"bottom", "top"}));
}

TEST_F(MenuTouch, ClaimedTouchesAreSwallowedOthersPassOn)
{
    // A listener asked after the scene graph sees only touches the menu did not claim.
    std::vector<std::string> behind;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&behind](Touch*, Event*) {
        behind.push_back("began");
        // Returning false leaves the touch unclaimed; the listener only notes that it was offered.
        return false;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    struct Case {
        const char* name;
        bool itemEnabled;
        bool menuEnabled;
        bool menuVisible;
        bool claimed;
    };
    const Case cases[] = {
        {"enabled item", true, true, true, true},
        {"disabled item", false, true, true, false},
        {"disabled menu", true, false, true, false},
        {"hidden menu", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        behind.clear();
        m_fired.clear();
        MenuItemLabel* item = makeItem("play");
        item->setEnabled(c.itemEnabled);
        Menu* menu = Menu::createWithItem(item);
        menu->setEnabled(c.menuEnabled);
        menu->setVisible(c.menuVisible);
        m_scene->addChild(menu);

        m_stage->tap(kCentre);
        EXPECT_EQ(m_fired.size(), c.claimed ? 1u : 0u);
        // Exactly one side gets the tap: either the callback fires and nothing arrives behind, or
        // the item stays silent and the listener hears of it once.
        EXPECT_EQ(behind.size(), c.claimed ? 0u : 1u);
        menu->removeFromParent();
    }
}

TEST_F(MenuTouch, CallbackMayRemoveTheMenu)
{
    // Declared before the item because the callback captures it by reference; it is assigned once
    // the menu exists, before the first tap.
    Menu* menu = nullptr;
    Node* face = Node::create();
    face->setContentSize(Size(100.0f, 40.0f));
    int calls = 0;
    MenuItemLabel* item = MenuItemLabel::create(face, [&menu, &calls](Ref*) {
        ++calls;
        menu->removeFromParent(); // frees the menu and the item but for the dispatch's hold
    });
    menu = Menu::createWithItem(item);
    m_scene->addChild(menu);

    m_stage->tap(kCentre);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(m_scene->getChildren().empty());
    // With the menu gone, the same tap finds nothing and the count stays at 1.
    m_stage->tap(kCentre);
    EXPECT_EQ(calls, 1);
}

TEST_F(MenuTouch, TextItemIsSizedToItsText)
{
    MenuItemFont* item =
        MenuItemFont::create("Start", [this](Ref*) { m_fired.push_back("start"); });
    ASSERT_NE(item, nullptr);
    const Size size = item->getContentSize();
    EXPECT_GT(size.width, MenuItemFont::getFontSize());
    EXPECT_GT(size.height, MenuItemFont::getFontSize() * 0.9f);
    m_scene->addChild(Menu::createWithItem(item));

    // Two taps bracket the right edge, half the width from the centre: one 2 units inside, one 12
    // units outside. Only the first may fire.
    m_stage->tap(kCentre + Vec2(size.width * 0.5f - 2.0f, 0.0f));
    m_stage->tap(kCentre + Vec2(size.width * 0.5f + 12.0f, 0.0f));
    EXPECT_EQ(m_fired, (std::vector<std::string>{"start"}));

    // A longer text widens the item (and its touch area) with it.
    item->setString("Start the game");
    EXPECT_GT(item->getContentSize().width, size.width * 2.0f);
    // This is the point that missed before. The wider text has moved the right edge beyond it, so
    // the log grows from one entry to two.
    m_stage->tap(kCentre + Vec2(size.width * 0.5f + 12.0f, 0.0f));
    EXPECT_EQ(m_fired.size(), 2u);
}

} // namespace
