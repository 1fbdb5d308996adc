#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/GameFlags.h"
#include "game/PBase.h"

namespace engine {
class FiniteTimeAction;
class Node;
class Scene;
} // namespace engine

class KTButton;
class KTSprite;

// The magic room (page 7): the mermaid brews the magic water that turns her into a human.
//
// Each visit draws one of six recipes, never the one of the visit before. The recipe column
// at the top shows its three ingredients, one flower and two potions, which the player drags
// into the pot in any order, one at a time; anything not in the recipe flies back. Then the
// wand is dragged to the fire, which lights it; the spoon comes in and is dragged into the
// pot to stir; the dish brings the bottle, and the spoon dragged to it fills it. The recipe's
// number becomes the magic water. From the second brew in the life of the program on, a
// skip button leaves at once with the water of the recipe drawn.
//
// Steps: collecting (addedCount 0 to 2) -> fire -> stirring -> bottling -> done (the next
// button shows). Main thread only.
class P007 : public PBase {
public:
    static constexpr const char* kSceneLayout = "json/mgRoom001.json";
    static constexpr const char* kArrowFile = "08_ui/08_magicRoom/arrow.png";
    static constexpr const char* kPouredPotionFile = "09_mgRoom/14_mgwater/bottlemgwater001.png";
    static constexpr const char* kFirstBrewKey = "isMermaidFirstMakeMG";
    static constexpr int kRecipeCount = 6;
    static constexpr int kFlowerCount = 3;
    static constexpr int kPotionCount = 6;
    static constexpr float kPotRadius = 120.0f;        // an ingredient or the spoon over the pot
    static constexpr float kSpoonAwayRadius = 80.0f;   // the spoon has left the pot
    static constexpr float kWandFireDistance = 160.0f; // the wand's tip at the fire
    static constexpr float kBackSec = 0.3f;
    static constexpr int kZArrow = 2;
    static constexpr int kZDraggedCopy = 500;
    static constexpr int kZSkip = 1000;

    static engine::Scene* createScene(void* data);
    // Queues the room's layout on the preloader.
    static void asyncLoadSceneResource();

    [[nodiscard]] GameNumber getGameNumber() const override { return GameNumber::MagicRoom; }

    // ---- engine and page hooks ----
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onRestoreBaseNodeComplete(engine::Node* node) override;
    void onSnapshotBefore() override;

    // ---- the recipes ----
    // The six recipe texts, "m1:f1,p1,p4" ... in their order.
    [[nodiscard]] static const std::vector<std::string>& recipeTexts();
    // "m4" gives "04"; "f2" gives "02": the name with its first letter replaced by "0".
    [[nodiscard]] static std::string numberOfName(const std::string& name);

    // ---- the hint arrow ----
    // The hint loop for the next ingredient: the need point, then the pot, for ever.
    void startTipLoop();
    void hideTipArrow();
    // Where the hint points for the next ingredient, in the arrow's parent space;
    // (-100, -100) when none is left.
    [[nodiscard]] engine::Vec2 needPoint() const;
    [[nodiscard]] engine::Vec2 potPoint() const;

    // ---- state ----
    [[nodiscard]] int getRecipeIndex() const { return m_recipeIndex; }
    [[nodiscard]] const std::string& getMixture() const { return m_mixture; }
    [[nodiscard]] const std::string& getIngredients() const { return m_ingredients; }
    [[nodiscard]] std::string getMagicWaterNumber() const { return numberOfName(m_mixture); }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] int getAddedCount() const { return m_addedCount; }
    [[nodiscard]] bool isDroppedInPot() const { return m_droppedInPot; }
    [[nodiscard]] bool isSpoonInPot() const { return m_spoonInPot; }
    [[nodiscard]] bool isSpoonAtBottle() const { return m_spoonAtBottle; }
    [[nodiscard]] bool isStirred() const { return m_stirred; }
    [[nodiscard]] bool isBottled() const { return m_bottled; }
    [[nodiscard]] KTSprite* getTipArrow() const { return m_tipArrow; }
    // The draggable copy of the spoon (the layout's spoon is its user object).
    [[nodiscard]] KTSprite* getSpoon() const { return m_spoon; }
    [[nodiscard]] KTSprite* getLayoutSpoon() const { return m_layoutSpoon; }
    [[nodiscard]] KTSprite* getDish() const { return m_dish; }
    [[nodiscard]] KTSprite* getResultBottle() const { return m_resultBottle; }
    [[nodiscard]] KTSprite* getWand() const { return m_wand; }
    [[nodiscard]] KTButton* getSkipButton() const { return m_skipButton; }
    // A node of the room's layout by name, or null.
    [[nodiscard]] engine::Node* getLayoutNode(const std::string& name) const;
    [[nodiscard]] KTSprite* getLayoutSprite(const std::string& name) const;
    // "f1".."f3", "p1".."p6": the ingredient's node, or null.
    [[nodiscard]] KTSprite* getIngredient(const std::string& name) const;

    // Index of the recipe drawn last in this run, -1 before the first.
    static int s_prevMagicCombo;

protected:
    friend class PBase;
    P007() = default;
    ~P007() override;

private:
    // set-up
    void initMagicCombo();
    void initMagicMeterial();
    void initIngredient(KTSprite* node, const std::string& name);
    void initTipArrow();
    void initSpoon();
    void initDish();
    void initSkipButton();
    void onSkip();

    // the hint arrow
    [[nodiscard]] engine::FiniteTimeAction* tipAt(const engine::Vec2& point, float waitAfterSec);

    // ingredients
    bool onIngredientTouchAble(engine::Node* node, KTTouchEvent* event);
    bool onIngredientWillMoveTo(engine::Node* node, KTTouchEvent* event);
    void onIngredientTouchEnded(engine::Node* node, KTTouchEvent* event);
    void returnIngredient(KTSprite* node, bool tapped);
    void acceptIngredient(KTSprite* node);
    void addFlower(KTSprite* node, KTSprite* copy);
    float addPotion(KTSprite* node, KTSprite* copy);
    void markPromptSlot(const std::string& name);
    [[nodiscard]] bool isOverPot(engine::Node* node, float radius, const engine::Vec2& shift) const;
    [[nodiscard]] bool isIngredient(engine::Node* node) const;

    // the fire
    void makeFire();
    bool onWandTouchAble(engine::Node* node, KTTouchEvent* event);
    bool onWandWillMoveTo(engine::Node* node, KTTouchEvent* event);
    void onWandTouchEnded(engine::Node* node, KTTouchEvent* event);
    [[nodiscard]] bool isWandAtFire() const;
    void lightFire();

    // the spoon and the dish
    void moveInSpoon();
    void bobForEver(KTSprite* node, float waitSec);
    bool onSpoonTouchAble(engine::Node* node, KTTouchEvent* event);
    bool onSpoonWillMoveTo(engine::Node* node, KTTouchEvent* event);
    void onSpoonTouchEnded(engine::Node* node, KTTouchEvent* event);
    void showDraggedSpoon();
    void stir();
    void bottle();
    void finishBottle();
    void moveInDish();

    std::vector<std::string> m_recipes;
    int m_recipeIndex = -1;
    std::string m_mixture;     // "m1" .. "m6"
    std::string m_ingredients; // "f1,p1,p4"
    bool m_droppedInPot = false;
    bool m_busy = false;
    int m_addedCount = 0;
    KTSprite* m_promptColumn = nullptr;
    KTSprite* m_pot = nullptr;
    KTSprite* m_tipArrow = nullptr;    // child of the page at z 2
    KTSprite* m_spoon = nullptr;       // child of the page
    KTSprite* m_layoutSpoon = nullptr; // follows m_spoon
    bool m_spoonInPot = false;
    bool m_spoonAtBottle = false;
    bool m_stirred = false;
    bool m_bottled = false;
    KTSprite* m_dish = nullptr;
    KTSprite* m_resultBottle = nullptr;
    KTSprite* m_wand = nullptr;
    KTButton* m_skipButton = nullptr; // child of the control layer, or null
};
