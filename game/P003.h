#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/PBase.h"
#include "game/ToolMenu.h"

namespace engine {
class Node;
class ParticleSystem;
class Scene;
class Touch;
} // namespace engine

class FaceModel;
class KTHScrollLayer;
class KTLayerJson;
class KTSprite;
class KTTrackBar;

// The spa page (page 3): the princess's head fills the page, and a paged tool menu at the
// bottom offers one step of the treatment per page: shampoo, conditioner and the comb, soap
// and sponge, the steamer with flowers, the face mask, cucumber slices, washing the mask
// off, tweezers and eye-pouch cream, facial cream.
//
// A tool is a sprite of a page layout whose user string names its behaviour ("mode" or
// "mode:sub-mode"). Touching it picks it (it lifts out of the menu 0.2 s later, or at once
// when the finger leaves the menu upwards); while dragged it paints into the face model or
// runs its small simulation on the face; on release it flies back in 0.3 s. Shampoo and the
// conditioner work through the hand: tapping a bottle opens it and the hand rubs the hair,
// from the bottle or straight on the head (the draw layer). Pots (mask bowls, cream boxes,
// the pouch jar) hand their touches to their brush.
//
// The player moves on by scrolling the menu or with the next button; scrolling resets what
// belongs to the page left (foam, conditioner, mask, cucumbers), and the last page shows the
// arrow hint on the next button. Main thread only.
class P003 : public PBase {
public:
    static constexpr const char* kModelLayout = "json/spa_model.json";
    static constexpr const char* kPagePrefix = "json/spa";
    static constexpr int kPageCount = 9;
    static constexpr float kMenuHeight = ToolMenu::kMenuHeight;
    static constexpr const char* kHandFile = "03_spa/01_washHair/hand.png";
    static constexpr const char* kBottomBarFile = ToolMenu::kBottomBarFile;
    static constexpr const char* kArrowFile = ArrowHint::kCurveFile;
    static constexpr const char* kHintParticle = ArrowHint::kParticleFile;
    static constexpr int kTagTip = 100;
    static constexpr int kTagDragTimer = 999;
    static constexpr int kZModel = 1;
    static constexpr int kZMenu = 2;
    static constexpr int kZHand = 3;
    static constexpr int kZDrawLayer = 3;
    static constexpr int kZLifted = 1000; // added to a dragged tool's z order
    static constexpr float kDragDelaySec = 0.2f;
    static constexpr float kBackSec = 0.3f;
    static constexpr float kTipWaitSec = 5.0f;

    static engine::Scene* createScene(void* data);
    // Queues the head's layout and the nine tool pages on the preloader.
    static void asyncLoadSceneResource();
    // The page's layout file of tool page `page` (1 to 9).
    [[nodiscard]] static std::string pageFile(int page);

    [[nodiscard]] GameNumber getGameNumber() const override { return GameNumber::Spa; }

    // ---- engine and page hooks ----
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onRestoreBaseNodeComplete(engine::Node* node) override;
    void onSnapshotBefore() override;
    void onSnapshotAfter() override;

    // ---- tips ----
    // The hint animation on the current page's target (pages 1 to 9); unless `oldPage` is
    // -1 the running one stops first.
    void startTipAction(int page, int oldPage, float delaySec);
    void stopTipAction(int page);
    // Stops the tip of the current page.
    void commonCheck();

    // ---- the menu ----
    // Pages counted from 0.
    void onScrollPageChange(int page, int oldPage);

    // ---- what the tools call ----
    bool onScrollItemTouchAble(engine::Node* node, KTTouchEvent* event);
    bool onScrollItemWillMoveTo(engine::Node* node, KTTouchEvent* event);
    void onScrollItemTouchEnd(engine::Node* node, KTTouchEvent* event);
    void onScrollItemClick(engine::Node* node, KTTouchEvent* event);
    void onScrollItemDragActionTimer(engine::Node* node, engine::Touch* touch);
    bool onDrawLayerTouchAble(engine::Node* node, KTTouchEvent* event);
    bool onDrawLayerWillMoveTo(engine::Node* node, KTTouchEvent* event);
    void onDrawLayerTouchEnd(engine::Node* node, KTTouchEvent* event);
    void restoreShampoo();
    void restoreConditioner();

    // ---- state ----
    [[nodiscard]] FaceModel* getFaceModel() const { return m_faceModel; }
    [[nodiscard]] KTHScrollLayer* getScrollLayer() const { return m_scrollLayer; }
    [[nodiscard]] KTTrackBar* getTrackBar() const { return m_trackBar; }
    [[nodiscard]] KTSprite* getHand() const { return m_hand; }
    [[nodiscard]] bool isHandActive() const { return m_handActive; }
    [[nodiscard]] KTLayer* getDrawLayer() const { return m_drawLayer; }
    [[nodiscard]] KTSprite* getSelectedShampoo() const { return m_selectedShampoo; }
    [[nodiscard]] bool isConditionerOpen() const { return m_conditionerOpen; }
    [[nodiscard]] engine::Node* getTipTarget() const { return m_tipTarget; }
    [[nodiscard]] KTSprite* getSelectedCreamBox() const { return m_selectedCreamBox; }
    [[nodiscard]] const std::string& getFlowerKey() const { return m_flowerKey; }
    [[nodiscard]] const std::string& getMaskColorKey() const { return m_maskColorKey; }
    [[nodiscard]] bool isCukePlaced() const { return m_cukePlaced; }
    [[nodiscard]] int getSpaChooseCount() const { return m_spaChooseCount; }
    // The layout of tool page `page` (0 to 8), or null.
    [[nodiscard]] KTLayerJson* getPageLayout(int page) const;
    // A tool (or any node) of tool page `page` (0 to 8) by name, or null.
    [[nodiscard]] KTSprite* getPageSprite(int page, const std::string& name) const;
    // The shadow, draw point and particle of a tool; null when it has none.
    [[nodiscard]] engine::Node* getToolShadow(engine::Node* tool) const;
    [[nodiscard]] engine::Node* getToolDrawPoint(engine::Node* tool) const;
    [[nodiscard]] engine::ParticleSystem* getToolParticle(engine::Node* tool) const;
    // The moving hint on the next button, null before the menu first showed the last page.
    [[nodiscard]] engine::Node* getArrowHint() const { return m_arrowHint.getNode(); }

    // True until the page has been entered once in this run.
    static bool s_isFirstRun;

protected:
    friend class PBase;
    P003() = default;
    ~P003() override;

private:
    // A tool of the menu: its user string is "mode" or "mode:sub-mode" (a pot hands its
    // touches to its brush).
    struct Tool : ToolParts::ToolRecord {
        std::string mode;
        std::string subMode;
    };

    // set-up
    [[nodiscard]] bool initFaceModel();
    void initScrollMenu();
    void initDrawLayer();
    void initToolPage(int page, KTLayerJson* layout);
    Tool* addTool(int page, KTLayerJson* layout, const std::string& name, const char* shadow,
                  const engine::Vec2* draw, const char* particle, const engine::Vec2& particleAt);
    void addClickTool(int page, KTLayerJson* layout, const std::string& name);
    void addPot(int page, KTLayerJson* layout, const std::string& name, const std::string& brush,
                const char* shadow);
    void followTool(KTLayerJson* layout, const char* follower, engine::Node* tool, bool scale,
                    bool rotation);
    [[nodiscard]] Tool* findTool(engine::Node* node) { return ToolParts::findTool(m_tools, node); }
    [[nodiscard]] const Tool* findTool(engine::Node* node) const
    {
        return const_cast<P003*>(this)->findTool(node);
    }

    // picking, dragging, ending
    void pickShampoo(Tool& tool, KTTouchEvent* event);
    void pickConditioner(Tool& tool, KTTouchEvent* event);
    void pickCreamBrush(Tool& tool);
    void activateHand(const std::string& userString, engine::Touch* touch);
    void deactivateHand();
    void moveHandTo(engine::Touch* touch);
    void showComb(bool shown);
    void runActionMoveAndRotate(engine::Node* node);
    void countChoice();
    void setSpriteBrush(Tool& tool);
    void setSpriteEffect(Tool& tool);
    void resetSpriteEffect(Tool& tool);
    void dealSpriteEvent(Tool& tool, engine::Touch* touch);
    void dealMaskBrush(Tool& tool);
    void dealSponge(Tool& tool, engine::Touch* touch);
    void playSpriteSound(Tool& tool);
    void checkCukeInFace(Tool& tool, int eye);
    void cukeFalling(int eye);
    void dropCukeTool(Tool& tool);
    void endDrag(Tool& tool, KTTouchEvent* event);
    [[nodiscard]] bool isOnFace(Tool& tool) const;
    [[nodiscard]] engine::Vec2 drawPointWorld(const Tool& tool) const;
    void setSuffix(KTSprite* sprite, const char* suffix);
    void holdTouch(engine::Touch* touch) { ToolParts::holdTouch(m_heldTouch, touch); }

    // pots
    bool onPotTouchAble(engine::Node* pot, KTTouchEvent* event);
    void onPotTouchMoved(engine::Node* pot, KTTouchEvent* event);
    void onPotTouchEnd(engine::Node* pot, KTTouchEvent* event);
    void loadMaskBrush(KTSprite* brush);

    // tips and pages
    [[nodiscard]] engine::Node* tipTargetFor(int page);
    // The petal layer of flower `key` ("1" gives "flower001").
    [[nodiscard]] static std::string flowerLayerName(const std::string& key);
    void chooseFlower(Tool& tool);
    void onBasinClick();
    void updateArrowHint(int page);
    void setPageContentVisible(bool visible);

    FaceModel* m_faceModel = nullptr; // child at z 1
    KTLayer* m_menuLayer = nullptr;   // "scroll_menu_layer", child at z 2
    KTHScrollLayer* m_scrollLayer = nullptr;
    KTTrackBar* m_trackBar = nullptr;
    std::vector<KTLayerJson*> m_pages; // the items' layouts, owned by the scroll layer
    std::vector<Tool> m_tools;
    KTSprite* m_hand = nullptr; // child at z 3
    bool m_handActive = false;
    KTLayer* m_drawLayer = nullptr; // child at z 3
    KTSprite* m_selectedShampoo = nullptr;
    bool m_conditionerOpen = false;
    engine::Node* m_tipTarget = nullptr;
    engine::ParticleSystem* m_soapStar = nullptr;
    KTSprite* m_soap = nullptr;
    KTSprite* m_steamer = nullptr;
    KTSprite* m_kelp = nullptr;
    KTSprite* m_maskSponge = nullptr; // "sponge_01" on page 7
    KTSprite* m_basin = nullptr;
    KTSprite* m_tweezersOpen = nullptr;
    KTSprite* m_tweezersClose = nullptr;
    KTSprite* m_selectedCreamBox = nullptr;
    std::string m_flowerKey;
    bool m_steamerUsed = false;
    std::string m_maskColorKey;
    bool m_cukePlaced = false;
    int m_spaChooseCount = 0;
    ArrowHint m_arrowHint;                 // "node1", child of the next button
    int m_currentPage = 0;                 // 0 to 8
    engine::Touch* m_heldTouch = nullptr;  // the touch of the picked tool (retained)
};
