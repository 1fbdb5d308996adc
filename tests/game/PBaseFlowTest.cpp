/*
 * Presses next and back on pages and compares what gets built with the expected page and data.
 * press() builds the starting page, empties m_built and then navigates, so expectBuilt() sees only
 * the result of that one step. The outcome can also depend on state outside the page: the stored
 * choice story flag, the g_flag variables and what the current run remembers, so tests set these
 * before they press. The last two tests go through real taps and the back key.
 */
#include <functional>
#include <string>

#include "engine/platform/UserDefault.h"
#include "framework/touch/KTButton.h"
#include "tests/game/PBaseTestFixture.h"

namespace pbase_test {
namespace {

class PBaseFlow : public PBaseFixture {
protected:
    // Next (or back) pressed on a page of `from`; what the flow built, if anything.
    void press(int from, bool next)
    {
        PBase* page = nullptr;
        // buildPage takes the number as a template argument, hence one case per page. Other
        // numbers leave the pointer null and fail below.
        switch (from) {
        case 1:
            page = buildPage<1>();
            break;
        case 2:
            page = buildPage<2>();
            break;
        case 3:
            page = buildPage<3>();
            break;
        case 4:
            page = buildPage<4>();
            break;
        case 5:
            page = buildPage<5>();
            break;
        case 6:
            page = buildPage<6>();
            break;
        case 7:
            page = buildPage<7>();
            break;
        case 8:
            page = buildPage<8>();
            break;
        case 9:
            page = buildPage<9>();
            break;
        case 10:
            page = buildPage<10>();
            break;
        case 11:
            page = buildPage<11>();
            break;
        default:
            break;
        }
        // A failure here ends press() only, not the test that called it.
        ASSERT_NE(page, nullptr) << "page " << from;
        // Drops whatever was recorded while the starting page was built, so it cannot pass for the
        // page navigated to.
        m_built.clear();
        if (next) {
            page->gotoNextScene();
        } else {
            page->gotoBackScene();
        }
    }

    void expectBuilt(int number, int data)
    {
        // Fatal, because reading the first element of an empty list is undefined. Exactly one also
        // rules out a press that changes the page twice.
        ASSERT_EQ(m_built.size(), 1u);
        EXPECT_EQ(m_built[0].number, number);
        EXPECT_EQ(m_built[0].data, data);
    }
};

TEST_F(PBaseFlow, NextFollowsThePageTable)
{
    struct Case {
        const char* name;
        int from;
        // Runs before press() builds the page, so a value counts whether the page reads it when
        // built or when left.
        std::function<void()> before;
        int to; // 0: no page change
        int data;
    };
    // The two makeup rows hinge on this stored flag: false leads to page 6 with data 0, true to
    // page 5 with data 4. The key must keep this spelling.
    auto storeChoiceStory = [](bool happened) {
        engine::UserDefault::getInstance()->setBoolForKey("isChoiseStoryHappened", happened);
    };
    const Case cases[] = {
        {"spa to makeup", 3, nullptr, 4, 0},
        {"makeup before the choice story", 4, [&] { storeChoiceStory(false); }, 6, 0},
        {"makeup after the choice story", 4, [&] { storeChoiceStory(true); }, 5, 4},
        {"mermaid dress-up hands the background on", 6, [] { g_flagScene = 2; }, 9, 2},
        {"magic room", 7, nullptr, 8, 0},
        {"human dress-up hands the background on", 8, [] { g_flagScene = 3; }, 10, 3},
        {"mermaid show", 9, nullptr, 11, 0},
        {"human show", 10, nullptr, 11, 0},
        {"choice page has no next", 5, nullptr, 0, 0},
        {"select page has no next", 11, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) c.before();
        press(c.from, true);
        if (c.to == 0) {
            EXPECT_TRUE(m_built.empty());
        } else {
            expectBuilt(c.to, c.data);
        }
    }
}

TEST_F(PBaseFlow, BackFollowsThePageTable)
{
    struct Case {
        int from;
        int to; // 0: no page change
    };
    // Back is not simply next reversed: the magic room (7) leads on to 8, yet 8 goes back to 4.
    // Wherever back works, the page gets data 0.
    const Case cases[] = {{3, 2}, {4, 3}, {6, 4}, {8, 4},  {1, 0}, {2, 0},
                          {5, 0}, {7, 0}, {9, 0}, {10, 0}, {11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("back on page " + std::to_string(c.from));
        press(c.from, false);
        if (c.to == 0) {
            EXPECT_TRUE(m_built.empty());
        } else {
            expectBuilt(c.to, 0);
        }
    }
}

// The story is the way in on the first run only: once it has been left forwards, the
// welcome page leads to the select page until the program starts again.
TEST_F(PBaseFlow, WelcomeLeadsToTheStoryUntilTheStoryIsLeftForwards)
{
    press(1, true);
    expectBuilt(2, 0);
    // Pressed twice on purpose: having built the story page once is not enough, only going
    // forwards from it changes the way.
    press(1, true);
    expectBuilt(2, 0);

    press(2, true);
    expectBuilt(3, 0);
    press(1, true);
    expectBuilt(11, 0);

    PBase::resetRunState(); // a new start of the program
    press(1, true);
    expectBuilt(2, 0);
}

TEST_F(PBaseFlow, LeavingTheHumanShowForgetsTheFriend)
{
    // Both are given values first, otherwise finding them empty and false afterwards would prove
    // nothing.
    g_flagFriend = "03";
    g_flagFriendVisible = true;
    press(10, true);
    expectBuilt(11, 0);
    EXPECT_TRUE(g_flagFriend.empty());
    EXPECT_FALSE(g_flagFriendVisible);

    // The mermaid show keeps the friend for the next visit.
    g_flagFriend = "02";
    // Set again, since the first half has just cleared them.
    g_flagFriendVisible = true;
    press(9, true);
    EXPECT_EQ(g_flagFriend, "02");
    EXPECT_TRUE(g_flagFriendVisible);
}

// The buttons sit in the top right corner, hidden until the page shows them; a tap on a
// shown one goes on.
TEST_F(PBaseFlow, ShownNextAndBackButtonsTakeThePlayerOn)
{
    auto* page = showPage<4>();
    ASSERT_NE(page, nullptr);
    KTButton* next = page->getNextButton();
    KTButton* back = page->getBackButton();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(next->isVisible());
    EXPECT_FALSE(back->isVisible());

    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    // The positions are read while the buttons are still hidden, so the same point can be tapped
    // before and after showing.
    const engine::Vec2 nextAt = centreOf(next);
    const engine::Vec2 backAt = centreOf(back);
    EXPECT_GT(nextAt.x, backAt.x);
    EXPECT_NEAR(nextAt.y, backAt.y, 0.5f);
    EXPECT_LT(nextAt.x, visible.getMaxX());
    EXPECT_GT(nextAt.y, visible.getMidY());

    // Hidden buttons take no taps.
    m_built.clear();
    m_stage->tap(nextAt);
    m_stage->stepFrame();
    EXPECT_TRUE(m_built.empty());

    // The same tap at the same point now works, so visibility alone made the difference.
    next->setVisible(true);
    m_stage->tap(nextAt);
    m_stage->stepFrame();
    // Page 6 is where makeup leads before the choice story, so this relies on that flag not being
    // set.
    expectBuilt(6, 0);
}

// With no menu there is no home entry for the back key to press, so the key asks the Java side to
// leave, exactly once.
TEST_F(PBaseFlow, WelcomePageHasNoMenuAndItsBackKeyLeaves)
{
    auto* page = showPage<1>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getPopupMenu(), nullptr);
    EXPECT_EQ(page->getNextButton(), nullptr);
    EXPECT_EQ(page->getSnapshotLayer(), nullptr);

    m_stage->pressBack();
    m_stage->stepFrame();
    EXPECT_EQ(m_java->countRequests(JavaAction::kLeave), 1u);
}

} // namespace
} // namespace pbase_test
