#include <string>

#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemLabel.h"
#include "game/TestGameMenu.h"
#include "tests/game/PBaseTestFixture.h"
#include "widgets/QNModalDialog.h"

namespace pbase_test {
namespace {

// The debug build's page menu (reached from the welcome page's parents' button).
class P001DebugMenu : public PBaseFixture {
protected:
    // Opens the menu on the running scene and waits for its opening animation.
    void openMenu()
    {
        TestGameMenu::show();
        m_stage->stepSeconds(1.0f);
        for (engine::Node* child :
             engine::Director::getInstance()->getRunningScene()->getChildren()) {
            if (auto* dialog = dynamic_cast<QNModalDialog*>(child)) m_dialog = dialog;
        }
        ASSERT_NE(m_dialog, nullptr);
        for (engine::Node* child : m_dialog->getChildren()) {
            if (auto* menu = dynamic_cast<TestGameMenu*>(child)) m_menu = menu;
        }
        ASSERT_NE(m_menu, nullptr);
    }

    // The menu entry with that text, or null.
    engine::MenuItemLabel* entry(const std::string& text) const
    {
        for (engine::Node* child : m_menu->getChildren()) {
            auto* menu = dynamic_cast<engine::Menu*>(child);
            if (!menu) continue;
            for (engine::Node* item : menu->getChildren()) {
                auto* label = dynamic_cast<engine::MenuItemLabel*>(item);
                if (label && label->getString() == text) return label;
            }
        }
        return nullptr;
    }

    QNModalDialog* m_dialog = nullptr;
    TestGameMenu* m_menu = nullptr;
};

// An entry goes to its page; the entry of a number without a page ("P012") does nothing.
TEST_F(P001DebugMenu, EntriesGoToRegisteredPagesOnly)
{
    struct Case {
        const char* text;
        int to; // 0: no page change
    };
    const Case cases[] = {{"Home", 1}, {"Spa", 3}, {"Menu", 11}, {"P012", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_stage->runScene(engine::Scene::create());
        m_dialog = nullptr;
        m_menu = nullptr;
        openMenu();
        engine::MenuItemLabel* item = entry(c.text);
        ASSERT_NE(item, nullptr);
        m_built.clear();
        m_stage->clearLog();
        m_stage->tap(centreOf(item));
        if (c.to == 0) {
            EXPECT_TRUE(m_built.empty());
            EXPECT_FALSE(m_stage->logContains("no page registered"));
        } else {
            ASSERT_EQ(m_built.size(), 1u);
            EXPECT_EQ(m_built[0].number, c.to);
        }
        m_stage->stepSeconds(1.0f); // past the fade to the page
    }
}

// "Back" closes the dialog and takes it off the scene.
TEST_F(P001DebugMenu, BackClosesTheMenu)
{
    openMenu();
    engine::MenuItemLabel* back = entry("Back");
    ASSERT_NE(back, nullptr);
    m_dialog->retain();
    m_stage->tap(centreOf(back));
    m_stage->stepSeconds(1.0f);
    EXPECT_FALSE(m_dialog->isShowing());
    EXPECT_EQ(m_dialog->getParent(), nullptr);
    EXPECT_TRUE(m_built.empty());
    m_dialog->release();
}

} // namespace
} // namespace pbase_test
