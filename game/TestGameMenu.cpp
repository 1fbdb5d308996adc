/*
 * Lays out a grid of text entries and turns a touch on one into a page change or into closing the
 * dialog. show is the way in: it makes the menu, wraps it in a modal dialog and opens that on the
 * running scene. The grid is built in one pass by init and nothing about it is stored in members,
 * so the handlers work from the page number captured with each entry.
 */
#include "game/TestGameMenu.h"

#include <new>
#include <vector>

#include "app/Loading.h"
#include "app/PLoader.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemFont.h"
#include "engine/scene/Scene.h"
#include "game/Common.h"
#include "game/EffectsTestPage.h"
#include "widgets/QNModalDialog.h"

namespace {

constexpr float kTitleFontSize = 28.0f;
constexpr float kTitleAbove = 100.0f; // the title above the first row
constexpr float kBaseOffset = 280.0f; // b = (H + 280) / 2
constexpr int kColumns = 3;
constexpr float kColumnWidth = 210.0f;
constexpr float kRowHeight = 70.0f;
constexpr float kFirstColumnX = 105.0f; // from the left of the three columns (630 wide)
constexpr float kBackBelow = 100.0f;    // "Back" below the last page entry

} // namespace

// ---------------------------------------------------------------------------------------------
TestGameMenu* TestGameMenu::create()
{
    // With nothrow a failed allocation gives null, which the checks below handle, instead of an
    // exception.
    auto* menu = new (std::nothrow) TestGameMenu();
    if (menu && menu->init()) {
        menu->autorelease();
        return menu;
    }
    // Drops the reference that came with new, which frees a menu whose init failed.
    if (menu) menu->release();
    return nullptr;
}

void TestGameMenu::show()
{
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    // A failure at one step passes null to the next, so the single test of the dialog covers all
    // of them. A menu left without a dialog is freed by the autorelease pool.
    TestGameMenu* menu = running ? create() : nullptr;
    QNModalDialog* dialog = menu ? QNModalDialog::create(menu, true) : nullptr;
    if (!dialog) {
        engine::logDebug("TestGameMenu::show", "no running scene or no dialog");
        return;
    }
    running->addChild(dialog);
    dialog->show(kDialogAnimation);
}

bool TestGameMenu::init()
{
    if (!KTLayer::init()) return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // For a window 768 high the first row stands at (768 + 280) / 2 = 524.
    const float base = (win.height + kBaseOffset) / 2.0f;

    // The title is optional: without it the menu still opens.
    if (engine::Label* title =
            engine::Label::createWithSystemFont("Test Menu", "sans-serif", kTitleFontSize)) {
        title->setPosition(engine::Vec2(win.width / 2.0f, base + kTitleAbove));
        addChild(title);
    }

    std::vector<engine::MenuItem*> items;
    // Starts at the first row so that "Back" has a place even if no entry could be made.
    float lastY = base;
    // The pages, then the effects page in the next place of the grid.
    for (int number = kFirstPage; number <= kLastPage + 1; ++number) {
        // Numbers start at 1, hence the subtraction: page 5 falls in column 1, row 1, and the
        // effects entry, as 13, in column 0, row 4.
        const int column = (number - 1) % kColumns;
        const int row = (number - 1) / kColumns;
        auto* item = number <= kLastPage
                         ? engine::MenuItemFont::create(Common::getGameName(number),
                                                        [this, number](engine::Ref* sender) {
                                                            onMenuItemClick(sender, number);
                                                        })
                         : engine::MenuItemFont::create("Effects", [this](engine::Ref* sender) {
                               onMenuItemEffectsClick(sender);
                           });
        // A skipped entry leaves a gap, since places follow from the number and not from how many
        // entries exist.
        if (!item) continue;
        lastY = base - static_cast<float>(row) * kRowHeight;
        // In a window 1024 wide the columns stand at 302, 512 and 722, so the block of three is
        // centred.
        item->setPosition(engine::Vec2(
            kFirstColumnX + (win.width - kColumns * kColumnWidth) / 2.0f + column * kColumnWidth,
            lastY));
        items.push_back(item);
    }
    auto* back = engine::MenuItemFont::create(
        "Back", [this](engine::Ref* sender) { onMenuItemBackClick(sender); });
    if (back) {
        // With a first row at 524 the effects entry stands at 244 and "Back" at 144.
        back->setPosition(engine::Vec2(win.width / 2.0f, lastY - kBackBelow));
        items.push_back(back);
    }

    engine::Menu* menu = engine::Menu::createWithArray(items);
    // Returning false makes create release the half-built menu and show give up with a log line.
    if (!menu) return false;
    // Entries are placed relative to the menu, so it must sit at zero for the window coordinates
    // above to hold.
    menu->setPosition(engine::Vec2::ZERO);
    addChild(menu);
    return true;
}

// ---------------------------------------------------------------------------------------------
void TestGameMenu::onMenuItemClick(engine::Ref* /*sender*/, int number)
{
    // Returns before any scene change, so the dialog stays open.
    if (!PLoader::getLoader(number)) return; // 12 and any page not built in
    Loading::gotoScene(static_cast<GameNumber>(number), nullptr);
}

void TestGameMenu::onMenuItemEffectsClick(engine::Ref* /*sender*/)
{
    Loading::gotoScene(static_cast<GameNumber>(EffectsTestPage::kPageNumber), nullptr);
}

void TestGameMenu::onMenuItemBackClick(engine::Ref* /*sender*/)
{
    // Climbs the parents until a dialog is found, so the menu need not be its direct child.
    // Without a dialog above it, nothing happens.
    for (engine::Node* node = getParent(); node; node = node->getParent()) {
        if (auto* dialog = dynamic_cast<QNModalDialog*>(node)) {
            dialog->close(-1);
            return;
        }
    }
}
