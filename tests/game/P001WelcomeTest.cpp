#include <string>
#include <vector>

#include "app/CommonTemplate.h"
#include "engine/base/Ref.h"
#include "engine/render/Image.h"
#include "engine/scene/Node.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "game/P001.h"
#include "tests/game/PBaseTestFixture.h"
#include "widgets/QNModalDialog.h"

namespace pbase_test {
namespace {

class P001Welcome : public PBaseFixture {
protected:
    void TearDown() override
    {
        P001::clearData();
        PBaseFixture::TearDown();
    }

    // The welcome page with its real layout, run and entered.
    P001* showWelcome()
    {
        engine::Scene* scene = P001::createScene(nullptr);
        if (!scene || scene->getChildren().empty()) return nullptr;
        auto* page = dynamic_cast<P001*>(scene->getChildren().front());
        m_stage->runScene(scene);
        m_stage->stepFrame();
        return page;
    }

    static engine::Rect worldBox(engine::Node* node) { return KTUtils::calculateAABBInWorld(node); }

    [[nodiscard]] static engine::Rect visibleRect()
    {
        return engine::Director::getInstance()->getVisibleRect();
    }
};

// The play button leads to the story on the first pass of the run and to the select page
// afterwards, 1.5 s after the press; a second press meanwhile changes nothing.
TEST_F(P001Welcome, PlayGoesOnOnceAfterTheTitleSound)
{
    struct Case {
        const char* name;
        bool firstRun;
        int to;
    };
    const Case cases[] = {
        {"first pass of the run", true, 2},
        {"story already left", false, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P001* page = showWelcome();
        ASSERT_NE(page, nullptr);
        PBase::s_isGameFirstRun = c.firstRun;
        engine::Node* play = page->getSceneLayout()->getSubNode(P001::kPlayNodeName);
        ASSERT_NE(play, nullptr);
        m_built.clear();

        m_stage->tap(centreOf(play));
        m_stage->stepSeconds(0.3f);
        m_stage->tap(centreOf(play));
        m_stage->stepSeconds(1.0f);
        EXPECT_TRUE(m_built.empty()) << "before 1.5 s";
        m_stage->stepSeconds(0.4f);
        ASSERT_EQ(m_built.size(), 1u);
        EXPECT_EQ(m_built[0].number, c.to);
        m_stage->stepSeconds(1.0f);
        EXPECT_EQ(m_built.size(), 1u) << "the second press counted";
    }
}

// The buttons the stores allow: all three normally, no information button on Huawei, and
// only the music switch on China Telecom.
TEST_F(P001Welcome, StoreNameDecidesTheToolbarButtons)
{
    struct Case {
        const char* store;
        bool parents;
        bool information;
    };
    const Case cases[] = {
        {"", true, true},
        {"GooglePlay", true, true},
        {"Huawei_InTouch", true, false},
        {"China_Telecom", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("store \"") + c.store + "\"");
        startStage(kPhoneWidth, kPhoneHeight);
        m_java->setAnswer(JavaAction::kStoreName, c.store);
        P001* page = showWelcome();
        ASSERT_NE(page, nullptr);
        QNToolbar* toolbar = page->getToolbar();
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(toolbar->getButtonByTag(P001::kTagForParents) != nullptr, c.parents);
        EXPECT_EQ(toolbar->getButtonByTag(P001::kTagInformation) != nullptr, c.information);
        EXPECT_NE(toolbar->getButtonByTag(PBase::kTagMusic), nullptr);
    }
}

// The music switch sits in the bottom right corner, further in on small screens, shows the
// music's state (it is made with the placeholder picture) and a tap on it silences the game.
TEST_F(P001Welcome, MusicSwitchSitsByTheScreenAndSwitches)
{
    struct Case {
        const char* name;
        const char* deviceType;
        float insetRight;
        float insetBottom;
    };
    const Case cases[] = {
        {"phone", "Android", P001::kMusicInsetRight, 25.0f},
        {"small screen", "iPhone6", P001::kMusicInsetRightSmall, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startStage(kPhoneWidth, kPhoneHeight);
        m_java->setAnswer(JavaAction::kDeviceType, c.deviceType);
        P001* page = showWelcome();
        ASSERT_NE(page, nullptr);
        KTButton* music = page->getToolbar()->getButtonByTag(PBase::kTagMusic);
        ASSERT_NE(music, nullptr);

        const engine::Rect visible = visibleRect();
        const engine::Rect box = worldBox(music);
        EXPECT_NEAR(box.getMaxX(), visible.getMaxX() - c.insetRight, 0.5f);
        EXPECT_NEAR(box.getMinY(), visible.getMinY() + c.insetBottom, 0.5f);
        EXPECT_EQ(music->getSpriteFileName(), "button/uiButton015.png");

        ASSERT_FALSE(KTUtils::getIsBGMusicMute());
        m_stage->tap(centreOf(music));
        EXPECT_TRUE(KTUtils::getIsBGMusicMute());
        EXPECT_TRUE(KTUtils::getIsEffectMute());
        EXPECT_EQ(music->getSpriteFileName(), "button/uiButton016.png");
        KTUtils::setIsBGMusicMute(false);
        KTUtils::setIsEffectMute(false);
    }
}

// Whatever the screen's shape, the layout stands on the screen's bottom edge scaled to the
// visible height, the title fits the screen's width, and the bottom strip stays on the
// bottom edge at its own size.
TEST_F(P001Welcome, LayoutStandsOnTheScreenBottom)
{
    struct Case {
        const char* name;
        int width;
        int height;
    };
    const Case cases[] = {
        {"phone 9:16", 96, 170},
        {"tall phone", 90, 195},
        {"tablet 3:4", 96, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startStage(c.width, c.height);
        P001* page = showWelcome();
        ASSERT_NE(page, nullptr);
        const engine::Rect visible = visibleRect();
        KTLayerJson* layout = page->getSceneLayout();
        ASSERT_NE(layout, nullptr);
        EXPECT_NEAR(layout->getScale(), visible.size.height / P001::kDesignLayoutHeight, 1e-4f);
        const engine::Vec2 bottomCentre =
            layout->convertToWorldSpace(engine::Vec2(layout->getContentSize().width / 2.0f, 0.0f));
        EXPECT_NEAR(bottomCentre.x, visible.getMidX(), 0.5f);
        EXPECT_NEAR(bottomCentre.y, visible.getMinY(), 0.5f);

        KTSprite* title = layout->getSubSprite("title");
        ASSERT_NE(title, nullptr);
        EXPECT_LE(worldBox(title).size.width, visible.size.width + 0.5f);

        KTSprite* bottom = layout->getSubSprite("bottom");
        ASSERT_NE(bottom, nullptr);
        EXPECT_FALSE(bottom->isVisible());
        KTSprite* strip = page->getBottomStrip();
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(strip->isVisible());
        const engine::Rect stripBox = worldBox(strip);
        EXPECT_NEAR(stripBox.getMinY(), visible.getMinY() - 1.0f, 0.5f);
        EXPECT_NEAR(stripBox.getMidX(), visible.getMidX(), 0.5f);
        EXPECT_NEAR(stripBox.size.width, bottom->getContentSize().width, 0.5f);
    }
}

// A tall phone's visible width is narrower than the scaled title: the title shrinks to it.
TEST_F(P001Welcome, TitleShrinksToANarrowScreen)
{
    startStage(90, 195);
    P001* page = showWelcome();
    ASSERT_NE(page, nullptr);
    KTSprite* title = page->getSceneLayout()->getSubSprite("title");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR(worldBox(title).size.width, visibleRect().size.width, 1.0f);
}

// The light sweeps over the title and shows nowhere else: it is clipped by the title's own
// picture. It crosses the title's middle half a second after the page entered, then hides.
TEST_F(P001Welcome, LightSweepsOverTheTitleOnly)
{
    P001* page = showWelcome();
    ASSERT_NE(page, nullptr);
    KTSprite* title = page->getSceneLayout()->getSubSprite("title");
    ASSERT_NE(title, nullptr);
    const engine::Rect visible = visibleRect();
    // A design point as a pixel of the frame-size capture (top row first).
    auto pixelAt = [&](engine::Image* image, const engine::Vec2& point) {
        const float sx = static_cast<float>(image->getWidth()) / visible.size.width;
        const float sy = static_cast<float>(image->getHeight()) / visible.size.height;
        const int x = static_cast<int>((point.x - visible.getMinX()) * sx);
        const int y = static_cast<int>((visible.getMaxY() - point.y) * sy);
        return image->getPixel(x, y);
    };
    auto red = [](uint32_t rgba) { return static_cast<int>(rgba >> 24); };
    auto blue = [](uint32_t rgba) { return static_cast<int>((rgba >> 8) & 0xff); };

    m_stage->stepSeconds(0.45f);
    engine::Rect box = worldBox(title);
    engine::Image* image = m_stage->captureNode(page, true);
    ASSERT_NE(image, nullptr);
    const engine::Vec2 middle(box.getMidX(), box.getMidY());
    const engine::Vec2 aboveTitle(box.getMidX(), box.getMaxY() + 24.0f);
    EXPECT_GT(blue(pixelAt(image, middle)), 200) << "no white light over the yellow title";
    EXPECT_LT(red(pixelAt(image, aboveTitle)), 150) << "the light shows above the title";

    m_stage->stepSeconds(1.0f);
    box = worldBox(title);
    image = m_stage->captureNode(page, true);
    ASSERT_NE(image, nullptr);
    EXPECT_LT(blue(pixelAt(image, engine::Vec2(box.getMidX(), box.getMidY()))), 150)
        << "the light stays after its sweep";
}

// Every visit of the welcome page starts a new round: what was chosen before is forgotten
// and the makeup's painted layers are let go.
TEST_F(P001Welcome, EnteringForgetsTheLastRound)
{
    std::vector<std::string*> names = {
        &g_flagEye,       &g_flagHair,      &g_flagTiara,    &g_flagShortDress, &g_flagLongDress,
        &g_flagNecklace,  &g_flagEarings,   &g_flagBracelet, &g_flagShoes,      &g_flagProp,
        &g_flagFishWaist, &g_flagFishDress, &g_flagFishTail, &g_flagFishSeries, &g_flagFriend};
    for (std::string* name : names)
        *name = "03";
    g_flagFriendVisible = true;
    engine::Node* painted = engine::Node::create();
    ASSERT_NE(painted, nullptr);
    painted->retain(); // ours
    painted->retain(); // the round's
    g_makeUpVector.push_back(painted);

    ASSERT_NE(showWelcome(), nullptr);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(names[i]->empty()) << "chosen item " << i;
    EXPECT_FALSE(g_flagFriendVisible);
    EXPECT_TRUE(g_makeUpVector.empty());
    EXPECT_EQ(painted->getReferenceCount(), 1u) << "the round's reference was not released";
    painted->release();
}

// The cross-promotion button comes with the page and goes with it.
TEST_F(P001Welcome, MoreGamesButtonComesAndGoesWithThePage)
{
    ASSERT_NE(showWelcome(), nullptr);
    EXPECT_EQ(m_java->countRequests(JavaAction::kShowMoreGameButton), 1u);
    EXPECT_EQ(m_java->countRequests(JavaAction::kHideMoreGameButton), 0u);
    m_stage->runScene(engine::Scene::create());
    m_stage->stepFrame();
    EXPECT_EQ(m_java->countRequests(JavaAction::kHideMoreGameButton), 1u);
}

// The parents' button asks the Java side for the parents' dialog with the program's id; the
// information button opens the information dialog on the page.
TEST_F(P001Welcome, ToolbarButtonsOpenTheirDialogs)
{
    P001* page = showWelcome();
    ASSERT_NE(page, nullptr);
    KTButton* parents = page->getToolbar()->getButtonByTag(P001::kTagForParents);
    KTButton* information = page->getToolbar()->getButtonByTag(P001::kTagInformation);
    ASSERT_NE(parents, nullptr);
    ASSERT_NE(information, nullptr);

    m_stage->tap(centreOf(parents));
    const JavaSideStandIn::Request* request = m_java->findLastRequest(JavaAction::kForParentDialog);
    ASSERT_NE(request, nullptr);
    const CommonTemplate* appId = CommonTemplate::Tem("Google:THIS_APP_ID");
    ASSERT_NE(appId, nullptr);
    EXPECT_NE(request->text.find(appId->value), std::string::npos) << request->text;

    m_stage->tap(centreOf(information));
    bool dialogShown = false;
    for (engine::Node* child : page->getChildren())
        dialogShown = dialogShown || dynamic_cast<QNModalDialog*>(child) != nullptr;
    EXPECT_TRUE(dialogShown);
}

} // namespace
} // namespace pbase_test
