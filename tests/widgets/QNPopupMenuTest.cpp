/*
 * Checks a menu whose entries lie hidden under a main button and slide out in a row and a column
 * when it opens. addMenu builds the same menu for the tests at a given corner; they open it by
 * call or by tap, wait 0.25 seconds for the slide, then compare positions, visibility and the tags
 * recorded in m_clicks. The opened state changes at once while the buttons still move, so
 * positions are read after the wait.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/KTUtils.h"
#include "engine/base/Color.h"
#include "engine/scene/Node.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "tests/widgets/WidgetFixture.h"
#include "widgets/QNPopupMenu.h"

namespace {

using engine::Vec2;
using widgettest::WidgetFixture;

// In a 768 x 1363 window both points lie 60 units in from their two edges.
const Vec2 kTopLeft(60.0f, 1303.0f);
const Vec2 kBottomRight(708.0f, 60.0f);
constexpr float kStep = 50.0f; // 40-unit buttons, 10 apart

class QNPopupMenuTest : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        // addMenu does not name menu_opened.png, yet the menu switches its main button to it on
        // opening, so the picture has to exist.
        for (const char* name : {"button/menu.png", "button/menu_opened.png", "button/home.png",
                                 "button/reset.png", "button/music_on.png", "button/music_off.png",
                                 "button/camera.png", "button/moregame.png"}) {
            writePicture(name, engine::Color4B(0, 0, 255, 255), 40, 40);
        }
        writePicture("page.png", engine::Color4B(0, 0, 0, 255), 8, 8);
    }

    // The page's menu: home and reset in the row; music and camera in the column.
    QNPopupMenu* addMenu(const Vec2& at, bool withMoreGames = false)
    {
        QNPopupMenu* menu = QNPopupMenu::create(recorder());
        EXPECT_NE(menu, nullptr);
        EXPECT_NE(menu->setMainButton("button/menu.png", at.x, at.y, 3101), nullptr);
        menu->addHorizontalButton("button/home.png", 3105);
        menu->addHorizontalButton("button/reset.png", 106);
        // Gives the two pictures between which the entry tagged 3102 switches with the mute flag.
        menu->setMusicButtonFile("button/music_on.png", "button/music_off.png");
        menu->addVerticalButton("button/music_on.png", 3102);
        menu->addVerticalButton("button/camera.png", 109);
        if (withMoreGames) {
            menu->setVerticalMoreGameButton("button/moregame.png", 125, 1.0f, nullptr, nullptr, 7,
                                            0);
        }
        m_scene->addChild(menu, 1000);
        stage().stepFrame();
        return menu;
    }

    static void expectAt(QNPopupMenu* menu, int tag, const Vec2& at, bool visible)
    {
        SCOPED_TRACE("tag " + std::to_string(tag));
        KTButton* button = menu->getButtonByTag(tag);
        // A failed ASSERT leaves just this helper, so the calling test goes on with its other
        // tags.
        ASSERT_NE(button, nullptr);
        EXPECT_NEAR(button->getPosition().x, at.x, 0.01f);
        EXPECT_NEAR(button->getPosition().y, at.y, 0.01f);
        EXPECT_EQ(button->isVisible(), visible);
    }
};

// The entries go towards the middle of the window. From the top left at (60, 1303) the row stands
// at x 110 and 160 and the column at y 1253 and 1203; from the bottom right at (708, 60) the row
// runs to x 658 and 608 and the column up to y 110 and 160.
TEST_F(QNPopupMenuTest, OpensAwayFromItsCorner)
{
    struct Case {
        const char* name;
        Vec2 main;
        float rowStep;
        float columnStep;
    };
    const Case cases[] = {
        {"top left: right and down", kTopLeft, kStep, -kStep},
        {"bottom right: left and up", kBottomRight, -kStep, kStep},
        {"top right: left and down", Vec2(708.0f, 1303.0f), -kStep, -kStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QNPopupMenu* menu = addMenu(c.main);
        // Closed: everything under the main button, hidden.
        for (int tag : {3105, 106, 3102, 109})
            expectAt(menu, tag, c.main, false);

        menu->openMenu(false);
        EXPECT_TRUE(menu->isOpened());
        stage().stepSeconds(0.25f);
        expectAt(menu, 3105, c.main + Vec2(c.rowStep, 0.0f), true);
        expectAt(menu, 106, c.main + Vec2(2.0f * c.rowStep, 0.0f), true);
        expectAt(menu, 3102, c.main + Vec2(0.0f, c.columnStep), true);
        expectAt(menu, 109, c.main + Vec2(0.0f, 2.0f * c.columnStep), true);

        menu->closeMenu(false);
        EXPECT_FALSE(menu->isOpened());
        stage().stepSeconds(0.25f);
        for (int tag : {3105, 106, 3102, 109})
            expectAt(menu, tag, c.main, false);
        // Opening and closing with false leave the main button's click unreported, unlike a tap on
        // it.
        EXPECT_TRUE(m_clicks.empty());
        menu->removeFromParent();
        stage().stepFrame();
    }
}

// The entry tagged 125 comes third in the column, so it stands at y 1153 while the menu is open.
// Closed, it moves up to y 1253 and stays visible, where the others go back under the main button
// and hide.
TEST_F(QNPopupMenuTest, MoreGamesButtonStaysOneStepOutWhileClosed)
{
    QNPopupMenu* menu = addMenu(kTopLeft, true);
    const Vec2 oneDown = kTopLeft + Vec2(0.0f, -kStep);
    expectAt(menu, 125, oneDown, true);
    expectAt(menu, 3102, kTopLeft, false);

    menu->openMenu(false);
    stage().stepSeconds(0.25f);
    expectAt(menu, 125, kTopLeft + Vec2(0.0f, -3.0f * kStep), true);

    menu->closeMenu(false);
    stage().stepSeconds(0.25f);
    expectAt(menu, 125, oneDown, true);
    expectAt(menu, 109, kTopLeft, false);
}

TEST_F(QNPopupMenuTest, MainButtonTogglesTheMenuAndReportsIt)
{
    QNPopupMenu* menu = addMenu(kTopLeft);
    KTButton* main = menu->getButtonByTag(3101);
    ASSERT_NE(main, nullptr);

    stage().tap(kTopLeft);
    EXPECT_TRUE(menu->isOpened());
    EXPECT_EQ(buttonPicture(main), "button/menu_opened.png");
    // The home entry has to reach x 110 before the next tap is aimed there.
    stage().stepSeconds(0.25f);

    // An entry works while the menu is open, and the menu stays open.
    stage().tap(kTopLeft + Vec2(kStep, 0.0f));
    EXPECT_TRUE(menu->isOpened());

    stage().tap(kTopLeft);
    EXPECT_FALSE(menu->isOpened());
    EXPECT_EQ(buttonPicture(main), "button/menu.png");
    EXPECT_EQ(m_clicks, (std::vector<int>{3101, 3105, 3101}));
}

// The page spans 304 to 464 by 520 to 680, clear of the entries. It gets the touch in both cases;
// auto-closing adds a close that is reported as a click of the main button, tag 3101.
TEST_F(QNPopupMenuTest, AutoCloseClosesOnATouchAnywhereAndPassesItOn)
{
    struct Case {
        const char* name;
        bool autoClose;
        bool staysOpen;
        std::vector<int> clicks;
    };
    const Case cases[] = {
        {"auto-closing", true, false, {3101}},
        {"not auto-closing", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_clicks.clear();
        int pageClicks = 0;
        KTSprite* page = KTSprite::create("page.png");
        ASSERT_NE(page, nullptr);
        page->setScale(20.0f);
        page->setPosition(Vec2(384.0f, 600.0f));
        page->setOnClick([&pageClicks](engine::Node*, KTTouchEvent*) { ++pageClicks; });
        m_scene->addChild(page, 0);
        QNPopupMenu* menu = addMenu(kTopLeft);
        menu->setAutoCloseMenu(c.autoClose);
        menu->openMenu(false);
        stage().stepSeconds(0.25f);

        stage().tap(Vec2(384.0f, 600.0f));
        EXPECT_EQ(menu->isOpened(), c.staysOpen);
        EXPECT_EQ(m_clicks, c.clicks);
        EXPECT_EQ(pageClicks, 1);
        menu->removeFromParent();
        page->removeFromParent();
        stage().stepFrame();
    }
}

TEST_F(QNPopupMenuTest, MusicEntryFollowsAndFlipsTheStoredMuteFlag)
{
    // Set before the menu is built, so the first check shows that a new entry takes its picture
    // from the stored flag. One tap then clears both flags.
    KTUtils::setIsBGMusicMute(true);
    KTUtils::setIsEffectMute(true);
    QNPopupMenu* menu = addMenu(kTopLeft);
    KTButton* music = menu->getButtonByTag(3102);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(buttonPicture(music), "button/music_off.png");

    menu->openMenu(false);
    stage().stepSeconds(0.25f);
    stage().tap(centreOf(music));
    EXPECT_FALSE(KTUtils::getIsBGMusicMute());
    EXPECT_FALSE(KTUtils::getIsEffectMute());
    EXPECT_EQ(buttonPicture(music), "button/music_on.png");
    EXPECT_EQ(m_clicks, std::vector<int>{3102});
    EXPECT_TRUE(menu->isOpened());
}

TEST_F(QNPopupMenuTest, BackKeyPressesTheHiddenHomeButton)
{
    QNPopupMenu* menu = addMenu(kTopLeft);
    ASSERT_FALSE(menu->getButtonByTag(3105)->isVisible());
    stage().pressBack();
    EXPECT_EQ(m_clicks, std::vector<int>{3105});
}

// Removing from an open menu closes it at once and reports 3101, though it was opened silently.
// The entry leaves the count immediately, but its button can still be found by tag until it has
// slid home, which the test allows 0.55 seconds.
TEST_F(QNPopupMenuTest, RemovingAnItemFromAnOpenMenuClosesItFirst)
{
    QNPopupMenu* menu = addMenu(kTopLeft);
    menu->openMenu(false);
    stage().stepSeconds(0.25f);

    menu->removeItem(109);
    EXPECT_FALSE(menu->isOpened());
    EXPECT_EQ(m_clicks, std::vector<int>{3101});
    EXPECT_EQ(menu->getVerticalButtonCount(), 1);
    EXPECT_NE(menu->getButtonByTag(109), nullptr); // slides home first
    stage().stepSeconds(0.55f);
    EXPECT_EQ(menu->getButtonByTag(109), nullptr);

    // Closed: at once.
    menu->removeItem(106);
    EXPECT_EQ(menu->getButtonByTag(106), nullptr);
    EXPECT_EQ(menu->getHorizontalButtonCount(), 1);
    // The lists no longer hold them: opening places the rest only.
    menu->openMenu(false);
    stage().stepSeconds(0.25f);
    expectAt(menu, 3105, kTopLeft + Vec2(kStep, 0.0f), true);
    expectAt(menu, 3102, kTopLeft + Vec2(0.0f, -kStep), true);
}

} // namespace
