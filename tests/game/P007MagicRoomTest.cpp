/*
 * Plays the magic room by touch on a headless stage and checks the page's state after timed waits.
 * The brew runs in a fixed order: the recipe's three ingredients go into the pot, the wand goes to
 * the fire, the spoon stirs and then fills the bottle, and the chosen water ends up in
 * g_flagMagicWater for the next page. Later tests replay the earlier steps through the fixture's
 * helpers, so a changed duration in the page can break tests further down the chain. The last
 * recipe drawn and the first-brew key outlive a single room, which is why some tests set them by
 * hand.
 */
#include "tests/game/P007MagicRoomFixture.h"

#include <set>
#include <vector>

#include "engine/platform/UserDefault.h"
#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/touch/KTButton.h"
#include "widgets/QNPopupMenu.h"

namespace magictest {
namespace {

bool endsWith(const std::string& text, const std::string& tail)
{
    // The size test must come first: with a shorter text the unsigned subtraction would wrap round
    // and compare would throw out_of_range.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

// Needs no stage, because both functions are static and work on text alone. An empty name gives an
// empty number rather than "00".
TEST(MagicRoomNames, NumbersComeFromTheNamesAndTheRecipesAreTheSix)
{
    EXPECT_EQ(P007::numberOfName("m4"), "04");
    EXPECT_EQ(P007::numberOfName("f2"), "02");
    EXPECT_EQ(P007::numberOfName("p6"), "06");
    EXPECT_EQ(P007::numberOfName(""), "");
    // Each text is the mixture, a colon, then one flower and two potions. The tests below rely on
    // that order when they take names[0] as a flower and names[1] as a potion, and
    // getRecipeIndex() is an index into this list.
    const std::vector<std::string> expected = {"m1:f1,p1,p4", "m2:f2,p6,p2", "m3:f2,p2,p3",
                                               "m4:f3,p6,p1", "m5:f1,p5,p4", "m6:f3,p3,p5"};
    EXPECT_EQ(P007::recipeTexts(), expected);
}

TEST_F(MagicRoomFixture, TheDrawnRecipeFillsTheColumnAndTheSpoonWater)
{
    const std::string& recipe = P007::recipeTexts()[static_cast<size_t>(m_page->getRecipeIndex())];
    EXPECT_EQ(P007::s_prevMagicCombo, m_page->getRecipeIndex());
    // Joining the two halves again must give the listed text: index 0 gives "m1" + ":" +
    // "f1,p1,p4".
    EXPECT_EQ(m_page->getMixture() + ":" + m_page->getIngredients(), recipe);
    const std::vector<std::string> names = recipeNames();
    ASSERT_EQ(names.size(), 3u);
    // Slots count from 1 and names from 0. With "f1,p1,p4" pos2 carries "p1" and a picture ending
    // in "01.png".
    for (int i = 1; i <= 3; ++i) {
        KTSprite* slot = m_page->getLayoutSprite("pos" + std::to_string(i));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getUserString(), names[i - 1]);
        EXPECT_TRUE(endsWith(slot->getSpriteFileName(), P007::numberOfName(names[i - 1]) + ".png"))
            << slot->getSpriteFileName();
    }
    // The hint points at the first ingredient still wanted, then at the pot.
    KTSprite* first = m_page->getIngredient(names[0]);
    // The expected point is the ingredient's anchor in world space, raised by 60 units.
    const engine::Vec2 need =
        first->convertToWorldSpaceAR(engine::Vec2::ZERO) + engine::Vec2(0.0f, 60.0f);
    EXPECT_NEAR(m_page->needPoint().x, need.x, 0.01f);
    EXPECT_NEAR(m_page->needPoint().y, need.y, 0.01f);
    // These 4.1 s come on top of the 1.2 s openRoom has already spent, so the arrow has to be up
    // about 5.3 s after the room starts.
    m_stage->stepSeconds(4.1f);
    EXPECT_TRUE(m_page->getTipArrow()->isVisible());

    KTSprite* column = m_page->getLayoutSprite("promptColumn");
    EXPECT_TRUE(column->isVisible());
    EXPECT_EQ(column->getPosition(), column->getSavedPosition());

    const std::string water = m_page->getMagicWaterNumber();
    KTSprite* spoon = m_page->getSpoon();
    ASSERT_NE(spoon, nullptr);
    EXPECT_FALSE(spoon->isVisible());
    // Two spoons work as a pair: the one the finger drags holds the layout's spoon as its user
    // object, and during the stirring the first is hidden while the second shows.
    EXPECT_EQ(spoon->getUserObject(), m_page->getLayoutSpoon());
    auto* inSpoon = dynamic_cast<KTSprite*>(m_page->getLayoutSpoon()->getChildByName("mgwater01"));
    auto* pouring = dynamic_cast<KTSprite*>(m_page->getLayoutSpoon()->getChildByName("mgwater02"));
    // The water is drawn when the room is built, and both pictures follow from it: water "03"
    // would need mgwater03.png in the spoon and mgwater03_1.png for the pouring.
    EXPECT_TRUE(endsWith(inSpoon->getSpriteFileName(), "mgwater" + water + ".png"));
    EXPECT_TRUE(endsWith(pouring->getSpriteFileName(), "mgwater" + water + "_1.png"));

    // First brew of the program: no skip, no way on yet, no water.
    EXPECT_FALSE(m_page->getSkipButton()->isVisible());
    EXPECT_FALSE(m_page->getNextButton()->isVisible());
    // The water has been drawn by now, but the flag stays empty until the bottling or the skip
    // button writes it.
    EXPECT_TRUE(g_flagMagicWater.empty());
    EXPECT_FALSE(m_page->getResultBottle()->isVisible());
}

// The rooms made here are built but not run; the draw happens during createScene. The static
// s_prevMagicCombo carries the last index from one room to the next, which is how a repeat is
// ruled out.
TEST_F(MagicRoomFixture, EveryNewRoomDrawsAnotherRecipeAndAnyCanComeFirst)
{
    int previous = m_page->getRecipeIndex();
    for (int visit = 0; visit < 40; ++visit) {
        m_stage->stepFrames(1 + visit % 7);
        engine::Scene* scene = P007::createScene(nullptr);
        ASSERT_NE(scene, nullptr);
        auto* page = dynamic_cast<P007*>(scene->getChildren().front());
        ASSERT_NE(page, nullptr);
        EXPECT_NE(page->getRecipeIndex(), previous) << visit;
        previous = page->getRecipeIndex();
    }
    std::set<int> firsts;
    for (int run = 0; run < 60; ++run) {
        m_stage->stepFrames(1 + run % 5);
        // Back to -1 there is no previous recipe to leave out, so all six are open to each draw.
        P007::s_prevMagicCombo = -1;
        engine::Scene* scene = P007::createScene(nullptr);
        ASSERT_NE(scene, nullptr);
        firsts.insert(dynamic_cast<P007*>(scene->getChildren().front())->getRecipeIndex());
    }
    // With even, independent draws, 60 runs miss one of the six recipes about once in ten thousand
    // times: 6 * (5/6)^60 is roughly 0.0001.
    EXPECT_EQ(firsts.size(), 6u);
}

TEST_F(MagicRoomFixture, AnIngredientNotInTheRecipeFliesBackUncounted)
{
    for (char kind : {'f', 'p'}) {
        // A recipe takes one flower and two potions, so there is a spare of each kind to drag.
        const std::string name = unneeded(kind);
        KTSprite* node = m_page->getIngredient(name);
        ASSERT_NE(node, nullptr) << name;
        drag(node, overThePot(node));
        // Checked 0.05 s after the finger lifts: a refused ingredient must not lock the others
        // out, even while it is still flying back.
        EXPECT_FALSE(m_page->isBusy()) << name;
        m_stage->stepSeconds(0.5f);
        EXPECT_EQ(m_page->getAddedCount(), 0) << name;
        EXPECT_TRUE(node->isVisible()) << name;
        EXPECT_TRUE(node->isEnabled()) << name;
        EXPECT_EQ(node->getPosition(), node->getSavedPosition()) << name;
        EXPECT_EQ(node->getUserObject(), nullptr) << name; // the dragged copy is gone
        EXPECT_EQ(m_page->getLayoutSprite("promptColumn")->getColor(), engine::Color3B::WHITE);
    }
}

TEST_F(MagicRoomFixture, WhileOneIngredientGoesInTheOthersCannotBePickedUp)
{
    const std::vector<std::string> names = recipeNames();
    // The second name is a potion in all six recipes and belongs to slot pos2, which the checks
    // below depend on.
    const std::string potion = names[1];
    KTSprite* first = m_page->getIngredient(potion);
    drag(first, overThePot(first));
    // The lock, the count and the emptied slot are set on the drop itself, not when the pouring
    // ends. An emptied slot text marks the ingredient as no longer wanted.
    EXPECT_TRUE(m_page->isBusy());
    EXPECT_EQ(m_page->getAddedCount(), 1);
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(m_page->getLayoutSprite("pos2")->getUserString().empty());

    // The flower refuses the finger: it stays on its shelf, no copy follows.
    KTSprite* flower = m_page->getIngredient(names[0]);
    drag(flower, overThePot(flower));
    EXPECT_TRUE(flower->isVisible());
    EXPECT_EQ(flower->getUserObject(), nullptr);
    EXPECT_EQ(m_page->getAddedCount(), 1);

    // The potion's pouring takes its animation's length; then its emptied bottle stands gray
    // on its shelf and the flower can be taken.
    const int number = std::atoi(potion.c_str() + 1);
    auto* pour = dynamic_cast<KTSkeletonAnimation*>(
        m_page->getLayoutNode("potion_ani_" + KTUtils::createFileName("", number, 2, "")));
    ASSERT_NE(pour, nullptr);
    // The refused flower drag took 0.85 s of stage time, so this looks at the pouring about 1.9 s
    // after the drop; the next check, at about 4.4 s, must find it over.
    m_stage->stepSeconds(1.0f);
    EXPECT_TRUE(pour->isVisible());
    EXPECT_EQ(pour->getAnimationName(), number == 1 ? "aniMgPotion02" : "aniMgPotion01");
    m_stage->stepSeconds(2.5f);
    EXPECT_FALSE(m_page->isBusy());
    EXPECT_FALSE(pour->isVisible());
    m_stage->stepSeconds(0.6f);
    auto* emptied = dynamic_cast<KTSprite*>(first->getUserRef());
    ASSERT_NE(emptied, nullptr);
    EXPECT_TRUE(emptied->isVisible());
    EXPECT_EQ(emptied->getPosition(), emptied->getSavedPosition());
    EXPECT_EQ(emptied->getColor(), engine::Color3B::GRAY);
    EXPECT_EQ(m_page->getLayoutSprite("pos2")->getColor(), engine::Color3B::GRAY);

    drag(flower, overThePot(flower));
    EXPECT_EQ(m_page->getAddedCount(), 2);
    // A flower has no pouring to wait for: the room is free again 1.65 s after the drop, when a
    // potion would still be pouring.
    m_stage->stepSeconds(1.6f);
    EXPECT_FALSE(m_page->isBusy());
    auto* gray = dynamic_cast<engine::Node*>(flower->getUserRef());
    ASSERT_NE(gray, nullptr);
    EXPECT_TRUE(gray->isVisible());
}

TEST_F(MagicRoomFixture, ATappedPotionSoundsAndHopsATappedFlowerOnlyHops)
{
    struct Case {
        char kind;
        bool sounds;
    };
    for (const Case& c : {Case{'p', true}, Case{'f', false}}) {
        KTSprite* node = m_page->getIngredient(std::string(1, c.kind) + "1");
        ASSERT_NE(node, nullptr);
        // Without this stop, the potion's sound from the first round could still be playing when
        // the flower is checked for silence.
        Common::sound().stop("MgRoom:mgRoom_007");
        m_stage->tap(centreOf(node));
        m_stage->stepSeconds(0.2f);
        EXPECT_GT(node->getPositionY(), node->getSavedPosition().y) << c.kind;
        EXPECT_EQ(Common::sound().isPlaying("MgRoom:mgRoom_007"), c.sounds) << c.kind;
        auto* copy = dynamic_cast<engine::Node*>(node->getUserObject());
        ASSERT_NE(copy, nullptr) << c.kind; // the hop shows on the copy that follows
        EXPECT_TRUE(copy->isVisible()) << c.kind;
        m_stage->stepSeconds(0.6f);
        EXPECT_EQ(node->getPosition(), node->getSavedPosition()) << c.kind;
        EXPECT_TRUE(node->isVisible()) << c.kind;
        EXPECT_EQ(node->getUserObject(), nullptr) << c.kind;
        EXPECT_EQ(m_page->getAddedCount(), 0) << c.kind;
    }
}

TEST_F(MagicRoomFixture, TheWandDroppedShortOfTheFireStaysEnabledAndStill)
{
    collectAll();
    KTSprite* wand = m_page->getWand();
    ASSERT_NE(wand, nullptr);
    EXPECT_FALSE(m_page->getLayoutSprite("promptColumn")->isVisible());
    EXPECT_TRUE(wand->isEnabled());

    const engine::Vec2 from = centreOf(wand);
    drag(wand, from + engine::Vec2(-120.0f, 60.0f));
    const engine::Vec2 dropped = wand->getPosition();
    m_stage->stepSeconds(3.0f); // longer than the bob's wait
    EXPECT_EQ(wand->getPosition(), dropped);
    EXPECT_TRUE(wand->isEnabled());
    // Once dragged, the wand must not take up its idle bob again, or it would drift from where the
    // player left it.
    EXPECT_EQ(wand->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(m_page->getSpoon()->isVisible());

    wandToFire();
    // Reaching the fire disables the wand at once, so it cannot be dragged away while it circles.
    EXPECT_FALSE(wand->isEnabled());
    m_stage->stepSeconds(0.5f);
    EXPECT_NE(wand->getActionByTag(1000), nullptr); // circling
    EXPECT_NE(wand->getUserRef(), nullptr);         // its stars
    m_stage->stepSeconds(4.5f);
    EXPECT_TRUE(m_page->getSpoon()->isVisible());
    m_stage->stepSeconds(3.0f);
    EXPECT_FALSE(wand->isVisible());
}

TEST_F(MagicRoomFixture, TheSpoonStirsOnlyBeforeAndBottlesOnlyAfterStirring)
{
    collectAll();
    wandToFire();
    m_stage->stepSeconds(6.0f);
    KTSprite* spoon = m_page->getSpoon();
    KTSprite* bottle = m_page->getLayoutSprite("bottle001");
    ASSERT_TRUE(spoon->isVisible());

    // Before stirring: the bottle is not a target, wherever it is.
    m_page->getDish()->setPosition(engine::Vec2(130.0f, 200.0f));
    const engine::Vec2 grab(50.0f, 70.0f);
    const engine::Vec2 corner(spoon->getContentSize().width / 2.0f,
                              spoon->getContentSize().height / 2.0f);
    // The same sum as overThePot, plus the grab offset, so that the spoon's lower-left corner
    // meets the bottle. For a spoon of 200 by 100 the finger goes to the bottle's centre plus (100
    // + 50 - 20, 50 + 70 - 20) = (130, 100).
    const engine::Vec2 onBottle = centreOf(bottle) + corner + grab - engine::Vec2(20.0f, 20.0f);
    drag(spoon, onBottle);
    EXPECT_FALSE(m_page->isStirred());
    EXPECT_FALSE(m_page->isBottled());
    EXPECT_TRUE(spoon->isEnabled());
    m_page->getDish()->setPosition(engine::Vec2(-200.0f, 200.0f));

    drag(spoon, overThePot(spoon) + grab);
    // Set as soon as the spoon drops into the pot, so it does not mean the stirring has finished;
    // the action with tag 1000 shows whether it is still going on.
    EXPECT_TRUE(m_page->isStirred());
    m_stage->stepSeconds(1.2f);
    EXPECT_FALSE(spoon->isVisible());
    EXPECT_TRUE(m_page->getLayoutSpoon()->isVisible());
    EXPECT_NE(spoon->getActionByTag(1000), nullptr); // circling in the pot
    m_stage->stepSeconds(6.0f);                      // the stirring ends, the dish comes in
    EXPECT_EQ(spoon->getActionByTag(1000), nullptr);
    EXPECT_TRUE(m_page->getLayoutSpoon()->getChildByName("mgwater01")->isVisible());
    // The dragged spoon was hidden for the stirring, so it has to accept touches while invisible
    // to be picked up for the bottling.
    EXPECT_TRUE(spoon->isInvisibleTouchAble());
    EXPECT_FALSE(m_page->getLayoutNode("bottle002")->isVisible());
    EXPECT_TRUE(m_page->getLayoutNode("bottle004")->isVisible());

    // Back into the pot: no second stirring.
    drag(spoon, overThePot(spoon) + grab);
    EXPECT_FALSE(m_page->isSpoonInPot());
    EXPECT_EQ(spoon->getActionByTag(1000), nullptr);

    // Worked out afresh because the dish has moved since onBottle was computed.
    const engine::Vec2 target = centreOf(bottle) + corner + grab - engine::Vec2(20.0f, 20.0f);
    drag(spoon, target);
    EXPECT_FALSE(spoon->isEnabled());
    m_stage->stepSeconds(2.2f);
    const std::string water = m_page->getMagicWaterNumber();
    // The flag is written by about 2.25 s after the drop, while isBottled and the next button are
    // checked only at about 3.45 s.
    EXPECT_EQ(g_flagMagicWater, water);
    KTSprite* result = m_page->getResultBottle();
    EXPECT_TRUE(result->isVisible());
    EXPECT_TRUE(endsWith(result->getSpriteFileName(), water + ".png"))
        << result->getSpriteFileName();
    m_stage->stepSeconds(1.2f);
    EXPECT_TRUE(m_page->isBottled());
    EXPECT_TRUE(m_page->getNextButton()->isVisible());
    EXPECT_FALSE(m_page->getLayoutSpoon()->isVisible());
    // The default passed is true, so false proves the key was really stored.
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey(P007::kFirstBrewKey, true));
}

TEST_F(MagicRoomFixture, FromTheSecondBrewTheSkipButtonLeavesWithTheDrawnWater)
{
    EXPECT_FALSE(m_page->getSkipButton()->isVisible());
    // Set before openRoom, because the room already on the stage was built as a first brew.
    // openRoom also replaces m_page, so the button must be fetched again afterwards.
    engine::UserDefault::getInstance()->setBoolForKey(P007::kFirstBrewKey, false);
    openRoom();
    KTButton* skip = m_page->getSkipButton();
    ASSERT_TRUE(skip->isVisible());
    // Read before the tap, since the tap leaves this room and the page may be gone after the wait.
    const std::string water = m_page->getMagicWaterNumber();
    m_stage->tap(centreOf(skip));
    EXPECT_EQ(g_flagMagicWater, water);
    m_stage->stepSeconds(5.0f);
    EXPECT_EQ(m_humanPageVisits, 1);
}

// The tablet cuts the design area at the top: the flowers and potions still stand whole on the
// screen there, clear of the popup menu's buttons in the top-left corner.
class TabletMagicRoomFixture : public MagicRoomFixture {
protected:
    // SetUp asks for this before starting the game, so the room is laid out for a 3:4 screen
    // instead of the roughly 9:16 one of 96 by 170.
    [[nodiscard]] engine::Size frameSize() const override { return {96.0f, 128.0f}; }
};

TEST_F(TabletMagicRoomFixture, TheIngredientsStandOnTheScreenClearOfTheMenu)
{
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    QNPopupMenu* menu = m_page->getPopupMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<engine::Node*> buttons;
    for (int tag : {PBase::kTagMenu, PBase::kTagMoreGame}) {
        // Hidden buttons cover nothing and are left out. The assertion after the loop keeps the
        // overlap check from passing merely because no button was found.
        if (KTButton* button = menu->getButtonByTag(tag); button && button->isVisible())
            buttons.push_back(button);
    }
    ASSERT_FALSE(buttons.empty());
    for (const char* name : {"flowe001", "flowe002", "flowe003", "potion001", "potion002",
                             "potion003", "potion004", "potion005", "potion006"}) {
        SCOPED_TRACE(name);
        KTSprite* ingredient = m_page->getLayoutSprite(name);
        ASSERT_NE(ingredient, nullptr);
        // Both boxes are taken in world space, since ingredients and menu buttons have different
        // parents and their own coordinates could not be compared.
        const engine::Rect box = KTUtils::calculateAABBInWorld(ingredient);
        EXPECT_GE(box.getMinX(), visible.getMinX());
        EXPECT_LE(box.getMaxX(), visible.getMaxX());
        EXPECT_GE(box.getMinY(), visible.getMinY());
        EXPECT_LE(box.getMaxY(), visible.getMaxY());
        for (engine::Node* button : buttons) {
            EXPECT_FALSE(box.intersectsRect(KTUtils::calculateAABBInWorld(button)))
                << "under the menu's button " << button->getTag();
        }
    }
}

} // namespace magictest
