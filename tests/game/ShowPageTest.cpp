/*
 * Checks how the show pages stand, speak, take photos and dress the princess, for the mermaid form
 * P009 and the human form P010. The global friend and outfit flags are the input: a test sets them
 * before showPage, and the page reads them, corrects them and writes defaults back. Taps and drags
 * then run through the stage, and time is stepped by hand, since voices, menus and answers of the
 * Java side need frames to move on. The last part repeats the layout checks on three screen shapes
 * through a fixture that changes only the frame size.
 */
#include "tests/game/ShowPageFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "bridge/JavaTransportCodes.h"
#include "engine/render/Image.h"
#include "framework/touch/KTButton.h"
#include "widgets/QNPopupMenu.h"

namespace showtest {
namespace {

// Her line is picked by the page, so a test cannot name it in advance; any of kGirlLines that is
// playing counts.
bool anyGirlLinePlaying()
{
    for (const char* line : ShowBase::kGirlLines) {
        if (Common::sound().isPlaying(line)) return true;
    }
    return false;
}

// Stops the sound alone. The page's own count of the voice length goes on, and the tests use this
// to tell a new line from the old one.
void stopAllLines()
{
    Common::sound().stopAll();
}

// A mermaid show page that records what the page showed while its photo was taken.
class WatchedMermaidShow : public P009 {
public:
    // Both start as true, so a photo that was never taken fails the tests for false instead of
    // passing unnoticed.
    bool columnShownAtCapture = true;
    bool buttonsShownAtCapture = true;
    int captures = 0;

    // Reads the layers before handing on to P009, because they are visible again by the time the
    // tap returns.
    void onSnapshotAfter() override
    {
        ++captures;
        columnShownAtCapture = getPopupLayer()->isVisible();
        buttonsShownAtCapture = getButtonLayer()->isVisible();
        P009::onSnapshotAfter();
    }

protected:
    // PBase::createPage builds the page, and the constructor is protected, so PBase has to be a
    // friend of each such subclass.
    friend class PBase;
    WatchedMermaidShow() = default;
};

// The audit build's mermaid show.
class AuditMermaidShow : public P009 {
protected:
    friend class PBase;
    AuditMermaidShow() = default;
    [[nodiscard]] bool isAudit() const override { return true; }
};

// An absent name gives null, as does a child that is not a KTButton; the audit test relies on this
// to show that a button was left out.
KTButton* columnButton(ShowBase* page, const char* name)
{
    return dynamic_cast<KTButton*>(page->getPopupLayer()->getChildByName(name));
}

} // namespace

// ---------------------------------------------------------------------------------------------
TEST_F(ShowPageFixture, AFriendOfTheOtherFormIsForgottenAndThePrincessStandsInTheMiddle)
{
    // "03" belongs to the human form, so the mermaid show has to clear both flags and place the
    // princess at half the width, as she does without a friend.
    g_flagFriend = "03";
    g_flagFriendVisible = true;
    P009* page = showPage<P009>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(g_flagFriend.empty());
    EXPECT_FALSE(g_flagFriendVisible);
    EXPECT_FALSE(page->getFriendLayer()->isVisible());
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    EXPECT_FLOAT_EQ(page->getGirlClick()->getPositionX(),
                    visible.origin.x + visible.size.width * 0.5f);
    EXPECT_TRUE(page->getFriendButton()->isVisible());
    EXPECT_FALSE(page->getFriendMenu()->isVisible());
    // The scene of page data 0, its timelines looping, and the choice button at the corner.
    EXPECT_EQ(page->getSceneIndex(), 1);
    EXPECT_TRUE(page->getNextButton()->isVisible());
    EXPECT_EQ(page->getNextButton()->getSpriteFileName(), ShowBase::kChoiceButtonFile);
    // Entering a show page leaves no remembered scene behind.
    EXPECT_EQ(g_flagScene, 0);
}

TEST_F(ShowPageFixture, WithAFriendThePrincessStandsAtAThirdAndTheFriendAtSevenTenths)
{
    // The numbers and the pictures run crosswise: "01" uses girlFriend2 and "02" uses girlFriend1.
    // The shift is added to the sprite's saved position, so "01" stands 25 units to the left of it
    // and "02" 25 units to the right.
    const struct {
        const char* number;
        float shift;
        const char* picture;
    } kCases[] = {{"01", -25.0f, "01_character/model/girlFriend2.png"},
                  {"02", 25.0f, "01_character/model/girlFriend1.png"}};
    for (const auto& c : kCases) {
        g_flagFriend = c.number;
        g_flagFriendVisible = true;
        P009* page = showPage<P009>();
        ASSERT_NE(page, nullptr);
        const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
        EXPECT_FLOAT_EQ(page->getGirlClick()->getPositionX(),
                        visible.origin.x + visible.size.width * 0.3f);
        // The touch layers are what gets placed: 0.3 of the visible width for the princess and 0.7
        // for the friend, so 300 and 700 on a width of 1000 that starts at 0.
        EXPECT_FLOAT_EQ(page->getFriendClick()->getPositionX(),
                        visible.origin.x + visible.size.width * 0.7f);
        EXPECT_TRUE(page->getFriendLayer()->isVisible()) << c.number;
        KTSprite* friendSprite = page->getFriendSprite();
        EXPECT_EQ(friendSprite->getSpriteFileName(), c.picture);
        EXPECT_FLOAT_EQ(friendSprite->getPositionX(), friendSprite->getSavedPosition().x + c.shift);
        // The friend menu stands in the friend button's place, with the friend's picture.
        EXPECT_FALSE(page->getFriendButton()->isVisible());
        EXPECT_TRUE(page->getFriendMenu()->isVisible());
        EXPECT_EQ(page->getFriendMenu()->getButtonByTag(PBase::kTagMenu)->getSpriteFileName(),
                  ShowBase::findFriend(c.number)->button);
        // The figure layers take over the place of their touch layers frame by frame, so a frame
        // must pass before the two are compared.
        m_stage->stepFrame();
        // The figure layers follow their touch layers.
        EXPECT_EQ(page->getGirlLayer()->getPosition(), page->getGirlClick()->getPosition());
    }
}

TEST_F(ShowPageFixture, TheHumanFormTakesOnlyTheHumanFriendsAndScalesItsTouchLayer)
{
    g_flagFriend = "02";
    g_flagFriendVisible = true;
    P010* page = showPage<P010>();
    ASSERT_NE(page, nullptr);
    // The friend "02" of the mermaid form is dropped here, just as the mermaid show drops "03".
    EXPECT_TRUE(g_flagFriend.empty());
    EXPECT_FLOAT_EQ(page->getGirlClick()->getScaleX(), 0.96f);
    g_flagFriend = "04";
    g_flagFriendVisible = true;
    // A second page in the same test, now with a friend of the right form. Page data 3 gives scene
    // index 3, while data 0 falls back to index 1.
    page = showPage<P010>(3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(g_flagFriend, "04");
    EXPECT_EQ(page->getFriendSprite()->getSpriteFileName(), "01_character/model/boy02.png");
    // "04" stands exactly at the saved position, without the shift of 25 units that "01" and "02"
    // have.
    EXPECT_FLOAT_EQ(page->getFriendSprite()->getPositionX(),
                    page->getFriendSprite()->getSavedPosition().x);
    EXPECT_EQ(page->getSceneIndex(), 3);
}

// ---------------------------------------------------------------------------------------------
TEST_F(ShowPageFixture, ATouchDuringHerOwnLineOnlyTurnsThePrincessRound)
{
    P009* page = showPage<P009>();
    ASSERT_NE(page, nullptr);
    m_stage->stepSeconds(0.1f); // past the page's start
    KTLayer* girl = page->getGirlClick();
    tapNode(girl);
    EXPECT_TRUE(anyGirlLinePlaying());
    EXPECT_EQ(page->getLastSpeaker(), "girl");
    // Turning round is done by mirroring: the sign of the x scale flips with each touch, so the
    // first makes it negative and the second positive again.
    EXPECT_LT(girl->getScaleX(), 0.0f);
    const float length = page->getVoiceLength();
    EXPECT_GE(length, 4.0f);

    // With the sound stopped, a second line would be noticed. Only 1 s passes of a voice length of
    // at least 4 s, so the page still takes her as speaking and the touch must neither start a
    // line nor change the length.
    stopAllLines();
    m_stage->stepSeconds(1.0f);
    tapNode(girl);
    EXPECT_FALSE(anyGirlLinePlaying());
    EXPECT_FLOAT_EQ(page->getVoiceLength(), length);
    EXPECT_GT(girl->getScaleX(), 0.0f);
    // The sign is set on the touch layer first and reaches the figure layer with the next frame.
    m_stage->stepFrame();
    EXPECT_GT(page->getGirlLayer()->getScaleX(), 0.0f);
}

TEST_F(ShowPageFixture, TheFriendAnswersThePrincessOnceWhenHerLineEnds)
{
    g_flagFriend = "02";
    g_flagFriendVisible = true;
    P009* page = showPage<P009>();
    ASSERT_NE(page, nullptr);
    m_stage->stepSeconds(0.1f);
    tapNode(page->getGirlClick());
    const float girlLength = page->getVoiceLength();
    // Her line opens one chance for a reply, which the touch on the friend uses up.
    ASSERT_TRUE(page->isReplyPending());

    tapNode(page->getFriendClick());
    EXPECT_FALSE(page->isReplyPending());
    EXPECT_TRUE(page->getFriendVoice().empty()); // not yet: she waits for the princess
    // The answer is already counted in: the length now covers the princess's line and the friend's
    // after it, although no friend voice has started.
    const float total = page->getVoiceLength();
    EXPECT_GT(total, girlLength);
    tapNode(page->getFriendClick()); // a second touch: no second answer
    EXPECT_FLOAT_EQ(page->getVoiceLength(), total);

    // Steps over the whole of the princess's line. The taps before have used some frames of it as
    // well, so the answer has begun by now.
    m_stage->stepSeconds(girlLength);
    const std::string answer = page->getFriendVoice();
    ASSERT_FALSE(answer.empty());
    EXPECT_TRUE(Common::sound().isPlaying(answer));
    EXPECT_EQ(page->getLastSpeaker(), "friend");
    const ShowBase::Friend* tonia = ShowBase::findFriend("02");
    bool hers = false;
    // The answer is picked from the friend's own lines, so it is compared with each of them. One
    // side is a std::string, so the texts are compared and not the pointers.
    for (const char* line : tonia->lines)
        hers = hers || answer == line;
    EXPECT_TRUE(hers) << answer;
    // Her line may be answered in turn, once.
    EXPECT_TRUE(page->isReplyPending());
}

TEST_F(ShowPageFixture, ADraggedFigureStopsAtTheScreenEdge)
{
    P009* page = showPage<P009>();
    ASSERT_NE(page, nullptr);
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    KTLayer* girl = page->getGirlClick();
    // Each drag of 900 units is meant to overshoot the screen, so that the edge and not the finger
    // ends the move. The cases build on one another: the right drag starts from the left edge.
    const struct {
        const char* edge;
        engine::Vec2 by;
    } kCases[] = {{"left", {-900.0f, 0.0f}}, {"right", {900.0f, 0.0f}}, {"top", {0.0f, 900.0f}}};
    for (const auto& c : kCases) {
        // Taken anew in each pass, because the drag before has moved her and a touch at the old
        // place would miss.
        const engine::Vec2 from = centreOf(girl);
        m_stage->drag(from, from + c.by, 10);
        m_stage->stepFrame();
        const engine::Rect box = girl->getContentRectInWorld();
        // These three limits hold after each drag, with half a unit for rounding. The checks below
        // add that she really reaches the edge: after the left drag her left side lies within 0.5
        // of the screen's, so stopping short fails too.
        EXPECT_GE(box.getMinX(), visible.getMinX() - 0.5f) << c.edge;
        EXPECT_LE(box.getMaxX(), visible.getMaxX() + 0.5f) << c.edge;
        EXPECT_LE(box.getMaxY(), visible.getMaxY() + 0.5f) << c.edge;
        const std::string edge = c.edge;
        if (edge == "left") {
            EXPECT_NEAR(box.getMinX(), visible.getMinX(), 0.5f);
        }
        if (edge == "right") {
            EXPECT_NEAR(box.getMaxX(), visible.getMaxX(), 0.5f);
        }
        if (edge == "top") {
            EXPECT_NEAR(box.getMaxY(), visible.getMaxY(), 0.5f);
        }
    }
}

// ---------------------------------------------------------------------------------------------
TEST_F(ShowPageFixture, ThePhotoLeavesOutTheCameraColumnAndTheButtons)
{
    // The watched page behaves as P009 but notes what was visible at the moment of the photo,
    // which cannot be seen from outside once the tap is over.
    auto* page = showPage<WatchedMermaidShow>();
    ASSERT_NE(page, nullptr);
    m_stage->stepSeconds(0.5f);
    tapNode(columnButton(page, "camera"));
    EXPECT_EQ(page->captures, 1);
    EXPECT_FALSE(page->columnShownAtCapture);
    EXPECT_FALSE(page->buttonsShownAtCapture);
    EXPECT_NE(page->getPhotoFrame(), nullptr);
    EXPECT_TRUE(page->getPopupLayer()->isVisible());
    EXPECT_TRUE(page->getButtonLayer()->isVisible());
    // A second press within 2 s takes no photo.
    m_stage->stepSeconds(0.5f);
    // Shows the column by hand, so that the button can take the touch and it is the 2 s limit, not
    // a hidden button, that keeps the count at 1.
    page->getPopupLayer()->setVisible(true);
    tapNode(columnButton(page, "camera"));
    EXPECT_EQ(page->captures, 1);
}

TEST_F(ShowPageFixture, TheAuditBuildHasNoMoreGamesButtonAndNobodySpeaks)
{
    auto* audit = showPage<AuditMermaidShow>();
    ASSERT_NE(audit, nullptr);
    EXPECT_EQ(columnButton(audit, "moregame"), nullptr);
    EXPECT_NE(columnButton(audit, "arcamera"), nullptr);
    m_stage->stepSeconds(0.1f);
    tapNode(audit->getGirlClick());
    // The touch still counts as her turn to speak; only the sound is left out in the audit build.
    EXPECT_EQ(audit->getLastSpeaker(), "girl");
    EXPECT_FALSE(anyGirlLinePlaying());

    // The ordinary page serves as the counterpart: the button that was null above has to be there.
    P009* page = showPage<P009>();
    ASSERT_NE(page, nullptr);
    KTButton* moreGame = columnButton(page, "moregame");
    ASSERT_NE(moreGame, nullptr);
    EXPECT_TRUE(moreGame->isVisible()); // the desktop Java side reports more games enabled
    const KTButton* arCamera = columnButton(page, "arcamera");
    // The y axis points upwards, so the smaller value puts the more games button below the AR
    // camera button.
    EXPECT_LT(moreGame->getPositionY(), arCamera->getPositionY());
}

// ---------------------------------------------------------------------------------------------
// The AR camera gets a picture of the two figures alone; its answer opens the framed photo.
TEST_F(ShowPageFixture, TheArCameraTakesTheFiguresAloneAndItsAnswerOpensThePhoto)
{
    g_flagFriend = "01";
    g_flagFriendVisible = true;
    P009* page = showPage<P009>();
    ASSERT_NE(page, nullptr);
    m_stage->stepSeconds(0.5f);
    // Empties the record first, so the request found afterwards can only come from this tap.
    m_java->clearRequests();
    tapNode(columnButton(page, "arcamera"));
    const JavaSideStandIn::Request* request = m_java->findLastRequest(JavaAction::kCamera);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->tag, ShowBase::kTagArCamera);
    // The picture's path is the part before the first bar: "/a/b.png|1|1|0|1|0|" gives "/a/b.png",
    // and the rest is compared as it stands. A bar inside the path would cut it short.
    const std::string path = request->text.substr(0, request->text.find('|'));
    EXPECT_EQ(request->text.substr(path.size()), "|1|1|0|1|0|");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // Both figure layers have to hang on the page again after the picture, or they would be gone
    // from the show.
    EXPECT_EQ(page->getGirlLayer()->getParent(), page);
    EXPECT_EQ(page->getFriendLayer()->getParent(), page);

    // The picture: the figures on a clear ground (no background scene).
    engine::Image* picture = engine::Image::createWithFile(path);
    ASSERT_NE(picture, nullptr);
    int clear = 0;
    int opaque = 0;
    const unsigned char* data = picture->getData();
    const size_t pixels = static_cast<size_t>(picture->getWidth()) * picture->getHeight();
    // A pixel takes four bytes with alpha as the last, so pixel 5 has its alpha at byte 23.
    // Half-clear pixels, such as soft edges, count for neither side.
    for (size_t i = 0; i < pixels; ++i) {
        const unsigned char alpha = data[i * 4 + 3];
        if (alpha == 0) ++clear;
        if (alpha == 255) ++opaque;
    }
    // More than a tenth must be fully clear and more than a twentieth fully opaque. In a picture
    // of 96 by 170 pixels that is over 1632 and over 816, so a filled background fails the first
    // check and an empty picture the second.
    EXPECT_GT(clear, static_cast<int>(pixels / 10));
    EXPECT_GT(opaque, static_cast<int>(pixels / 20));

    // The desktop Java side answers with a picture: the framed photo of it opens.
    m_stage->stepFrames(3);
    EXPECT_NE(page->getPhotoFrame(), nullptr);
}

TEST_F(ShowPageFixture, AnArCameraPictureThatCannotBeSavedAsksNothing)
{
    P009* page = showPage<P009>();
    ASSERT_NE(page, nullptr);
    // A folder that does not exist makes saving the picture fail, the one step that has to succeed
    // before the Java side is asked.
    m_java->setAnswer(JavaAction::kTemporaryFolder, "/nonexistent-kt-folder/inner/");
    m_java->clearRequests();
    EXPECT_FALSE(page->showARCamera());
    EXPECT_EQ(m_java->countRequests(JavaAction::kCamera), 0u);
    EXPECT_TRUE(m_stage->logContains("ShowBase::showARCamera"));
    // The layers must be back on the page on the failing path too, not only after a saved picture.
    EXPECT_EQ(page->getGirlLayer()->getParent(), page);
    EXPECT_EQ(page->getFriendLayer()->getParent(), page);
    m_stage->stepFrames(3);
    EXPECT_EQ(page->getPhotoFrame(), nullptr);
}

TEST_F(ShowPageFixture, AnArCameraAnswerAfterThePageIsGoneReachesNobody)
{
    P009* page = showPage<P009>();
    ASSERT_NE(page, nullptr);
    // Called directly and not by a tap, since tapNode steps a frame and the answer could arrive
    // while the page is still there.
    ASSERT_TRUE(page->showARCamera());
    // Makes sure an answer is really on its way; without one the rest would pass and prove
    // nothing.
    ASSERT_GT(m_java->getPendingAnswerCount(), 0u);
    m_stage->runScene(); // the page leaves before the Java side answers
    m_stage->stepFrames(3);
    // The answer was handed out while the page was off the stage. From here on the old page
    // pointer must not be used.
    EXPECT_EQ(m_java->getPendingAnswerCount(), 0u);
    // And an answer with another code, or without a picture, changes nothing.
    P009* next = showPage<P009>();
    ASSERT_NE(next, nullptr);
    // Two answers that open no photo: a code other than kTagArCamera, then the right code with an
    // empty path.
    next->onARCameraAnswer(0, "/tmp/none.png");
    next->onARCameraAnswer(ShowBase::kTagArCamera, "");
    EXPECT_EQ(next->getPhotoFrame(), nullptr);
}

// ---------------------------------------------------------------------------------------------
TEST_F(ShowPageFixture, TheUnderwaterBoxOpensAndClosesAndTheCancelEntrySendsTheFriendAway)
{
    g_flagFriend = "01";
    g_flagFriendVisible = true;
    P009* page = showPage<P009>(3);
    ASSERT_NE(page, nullptr);
    // The open and the closed box are two sprites of the scene layout, one shown at a time; a tap
    // on the visible one swaps them.
    KTSprite* open = page->getSceneLayout()->getSubSprite("box_open");
    KTSprite* closed = page->getSceneLayout()->getSubSprite("box_close");
    ASSERT_TRUE(open && closed);
    EXPECT_TRUE(open->isVisible());
    tapNode(open);
    EXPECT_FALSE(open->isVisible());
    EXPECT_TRUE(closed->isVisible());
    tapNode(closed);
    EXPECT_TRUE(open->isVisible());

    QNPopupMenu* menu = page->getFriendMenu();
    tapNode(menu->getButtonByTag(PBase::kTagMenu));
    // The entries need time to come out, and a tap on the cancel entry before that could miss it.
    m_stage->stepSeconds(0.5f);
    ASSERT_TRUE(menu->isOpened());
    tapNode(menu->getButtonByTag(ShowBase::kTagCancelEntry));
    EXPECT_FALSE(page->getFriendLayer()->isVisible());
    EXPECT_TRUE(g_flagFriend.empty());
    EXPECT_FALSE(g_flagFriendVisible);
    // The friend and the flags go at once, but the menu closes first and the friend button takes
    // its place only afterwards.
    m_stage->stepSeconds(0.3f);
    EXPECT_TRUE(page->getFriendButton()->isVisible());
    EXPECT_FALSE(menu->isVisible());
}

} // namespace showtest

namespace showtest {

// The show character wears what the dress-up pages recorded, with their defaults and rules.
TEST_F(ShowPageFixture, EachFormIsDressedFromTheOutfitRecord)
{
    // False stands for a hidden sprite, for one the layout does not have and for a page without a
    // model layout, so the checks for false do not tell these apart.
    const auto shown = [](ShowBase* page, const char* name) {
        KTSprite* sprite =
            page->getModelLayout() ? page->getModelLayout()->getSubSprite(name) : nullptr;
        return sprite && sprite->isVisible();
    };
    g_flagFishSeries = "02";
    g_flagFishTail = "03";
    P009* mermaid = showPage<P009>();
    ASSERT_NE(mermaid, nullptr);
    EXPECT_TRUE(shown(mermaid, "girl_01"));
    EXPECT_TRUE(shown(mermaid, "fishDress"));
    EXPECT_FALSE(shown(mermaid, "fishWaist"));
    EXPECT_FALSE(shown(mermaid, "fishShortDress"));
    EXPECT_TRUE(shown(mermaid, "fishTail"));
    EXPECT_FALSE(shown(mermaid, "girl_02"));
    EXPECT_TRUE(shown(mermaid, "tiara"));
    // This test sets neither the tiara nor the hair, so the page fills in "01" and writes it back
    // to the record.
    EXPECT_EQ(g_flagTiara, "01");
    EXPECT_EQ(g_flagHair, "01");

    g_flagLongDress = "02";
    P010* human = showPage<P010>();
    ASSERT_NE(human, nullptr);
    EXPECT_TRUE(shown(human, "girl01"));
    EXPECT_TRUE(shown(human, "longDress"));
    EXPECT_FALSE(shown(human, "shortDress"));
    // The shoes were not chosen either: the human form puts on the default pair and records it as
    // "01".
    EXPECT_TRUE(shown(human, "shoe"));
    EXPECT_EQ(g_flagShoes, "01");
    EXPECT_FALSE(shown(human, "fishDress"));
    // The made-up face lies on the form's body sprite.
    EXPECT_NE(human->getModelLayout()->getSubSprite("girl01")->getChildByName("face"), nullptr);
}

} // namespace showtest

namespace showtest {
namespace {

// One screen shape for the repeated tests: the label for messages and test names, and the frame's
// size.
struct ShowShape {
    const char* name;
    float width;
    float height;
};

// GoogleTest finds this by its name and argument type when it prints a parameter, so a failure
// shows "16:9" and not raw bytes. No code here calls it, hence the attribute against the unused
// warning.
[[maybe_unused]] void PrintTo(const ShowShape& shape, std::ostream* out)
{
    *out << shape.name;
}

// The show pages on a small frame of the shape given.
class ShowPageShapes : public ShowPageFixture, public ::testing::WithParamInterface<ShowShape> {
protected:
    // SetUp asks for the size once the object is complete, so this override is reached and
    // GetParam already holds the shape.
    [[nodiscard]] engine::Size frameSize() const override
    {
        return {GetParam().width, GetParam().height};
    }
};

} // namespace

// At every screen shape the underwater scene's treasure box stands on the screen, clear of the
// scene button, the friend button and the friend menu with its entries out, and a touch of the
// box or of the menu's button reaches that one alone.
TEST_P(ShowPageShapes, TheUnderwaterBoxAndTheBottomButtonsTakeTheirOwnTouches)
{
    g_flagFriend = "01";
    g_flagFriendVisible = true;
    P009* page = showPage<P009>(3);
    ASSERT_NE(page, nullptr);
    KTSprite* open = page->getSceneLayout()->getSubSprite("box_open");
    KTSprite* closed = page->getSceneLayout()->getSubSprite("box_close");
    ASSERT_TRUE(open && closed);
    QNPopupMenu* menu = page->getFriendMenu();
    ASSERT_NE(menu, nullptr);
    engine::Node* main = menu->getButtonByTag(PBase::kTagMenu);
    // The friend button is hidden while a friend is there, but it takes the same corner when she
    // leaves, so its area has to be clear of the box as well.
    const std::vector<engine::Node*> buttons = {
        page->getButtonLayer()->getChildByName("scene"), page->getFriendButton(), main,
        menu->getButtonByTag(ShowBase::kTagChooseEntry),
        menu->getButtonByTag(ShowBase::kTagCancelEntry)};
    // The menu takes the most room with its entries out, so the areas are measured in that state.
    menu->openMenu(false);
    m_stage->stepSeconds(0.5f);
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    // The closed box is still hidden here, yet it will take touches after the first tap, so both
    // sprites have to fit.
    for (KTSprite* box : {open, closed}) {
        SCOPED_TRACE(box->getName());
        const engine::Rect area = KTUtils::calculateAABBInWorld(box);
        EXPECT_GE(area.getMinX(), visible.getMinX());
        EXPECT_LE(area.getMaxX(), visible.getMaxX());
        EXPECT_GE(area.getMinY(), visible.getMinY());
        EXPECT_LE(area.getMaxY(), visible.getMaxY());
        for (engine::Node* button : buttons) {
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(area.intersectsRect(KTUtils::calculateAABBInWorld(button)))
                << button->getName();
        }
    }
    // Closed again before the taps, so that an entry lying out cannot take the touch and the
    // menu's state below shows the tap's own effect.
    menu->closeMenu(false);
    m_stage->stepSeconds(0.5f);
    ASSERT_FALSE(menu->isOpened());

    tapNode(open);
    EXPECT_FALSE(open->isVisible());
    EXPECT_TRUE(closed->isVisible());
    EXPECT_FALSE(menu->isOpened());
    tapNode(main);
    m_stage->stepSeconds(0.5f);
    EXPECT_TRUE(menu->isOpened());
    // Opening the menu has not touched the box: it stays as the tap before left it.
    EXPECT_TRUE(closed->isVisible());
}

// The friend and scene dialogs' close buttons stand whole on the screen at every shape, and a
// touch there closes the dialog.
TEST_P(ShowPageShapes, TheDialogsCloseButtonsAreOnTheScreen)
{
    P009* page = showPage<P009>(1);
    ASSERT_NE(page, nullptr);
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    // A failed ASSERT leaves only this lambda, which therefore returns nothing, and the test goes
    // on. The tapNode calls that follow check for null themselves.
    const auto expectOnScreen = [&visible](engine::Node* close) {
        ASSERT_NE(close, nullptr);
        const engine::Rect box = KTUtils::calculateAABBInWorld(close);
        EXPECT_GE(box.getMinX(), visible.getMinX());
        EXPECT_LE(box.getMaxX(), visible.getMaxX());
        EXPECT_GE(box.getMinY(), visible.getMinY());
        EXPECT_LE(box.getMaxY(), visible.getMaxY());
    };
    openFriendDialog(page);
    ASSERT_NE(page->getFriendDialog(), nullptr);
    {
        // The label holds to the end of this block, so the two dialogs' failures can be told
        // apart.
        SCOPED_TRACE("the friend dialog");
        expectOnScreen(page->getFriendDialogLayout()->getSubSprite("close"));
    }
    tapNode(page->getFriendDialogLayout()->getSubSprite("close"));
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(page->getFriendDialog(), nullptr);

    page->showChooseDialog();
    m_stage->stepSeconds(1.0f);
    ASSERT_NE(page->getSceneDialog(), nullptr);
    {
        SCOPED_TRACE("the scene dialog");
        expectOnScreen(page->getSceneDialogLayout()->getSubSprite("close"));
    }
    tapNode(page->getSceneDialogLayout()->getSubSprite("close"));
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(page->getSceneDialog(), nullptr);
}

// Width comes before height, all upright: 54 by 120 is exactly 20:9 and 96 by 128 is 4:3, while 96
// by 170 comes close to 16:9 at 1.77.
constexpr ShowShape kShowShapes[] = {
    {"16:9", 96.0f, 170.0f}, {"20:9", 54.0f, 120.0f}, {"4:3", 96.0f, 128.0f}};

INSTANTIATE_TEST_SUITE_P(Shapes, ShowPageShapes, ::testing::ValuesIn(kShowShapes),
                         [](const ::testing::TestParamInfo<ShowShape>& info) {
                             // Test names may hold only letters, digits and underscores, so "16:9"
                             // becomes "16x9".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ':', 'x');
                             return name;
                         });

} // namespace showtest
