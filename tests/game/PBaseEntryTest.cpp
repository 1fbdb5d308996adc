/*
 * Puts single pages on the stage and checks what they do there: analytics, release of resources,
 * layout, menu entries, camera, choice voice and the restore of a dragged node. A test sets its
 * conditions, shows a page, lets m_stage advance the time, then reads the page itself or the
 * requests gathered in m_java. Bridge answers have to be in place before the page is shown,
 * because the menu is examined straight after. The rows of a table share one fixture, so requests
 * or sounds left by one row are cleared before the next is judged.
 */
#include <string>
#include <vector>

#include "engine/action/IntervalActions.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "tests/game/PBaseTestFixture.h"
#include "widgets/QNPopupMenu.h"
#include "widgets/QNSnapshotLayer.h"

namespace pbase_test {
namespace {

// Notes the nodes whose restore finished.
class RestorePage : public NumberedPage<3> {
public:
    // A node is added once per finished restore, so the size of the list counts completions and a
    // second restore of the same node shows up as a second entry.
    void onRestoreBaseNodeComplete(engine::Node* node) override { m_restored.push_back(node); }
    std::vector<engine::Node*> m_restored;
};

class PBaseEntry : public PBaseFixture {
protected:
    // Texts of the analytics requests gathered since the last clearRequests(), in the order the
    // bridge returns them. Comparing the whole list therefore checks number and order as well as
    // wording.
    [[nodiscard]] std::vector<std::string> analytics() const
    {
        std::vector<std::string> texts;
        for (const auto& request : m_java->getRequests(JavaAction::kAnalyticsEvent))
            texts.push_back(request.text);
        return texts;
    }

    // Shows page `number`; null for a number the test does not cover.
    PBase* show(int number)
    {
        // The page number is a template argument of showPage, so a number known only at run time
        // has to be mapped to an instantiation here. A new page in a table needs its own case, or
        // the test stops at its null check.
        switch (number) {
        case 2:
            return showPage<2>();
        case 3:
            return showPage<3>();
        case 4:
            return showPage<4>();
        case 6:
            return showPage<6>();
        case 7:
            return showPage<7>();
        case 8:
            return showPage<8>();
        case 9:
            return showPage<9>();
        case 11:
            return showPage<11>();
        default:
            return nullptr;
        }
    }
};

// The list is compared at 1 s, 29 s and 40 s after entry, which pins down both what is sent and
// roughly when.
TEST_F(PBaseEntry, AnalyticsOnEntryByPage)
{
    using Texts = std::vector<std::string>;
    struct Case {
        int page;
        Texts atEntry; // sent within the first second
        Texts later;   // sent by 40 s
    };
    const Case cases[] = {
        {2, {"recStory,0"}, {}},
        {3, {"recSpa,0"}, {"recSpa,30"}},
        {7, {"recMagicRoom,0"}, {"recMagicRoom,35"}},
        {9, {"recShow,0"}, {"recShow,30"}},
        {11, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        // Cleared before the page is shown, since the entry event may be sent while it is being
        // shown; clearing afterwards could lose it.
        m_java->clearRequests();
        ASSERT_NE(show(c.page), nullptr);
        m_stage->stepSeconds(1.0f);
        EXPECT_EQ(analytics(), c.atEntry);
        // 1 + 28 = 29 s, just short of the earliest later event.
        m_stage->stepSeconds(28.0f);
        EXPECT_EQ(analytics(), c.atEntry) << "nothing more before 30 s";
        // 29 + 11 = 40 s, past both the 30 s and the 35 s events. The entry event must still come
        // first and appear once: for page 3 the list is "recSpa,0", "recSpa,30".
        m_stage->stepSeconds(11.0f);
        Texts all = c.atEntry;
        all.insert(all.end(), c.later.begin(), c.later.end());
        EXPECT_EQ(analytics(), all);
    }
}

TEST_F(PBaseEntry, UnusedResourcesAreReleasedJustAfterEntry)
{
    ASSERT_NE(showPage<3>(), nullptr);
    // The log is emptied after the page is shown, so the message has to come from the 0.2 s that
    // follow.
    m_stage->clearLog();
    m_stage->stepSeconds(0.2f);
    EXPECT_TRUE(m_stage->logContains("PBase: release unused resource."));
}

// The page's layout is loaded once, centred in the window by its middle, under everything
// the page base adds.
TEST_F(PBaseEntry, SceneLayoutIsLoadedOnceAndCentred)
{
    auto* page = showPage<3>();
    ASSERT_NE(page, nullptr);
    // A failed load leaves no layout behind and does not use up the single load: the valid file
    // below is still accepted.
    EXPECT_FALSE(page->initSceneJson("json/no-such-layout.json"));
    EXPECT_EQ(page->getSceneLayout(), nullptr);

    ASSERT_TRUE(page->initSceneJson("json/infoDialog.json"));
    KTLayerJson* layout = page->getSceneLayout();
    ASSERT_NE(layout, nullptr);
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    // The middle is taken in the layout's own space and converted, so the check holds whatever
    // anchor point or position the layout uses.
    const engine::Vec2 middle = layout->convertToWorldSpace(engine::Vec2(
        layout->getContentSize().width / 2.0f, layout->getContentSize().height / 2.0f));
    EXPECT_NEAR(middle.x, window.width / 2.0f, 0.01f);
    EXPECT_NEAR(middle.y, window.height / 2.0f, 0.01f);
    EXPECT_EQ(layout->getLocalZOrder(), PBase::kZLayout);
    EXPECT_LT(layout->getLocalZOrder(), page->getUiLayer()->getLocalZOrder());

    // The second call is refused even for the same file. The children are counted as well, because
    // the getter alone would not reveal an extra layout added beside the first.
    EXPECT_FALSE(page->initSceneJson("json/infoDialog.json"));
    EXPECT_EQ(page->getSceneLayout(), layout);
    int layouts = 0;
    for (engine::Node* child : page->getChildren())
        layouts += dynamic_cast<KTLayerJson*>(child) ? 1 : 0;
    EXPECT_EQ(layouts, 1);
}

// The menu's entries depend on the page and on the store the program was bought from.
TEST_F(PBaseEntry, PopupMenuEntriesByPageAndStore)
{
    struct Case {
        const char* name;
        int page;
        const char* store;
        const char* moreGames; // the bridge's answer to "more games enabled?"
        bool reset, rate, more;
    };
    const Case cases[] = {
        {"spa page", 3, "Google", "1", false, true, true},
        {"makeup page can reset", 4, "Google", "1", true, true, true},
        {"human dress-up can reset", 8, "Google", "1", true, true, true},
        {"no rating in the Huawei store", 6, "Huawei_InTouch", "1", true, false, true},
        {"no rating in the China Telecom store", 3, "China_Telecom", "1", false, false, true},
        {"more games switched off", 3, "Google", "0", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTUtils::resetBridge(); // the store name is asked once per run
        KTUtils::start();
        // Both answers are set after the bridge is reset and before show(), so this row's page
        // builds its menu from them and not from those of the row before.
        m_java->setAnswer(JavaAction::kStoreName, c.store);
        m_java->setAnswer(JavaAction::kMoreGameEnabled, c.moreGames);
        PBase* page = show(c.page);
        ASSERT_NE(page, nullptr);
        QNPopupMenu* menu = page->getPopupMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getMainButtonTag(), PBase::kTagMenu);
        for (int always : {PBase::kTagHome, PBase::kTagMusic, PBase::kTagCamera})
            EXPECT_NE(menu->getButtonByTag(always), nullptr) << always;
        // Each entry must be present exactly when the row says so; a surplus entry fails just like
        // a missing one.
        EXPECT_EQ(menu->getButtonByTag(PBase::kTagReset) != nullptr, c.reset);
        EXPECT_EQ(menu->getButtonByTag(PBase::kTagRate) != nullptr, c.rate);
        EXPECT_EQ(menu->getButtonByTag(PBase::kTagMoreGame) != nullptr, c.more);
    }
}

// The corner button opens and closes the menu; a touch elsewhere, or on an entry, closes it.
TEST_F(PBaseEntry, MenuOpensFromItsButtonAndClosesAfterAChoice)
{
    auto* page = showPage<3>();
    ASSERT_NE(page, nullptr);
    QNPopupMenu* menu = page->getPopupMenu();
    KTButton* main = menu->getButtonByTag(PBase::kTagMenu);
    ASSERT_NE(main, nullptr);
    const engine::Vec2 corner = centreOf(main);
    const engine::Rect visible = engine::Director::getInstance()->getVisibleRect();
    // Left of the middle and above it, as y grows upwards: the upper left corner.
    EXPECT_LT(corner.x, visible.getMidX());
    EXPECT_GT(corner.y, visible.getMidY());

    m_stage->tap(corner);
    m_stage->stepSeconds(0.5f);
    EXPECT_TRUE(menu->isOpened());
    m_stage->tap(corner);
    m_stage->stepSeconds(0.5f);
    EXPECT_FALSE(menu->isOpened());

    // Opened once more, as the second tap left it closed. The assertion matters: on a closed menu
    // the final check would pass without the entry having done anything.
    m_stage->tap(corner);
    m_stage->stepSeconds(0.5f);
    ASSERT_TRUE(menu->isOpened());
    KTButton* rate = menu->getButtonByTag(PBase::kTagRate);
    ASSERT_NE(rate, nullptr);
    // The centre is worked out now, with the menu open, so the tap goes to where the entry
    // currently is.
    m_stage->tap(centreOf(rate));
    m_stage->stepSeconds(0.5f);
    EXPECT_FALSE(menu->isOpened());
}

// The camera entry takes one snapshot per 2 s however often it is pressed.
TEST_F(PBaseEntry, CameraEntryIsThrottled)
{
    auto* page = showPage<3>();
    ASSERT_NE(page, nullptr);
    QNPopupMenu* menu = page->getPopupMenu();
    KTButton* camera = menu->getButtonByTag(PBase::kTagCamera);
    ASSERT_NE(camera, nullptr);
    QNSnapshotLayer* layer = page->getSnapshotLayer();

    // Presses the entry through the page's handler and tells whether a snapshot appeared. A
    // snapshot taken is closed again at once; left open, it would make the next press look
    // successful even if it was refused.
    auto pressCamera = [&] {
        page->onPopupMenuClick(camera, nullptr);
        const bool taken = layer->isVisible();
        if (taken) layer->onButtonClick(layer->getCloseButton(), nullptr);
        return taken;
    };
    EXPECT_TRUE(pressCamera());
    m_stage->stepSeconds(1.0f);
    EXPECT_FALSE(pressCamera());
    // 1.0 + 1.1 = 2.1 s after the first press, but only 1.1 s after the refused one. Success here
    // shows that a refused press does not start the waiting time again.
    m_stage->stepSeconds(1.1f);
    EXPECT_TRUE(pressCamera());
}

// The encouraging voice after a run of choices: its own on the spa page, a shared one on
// the makeup and dress-up pages, none elsewhere; the count starts again either way.
TEST_F(PBaseEntry, ChoiceVoiceByPage)
{
    const char* spaVoice = "Choose:choose_common_11";
    const char* sharedVoice = "Choose:choose_common_01";
    struct Case {
        int page;
        const char* voice; // null: none
    };
    const Case cases[] = {{3, spaVoice},    {4, sharedVoice}, {6, sharedVoice},
                          {8, sharedVoice}, {7, nullptr},     {9, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        PBase* page = show(c.page);
        ASSERT_NE(page, nullptr);
        // Silences voices from the row before, which would otherwise still count as playing.
        CommonSound::sound().stopAll();
        // Any count but 0 would do for the check below, which needs to see it go back to 0.
        page->setChooseCount(4);
        page->playChooseRandomSound();
        EXPECT_EQ(page->getChooseCount(), 0);
        // These compare pointers, not text, which works because the table holds the same two
        // variables. For a null voice both sides expect false, so neither may play.
        EXPECT_EQ(CommonSound::sound().isPlaying(spaVoice), c.voice == spaVoice);
        EXPECT_EQ(CommonSound::sound().isPlaying(sharedVoice), c.voice == sharedVoice);
    }
}

// A dragged node goes home over the given time; only then its z order comes back, the page
// takes touches again and the page hears of it.
TEST_F(PBaseEntry, RestoredNodeComesHomeThenThePageHearsOfIt)
{
    // Built by hand because showPage makes the numbered pages, while this test needs the subclass
    // that records the callback.
    engine::Scene* scene = PBase::createPageScene<RestorePage>(nullptr);
    ASSERT_NE(scene, nullptr);
    auto* page = dynamic_cast<RestorePage*>(scene->getChildren().front());
    ASSERT_NE(page, nullptr);
    m_stage->runScene(scene);
    KTSprite* tool = KTSprite::create("appIcon.png");
    ASSERT_NE(tool, nullptr);
    page->addChild(tool, 5);
    tool->setPosition(engine::Vec2(100.0f, 200.0f));
    tool->setScale(0.5f);
    // Saved with position (100, 200), scale 0.5 and z order 5. It has to happen before the changes
    // below, which stand for the drag.
    page->saveBaseNodeStatus(tool);

    tool->setPosition(engine::Vec2(300.0f, 600.0f));
    tool->setScale(2.0f);
    tool->setLocalZOrder(50);
    // Switched off so that the later check can show the restore switching it on again.
    page->setEnabled(false, true);

    page->restoreBaseNodeStatus(tool, 0.5f);
    // Half of the 0.5 s. The x position only has to lie between 100 and 300, so the test does not
    // depend on the exact curve of the movement.
    m_stage->stepSeconds(0.25f);
    EXPECT_GT(tool->getPosition().x, 100.0f);
    EXPECT_LT(tool->getPosition().x, 300.0f);
    EXPECT_EQ(tool->getLocalZOrder(), 50);
    EXPECT_FALSE(page->isEnabled());
    EXPECT_TRUE(page->m_restored.empty());

    // 0.25 + 0.35 = 0.6 s, safely past the end of the restore.
    m_stage->stepSeconds(0.35f);
    EXPECT_NEAR(tool->getPosition().x, 100.0f, 0.01f);
    EXPECT_NEAR(tool->getPosition().y, 200.0f, 0.01f);
    EXPECT_NEAR(tool->getScale(), 0.5f, 0.001f);
    EXPECT_EQ(tool->getLocalZOrder(), 5);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(page->m_restored, std::vector<engine::Node*>{tool});

    // With no time, all of it at once.
    tool->setPosition(engine::Vec2(10.0f, 10.0f));
    tool->setLocalZOrder(40);
    // No time passes before the checks, so everything must be done within the call. The status
    // saved at the start serves a second time: a restore does not use it up.
    page->restoreBaseNodeStatus(tool, 0.0f);
    EXPECT_NEAR(tool->getPosition().x, 100.0f, 0.01f);
    EXPECT_EQ(tool->getLocalZOrder(), 5);
    EXPECT_EQ(page->m_restored.size(), 2u);
}

} // namespace
} // namespace pbase_test
