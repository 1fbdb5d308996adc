#include "tests/game/ShowPageFixture.h"

#include "engine/base/Color.h"
#include "engine/platform/UserDefault.h"
#include "framework/touch/KTButton.h"
#include "game/PromptDialog.h"
#include "widgets/QNModalDialog.h"
#include "widgets/QNPopupMenu.h"

namespace showtest {
namespace {

// The change-form prompt on the page, or null.
PromptDialog* promptOf(ShowBase* page)
{
    // Looks at direct children only and returns the first prompt found, so a prompt hung deeper in
    // the tree would count as none.
    for (engine::Node* child : page->getChildren()) {
        if (auto* prompt = dynamic_cast<PromptDialog*>(child)) return prompt;
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
TEST_F(ShowPageFixture, TheFriendDialogMarksTheFriendOnThePageAndRepliesHerGreetingOnlyWhenItEnded)
{
    // The flags have to be set before showPage, because the page takes its friend from them as it
    // is built and enters. Here "02" becomes the selected friend 2, and her mark select_pos2 shows
    // without a confirm button.
    g_flagFriend = "02";
    g_flagFriendVisible = true;
    P009* page = showPage<P009>();
    ASSERT_NE(page, nullptr);
    openFriendDialog(page);
    ASSERT_NE(page->getFriendDialog(), nullptr);
    EXPECT_EQ(page->getSelectedFriend(), 2);
    EXPECT_TRUE(dialogNode(page, "select_pos2")->isVisible());
    EXPECT_FALSE(dialogNode(page, "confirm_pos2")->isVisible());
    EXPECT_FALSE(dialogNode(page, "select_pos1")->isVisible());
    EXPECT_EQ(dialogNode(page, "friend3")->getUserString(), "03");

    // Her portrait: the confirm button; her greeting needs its 6 s since the dialog opened.
    Common::sound().stopAll();
    page->doFriendHeadPortraitClick(dialogNode(page, "friend1"));
    EXPECT_TRUE(Common::sound().isPlaying("Show:choose_show_001"));
    EXPECT_TRUE(dialogNode(page, "select_pos1")->isVisible());
    EXPECT_TRUE(dialogNode(page, "confirm_pos1")->isVisible());
    EXPECT_FALSE(dialogNode(page, "select_pos2")->isVisible());
    EXPECT_FALSE(dialogNode(page, "confirm_pos2")->isVisible());

    // Another portrait stops the first greeting and plays its own.
    tapNode(dialogNode(page, "friend2"));
    EXPECT_FALSE(Common::sound().isPlaying("Show:choose_show_001"));
    EXPECT_TRUE(Common::sound().isPlaying("Show:choose_show_002"));
    EXPECT_EQ(page->getSelectedFriend(), 2);

    // Silences the greeting while its time still runs, so that a repeat would be heard as a fresh
    // sound. If it were left playing, the check after the next tap could not tell a repeat from
    // the first greeting.
    Common::sound().stopAll();
    m_stage->stepSeconds(3.0f);
    tapNode(dialogNode(page, "friend2")); // 3 s of her 6: no repeat
    EXPECT_FALSE(Common::sound().isPlaying("Show:choose_show_002"));
    EXPECT_TRUE(dialogNode(page, "confirm_pos2")->isVisible());
    // 3.0 s and 3.5 s make 6.5 s, past her 6 s, so the same portrait may speak again.
    m_stage->stepSeconds(3.5f);
    tapNode(dialogNode(page, "friend2"));
    EXPECT_TRUE(Common::sound().isPlaying("Show:choose_show_002"));
}

TEST_F(ShowPageFixture, ConfirmingTheFriendOnThePageOnlyClosesTheDialog)
{
    g_flagFriend = "01";
    g_flagFriendVisible = true;
    P009* page = showPage<P009>();
    ASSERT_NE(page, nullptr);
    m_stage->stepSeconds(0.1f);
    tapNode(page->getGirlClick()); // a conversation going on
    // Shifts the friend 40 units to the left of her usual place. Setting the figures up anew on
    // confirm would put her back, and the position check below would then fail.
    page->getFriendClick()->setPosition(page->getFriendClick()->getPosition() +
                                        engine::Vec2(-40, 0));
    const engine::Vec2 friendAt = page->getFriendClick()->getPosition();
    openFriendDialog(page);
    tapNode(dialogNode(page, "friend1"));
    tapNode(dialogNode(page, "confirm_pos1"));
    // The dialog needs time to close before its pointer turns null, so the check follows a full
    // second later.
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(page->getFriendDialog(), nullptr);
    EXPECT_EQ(g_flagFriend, "01");
    // Still the speaker from the tap before the dialog opened: confirming the friend who is
    // already there leaves the conversation as it was.
    EXPECT_EQ(page->getLastSpeaker(), "girl");
    EXPECT_EQ(page->getFriendClick()->getPosition(), friendAt);
    EXPECT_TRUE(page->getFriendMenu()->isVisible());
    EXPECT_FALSE(page->getFriendButton()->isVisible());
}

TEST_F(ShowPageFixture, ConfirmingANewFriendBringsHerOnAndTheMenuTakesTheButtonsPlace)
{
    P009* page = showPage<P009>();
    ASSERT_NE(page, nullptr);
    // Goes through the real button instead of openFriendDialog, so the button's own wiring is
    // covered too. The wait of 2 s is the same as in that helper.
    tapNode(page->getFriendButton());
    m_stage->stepSeconds(2.0f);
    ASSERT_NE(page->getFriendDialog(), nullptr);
    // The first opening of the run glides from the last page: the portraits are in place now.
    tapNode(dialogNode(page, "friend2"));
    ASSERT_TRUE(dialogNode(page, "confirm_pos2")->isVisible());
    tapNode(dialogNode(page, "confirm_pos2"));
    // The flags, the figures and the menu are checked right after the tap, before the second in
    // which the dialog closes, so the page has to change without waiting for that.
    EXPECT_EQ(g_flagFriend, "02");
    EXPECT_TRUE(g_flagFriendVisible);
    EXPECT_TRUE(page->getFriendLayer()->isVisible());
    EXPECT_EQ(page->getFriendSprite()->getSpriteFileName(), "01_character/model/girlFriend1.png");
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    // With a friend beside her the princess stands at 0.3 of the visible width: for an origin of 0
    // and a width of 1000 that is x = 300.
    EXPECT_FLOAT_EQ(page->getGirlClick()->getPositionX(),
                    visible.origin.x + visible.size.width * 0.3f);
    EXPECT_TRUE(page->getFriendMenu()->isVisible());
    EXPECT_FALSE(page->getFriendButton()->isVisible());
    EXPECT_EQ(page->getFriendMenu()->getButtonByTag(PBase::kTagMenu)->getSpriteFileName(),
              "08_ui/06_show/friend/tou02.png");
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(page->getFriendDialog(), nullptr);
}

// A friend of the other form is recorded on "Y" and waits for the show page of that form.
TEST_F(ShowPageFixture, AHumanFriendChosenOnTheMermaidShowWaitsForTheHumanShow)
{
    // The stored story flag decides where "Y" leads: page 5 while the story has not been told,
    // page 7 once it has.
    const struct {
        bool storyTold;
        int expectedPage;
    } kCases[] = {{false, 5}, {true, 7}};
    for (const auto& c : kCases) {
        engine::UserDefault::getInstance()->setBoolForKey("isChoiseStoryHappened", c.storyTold);
        // The first pass ends with "04" recorded. Without this the second pass would start with a
        // friend, and the check for an empty flag under the prompt would mean nothing.
        forgetChosenFriend();
        P009* page = showPage<P009>();
        ASSERT_NE(page, nullptr);
        openFriendDialog(page);
        // Calls the handlers directly, so the result does not depend on where the fourth portrait
        // lies in the scroll layer.
        page->doFriendHeadPortraitClick(dialogNode(page, "friend4"));
        page->doFriendConfirmClick(dialogNode(page, "confirm_pos4"));
        PromptDialog* prompt = promptOf(page);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->getTextSprite()->getSpriteFileName(), "08_ui/06_show/frame/frame03.png");
        EXPECT_NE(page->getFriendDialog(), nullptr); // still open under the prompt
        EXPECT_TRUE(g_flagFriend.empty());
        // The record keeps growing over both passes, so the test compares with the count before
        // the answer: 0 becomes 1, then 1 becomes 2.
        const size_t before = nextPages().size();
        prompt->doButtonClick(prompt->getYesButton());
        // Recorded as soon as the answer is given, before finishPageChange lets the change run.
        EXPECT_EQ(g_flagFriend, "04");
        EXPECT_TRUE(g_flagFriendVisible);
        finishPageChange();
        ASSERT_EQ(nextPages().size(), before + 1);
        EXPECT_EQ(nextPages().back(), (NextPage{c.expectedPage, 0}));
    }
    // The human show reached later shows her.
    P010* human = showPage<P010>();
    ASSERT_NE(human, nullptr);
    // Nothing sets the flag again after the loop: the "04" from the second pass is what this page
    // picks up.
    EXPECT_TRUE(human->getFriendLayer()->isVisible());
    EXPECT_EQ(human->getFriendSprite()->getSpriteFileName(), "01_character/model/boy02.png");
    EXPECT_FALSE(human->getFriendButton()->isVisible());
}

TEST_F(ShowPageFixture, NoToTheChangeFormPromptKeepsEverything)
{
    P010* page = showPage<P010>();
    ASSERT_NE(page, nullptr);
    openFriendDialog(page);
    page->doFriendHeadPortraitClick(dialogNode(page, "friend1"));
    page->doFriendConfirmClick(dialogNode(page, "confirm_pos1"));
    PromptDialog* prompt = promptOf(page);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getTextSprite()->getSpriteFileName(), "08_ui/06_show/frame/frame04.png");
    prompt->doButtonClick(prompt->getNoButton());
    finishPageChange();
    EXPECT_TRUE(g_flagFriend.empty());
    EXPECT_TRUE(nextPages().empty());
    // "No" leaves the global flag empty, but the page itself still holds the friend who was asked
    // for as pending.
    EXPECT_EQ(page->getPendingFriend(), "01");
}

// ---------------------------------------------------------------------------------------------
TEST_F(ShowPageFixture, TheSceneDialogDoesNotOfferThePresentBackground)
{
    // Page data 3 makes scene003 the present background, the entry that the dialog must refuse.
    P009* page = showPage<P009>(3);
    ASSERT_NE(page, nullptr);
    tapNode(page->getButtonLayer()->getChildByName("scene"));
    m_stage->stepSeconds(1.0f);
    ASSERT_NE(page->getSceneDialog(), nullptr);
    KTLayerJson* dialog = page->getSceneDialogLayout();
    KTSprite* present = dialog->getSubSprite("scene003");
    ASSERT_NE(present, nullptr);
    EXPECT_FALSE(present->isClickAble());
    EXPECT_EQ(present->getColor(), engine::Color3B::GRAY);
    // The grey is checked on the entry's first child as well, since tinting the entry alone need
    // not reach what lies on it.
    EXPECT_EQ(present->getChildren().front()->getColor(), engine::Color3B::GRAY);
    EXPECT_TRUE(dialog->getSubSprite("scene001")->isClickAble());
    // The wait that follows gives a wrongly accepted tap time to show up as a page change. The
    // dialog's layout is used again afterwards, so the refused tap must not close it either.
    tapNode(present);
    finishPageChange();
    EXPECT_TRUE(nextPages().empty());

    // Another background re-enters the same page with it.
    page->doSceneDialogClick(dialog->getSubSprite("scene001"));
    finishPageChange();
    ASSERT_EQ(nextPages().size(), 1u);
    EXPECT_EQ(nextPages().back(), (NextPage{9, 1}));
}

// The human show's underwater scene sends her to the mermaid dress-up page, whose next
// button opens the mermaid show in that scene.
TEST_F(ShowPageFixture, TheUnderwaterSceneChosenAsAHumanOpensAfterTheMermaidDressUp)
{
    P010* page = showPage<P010>(1);
    ASSERT_NE(page, nullptr);
    page->showChooseDialog();
    m_stage->stepSeconds(1.0f);
    ASSERT_NE(page->getSceneDialogLayout(), nullptr);
    tapNode(page->getSceneDialogLayout()->getSubSprite("scene003"));
    PromptDialog* prompt = promptOf(page);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getTextSprite()->getSpriteFileName(), "08_ui/06_show/frame/frame02.png");
    // The choice alone asks for no page; the change starts from the "Y" below.
    EXPECT_TRUE(nextPages().empty());
    prompt->doButtonClick(prompt->getYesButton());
    EXPECT_EQ(g_flagScene, 3);
    finishPageChange();
    ASSERT_EQ(nextPages().size(), 1u);
    EXPECT_EQ(nextPages().back(), (NextPage{6, 0}));

    P006* dressup = showPage<P006>();
    ASSERT_NE(dressup, nullptr);
    dressup->gotoNextScene();
    finishPageChange();
    ASSERT_EQ(nextPages().size(), 2u);
    EXPECT_EQ(nextPages().back(), (NextPage{9, 3}));

    // On the mermaid show, the garden asks to become a human.
    P009* mermaid = showPage<P009>(3);
    ASSERT_NE(mermaid, nullptr);
    // The remembered scene is used up by the time the mermaid show stands, so a later dress-up
    // does not lead back to it by accident.
    EXPECT_EQ(g_flagScene, 0);
    mermaid->showChooseDialog();
    m_stage->stepSeconds(1.0f);
    mermaid->doSceneDialogClick(mermaid->getSceneDialogLayout()->getSubSprite("scene002"));
    ASSERT_NE(promptOf(mermaid), nullptr);
    EXPECT_EQ(promptOf(mermaid)->getTextSprite()->getSpriteFileName(),
              "08_ui/06_show/frame/frame01.png");
}

TEST_F(ShowPageFixture, TheChoiceButtonLeadsToTheSelectPageAndTheHumanShowForgetsTheFriend)
{
    g_flagFriend = "03";
    g_flagFriendVisible = true;
    P010* page = showPage<P010>();
    ASSERT_NE(page, nullptr);
    tapNode(page->getNextButton());
    finishPageChange();
    ASSERT_EQ(nextPages().size(), 1u);
    EXPECT_EQ(nextPages().back(), (NextPage{11, 0}));
    // No friend may stay recorded on the way to page 11, or the next show page would start with
    // one.
    EXPECT_TRUE(g_flagFriend.empty());
}

} // namespace showtest
