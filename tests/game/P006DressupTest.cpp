#include "tests/game/P006DressupFixture.h"

#include <set>

#include "engine/scene/ParticleSystem.h"
#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTTrackBar.h"
#include "skeleton/Skin.h"
#include "tests/support/TemporaryContentRoot.h"

namespace dressuptest {
namespace {

constexpr const char* kChoose = "Common:choose_02";
constexpr const char* kEncourage = "Choose:choose_common_01";

std::set<std::string> childNames(engine::Node* node)
{
    std::set<std::string> names;
    for (engine::Node* child : node->getChildren())
        names.insert(child->getName());
    return names;
}

std::string skinOf(KTSkeletonAnimation* skeleton)
{
    const skeleton::Skin* skin = skeleton ? skeleton->getSkeleton().getSkin() : nullptr;
    return skin ? skin->getName() : "";
}

} // namespace

TEST_F(DressupPageFixture, BuildsTheMenuTheStripsAndTheNewGameOutfit)
{
    EXPECT_EQ(m_page->getMenuScroll()->getPageCount(), DressupFrame::kMenuPageCount);
    EXPECT_EQ(m_page->getTrackBar()->getCount(), DressupFrame::kMenuPageCount);
    for (const char* key : {"hair", "tiara", "waist", "dress", "series", "tail", "necklace", "earings",
                            "bracelet", "prop", "camera"}) {
        KTSprite* button = m_page->getCategoryButton(key);
        ASSERT_NE(button, nullptr) << key;
        EXPECT_EQ(button->getUserString(), key);
    }
    for (int type = 0; type < P006::ScrollCount; ++type) {
        KTHScrollLayer* strip = m_page->getThumbStrip(type);
        ASSERT_NE(strip, nullptr) << type;
        EXPECT_EQ(strip->getItemCount(), 6) << type;
        EXPECT_FALSE(strip->isVisible()) << type;
        EXPECT_EQ(strip->getItem(2)->getContentNode()->getName(), "03");
    }
    KTLayer* row = m_page->getThumbRow();
    EXPECT_FALSE(row->isVisible());
    EXPECT_FLOAT_EQ(row->getPositionY(), row->getSavedPosition().y - DressupFrame::kRowClosedDrop);
    EXPECT_TRUE(m_page->getNextButton()->isVisible());
    EXPECT_TRUE(m_page->getBackButton()->isVisible());

    // A new game: waist piece and short dress "01", no one-piece, the body's own tail, and
    // the first hair, tiara, necklace, earrings, bracelet and prop.
    for (const std::string* value : {&g_flagHair, &g_flagTiara, &g_flagFishWaist, &g_flagFishDress,
                                     &g_flagNecklace, &g_flagEarings, &g_flagBracelet, &g_flagProp})
        EXPECT_EQ(*value, "01");
    EXPECT_TRUE(g_flagFishSeries.empty());
    EXPECT_TRUE(g_flagFishTail.empty());
    for (const char* name : {"girl_01", "girl_02", "fishWaist", "fishShortDress", "tiara", "necklace",
                             "earring", "bracelet", "prop"}) {
        EXPECT_TRUE(shown(name)) << name;
    }
    for (const char* name : {"fishDress", "fishTail", "hair"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_EQ(pictureNumber("fishWaist"), "01");
    KTLayerJson* model = m_page->getModel();
    for (const char* name : {"hair_ani", "hair_ani_up"}) {
        KTSkeletonAnimation* hair = model->getSubSkeleton(name);
        ASSERT_NE(hair, nullptr) << name;
        EXPECT_TRUE(hair->isVisible());
        EXPECT_EQ(skinOf(hair), "1");
    }
    EXPECT_EQ(model->getSubSkeleton("hair_ani")->getAnimationName(), "aniIdle");
    EXPECT_EQ(model->getSubSkeleton("hair_ani_up")->getAnimationName(), "aniIdleup");
}

// Without makeup the face shows the bare face, both lash lines and the closed eyes that
// blink: hidden, shown after 3 s for 0.2 s.
TEST_F(DressupPageFixture, WithoutMakeupTheFaceShowsOnlyFaceLashLinesAndBlinkingEyes)
{
    KTSprite* body = sprite("girl_01");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(childNames(body), (std::set<std::string>{"face", "eyeUp", "eyeDown", "eyeClose"}));
    engine::Node* face = body->getChildByName("face");
    EXPECT_FLOAT_EQ(face->getScale(), 0.2223f);
    EXPECT_NEAR(face->getPositionX(), 278.45f + 5.0f, 0.01f);
    EXPECT_NEAR(face->getPositionY(), 804.45f + 7.0f, 0.01f);

    // A fresh page, so the blink is watched from its start.
    m_page = buildPage();
    ASSERT_NE(m_page, nullptr);
    engine::Node* closed = sprite("girl_01")->getChildByName("eyeClose");
    EXPECT_FALSE(closed->isVisible());
    m_stage->stepSeconds(2.9f);
    EXPECT_FALSE(closed->isVisible());
    m_stage->stepSeconds(0.15f);
    EXPECT_TRUE(closed->isVisible());
    m_stage->stepSeconds(0.2f);
    EXPECT_FALSE(closed->isVisible());
}

// The worn item again: the hair and the clothes play the choice sound, the accessories and
// the short dress stay silent; none bursts stars or counts.
TEST_F(DressupPageFixture, ReChoosingTheWornItemNeitherBurstsStarsNorCounts)
{
    struct Case {
        int type;
        bool sound;
    };
    const Case cases[] = {
        {P006::ScrollHair, true},      {P006::ScrollWaist, true},     {P006::ScrollTiara, false},
        {P006::ScrollDress, false},    {P006::ScrollNecklace, false}, {P006::ScrollEarings, false},
        {P006::ScrollBracelet, false}, {P006::ScrollProp, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(m_page->findCategory(c.type)->key);
        Common::sound().stop(kChoose);
        m_page->chooseItem(c.type, "01"); // worn since the page was built
        EXPECT_EQ(Common::sound().isPlaying(kChoose), c.sound);
        engine::ParticleSystem* stars = m_page->getStars(c.type);
        EXPECT_TRUE(!stars || !stars->isActive());
        EXPECT_EQ(m_page->getChooseCount(), 0);
    }
    // A new item of the same kinds does all three.
    Common::sound().stop(kChoose);
    m_page->doChangeTiara("03");
    EXPECT_TRUE(Common::sound().isPlaying(kChoose));
    ASSERT_NE(m_page->getStars(P006::ScrollTiara), nullptr);
    EXPECT_TRUE(m_page->getStars(P006::ScrollTiara)->isActive());
    EXPECT_EQ(m_page->getChooseCount(), 1);
    EXPECT_EQ(g_flagTiara, "03");
    EXPECT_EQ(pictureNumber("tiara"), "03");
}

// The count of new items: the fourth brings the encouraging voice and starts the count again,
// so the eighth brings it again.
TEST_F(DressupPageFixture, TheFourthNewItemPlaysTheEncouragement)
{
    const std::pair<int, const char*> choices[] = {
        {P006::ScrollTiara, "02"},    {P006::ScrollNecklace, "03"}, {P006::ScrollHair, "02"},
        {P006::ScrollProp, "04"},     {P006::ScrollTail, "02"},     {P006::ScrollEarings, "02"},
        {P006::ScrollBracelet, "05"}, {P006::ScrollSeries, "02"},
    };
    int chosen = 0;
    for (const auto& [type, number] : choices) {
        Common::sound().stop(kEncourage);
        m_page->chooseItem(type, number);
        ++chosen;
        EXPECT_EQ(Common::sound().isPlaying(kEncourage), chosen % 4 == 0) << chosen;
        EXPECT_EQ(m_page->getChooseCount(), chosen % 4) << chosen;
    }
}

TEST_F(DressupPageFixture, ButtonsAndItemNumbersAreGuardedForOneSecond)
{
    pressCategory("hair");
    EXPECT_EQ(m_page->getOpenCategory(), "hair");
    pressCategory("tiara"); // within the second
    EXPECT_EQ(m_page->getOpenCategory(), "hair");
    waitPastGuards();
    pressCategory("tiara");
    EXPECT_EQ(m_page->getOpenCategory(), "tiara");
    m_stage->stepSeconds(2.0f); // the row is up, the strip runs in and is enabled

    tapThumb(P006::ScrollTiara, 3);
    EXPECT_EQ(g_flagTiara, "03");
    // Item "03" of another category within the second: ignored, the number is the guard.
    m_page->onThumbClick(P006::ScrollNecklace, m_page->getThumbStrip(P006::ScrollNecklace)->getItem(2)->getContentNode());
    EXPECT_EQ(g_flagNecklace, "01");
    m_page->onThumbClick(P006::ScrollNecklace, m_page->getThumbStrip(P006::ScrollNecklace)->getItem(1)->getContentNode());
    EXPECT_EQ(g_flagNecklace, "02");
    waitPastGuards();
    m_page->onThumbClick(P006::ScrollNecklace, m_page->getThumbStrip(P006::ScrollNecklace)->getItem(2)->getContentNode());
    EXPECT_EQ(g_flagNecklace, "03");
}

TEST_F(DressupPageFixture, TheRowOpensClosesAndSwitchesStrips)
{
    KTLayer* row = m_page->getThumbRow();
    const engine::Vec2 up = row->getSavedPosition();
    const engine::Vec2 down = up - engine::Vec2(0.0f, DressupFrame::kRowClosedDrop);
    KTHScrollLayer* hairStrip = m_page->getThumbStrip(P006::ScrollHair);
    KTHScrollLayer* tiaraStrip = m_page->getThumbStrip(P006::ScrollTiara);

    pressCategory("hair");
    EXPECT_TRUE(row->isVisible());
    EXPECT_TRUE(hairStrip->isVisible());
    EXPECT_TRUE(m_page->getCategoryButton("hair")->isSelected());
    EXPECT_EQ(m_page->getCategoryButton("hair")->getOpacity(), 200);
    EXPECT_TRUE(m_page->isScrollThumbVisible());
    m_stage->stepSeconds(0.35f);
    EXPECT_EQ(row->getPosition(), up);

    // The same button again closes the row.
    waitPastGuards();
    pressCategory("hair");
    EXPECT_TRUE(m_page->getOpenCategory().empty());
    EXPECT_FALSE(m_page->getCategoryButton("hair")->isSelected());
    EXPECT_EQ(m_page->getCategoryButton("hair")->getOpacity(), 255);
    m_stage->stepSeconds(0.35f);
    EXPECT_EQ(row->getPosition(), down);
    EXPECT_FALSE(hairStrip->isVisible());

    // Open again, then another category: down with the old strip, up with the new one.
    waitPastGuards();
    pressCategory("hair");
    m_stage->stepSeconds(0.35f);
    waitPastGuards();
    pressCategory("tiara");
    EXPECT_EQ(m_page->getOpenCategory(), "tiara");
    EXPECT_FALSE(m_page->getCategoryButton("hair")->isSelected());
    EXPECT_TRUE(m_page->getCategoryButton("tiara")->isSelected());
    EXPECT_TRUE(hairStrip->isVisible());
    m_stage->stepSeconds(0.15f);
    EXPECT_LT(row->getPositionY(), up.y - 100.0f); // on its way down
    EXPECT_TRUE(hairStrip->isVisible());
    m_stage->stepSeconds(0.2f);
    EXPECT_FALSE(hairStrip->isVisible());
    EXPECT_TRUE(tiaraStrip->isVisible());
    m_stage->stepSeconds(0.35f);
    EXPECT_EQ(row->getPosition(), up);
    EXPECT_EQ(m_page->getCurrentStrip(), tiaraStrip);
}

// The first opening of a strip in the run runs it from its last page to its first; later
// openings start on the first page. Either way the strip takes touches 0.3 s later.
TEST_F(DressupPageFixture, AStripRunsInOnItsFirstOpeningOnly)
{
    KTHScrollLayer* strip = m_page->getThumbStrip(P006::ScrollTail);
    const float first = strip->getFirstPagePosition().x;
    showMenuPage(1);
    pressCategory("tail");
    EXPECT_FALSE(strip->isEnabled());
    EXPECT_FLOAT_EQ(strip->getPositionX(), strip->getMinPosition()); // its last page
    m_stage->stepSeconds(0.5f);
    EXPECT_FALSE(strip->isEnabled()); // still running in
    m_stage->stepSeconds(0.9f);
    EXPECT_FLOAT_EQ(strip->getPositionX(), first);
    EXPECT_TRUE(strip->isEnabled());

    waitPastGuards();
    pressCategory("tail"); // closed
    waitPastGuards();
    pressCategory("tail");
    EXPECT_FLOAT_EQ(strip->getPositionX(), first);
    EXPECT_FALSE(strip->isEnabled());
    m_stage->stepSeconds(0.35f);
    EXPECT_TRUE(strip->isEnabled());
}

TEST_F(DressupPageFixture, TurningTheMenuClosesTheCategoryAndZoomsTheCharacter)
{
    KTLayerJson* model = m_page->getModel();
    const engine::Vec2 saved = model->getSavedPosition();
    const float scale = model->getSavedScale();
    const float height = engine::Director::getInstance()->getVisibleSize().height;
    // Page 0 after the entry: largest and lowest.
    EXPECT_NEAR(model->getScale(), scale * 1.4f, 1e-4f);
    EXPECT_NEAR(model->getPositionY(), saved.y - height * 0.8f * 0.4f, 0.01f);

    pressCategory("tiara");
    m_stage->stepSeconds(0.35f);
    struct Case {
        int page;
        float f;
        bool hint;
    };
    for (const Case& c : {Case{1, -0.05f, false}, Case{2, 0.2f, false}, Case{3, 0.0f, true}, Case{0, 0.4f, false}}) {
        SCOPED_TRACE(c.page);
        showMenuPage(c.page);
        EXPECT_TRUE(m_page->getOpenCategory().empty());
        m_stage->stepSeconds(0.35f);
        EXPECT_NEAR(model->getScale(), scale * (1.0f + c.f), 1e-4f);
        EXPECT_NEAR(model->getPositionY(), saved.y - height * 0.8f * c.f, 0.01f);
        engine::Node* hint = m_page->getArrowHint();
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->getParent(), m_page->getNextButton());
        EXPECT_EQ(hint->getName(), "node");
        EXPECT_EQ(hint->getNumberOfRunningActions() > 0, c.hint);
    }
    EXPECT_FALSE(m_page->getCategoryButton("tiara")->isSelected());
    m_stage->stepSeconds(0.35f);
    EXPECT_FALSE(m_page->getThumbStrip(P006::ScrollTiara)->isVisible());
}

// A photo taken with a strip open shows neither the menu nor the strip; both come back
// when the photo closes.
TEST_F(DressupPageFixture, APhotoLeavesOutTheMenuAndTheStrip)
{
    pressCategory("prop");
    m_stage->stepSeconds(0.5f);
    waitPastGuards();
    showMenuPage(3);
    // The page turn closed the row; open a strip again the way a test can on the photo page.
    m_page->refreshScrollThumb(P006::ScrollProp, "");
    m_stage->stepSeconds(0.5f);
    ASSERT_TRUE(m_page->isScrollThumbVisible());

    pressCategory("camera");
    KTLayerJson* frame = m_page->getPhotoFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(m_page->getMenuLayer()->isVisible());
    EXPECT_FALSE(m_page->getThumbRow()->isVisible());
    m_stage->stepSeconds(1.0f);
    EXPECT_FALSE(m_page->getMenuLayer()->isVisible());
    EXPECT_FALSE(m_page->getThumbRow()->isVisible());

    engine::Node* close = frame->getSubNode("close");
    ASSERT_NE(close, nullptr);
    m_stage->tap(centreOf(close));
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(m_page->getPhotoFrame(), nullptr);
    EXPECT_TRUE(m_page->getMenuLayer()->isVisible());
    EXPECT_TRUE(m_page->getThumbRow()->isVisible());
}

// A photo that cannot be taken (here: no frame layouts) never closes, so the menu and the
// open strip come back at once instead of staying hidden.
TEST_F(DressupPageFixture, AFailedPhotoBringsTheMenuAndTheStripBack)
{
    pressCategory("prop");
    m_stage->stepSeconds(0.5f);
    ASSERT_TRUE(m_page->isScrollThumbVisible());
    test::TemporaryContentRoot empty;
    ASSERT_TRUE(empty.install("nophoto"));
    m_page->showSnapshot2(nullptr);
    empty.remove();
    EXPECT_EQ(m_page->getPhotoFrame(), nullptr);
    EXPECT_TRUE(m_page->getMenuLayer()->isVisible());
    EXPECT_TRUE(m_page->getThumbRow()->isVisible());
    EXPECT_TRUE(m_page->getUiLayer()->isVisible());
}

TEST_F(DressupPageFixture, TheOnePieceAndTheWaistPieceWithShortDressExcludeEachOther)
{
    m_page->doChangeFishDress("04");
    m_page->doChangeFishSeries("03");
    EXPECT_EQ(g_flagFishSeries, "03");
    EXPECT_TRUE(g_flagFishWaist.empty());
    EXPECT_TRUE(g_flagFishDress.empty());
    EXPECT_TRUE(shown("fishDress"));
    EXPECT_EQ(pictureNumber("fishDress"), "03");
    EXPECT_FALSE(shown("fishWaist"));
    EXPECT_FALSE(shown("fishShortDress"));

    // A waist piece takes the one-piece off and puts short dress "01" back on.
    m_page->doChangeFishWaist("02");
    EXPECT_TRUE(g_flagFishSeries.empty());
    EXPECT_FALSE(shown("fishDress"));
    EXPECT_EQ(g_flagFishWaist, "02");
    EXPECT_EQ(g_flagFishDress, "01");
    EXPECT_TRUE(shown("fishWaist"));
    EXPECT_TRUE(shown("fishShortDress"));
    EXPECT_EQ(pictureNumber("fishShortDress"), "01");

    // A short dress does the same for the waist piece.
    m_page->doChangeFishSeries("05");
    m_page->doChangeFishDress("06");
    EXPECT_TRUE(g_flagFishSeries.empty());
    EXPECT_EQ(g_flagFishDress, "06");
    EXPECT_EQ(g_flagFishWaist, "01");
    EXPECT_EQ(pictureNumber("fishWaist"), "01");
    EXPECT_TRUE(shown("fishWaist"));

    // A later visit dresses the same outfit.
    m_page->doChangeFishSeries("02");
    m_page = buildPage();
    ASSERT_NE(m_page, nullptr);
    EXPECT_TRUE(shown("fishDress"));
    EXPECT_EQ(pictureNumber("fishDress"), "02");
    EXPECT_FALSE(shown("fishWaist"));
    EXPECT_FALSE(shown("fishShortDress"));
}

TEST_F(DressupPageFixture, ATailHidesTheBodysTailUntilAReset)
{
    m_page->doChangeFishTail("02");
    EXPECT_TRUE(shown("fishTail"));
    EXPECT_EQ(pictureNumber("fishTail"), "02");
    EXPECT_FALSE(shown("girl_02"));
    m_page->doChangeFishSeries("03");
    m_page->doChangeTiara("04");
    EXPECT_FALSE(shown("girl_02"));
    m_page = buildPage(); // a later visit
    ASSERT_NE(m_page, nullptr);
    EXPECT_FALSE(shown("girl_02"));
    EXPECT_TRUE(shown("fishTail"));

    m_page->resetGame();
    EXPECT_TRUE(shown("girl_02"));
    EXPECT_FALSE(shown("fishTail"));
    EXPECT_TRUE(g_flagFishTail.empty());
}

TEST_F(DressupPageFixture, ShortDressOnePlaysTheSoundWithoutStars)
{
    m_page->doChangeFishDress("03");
    ASSERT_NE(m_page->getStars(P006::ScrollDress), nullptr);
    EXPECT_TRUE(m_page->getStars(P006::ScrollDress)->isActive());
    EXPECT_EQ(m_page->getChooseCount(), 1);
    Common::sound().stop(kChoose);
    m_page->doChangeFishDress("01");
    EXPECT_TRUE(Common::sound().isPlaying(kChoose));
    EXPECT_FALSE(m_page->getStars(P006::ScrollDress)->isActive());
    EXPECT_EQ(m_page->getChooseCount(), 1);
    EXPECT_EQ(pictureNumber("fishShortDress"), "01");
    EXPECT_EQ(g_flagFishDress, "01");
}

// After a reset the outfit is a new game's, the hair included; the makeup stays.
TEST_F(DressupPageFixture, AResetGivesTheNewGameOutfitAndKeepsTheMakeup)
{
    for (int i = 0; i < 8; ++i) {
        engine::RenderTexture* layer = engine::RenderTexture::create(43, 56);
        ASSERT_NE(layer, nullptr);
        layer->retain();
        g_makeUpVector.push_back(layer);
    }
    const std::vector<engine::Ref*> makeup = g_makeUpVector;
    g_flagEye = "03";
    m_page = buildPage();
    ASSERT_NE(m_page, nullptr);
    EXPECT_EQ(sprite("girl_01")->getChildrenCount(), 4u + 7u + 1u);

    m_page->doChangeHair("04");
    m_page->doChangeFishSeries("02");
    m_page->doChangeFishTail("03");
    m_page->doChangeTiara("05");
    m_page->doChangeNecklace("05");
    m_page->doChangeEarings("05");
    m_page->doChangeBracelet("05");
    m_page->doChangeProp("05");
    showMenuPage(2);
    pressCategory("necklace");
    EXPECT_EQ(skinOf(m_page->getModel()->getSubSkeleton("hair_ani")), "4");

    m_page->resetGame();
    m_stage->stepSeconds(0.5f);
    EXPECT_EQ(m_page->getMenuScroll()->getCurrentPage(), 0);
    EXPECT_TRUE(m_page->getOpenCategory().empty());
    for (const std::string* value : {&g_flagHair, &g_flagTiara, &g_flagFishWaist, &g_flagFishDress,
                                     &g_flagNecklace, &g_flagEarings, &g_flagBracelet, &g_flagProp})
        EXPECT_EQ(*value, "01");
    EXPECT_TRUE(g_flagFishSeries.empty());
    EXPECT_TRUE(g_flagFishTail.empty());
    EXPECT_EQ(skinOf(m_page->getModel()->getSubSkeleton("hair_ani")), "1");
    EXPECT_EQ(pictureNumber("necklace"), "01");
    EXPECT_TRUE(shown("fishWaist"));
    EXPECT_FALSE(shown("fishDress"));
    EXPECT_EQ(g_makeUpVector, makeup);
    EXPECT_EQ(g_flagEye, "03");
}

TEST_F(DressupPageFixture, TheNextButtonLeadsToTheMermaidShow)
{
    g_flagScene = 2;
    m_page->gotoNextScene();
    m_stage->stepSeconds(5.0f);
    EXPECT_EQ(Loading::s_lastGameNumber, toInt(GameNumber::ShowMermaid));
    g_flagScene = 0;
}

// ---- the first entry of the run ----
class DressupFirstEntryFixture : public DressupPageFixture {
protected:
    [[nodiscard]] bool enterFirstVisitYourself() const override { return true; }
};

TEST_F(DressupFirstEntryFixture, TheMenuGlidesInOnTheFirstEntryOnly)
{
    m_page = buildPage();
    ASSERT_NE(m_page, nullptr);
    KTHScrollLayer* menu = m_page->getMenuScroll();
    const float first = menu->getFirstPagePosition().x;
    // One frame into the glide: still at the last page.
    EXPECT_NEAR(menu->getPositionX(), menu->getMinPosition(), 60.0f);
    EXPECT_LT(menu->getMinPosition(), first - 2000.0f);
    EXPECT_FALSE(menu->isEnabled());
    m_stage->stepSeconds(0.5f);
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_GT(menu->getPositionX(), menu->getMinPosition());
    m_stage->stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(menu->getPositionX(), first);
    EXPECT_TRUE(menu->isEnabled());
    m_stage->stepSeconds(0.35f);
    EXPECT_NEAR(m_page->getModel()->getScale(), m_page->getModel()->getSavedScale() * 1.4f, 1e-4f);

    // A later entry starts on the first page at once.
    m_page = buildPage();
    ASSERT_NE(m_page, nullptr);
    menu = m_page->getMenuScroll();
    EXPECT_FLOAT_EQ(menu->getPositionX(), menu->getFirstPagePosition().x);
    EXPECT_TRUE(menu->isEnabled());
}

} // namespace dressuptest

namespace dressuptest {

// On a narrower screen than the design (9:20) the menu pages lie centred in their slots, so
// every category button is wholly on screen when its page shows.
TEST_F(DressupPageFixture, EveryCategoryButtonShowsOnANarrowScreen)
{
    m_page = nullptr;
    m_stage = m_game.start(45, 100);
    KTUtils::start();
    P006::s_isFirstRun = false;
    m_page = buildPage();
    ASSERT_NE(m_page, nullptr);
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    ASSERT_LT(visible.size.width, 700.0f);
    const std::vector<std::vector<const char*>> pages = {
        {"hair", "tiara"}, {"waist", "dress", "series", "tail"}, {"necklace", "earings", "bracelet", "prop"}, {"camera"}};
    for (int page = 0; page < static_cast<int>(pages.size()); ++page) {
        showMenuPage(page);
        for (const char* key : pages[static_cast<size_t>(page)]) {
            KTSprite* button = m_page->getCategoryButton(key);
            ASSERT_NE(button, nullptr) << key;
            const engine::Rect box = button->getBoundingBox();
            const engine::Vec2 left = button->getParent()->convertToWorldSpace(box.origin);
            const engine::Vec2 right = button->getParent()->convertToWorldSpace(
                engine::Vec2(box.getMaxX(), box.getMaxY()));
            EXPECT_GE(left.x, visible.getMinX()) << key;
            EXPECT_LE(right.x, visible.getMaxX()) << key;
        }
    }
}

} // namespace dressuptest
