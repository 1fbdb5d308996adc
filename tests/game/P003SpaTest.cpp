/*
 * Drives the spa page with simulated touches, or with direct calls to its page-change handler, and
 * then reads the outcome from the face model, the tool sprites and the page's getters. The fixture
 * builds a new page for each test, so no test relies on what another left behind. Time passes only
 * when the stage is stepped, so the waits between a gesture and its checks are part of the test.
 * Tools on later menu pages need that page shown first, because a touch starts from the tool's
 * place on screen.
 */
#include "tests/game/P003SpaFixture.h"

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/RenderTexture.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTTrackBar.h"
#include "game/Common.h"
#include "game/MUtils.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>

namespace spatest {
namespace {

// Pixels of a render texture with any alpha.
int paintedPixels(engine::RenderTexture* texture)
{
    // A missing texture and a failed read both give -1, so a check for exactly 0 cannot pass by
    // accident when there was nothing to read.
    engine::Image* image = texture ? texture->newImage(true) : nullptr;
    if (!image) return -1;
    int count = 0;
    // The width is widened before the multiplication, so the product is not formed in int.
    const size_t pixels = static_cast<size_t>(image->getWidth()) * image->getHeight();
    for (size_t i = 0; i < pixels; ++i)
        count += image->getData()[i * 4 + 3] > 0 ? 1 : 0;
    // The image belongs to the caller, so it is released here once its pixels have been counted.
    image->release();
    return count;
}

// Soap and sponge are both dragged here, so the second tool meets the foam left by the first; the
// mask brush uses the same point.
const engine::Vec2 kOverTheCheeks(389.0f, 620.0f);

} // namespace

TEST_F(SpaPageFixture, BuildsTheHeadTheNineToolPagesAndTheButtons)
{
    EXPECT_NE(m_page->getFaceModel(), nullptr);
    ASSERT_NE(m_page->getScrollLayer(), nullptr);
    // Items and pages are compared separately: the menu must hold one item per page, not merely
    // the right number of either.
    EXPECT_EQ(m_page->getScrollLayer()->getItemCount(), P003::kPageCount);
    EXPECT_EQ(m_page->getScrollLayer()->getPageCount(), P003::kPageCount);
    EXPECT_EQ(m_page->getTrackBar()->getCount(), P003::kPageCount);
    for (int page = 0; page < P003::kPageCount; ++page) {
        KTLayerJson* layout = m_page->getPageLayout(page);
        ASSERT_NE(layout, nullptr) << page;
        EXPECT_FALSE(layout->getSubNode("bottomBar")->isVisible()) << page;
    }
    EXPECT_TRUE(m_page->getNextButton()->isVisible());
    EXPECT_TRUE(m_page->getBackButton()->isVisible());
    // The fixture sets this flag to true before it creates the page, so false here means that
    // building or running the page has cleared it.
    EXPECT_FALSE(P003::s_isFirstRun);
    EXPECT_FLOAT_EQ(m_page->getScrollLayer()->getPositionX(), 0.0f);
    // Draw points and particles where the tools need them; five mask brushes... four, each
    // with its empty picture.
    EXPECT_NE(m_page->getToolDrawPoint(tool(0, "kettle_5")), nullptr);
    EXPECT_NE(m_page->getToolParticle(tool(2, "soap_01")), nullptr);
    for (const char* brush : {"brush01", "brush02", "brush03", "brush04"})
        EXPECT_TRUE(tool(4, brush)->getChildByName("empty")->isVisible()) << brush;
}

// Covers the three changes of selection: none to a bottle, the same bottle to none, and one bottle
// straight to another. The sprite file tells an open bottle from a closed one.
TEST_F(SpaPageFixture, AShampooBottleTappedTwiceIsDeselectedAndAnotherTakesOverTheFoam)
{
    KTSprite* first = tool(0, "conditioner01");
    KTSprite* second = tool(0, "conditioner02");
    m_stage->tap(centreOf(first));
    EXPECT_EQ(m_page->getSelectedShampoo(), first);
    EXPECT_TRUE(m_page->isHandActive());
    EXPECT_EQ(first->getSpriteFileName(), "03_spa/01_washHair/conditioner_open001.png");
    m_stage->stepSeconds(0.5f);
    m_stage->tap(centreOf(first));
    EXPECT_EQ(m_page->getSelectedShampoo(), nullptr);
    EXPECT_FALSE(m_page->isHandActive());
    EXPECT_EQ(first->getSpriteFileName(), "03_spa/01_washHair/conditioner01.png");

    // The first bottle is picked again so that the second is tapped while another is selected; the
    // first must then close without being touched itself.
    m_stage->stepSeconds(0.5f);
    m_stage->tap(centreOf(first));
    m_stage->stepSeconds(0.5f);
    m_stage->tap(centreOf(second));
    EXPECT_EQ(m_page->getSelectedShampoo(), second);
    EXPECT_EQ(first->getSpriteFileName(), "03_spa/01_washHair/conditioner01.png");
    EXPECT_EQ(m_page->getFaceModel()->getBubbleName(), "02");

    // Rubbing the top of the head through the draw layer makes foam of the second colour.
    m_stage->stepSeconds(0.5f);
    m_stage->drag(engine::Vec2(160.0f, 950.0f), engine::Vec2(600.0f, 950.0f), 20);
    KTLayer* foam = m_page->getFaceModel()->getHairBubbleLayer();
    // Stops the test when there is no foam, since the loop below would pass over an empty layer
    // without checking anything.
    ASSERT_GT(foam->getChildrenCount(), 0u);
    for (engine::Node* bubble : foam->getChildren())
        EXPECT_EQ(dynamic_cast<KTSprite*>(bubble)->getSpriteFileName(),
                  "03_spa/01_washHair/bubble02.png");
    EXPECT_TRUE(m_page->getFaceModel()->isEyeClosed());
}

TEST_F(SpaPageFixture, AMaskBrushPaintsOnlyAfterItsDip)
{
    showMenuPage(4);
    FaceModel* face = m_page->getFaceModel();
    KTSprite* brush = tool(4, "brush02");
    // Straight up and away, so the brush is not over its bowl once it has turned.
    dragTool(brush, kOverTheCheeks, 20, true, 0.0f);
    // The finger went up at the cheeks with a brush that was never dipped, so the mask layer must
    // be blank and no colour key set.
    m_stage->stepSeconds(0.5f);
    EXPECT_EQ(paintedPixels(face->getRenderTexture(RenderFaceMask)), 0);
    EXPECT_TRUE(m_page->getMaskColorKey().empty());

    // A tap on its bowl loads the brush.
    m_stage->tap(centreOf(tool(4, "bowl02")));
    EXPECT_FALSE(brush->getChildByName("empty")->isVisible());
    EXPECT_EQ(m_page->getMaskColorKey(), "2");
    m_stage->stepSeconds(1.0f);
    // The finger stays down at the end of this stroke, so the brush is still in place when its tip
    // is measured; the lift follows separately.
    dragTool(brush, kOverTheCheeks, 20, false, 0.0f);
    // The brush paints at its tip (its draw point), each move where the tip was before it:
    // the mask reaches up to just below the tip's last place and no further.
    const engine::Vec2 tip =
        MUtils::getWorldPosition(m_page->getToolDrawPoint(brush)) - engine::Vec2(189.0f, 415.0f);
    m_stage->touchUp(kOverTheCheeks);
    m_stage->stepSeconds(0.1f);
    EXPECT_GT(paintedPixels(face->getRenderTexture(RenderFaceMask)), 1000);
    // Rows are compared with the tip's height below, so y has to grow upwards here as it does on
    // the stage. The pixel count above does not depend on row order.
    engine::Image* mask = face->getRenderTexture(RenderFaceMask)->newImage(false);
    ASSERT_NE(mask, nullptr);
    // Both start at values no painted pixel can have, so the first one found replaces them.
    int top = -1;
    int left = mask->getWidth();
    for (int y = 0; y < mask->getHeight(); ++y) {
        for (int x = 0; x < mask->getWidth(); ++x) {
            // Four bytes per pixel with alpha last: in a mask 100 wide, the pixel at x 2, y 1 has
            // its alpha at (100 + 2) * 4 + 3 = 411.
            if (mask->getData()[(static_cast<size_t>(y) * mask->getWidth() + x) * 4 + 3] == 0)
                continue;
            top = std::max(top, y);
            left = std::min(left, x);
        }
    }
    mask->release();
    // The tip was moved into the mask's own coordinates by the subtraction above, which turns
    // (389, 620) into (200, 205). With a tip at height 205, the highest painted row must lie from
    // 166 to 205.
    EXPECT_LE(top, tip.y);
    EXPECT_GT(top, tip.y - 40.0f);
    EXPECT_GT(left, 40) << "the tip came up from the lower left of the face, not beside it";
    ASSERT_NE(face->getCurSpriteImage(), nullptr);
    EXPECT_EQ(face->getCurSpriteImage()->getSpriteFileName(), "03_spa/07_mask/mask2.png");
}

TEST_F(SpaPageFixture, ACucumberBesideTheEyesFallsAndASecondOnAnOccupiedEyeMakesTheFirstFall)
{
    showMenuPage(5);
    FaceModel* face = m_page->getFaceModel();
    // The target is read from the slice node on the face, not written as numbers, so the drop
    // follows the layout.
    const engine::Vec2 leftEye = face->getCuke1()->getPositionWorld();

    // Dropped on the forehead: it falls, and its item is back in the menu.
    KTSprite* stray = tool(5, "cuke03_01");
    // Noted before the drag, because the item has to come back to exactly this place.
    const engine::Vec2 home = stray->getPosition();
    dragTool(stray, engine::Vec2(389.0f, 880.0f));
    m_stage->stepSeconds(0.5f);
    EXPECT_TRUE(stray->isVisible());
    EXPECT_EQ(stray->getPosition(), home);
    EXPECT_FALSE(face->getCuke1()->isVisible());
    EXPECT_FALSE(face->getCuke2()->isVisible());

    KTSprite* first = tool(5, "cuke01_01");
    dragTool(first, leftEye);
    EXPECT_TRUE(face->getCuke1()->isVisible());
    EXPECT_FALSE(first->isVisible());
    // The face remembers which menu item the slice came from; that is how the right item can
    // return when the slice is replaced.
    EXPECT_EQ(face->getCuke1Object(), first);
    EXPECT_EQ(face->getCuke1()->getSpriteFileName(), "03_spa/08_cuke/02_cukeTake/cuke01.png");

    m_stage->stepSeconds(0.5f);
    // A different kind of slice is used so that the picture on the eye shows which of the two is
    // worn.
    KTSprite* second = tool(5, "cuke02_02");
    dragTool(second, leftEye);
    EXPECT_EQ(face->getCuke1Object(), second);
    EXPECT_EQ(face->getCuke1()->getSpriteFileName(), "03_spa/08_cuke/02_cukeTake/cuke02.png");
    // Leaves time for the displaced slice to fall and for its item to reappear with its menu
    // picture. The second item stays hidden because it is now on the eye.
    m_stage->stepSeconds(2.0f);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->getSpriteFileName(), "03_spa/08_cuke/01_cuke/cuke01.png");
    EXPECT_FALSE(second->isVisible());
}

TEST_F(SpaPageFixture, ScrollingFromTheConditionerToTheSoapWithTheCombShownFinishesTheHair)
{
    // The handler takes the new page first and the old one second. It is called directly, so the
    // menu itself does not scroll and only the handler's own effects are seen.
    m_page->onScrollPageChange(1, 0);
    KTSprite* comb = tool(1, "kelp");
    ASSERT_TRUE(comb->isVisible());
    m_page->onScrollPageChange(2, 1);
    // The same status that combing by hand reaches in the comb test further down.
    EXPECT_EQ(m_page->getFaceModel()->getHairStatus(), 3);
    EXPECT_FALSE(comb->isVisible());
    EXPECT_FALSE(m_page->getToolShadow(comb)->isVisible());
    // Back on the conditioner page the comb is there again (washed hair follows later).
    m_page->onScrollPageChange(1, 2);
    EXPECT_TRUE(comb->isVisible());
}

TEST_F(SpaPageFixture, TheArrowHintRunsOnlyOnTheLastToolPage)
{
    // Arrives on the last page but one first, to show that the hint exists there but stands still.
    m_page->onScrollPageChange(7, 6);
    engine::Node* hint = m_page->getArrowHint();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->getNumberOfRunningActions(), 0u);
    m_page->onScrollPageChange(8, 7);
    EXPECT_EQ(hint->getNumberOfRunningActions(), 1u);
    // Read before any time passes, so a quarter of a second later a running movement must have
    // left this position.
    const engine::Vec2 start = hint->getPosition();
    m_stage->stepSeconds(0.25f);
    EXPECT_NE(hint->getPosition(), start);
    m_page->onScrollPageChange(7, 8);
    EXPECT_EQ(hint->getNumberOfRunningActions(), 0u);
}

// An arrow file without a curve gives no hint; a curve of one point only places the hint
// (once: a movement of no time is not repeated for ever).
TEST_F(SpaPageFixture, AnArrowFileWithoutAMovingCurveLeavesTheLastPageWithoutTheHint)
{
    struct Case {
        const char* name;
        const char* plist;
    };
    const Case cases[] = {
        {"no curve", "<key>points</key><array/><key>curves</key><array/>"},
        {"one point", "<key>points</key><array><string>{30,40}|{30,40}|{30,40}</string></array>"
                      "<key>curves</key><array><string>0</string></array>"},
    };
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // A copy of the paths as they were, since each case puts its own folder in front of them.
    const std::vector<std::string> paths = files->getSearchPaths();
    for (const Case& c : cases) {
        test::TemporaryFolder folder;
        ASSERT_TRUE(folder.make("arrow"));
        folder.writeFile(
            "bezier/arrow.plist",
            std::string(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>") +
                c.plist + "</dict></plist>\n");
        files->addSearchPath(folder.path().string(), true);
        // Clears remembered file locations, so that the arrow file is looked up again and found in
        // the temporary folder.
        files->purgeCachedEntries();
        m_page->onScrollPageChange(8, 7);
        // The paths are put back before the checks, so an assertion that ends the test early does
        // not leave a deleted folder among them.
        files->setSearchPaths(paths);
        files->purgeCachedEntries();
        m_stage->stepFrame(); // and the page goes on
        ASSERT_NE(m_page->getArrowHint(), nullptr) << c.name;
        EXPECT_EQ(m_page->getArrowHint()->getNumberOfRunningActions(), 0u) << c.name;
        // Leaves the last page, so that the next case enters it afresh and reads its own arrow
        // file.
        m_page->onScrollPageChange(7, 8);
    }
}

TEST_F(SpaPageFixture, FromTheFourthPickUpEveryOneAlsoPlaysTheChooseSound)
{
    KTSprite* kettle = tool(0, "kettle_5");
    for (int pick = 1; pick <= 5; ++pick) {
        // Silences the sound left from the previous pick, so that what is heard below can only
        // come from this one.
        Common::sound().stop("Choose:choose_common_11");
        m_stage->touchDown(centreOf(kettle));
        m_stage->stepSeconds(0.3f);
        EXPECT_EQ(m_page->getSpaChooseCount(), pick);
        // Picks 1 to 3 must be silent here, and picks 4 and 5 must play it.
        EXPECT_EQ(Common::sound().isPlaying("Choose:choose_common_11"), pick > 3) << pick;
        m_stage->touchUp(centreOf(kettle));
        m_stage->stepSeconds(0.5f);
    }
}

TEST_F(SpaPageFixture, SoapFoamsTheFaceWhereItIsRubbedAndTheSpongeWashesItOff)
{
    showMenuPage(2);
    FaceModel* face = m_page->getFaceModel();
    dragTool(tool(2, "soap_01"), kOverTheCheeks, 30);
    // Counted before the sponge is used, as the amount that wiping has to reduce.
    const size_t foam = face->getFaceBubbleLayer()->getChildrenCount();
    EXPECT_GT(foam, 0u);
    m_stage->stepSeconds(0.5f);
    // The sponge over the same place takes foam away and leaves water drops.
    dragTool(tool(2, "sponge"), kOverTheCheeks, 30);
    m_stage->stepSeconds(0.5f);
    EXPECT_LT(face->getFaceBubbleLayer()->getChildrenCount(), foam);
    EXPECT_GT(face->getWaterLayer()->getChildrenCount(), 0u);
}

TEST_F(SpaPageFixture, TheNextButtonLeadsOnToTheMakeupPage)
{
    ASSERT_NE(m_page->getNextButton(), nullptr);
    m_stage->tap(centreOf(m_page->getNextButton()));
    m_stage->stepSeconds(3.0f);
    EXPECT_NE(engine::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(Loading::s_lastGameNumber, toInt(GameNumber::Makeup));
}

} // namespace spatest

namespace spatest {

TEST_F(SpaPageFixture, TheCombDraggedOverTheHairFinishesIt)
{
    showMenuPage(1);
    KTSprite* comb = tool(1, "kelp");
    // Held a moment, the comb lifts out to the finger and then follows it.
    dragTool(comb, MUtils::getWorldPosition(m_page->getFaceModel()->getHair3()));
    // Time for the finished hair to take effect after the finger lifts; the comb is then put away,
    // as it is after scrolling on.
    m_stage->stepSeconds(0.5f);
    EXPECT_EQ(m_page->getFaceModel()->getHairStatus(), 3);
    EXPECT_FALSE(comb->isVisible());
}

} // namespace spatest

namespace spatest {

TEST_F(SpaPageFixture, AFlowerClickedShowsItsPetalsAndTheSteamerBecomesTheHint)
{
    showMenuPage(3);
    KTLayerJson* page = m_page->getPageLayout(3);
    m_stage->tap(centreOf(tool(3, "flower2")));
    EXPECT_EQ(m_page->getFlowerKey(), "2");
    EXPECT_TRUE(page->getSubNode("flower002")->isVisible());
    m_stage->stepSeconds(1.2f); // within a second a second click is dropped
    m_stage->tap(centreOf(tool(3, "flower3")));
    EXPECT_EQ(m_page->getFlowerKey(), "3");
    // Only one flower's petals show at a time, so the second choice must hide those of the first.
    EXPECT_FALSE(page->getSubNode("flower002")->isVisible());
    EXPECT_TRUE(page->getSubNode("flower003")->isVisible());
    EXPECT_EQ(m_page->getTipTarget(), tool(3, "steamer_01"));
}

} // namespace spatest

namespace spatest {

// A player does not wait for a picked tool to finish rising out of the menu: the finger moves
// on at once, and the tool still ends under the finger (with its offset) as after a still lift.
TEST_F(SpaPageFixture, AFingerMovingWhileTheToolLiftsKeepsTheToolUnderIt)
{
    showMenuPage(7);
    KTSprite* tweezers = tool(7, "tweezers");
    ASSERT_NE(tweezers, nullptr);
    // Measured once at rest and used for both lifts, so the two offsets are taken from the same
    // starting point.
    const engine::Vec2 from = centreOf(tweezers);

    m_stage->touchDown(from);
    m_stage->stepSeconds(0.45f);
    // The reference offset: how far the tool's centre stands from a finger that kept still for the
    // whole lift.
    const engine::Vec2 stillReach = centreOf(tweezers) - from;
    m_stage->touchUp(from);
    m_stage->stepSeconds(1.0f);
    // The tool must be back in its place, or the second touch would miss it or start from a
    // different offset.
    ASSERT_LT(centreOf(tweezers).distance(from), 1.0f);

    m_stage->touchDown(from);
    // Shorter than the 0.45 s of the still lift, so the finger sets off before that much time has
    // passed.
    m_stage->stepSeconds(0.25f);
    const engine::Vec2 target = from + engine::Vec2(0.0f, 300.0f);
    engine::Vec2 finger = from;
    // Six steps of 50 units, 0.05 s apart: after the third the finger is 150 units above its
    // start, and the whole move takes 0.3 s.
    for (int i = 1; i <= 6; ++i) {
        finger = from + (target - from) * (static_cast<float>(i) / 6.0f);
        m_stage->touchMove(finger);
        m_stage->stepSeconds(0.05f);
    }
    // Lets the lift and the following come to rest before the offset is measured again.
    m_stage->stepSeconds(0.2f);
    const engine::Vec2 reach = centreOf(tweezers) - finger;
    // Both offsets are relative to the finger, so they can be compared although the finger ended
    // 300 units higher; each axis may differ by up to 2 units.
    EXPECT_NEAR(reach.x, stillReach.x, 2.0f);
    EXPECT_NEAR(reach.y, stillReach.y, 2.0f);
    m_stage->touchUp(finger);
}

} // namespace spatest
