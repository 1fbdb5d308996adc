#pragma once

#include <array>
#include <map>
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
class KTVScrollLayer;

// The makeup page (page 4): the princess's face above a paged tool menu of nine pages
// (foundation and powder; eyes and brows; eye shadow and eyeliner; mascara; matte blusher;
// shimmer blusher; matte lipstick; shimmer lipstick; stickers and hair), and a side list of
// thumbnails at the right edge to choose colours, stickers, eyes and hair.
//
// A tool is a sprite of a page layout whose user string names its behaviour ("mode" or
// "mode:sub:sub"). Touching it picks it (it lifts 0.2 s later, or at once when the finger
// leaves the menu upwards); dragged over the face it paints into the face model's makeup
// layers with "pen/solid_32.png"; on release it flies back. The tool last used can also
// paint by touching the face directly (the draw layer). Every page has a cotton pad that
// wipes that page's makeup off; boxes ("_close"/"_open" pairs) and bottles are pots that
// hand their touches to their tool and open or close on a tap.
//
// The painted layers stay in g_makeUpVector, the chosen eye and hair in g_flagEye and
// g_flagHair, for the dress-up and show pages. Main thread only.
class P004 : public PBase {
public:
    enum ScrollThumbType : int {
        ThumbEye = 0,
        ThumbEyebrow = 1,
        ThumbEyeLiner = 2,
        ThumbEyeShadow = 3,
        ThumbMascara = 4,
        ThumbPaste = 5,
        ThumbHair = 6,
        ThumbCount = 7,
    };

    static constexpr const char* kModelLayout = "json/makeup_model.json";
    static constexpr const char* kPagePrefix = "json/makeup";
    static constexpr int kPageCount = 9;
    static constexpr const char* kPen = "pen/solid_32.png";
    static constexpr const char* kSideBarFile = "base/sideBar.png";
    static constexpr int kTagTip = 100;
    static constexpr int kTagDragTimer = 999;
    static constexpr int kZModel = 1;
    static constexpr int kZThumbs = 2;
    static constexpr int kZMenu = 3;
    static constexpr int kZDrawLayer = 4;
    static constexpr int kZLifted = 1000; // added to a dragged tool's z order
    static constexpr float kDragDelaySec = 0.2f;
    static constexpr float kBackSec = 0.3f;
    static constexpr float kTipWaitSec = 5.0f;
    static constexpr int kMaxThumbs = 50;

    static engine::Scene* createScene(void* data);
    // Queues the face's layout and the nine tool pages on the preloader.
    static void asyncLoadSceneResource();

    [[nodiscard]] GameNumber getGameNumber() const override { return GameNumber::Makeup; }

    // ---- engine and page hooks ----
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onRestoreBaseNodeComplete(engine::Node* node) override;
    void onSnapshotBefore() override;
    void onSnapshotAfter() override;
    // No makeup, the first eyes and the model's own hair; the first menu page.
    void resetGame() override;

    // ---- tips ----
    void startTipAction(int page, int oldPage, float delaySec);
    void stopTipAction(int page);
    void commonCheck();

    // ---- the menu ----
    void onScrollPageChange(int page, int oldPage); // pages counted from 0

    // ---- what the tools, pots, thumbnails and the draw layer call ----
    bool onScrollItemTouchAble(engine::Node* node, KTTouchEvent* event);
    bool onScrollItemWillMoveTo(engine::Node* node, KTTouchEvent* event);
    void onScrollItemTouchEnd(engine::Node* node, KTTouchEvent* event);
    void onScrollItemClick(engine::Node* node, KTTouchEvent* event);
    void onScrollItemDragActionTimer(engine::Node* node, engine::Touch* touch);
    bool onDrawLayerTouchAble(engine::Node* node, KTTouchEvent* event);
    bool onDrawLayerWillMoveTo(engine::Node* node, KTTouchEvent* event);
    void onDrawLayerTouchEnd(engine::Node* node, KTTouchEvent* event);
    void onThumbClick(ScrollThumbType type, engine::Node* item);

    // ---- thumbnail lists ----
    // Shows list `type` for `tool` (hiding another one and closing its tool's box).
    void refreshScrollThumb(ScrollThumbType type, engine::Node* tool);
    void hideScrollThumb();
    [[nodiscard]] bool isScrollThumbVisible() const;
    // Closes the box that belongs to the tool's mode.
    void refreshPrevBox(engine::Node* tool);
    void setCurDrawNode(engine::Node* tool);

    // ---- choices ----
    void doChangeEye(const std::string& key);
    void doChangeEyebrow(const std::string& key, engine::Node* tool);
    void doChangeEyeLiner(const std::string& key, engine::Node* tool);
    void doChangeEyeShadow(const std::string& key, engine::Node* tool);
    void doChangeMascara(const std::string& key, engine::Node* tool);
    void doChangePaste(const std::string& key, engine::Node* tool);
    void doChangeHair(const std::string& key);

    // ---- state ----
    [[nodiscard]] FaceModel* getFaceModel() const { return m_faceModel; }
    [[nodiscard]] KTHScrollLayer* getScrollLayer() const { return m_menu.getScrollLayer(); }
    [[nodiscard]] KTTrackBar* getTrackBar() const { return m_menu.getTrackBar(); }
    [[nodiscard]] KTLayer* getDrawLayer() const { return m_drawLayer; }
    [[nodiscard]] KTLayer* getThumbLayer() const { return m_thumbLayer; }
    [[nodiscard]] KTVScrollLayer* getThumbList(ScrollThumbType type) const;
    [[nodiscard]] KTVScrollLayer* getShownThumbList() const { return m_shownThumbs; }
    [[nodiscard]] engine::Node* getCurDrawNode() const { return m_curDrawNode; }
    [[nodiscard]] engine::Node* getTipTarget() const { return m_tipTarget; }
    [[nodiscard]] engine::Node* getArrowHint() const { return m_arrowHint.getNode(); }
    [[nodiscard]] int getCurrentPage() const { return m_currentPage; }
    [[nodiscard]] const std::string& getEyeKey() const { return m_eyeKey; }
    [[nodiscard]] const std::string& getEyebrowKey() const { return m_eyebrowKey; }
    [[nodiscard]] const std::string& getEyeLinerKey() const { return m_eyeLinerKey; }
    [[nodiscard]] const std::string& getEyeShadowKey() const { return m_eyeShadowKey; }
    [[nodiscard]] const std::string& getMascaraKey(int box) const;
    [[nodiscard]] const std::string& getPasteKey() const { return m_pasteKey; }
    [[nodiscard]] const std::string& getToolSound() const { return m_toolSound; }
    // The layout of tool page `page` (0 to 8), or null.
    [[nodiscard]] KTLayerJson* getPageLayout(int page) const { return m_menu.getPage(page); }
    // A node of tool page `page` (0 to 8) by name (at any depth), or null.
    [[nodiscard]] KTSprite* getPageSprite(int page, const std::string& name) const;
    [[nodiscard]] engine::Node* getToolShadow(engine::Node* tool) const;
    [[nodiscard]] engine::Node* getToolDrawPoint(engine::Node* tool) const;
    [[nodiscard]] engine::ParticleSystem* getToolParticle(engine::Node* tool) const;

    static bool s_isFirstRun;
    static std::array<bool, ThumbCount> s_isThumbFirstRun;
    // Both back to the start of a run.
    static void resetRunFlags();

protected:
    friend class PBase;
    P004() = default;
    ~P004() override;

private:
    // A tool of the menu: its user string is "mode" or "mode:sub:sub" (a pot hands its
    // touches to its tool).
    struct Tool : ToolParts::ToolRecord {
        ToolParts::UserModes modes;
        KTSprite* box = nullptr; // the pot the tool lies in (mascara, blushers), or null
        [[nodiscard]] const std::string& mode() const { return modes.mode; }
    };

    // set-up (P004.cpp, P004Tools.cpp, P004Thumbs.cpp)
    [[nodiscard]] bool initFaceModel();
    void initScrollMenu();
    void initThumbLayer();
    void fitThumbLayer();
    void initDrawLayer();
    void initToolPage(int page, KTLayerJson* layout);
    Tool* addTool(int page, KTLayerJson* layout, KTSprite* node, engine::Node* shadow,
                  const engine::Vec2* draw, const char* particle);
    Tool* addNamedTool(int page, KTLayerJson* layout, const std::string& name, const char* shadow,
                       const engine::Vec2* draw, const char* particle);
    void addBoxedTools(int page, KTLayerJson* layout, const char* stem, int count,
                       const engine::Vec2& draw, const char* particle);
    void addPot(int page, KTLayerJson* layout, const std::string& name, KTSprite* tool);
    void addBoxPots(int page, KTLayerJson* layout, const std::string& stem, KTSprite* tool);
    void addChooser(int page, KTLayerJson* layout, const std::string& name);
    KTVScrollLayer* buildThumbList(ScrollThumbType type);
    [[nodiscard]] Tool* findTool(engine::Node* node) { return ToolParts::findTool(m_tools, node); }
    [[nodiscard]] const Tool* findTool(engine::Node* node) const
    {
        return const_cast<P004*>(this)->findTool(node);
    }

    // tools
    void holdTouch(engine::Touch* touch) { ToolParts::holdTouch(m_heldTouch, touch); }
    void countChoice();
    void closeBox(int page, const std::string& stem);
    void openBox(int page, const std::string& stem);
    // A "_close"/"_open" node swaps with its twin; true when the box is now open.
    bool toggleBox(engine::Node* boxNode, bool* toggled);
    void liftTool(Tool& tool, engine::Touch* touch, float seconds);
    void setSpriteBrush(Tool& tool);
    void setSpriteEffect(Tool& tool);
    void resetSpriteEffect(Tool& tool);
    void playSpriteSound(Tool& tool);
    void followFinger(Tool& tool, engine::Touch* touch);
    [[nodiscard]] engine::Vec2 dragOffset(const Tool& tool) const;
    [[nodiscard]] std::string brushKey(const Tool& tool) const;
    [[nodiscard]] engine::Vec2 drawPointWorld(const Tool& tool) const;
    void cleanBrush(const Tool& tool);
    void paintBrush(const Tool& tool);
    void showToolList(Tool& tool);

    // pots
    bool onPotTouchAble(engine::Node* pot, KTTouchEvent* event);
    void onPotTouchMoved(engine::Node* pot, KTTouchEvent* event);
    void onPotTouchEnd(engine::Node* pot, KTTouchEvent* event);

    // tips, pages, snapshots
    [[nodiscard]] KTSprite* tipTargetFor(int page);
    [[nodiscard]] engine::Action* makeBoxTip(int page, Tool* tool, float delaySec);
    void setPageContentVisible(bool visible);

    FaceModel* m_faceModel = nullptr; // child at z 1
    ToolMenu m_menu;                  // "scroll_menu_layer", child at z 3
    std::vector<Tool> m_tools;
    KTLayer* m_thumbLayer = nullptr;  // "scroll_thumb_layer", child at z 2
    std::map<ScrollThumbType, KTVScrollLayer*> m_thumbLists; // children of the side layer
    KTVScrollLayer* m_shownThumbs = nullptr;
    KTLayer* m_drawLayer = nullptr;   // "draw_layer", child at z 4
    engine::Node* m_curDrawNode = nullptr;
    bool m_hasCurDrawNode = false;
    engine::Node* m_tipTarget = nullptr;
    engine::ParticleSystem* m_tipParticle = nullptr; // the powder box's sparkle while tipping
    std::string m_eyeKey = "01";
    std::string m_eyebrowKey = "01";
    std::string m_eyeLinerKey = "01";
    std::string m_eyeShadowKey = "01";
    std::array<std::string, 4> m_mascaraKeys{{"01", "01", "01", "01"}};
    std::string m_pasteKey = "01";
    std::string m_toolSound;
    ArrowHint m_arrowHint;
    int m_currentPage = 0;                // 0 to 8
    engine::Touch* m_heldTouch = nullptr; // the touch of the picked tool (retained)
    bool m_drawing = false;               // the current draw tool paints through the draw layer
};
