/*
 * Drives the dress-up page headlessly and checks what it shows and what it writes to the global
 * flag strings. A test fills the flags first, because the page takes them in when it is built,
 * then calls buildPage and steps the stage through touches and seconds of play. The page starts in
 * phase 1 with the bottle and reaches phase 2, the dress-up, once the transformation has run. The
 * flags and the run state outlive a page, so they are cleared before and after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameNumber.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "game/GameFlags.h"
#include "game/P008.h"
#include "game/PBase.h"
#include "game/dressup/Outfit.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestStage.h"
#include "widgets/QNPopupMenu.h"

namespace humantest {

// The human dress-up page on a small headless phone with the build's content, an empty
// outfit and fresh run state; the pages it leads to are stand-ins. A test sets the record it
// needs and then builds the page.
class HumanPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = m_game.start(96, 170);
        KTUtils::start();
        if (!engine::Director::getInstance()->getOpenGLView()) GTEST_SKIP() << "no GL";
        PBase::resetRunState();
        P008::resetRunFlags();
        clearRecord();
        test::GameTestEnvironment::resetLoading(Loading::kTypeFade);
        // Each override lasts as long as its object, so the list keeps them alive for the whole
        // test. Both build an empty scene, and the empty load function leaves them nothing to
        // load.
        for (GameNumber number : {GameNumber::Makeup, GameNumber::ShowHuman}) {
            m_standIns.push_back(std::make_unique<PLoader::ScopedOverride>(
                number, [](void*) { return engine::Scene::create(); },
                PLoader::AsyncLoadFunction()));
        }
    }

    void TearDown() override
    {
        m_page = nullptr;
        // The overrides are dropped inside the callback, which leaves it to stop() when in the
        // shutdown they end.
        m_game.stop([this] { m_standIns.clear(); });
        PBase::resetRunState();
        P008::resetRunFlags();
        clearRecord();
    }

    // Also called between the cases of a looping test, since a built page writes its own values
    // into these strings and the next case would otherwise inherit them.
    static void clearRecord()
    {
        Outfit::clearMermaid();
        for (std::string* record :
             {&g_flagShortDress, &g_flagLongDress, &g_flagShoes, &g_flagMagicWater})
            record->clear();
    }

    // Expects the page to be the first child of its scene. A fatal assertion in here leaves only
    // this helper, not the test that called it. The frame at the end lets the page run once before
    // anything is read from it.
    void buildPage()
    {
        engine::Scene* scene = P008::createScene(nullptr);
        ASSERT_NE(scene, nullptr);
        ASSERT_FALSE(scene->getChildren().empty());
        m_page = dynamic_cast<P008*>(scene->getChildren().front());
        ASSERT_NE(m_page, nullptr);
        m_stage->runScene(scene);
        m_stage->stepFrame();
    }

    // Takes the middle in the node's own coordinates and converts it to world space, where the
    // touches are given: a node of 100 by 40 is touched at its own (50, 20).
    static engine::Vec2 centreOf(engine::Node* node)
    {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    }

    // The bottle taken and moved towards `to` in `moves` steps of one frame, then lifted.
    void dragBottle(const engine::Vec2& to, int moves = 12)
    {
        // The start is read once, before the touch, because the bottle moves during the drag. With
        // 12 moves, step 3 puts the finger a quarter of the way and step 12 exactly on the target;
        // the cast to float keeps the fraction from being cut to 0.
        const engine::Vec2 from = centreOf(m_page->getPotion());
        m_stage->touchDown(from);
        for (int i = 1; i <= moves; ++i)
            m_stage->touchMove(from + (to - from) * (static_cast<float>(i) / moves));
        m_stage->touchUp(to);
        m_stage->stepFrame();
    }

    // The transformation through to the end of the menu's slide.
    void transform()
    {
        m_page->playMagic();
        m_stage->stepSeconds(6.5f);
    }

    // A sprite that does not exist counts as not shown, so a false result alone does not prove
    // that the name is in the model.
    [[nodiscard]] bool shown(const char* name) const
    {
        KTSprite* node = m_page->getModelSprite(name);
        return node && node->isVisible();
    }

    // Reads the two characters before a four-character extension: "dress03.png" has 11 characters,
    // so the two from index 5 give "03". Names under 6 characters give "", which also keeps the
    // unsigned subtraction from wrapping round.
    [[nodiscard]] std::string pictureNumber(KTSprite* node) const
    {
        if (!node) return "";
        const std::string& file = node->getSpriteFileName();
        return file.size() < 6 ? "" : file.substr(file.size() - 6, 2);
    }

    [[nodiscard]] bool menuOffersReset() const
    {
        QNPopupMenu* menu = m_page->getPopupMenu();
        return menu && menu->getChildByTag(PBase::kTagReset) != nullptr;
    }

    test::GameTestEnvironment m_game;
    test::TestStage* m_stage = nullptr;
    // Not owned here: it points into the scene last built, is replaced by each buildPage and is
    // reset before the stage stops.
    P008* m_page = nullptr;
    std::vector<std::unique_ptr<PLoader::ScopedOverride>> m_standIns;
};

TEST_F(HumanPageFixture, TheMagicWaterGivesTheBottleAndThePouringParticle)
{
    struct Case {
        const char* water; // from the magic room; "" when it was not visited
        const char* expected;
    };
    for (const Case& c : {Case{"04", "04"}, Case{"", "01"}}) {
        g_flagMagicWater = c.water;
        buildPage();
        // With no water recorded the page falls back to "01" and writes that into the flag, so the
        // bottle picture and the particle file agree with the record.
        EXPECT_EQ(g_flagMagicWater, c.expected);
        KTSprite* bottle = m_page->getPotion();
        ASSERT_NE(bottle, nullptr);
        EXPECT_EQ(pictureNumber(bottle), c.expected);
        EXPECT_NE(m_page->getPotionStars(), nullptr);
        EXPECT_EQ(P008::pourParticleFile(), std::string("particles/mgR0") + c.expected + ".plist");
        m_page->playMagic();
        m_stage->stepSeconds(0.6f);
        // The model keeps the pouring particle as its user reference, which is how it is found
        // here. It is seen active at 0.6 s and stopped at 2.1 s.
        auto* pour = dynamic_cast<engine::ParticleSystem*>(m_page->getModel()->getUserRef());
        ASSERT_NE(pour, nullptr) << c.water;
        EXPECT_TRUE(pour->isActive());
        m_stage->stepSeconds(1.5f); // it stops when the trails start
        EXPECT_FALSE(pour->isActive());
        clearRecord();
    }
}

TEST_F(HumanPageFixture, TheMermaidWearsHerOnePieceDuringTheTransformationAndShortDressOneAfter)
{
    g_flagFishSeries = "03";
    g_flagFishTail = "02";
    g_flagLongDress = "05"; // from an earlier visit: every visit starts in the short dress
    buildPage();
    EXPECT_EQ(m_page->getScenePhase(), 1);
    EXPECT_TRUE(shown("girl02"));
    EXPECT_FALSE(shown("girl01"));
    EXPECT_TRUE(shown("fishDress"));
    EXPECT_EQ(pictureNumber(m_page->getModelSprite("fishDress")), "03");
    EXPECT_FALSE(shown("fishWaist"));
    EXPECT_FALSE(shown("fishShortDress"));
    EXPECT_TRUE(shown("fishTail"));
    EXPECT_FALSE(shown("oldTail"));
    EXPECT_FALSE(shown("shortDress"));
    // The face is looked up under the girl on show: under girl02 before the transformation, under
    // girl01 after it.
    EXPECT_NE(m_page->getModelSprite("girl02")->getChildByName("face"), nullptr);
    EXPECT_FALSE(m_page->getMenuLayer()->isVisible());
    EXPECT_FALSE(m_page->getNextButton()->isVisible());

    transform();
    EXPECT_EQ(m_page->getScenePhase(), 2);
    EXPECT_TRUE(shown("girl01"));
    EXPECT_FALSE(shown("girl02"));
    for (const char* mermaid : {"fishDress", "fishTail", "oldTail"})
        EXPECT_FALSE(shown(mermaid)) << mermaid;
    EXPECT_TRUE(shown("shortDress"));
    EXPECT_EQ(g_flagShortDress, "01");
    EXPECT_EQ(pictureNumber(m_page->getModelSprite("shortDress")), "01");
    EXPECT_FALSE(shown("longDress"));
    EXPECT_TRUE(shown("shoe"));
    EXPECT_NE(m_page->getModelSprite("girl01")->getChildByName("face"), nullptr);
    EXPECT_TRUE(m_page->getMenuLayer()->isVisible());
    // Being visible is not enough: matching the saved position shows that the slide has come to
    // its end.
    EXPECT_EQ(m_page->getMenuLayer()->getPosition(), m_page->getMenuLayer()->getSavedPosition());
    EXPECT_TRUE(m_page->getNextButton()->isVisible());
    EXPECT_FALSE(m_page->getPotion()->isVisible());
    EXPECT_FALSE(m_page->getMagicButton()->isVisible());
}

TEST_F(HumanPageFixture, ABottleReleasedOutsideTheRectangleGoesBack)
{
    buildPage();
    KTSprite* bottle = m_page->getPotion();
    dragBottle(centreOf(bottle) + engine::Vec2(-40.0f, -250.0f));
    EXPECT_FALSE(m_page->isMagicDone());
    m_stage->stepSeconds(0.4f);
    EXPECT_EQ(bottle->getPosition(), bottle->getSavedPosition());
    EXPECT_TRUE(bottle->getChildByName("bottle002")->isVisible());
    EXPECT_FALSE(m_page->getDisc()->getChildByName("bottle003")->isVisible());
}

TEST_F(HumanPageFixture, TheBottleEnteringTheRectangleEndsTheDragAndPours)
{
    buildPage();
    KTSprite* bottle = m_page->getPotion();
    const engine::Vec2 from = centreOf(bottle);
    m_stage->touchDown(from);
    int moves = 0;
    // The finger goes 10 units to the right per frame, 10 below its start. The limit of 40 moves,
    // 400 units, ends the loop if the pouring never starts, and the assertion after it then
    // reports that.
    while (!m_page->isMagicDone() && moves < 40) {
        m_stage->touchMove(from + engine::Vec2(10.0f * static_cast<float>(++moves), -10.0f));
        m_stage->stepFrame();
    }
    ASSERT_TRUE(m_page->isMagicDone());
    const engine::Rect& rect = m_page->getDropRect();
    EXPECT_FLOAT_EQ(rect.getMinX(), 195.0f);
    // The finger goes on, the bottle no longer follows it: it flies to pour.
    m_stage->touchMove(from + engine::Vec2(300.0f, -300.0f));
    m_stage->touchUp(from + engine::Vec2(300.0f, -300.0f));
    m_stage->stepSeconds(0.55f);
    // Had the bottle kept following the finger, it would be far to the right of this pouring
    // place, so position and tilt together show that the drag was cut off.
    EXPECT_NEAR(bottle->getPositionX(), 120.0f, 1.0f);
    EXPECT_NEAR(bottle->getPositionY(), 900.0f, 1.0f);
    EXPECT_NEAR(bottle->getRotation(), 60.0f, 0.5f);
    EXPECT_FALSE(bottle->getChildByName("bottle002")->isVisible());
    EXPECT_TRUE(m_page->getDisc()->getChildByName("bottle003")->isVisible());
}

TEST_F(HumanPageFixture, TheTransformationRunsOnceHoweverItIsAskedFor)
{
    buildPage();
    KTSprite* button = m_page->getMagicButton();
    ASSERT_NE(button, nullptr);
    m_stage->tap(centreOf(button));
    EXPECT_TRUE(m_page->isMagicDone());
    m_stage->stepSeconds(1.2f);
    m_stage->tap(centreOf(button)); // past the button's guard
    m_page->playMagic();
    // The bottle refuses the finger now.
    KTSprite* bottle = m_page->getPotion();
    dragBottle(centreOf(bottle) + engine::Vec2(150.0f, -150.0f));
    m_stage->stepSeconds(1.5f);
    // The count is taken twice, 4 s apart: a second run started by the tap, the direct call or the
    // drag would have added trails.
    EXPECT_EQ(m_page->getTrails().size(), 3u);
    m_stage->stepSeconds(4.0f);
    EXPECT_EQ(m_page->getTrails().size(), 3u);
    EXPECT_EQ(m_page->getScenePhase(), 2);
}

TEST_F(HumanPageFixture, ResetIsOfferedOnlyAfterTheTransformation)
{
    buildPage();
    EXPECT_FALSE(menuOffersReset());
    // Serves as a marker: a reset that took effect would turn it into "01", as the later one does.
    g_flagTiara = "03";
    m_page->resetGame(); // not reachable before: nothing happens
    EXPECT_EQ(g_flagTiara, "03");
    transform();
    EXPECT_TRUE(menuOffersReset());
    // Puts on a long dress first, so that the reset has something to undo: the long dress flag
    // must empty and the short one return to "01".
    m_page->doChangeLongDress("02");
    m_page->resetGame();
    EXPECT_EQ(g_flagTiara, "01");
    EXPECT_EQ(g_flagShortDress, "01");
    EXPECT_TRUE(g_flagLongDress.empty());
    EXPECT_TRUE(shown("shortDress"));
    EXPECT_FALSE(shown("longDress"));
}

TEST_F(HumanPageFixture, LongAndShortDressesTakeEachOthersPlace)
{
    buildPage();
    transform();
    // Putting on one kind empties the flag of the other, so just one of the two is filled after
    // each change. The shoes stand outside this exchange.
    m_page->doChangeLongDress("02");
    EXPECT_TRUE(shown("longDress"));
    EXPECT_EQ(pictureNumber(m_page->getModelSprite("longDress")), "02");
    EXPECT_FALSE(shown("shortDress"));
    EXPECT_EQ(g_flagLongDress, "02");
    EXPECT_TRUE(g_flagShortDress.empty());

    m_page->doChangeShortDress("03");
    EXPECT_TRUE(shown("shortDress"));
    EXPECT_EQ(pictureNumber(m_page->getModelSprite("shortDress")), "03");
    EXPECT_FALSE(shown("longDress"));
    EXPECT_EQ(g_flagShortDress, "03");
    EXPECT_TRUE(g_flagLongDress.empty());

    m_page->doChangeShoes("04");
    EXPECT_TRUE(shown("shoe"));
    EXPECT_EQ(g_flagShoes, "04");
}

TEST_F(HumanPageFixture, OnlyTheCurvesTheFileHasMakeTrails)
{
    struct Case {
        const char* name;
        const char* curves;
        size_t trails;
    };
    // Three entries of three positions each, which the curves refer to by index: "0,2" joins the
    // first and the last entry and leaves out the middle one.
    const char* points = "<key>points</key><array>"
                         "<string>{235,965}|{215,1000}|{280,930}</string>"
                         "<string>{300,820}|{330,900}|{270,740}</string>"
                         "<string>{384,600}|{330,660}|{420,560}</string></array>";
    const Case cases[] = {
        {"two curves", "<string>0,1,2</string><string>0,2</string>", 2},
        {"no curves", "", 0},
    };
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::vector<std::string> paths = files->getSearchPaths();
    for (const Case& c : cases) {
        test::TemporaryFolder folder;
        ASSERT_TRUE(folder.make("curves"));
        folder.writeFile(
            "bezier/dressup.plist",
            std::string(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>") +
                points + "<key>curves</key><array>" + c.curves + "</array></dict></plist>\n");
        // Placed in front of the other search paths, so this plist is found before the build's
        // own. The cached lookups are purged after each change of paths, or an earlier result
        // could still be used.
        files->addSearchPath(folder.path().string(), true);
        files->purgeCachedEntries();
        buildPage();
        m_page->playMagic();
        m_stage->stepSeconds(2.1f);
        // The paths go back before the checks, while the folder still exists, so that no later
        // case searches a folder that is gone.
        files->setSearchPaths(paths);
        files->purgeCachedEntries();
        EXPECT_EQ(m_page->getTrails().size(), c.trails) << c.name;
        for (engine::Node* trail : m_page->getTrails())
            EXPECT_NE(trail->getUserObject(), nullptr) << c.name; // its sparkle
        m_stage->stepSeconds(4.5f); // and the page goes on to the dress-up
        EXPECT_EQ(m_page->getScenePhase(), 2) << c.name;
        // With no curves the list is empty and front() must not be called on it.
        if (c.trails > 0) {
            EXPECT_FALSE(m_page->getTrails().front()->isVisible()) << c.name;
        }
        clearRecord();
    }
}

TEST_F(HumanPageFixture, APhotoBeforeTheTransformationLeavesTheMagicControlsOutAndTheMenuAway)
{
    buildPage();
    // The photo hooks are called directly, in the order hide, restore, close, so no picture has to
    // be taken.
    m_page->onSnapshotBefore();
    EXPECT_FALSE(m_page->getMagicButton()->isVisible());
    EXPECT_FALSE(m_page->getMagicBar()->isVisible());
    m_page->onSnapshotAfter();
    m_page->onSnapshotClosed();
    EXPECT_TRUE(m_page->getMagicButton()->isVisible());
    EXPECT_TRUE(m_page->getMagicBar()->isVisible());
    EXPECT_FALSE(m_page->getMenuLayer()->isVisible()); // still waiting below the screen
}

} // namespace humantest
