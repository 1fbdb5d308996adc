#pragma once

#include "framework/touch/KTLayer.h"

namespace engine {
class Ref;
} // namespace engine

// The debug build's page menu: a text entry per page number (1 to 12) that goes straight
// to that page, "Effects" (the debug page of the effect sprites and the 3D sprite) and
// "Back", shown in a modal dialog over the running scene. Reached only with
// DEBUG_SHOW_TEST_MENU. Entries, with W x H the window and b = (H + 280) / 2:
//   "Test Menu"       (W / 2, b + 100)
//   page i            (105 + (W - 630) / 2 + ((i - 1) mod 3) x 210, b - ((i - 1) div 3) x 70)
//   "Effects"         the place page 13 would have
//   "Back"            (W / 2, the "Effects" entry's y - 100)
class TestGameMenu : public KTLayer {
public:
    static constexpr int kFirstPage = 1;
    static constexpr int kLastPage = 12; // one past the pages: shows an unknown number
    static constexpr int kDialogAnimation = 2;

    static TestGameMenu* create();
    // A new menu in a modal dialog on the running scene, opening; nothing without a scene.
    static void show();

    bool init() override;

    // Goes to page `number` when a page is registered for it.
    void onMenuItemClick(engine::Ref* sender, int number);
    // Goes to the effects debug page.
    void onMenuItemEffectsClick(engine::Ref* sender);
    // Closes the dialog the menu sits in.
    void onMenuItemBackClick(engine::Ref* sender);

protected:
    TestGameMenu() = default;
    ~TestGameMenu() override = default;
};
