#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/dressup/DressupFrame.h"

namespace engine {
class Node;
class ParticleSystem;
class Scene;
} // namespace engine

class KTSprite;

// The human dress-up page (page 8). It opens in the transformation: the mermaid stands in her
// mermaid outfit beside the bottle of the magic water brewed in the magic room; dragging the
// bottle to her (or pressing the magic button) pours it, trails of sparkles fly to her along
// the curves of "bezier/dressup.plist", and she turns into a human, once per visit. Then the
// menu slides in and the human is dressed on the dress-up frame: hair, tiara, short dress,
// long dress (the two exclude each other), shoes, necklace, earrings, bracelet, prop. The
// popup menu offers its reset only after the transformation.
//
// Phase 1 (transformation) from construction until the change of body, phase 2 (dress-up)
// afterwards; every visit starts in phase 1 wearing short dress "01". Main thread only.
class P008 : public DressupFrame {
public:
    enum ScrollType : int {
        ScrollHair = 0,
        ScrollTiara,
        ScrollShortDress,
        ScrollLongDress,
        ScrollShoes,
        ScrollNecklace,
        ScrollEarings,
        ScrollBracelet,
        ScrollProp,
        ScrollCount,
    };

    static constexpr const char* kModelLayout = "json/dressup_modle.json";
    static constexpr const char* kBackground = "07_bg/bg_dressUp_people.png";
    static constexpr const char* kMenuPrefix = "json/dressup";
    static constexpr const char* kMagicLayout = "json/dressup_magic.json";
    static constexpr const char* kCurveFile = "bezier/dressup.plist";
    static constexpr const char* kPhotoButtonName = "photograph";
    static constexpr int kTagBob = 1111;
    static constexpr int kZBottle = 3;
    static constexpr int kZMagicControls = 4;
    static constexpr int kZTrail = 2;
    static constexpr int kTrailCount = 3;
    static constexpr float kMenuDrop = 200.0f;

    static engine::Scene* createScene(void* data);
    // Queues the character layout on the preloader.
    static void asyncLoadSceneResource();

    [[nodiscard]] GameNumber getGameNumber() const override { return GameNumber::DressHuman; }

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onRestoreBaseNodeComplete(engine::Node* node) override;
    void onSnapshotBefore() override;
    void onSnapshotAfter() override;
    void onSnapshotClosed() override;
    void resetGame() override;
    // Phase 1: the mermaid beside the bottle; phase 2: the human, dressed.
    void initDressScene() override;

    // The phase with its dressing and the face over its body.
    void showScene(int phase);
    // The transformation; it runs once per page.
    void playMagic();
    // The category menu slides in, the next and back buttons show.
    void moveScrollMenuIn();

    // ---- the choice operations (item number "01" ... "50") ----
    void doChangeHair(const std::string& number) { chooseItem(ScrollHair, number); }
    void doChangeTiara(const std::string& number) { chooseItem(ScrollTiara, number); }
    void doChangeShortDress(const std::string& number) { chooseItem(ScrollShortDress, number); }
    void doChangeLongDress(const std::string& number) { chooseItem(ScrollLongDress, number); }
    void doChangeShoes(const std::string& number) { chooseItem(ScrollShoes, number); }
    void doChangeNecklace(const std::string& number) { chooseItem(ScrollNecklace, number); }
    void doChangeEarings(const std::string& number) { chooseItem(ScrollEarings, number); }
    void doChangeBracelet(const std::string& number) { chooseItem(ScrollBracelet, number); }
    void doChangeProp(const std::string& number) { chooseItem(ScrollProp, number); }

    // ---- state ----
    [[nodiscard]] int getScenePhase() const { return m_scenePhase; }
    [[nodiscard]] KTSprite* getPotion() const { return m_potion; }
    [[nodiscard]] KTSprite* getDisc() const { return m_disc; }
    [[nodiscard]] KTSprite* getMagicBar() const { return m_magicBar; }
    [[nodiscard]] KTSprite* getMagicButton() const { return m_magicButton; }
    [[nodiscard]] const engine::Rect& getDropRect() const { return m_dropRect; }
    [[nodiscard]] bool isInDropRect() const { return m_inDropRect; }
    [[nodiscard]] bool isMagicDone() const { return m_magicDone; }
    [[nodiscard]] engine::ParticleSystem* getPotionStars() const { return m_potionStars; }
    // The nodes flying along the curves, in curve order (children of the page).
    [[nodiscard]] const std::vector<engine::Node*>& getTrails() const { return m_trails; }
    // The particle file the pouring uses for the current magic water.
    [[nodiscard]] static std::string pourParticleFile();

    // The page's first entry in the run is still to come.
    static bool s_isFirstRun;
    // Each strip's first opening in the run is still to come.
    static std::array<bool, ScrollCount> s_isScrollFirstRun;
    // Both back to the start of a run.
    static void resetRunFlags();

protected:
    friend class PBase;
    P008() = default;

    [[nodiscard]] const std::vector<Category>& getCategories() const override;
    [[nodiscard]] const char* getBackgroundFile() const override { return kBackground; }
    [[nodiscard]] const char* getMenuPrefix() const override { return kMenuPrefix; }
    [[nodiscard]] const char* getPhotoButton() const override { return kPhotoButtonName; }
    void clearOutfit() override;
    void applyItem(const Category& category, const std::string& number) override;
    [[nodiscard]] bool isFirstOpening(int type) const override;
    void clearFirstOpening(int type) override;

private:
    // phase 1
    void initMagicScene();
    void dressMermaid();
    KTSprite* copyToPage(const char* name);
    void initPotion();
    void initMagicControls();
    bool onPotionTouchAble(engine::Node* node, KTTouchEvent* event);
    bool onPotionWillMoveTo(engine::Node* node, KTTouchEvent* event);
    void onPotionTouchEnded(engine::Node* node, KTTouchEvent* event);
    // the transformation's steps
    void pourPotion();
    void startPourParticle();
    void flyTrails();
    void changeBody();
    void finishMagic();
    void rebuildPopupMenu();
    // phase 2
    void dressHuman();
    void setMagicControlsVisible(bool visible);

    int m_scenePhase = 1;
    KTSprite* m_potion = nullptr;      // child of the page at z 3
    KTSprite* m_disc = nullptr;        // child of the page at z 3
    KTSprite* m_magicBar = nullptr;    // child of the page at z 4
    KTSprite* m_magicButton = nullptr; // child of the page at z 4
    engine::Rect m_dropRect;
    engine::Vec2 m_pourPoint;
    bool m_inDropRect = false;
    bool m_magicDone = false;
    engine::ParticleSystem* m_potionStars = nullptr;
    std::vector<engine::Node*> m_trails;
    bool m_magicControlsHiddenForPhoto = false;
    bool m_magicControlsGone = false; // moved off by the transformation
};
