#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "app/GameNumber.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTLayer.h"

namespace engine {
class LayerColor;
class Node;
class Sprite;
} // namespace engine

class KTButton;
class KTLayerJson;
class KTTouchEvent;
class QNPopupMenu;
class QNSnapshotLayer;

// The base of every game page. It gives each page the same frame: a control layer above the
// content (popup menu top left, next and back buttons top right), the plain snapshot with its
// share buttons, the framed photo, the black strip that reserves the banner's place, the
// information dialog, the page's music, analytics on entry and the release of unused
// resources after entry. It also knows which page follows which (next and back).
//
// Making a page:
//
//   class P003 : public PBase {
//   public:
//       static engine::Scene* createScene(void* data) { return createPageScene<P003>(data); }
//       static void asyncLoadSceneResource();
//       GameNumber getGameNumber() const override { return GameNumber::Spa; }
//       bool init() override;            // PBase::init() first, then initSceneJson(...)
//   protected:
//       friend class PBase;              // createPage<P003> reaches the constructor
//       P003() = default;
//   };
//   static PLoader s_loader(GameNumber::Spa, P003::createScene, P003::asyncLoadSceneResource);
//
// A page's life:
//   init                  touch layer, sizes, control layer; page 1: a back-key catcher;
//                         other pages: popup menu, snapshot layer, banner strip, buttons
//   entered the stage     banner, music, analytics; 0.1 s later unused resources are released
//   leaving the stage     the banner is hidden; the page's question still open on the
//                         Java side is withdrawn, so a late answer reaches nobody
// Main thread only.
class PBase : public KTLayer {
public:
    // ---- tags of the page's controls ----
    static constexpr int kTagMenu = 3101;
    static constexpr int kTagMusic = 3102;
    static constexpr int kTagClose = 3103; // frame and dialog close; in the menu: the story
    static constexpr int kTagSnapshotClose = 3104;
    static constexpr int kTagHome = 3105;
    static constexpr int kTagReset = 106;
    static constexpr int kTagCamera = 109;
    static constexpr int kTagRate = 111; // the entry shows the information dialog
    static constexpr int kTagMoreGame = 125;
    static constexpr int kTagEmail = 102;
    static constexpr int kTagFacebook = 104;
    static constexpr int kTagPhotos = 110;

    // ---- z orders ----
    static constexpr int kZLayout = 0;
    static constexpr int kZUiLayer = 1000;
    static constexpr int kZControls = 1000; // inside the control layer
    static constexpr int kZPhotoFrame = 1000;
    static constexpr int kZInfoDialog = 1000;
    static constexpr int kZAdBar = 8000;
    static constexpr int kZSnapshot = 9000; // snapshot layer, snapshot picture, watermark
    static constexpr int kZFlash = 10010;

    // ---- times ----
    static constexpr float kReleaseDelaySec = 0.1f; // after entering, before the release
    static constexpr float kAdBarRefreshSec = 0.2f; // strip refresh and its slide
    static constexpr long kThrottleMs = 2000;       // camera entry and album buttons
    static constexpr float kFlashFadeSec = 0.25f;
    static constexpr float kFrameShowDelaySec = 0.3f; // after the flash has faded
    static constexpr float kFrameRemoveDelaySec = 0.5f;

    // ---- making pages ----
    // A new page of class Page with `data` as its page data, initialised; autoreleased, null
    // when its init fails. Page must let PBase reach its constructor (friend class PBase).
    template <class Page> static Page* createPage(void* data);
    // A new scene holding `page` (null without a page, or when the scene cannot be made).
    static engine::Scene* createSceneWithPage(PBase* page);
    // Both in one: what a page's createScene(data) returns.
    template <class Page> static engine::Scene* createPageScene(void* data)
    {
        return createSceneWithPage(createPage<Page>(data));
    }
    // Page data as the pointer Loading::gotoScene hands through, and back.
    [[nodiscard]] static void* dataFromNumber(int number);
    [[nodiscard]] static int numberFromData(void* data);

    // ---- engine hooks ----
    // Pages override init and call PBase::init() first.
    bool init() override;
    // Banner, music, analytics, the delayed release; pages call the base first.
    void onEnterTransitionDidFinish() override;
    // Hides the banner; pages call the base last.
    void onExit() override;

    // ---- hooks pages override ----
    [[nodiscard]] virtual GameNumber getGameNumber() const = 0;
    // Once: loads the layout, centres it in the window with anchor (0.5, 0.5) counting for
    // its position, adds it at z 0 as the page's layout. False (one log line) when the file
    // does not load or a layout is already there.
    [[nodiscard]] virtual bool initSceneJson(const char* path);
    virtual void initPopupMenu();
    virtual void initSnapshot();
    virtual void initAdsBanner();
    // The banner, unless the page is 1, 7, 9 or 10.
    virtual void showGameAds();
    // The popup menu's clicks by tag; `event` may be null (back key, invokeOrClose).
    virtual void onPopupMenuClick(engine::Node* node, KTTouchEvent* event);
    // The plain snapshot: of `picture` when given (may be null), else of the whole screen.
    virtual void showSnapshot(const char* picture);
    // The snapshot layer's buttons by tag; `event` may be null.
    virtual void onSnapshotClick(engine::Node* node, KTTouchEvent* event);
    // Hides the menu, the strip, the control layer and the banner before a capture.
    virtual void onSnapshotBefore();
    virtual void onSnapshotAfter();
    // Shows the controls again, the banner, and asks for an advert when one is due.
    virtual void onSnapshotClosed();
    virtual void playGameBgMusic();
    virtual void onRestoreBaseNodeComplete(engine::Node* node);
    // Pages 4, 6 and 8 reset their state here.
    virtual void resetGame();
    // The framed photo: of `picture` when given (may be null), else of the page.
    virtual void showSnapshot2(const char* picture);
    // A page change this page asked for cannot happen (no page under `number`): the page
    // stays, and gives the player its controls back. The default enables the page's touch.
    virtual void onSceneChangeFailed(GameNumber number);

    // ---- what pages call ----
    [[nodiscard]] std::string getGameName() const;
    // Next and back buttons in the control layer, hidden; pages show them when the player
    // may move on.
    void initNextButton();
    // True when the change runs (or waits its turn); false when the page has no next (back)
    // page or that page cannot be shown, after onSceneChangeFailed.
    bool gotoNextScene();
    bool gotoBackScene();
    // A page change through the loading page; false (and onSceneChangeFailed) when there is
    // no page under `number`.
    bool changeScene(GameNumber number, void* data);
    // For a framework node: keeps its position, rotation, scale and z order.
    void saveBaseNodeStatus(engine::Node* node);
    // Moves the node back over `seconds`; then (at once with 0) its z order, the page's touch
    // enabled and onRestoreBaseNodeComplete(node).
    void restoreBaseNodeStatus(engine::Node* node, float seconds);
    // The encouraging voice of pages 3, 4, 6 and 8; resets the choice count.
    void playChooseRandomSound();
    // The page's analytics event after `first` s with `first`, after `second` s with `second`.
    void sendUMengCount(float first, float second);
    void sendUMengMessage(int seconds);
    void showInfoDialog();

    // ---- state ----
    [[nodiscard]] void* getSceneData() const { return m_sceneData; }
    [[nodiscard]] int getSceneDataNumber() const { return numberFromData(m_sceneData); }
    [[nodiscard]] KTLayer* getUiLayer() const { return m_uiLayer; }
    [[nodiscard]] KTLayerJson* getSceneLayout() const { return m_sceneLayout; }
    [[nodiscard]] QNPopupMenu* getPopupMenu() const { return m_popupMenu; }
    [[nodiscard]] QNSnapshotLayer* getSnapshotLayer() const { return m_snapshotLayer; }
    [[nodiscard]] engine::LayerColor* getAdBar() const { return m_adBar; }
    [[nodiscard]] bool isAdBarShown() const { return m_adBarShown; }
    // How far the control layer moves down while the banner's strip shows (0 without a strip).
    [[nodiscard]] float getControlsDropUnderBanner() const;
    [[nodiscard]] KTButton* getNextButton() const { return m_nextButton; }
    [[nodiscard]] KTButton* getBackButton() const { return m_backButton; }
    [[nodiscard]] int getChooseCount() const { return m_chooseCount; }
    void setChooseCount(int count) { m_chooseCount = count; }
    [[nodiscard]] bool isFramedSnapshot() const { return m_framedSnapshot; }
    // 1 to 3; 0 before the first framed photo.
    [[nodiscard]] int getLastFrameIndex() const { return m_lastFrameIndex; }
    // The frame of the framed photo on the page; null when none is open.
    [[nodiscard]] KTLayerJson* getPhotoFrame() const { return m_photoFrame; }
    // The capture area of the framed photo for this screen (world coordinates).
    [[nodiscard]] engine::Rect getFramedCaptureArea() const;
    // The visible width over height is within 0.1 of 9:16.
    [[nodiscard]] bool isTallScreen() const;

    // ---- run-wide state ----
    // The story has not yet been left forwards in this run.
    static bool s_isGameFirstRun;
    // An advert is still due after the first framed photo closed on page 6, on page 8.
    static bool s_isFramedAdvertDueMermaid;
    static bool s_isFramedAdvertDueHuman;
    // Back to the start of a run (all three true): a new program start, or a test.
    static void resetRunState();

protected:
    PBase();
    ~PBase() override;

    void* m_sceneData = nullptr; // the page data, handed through; used as an integer
    engine::Size m_winSize;
    engine::Size m_visibleSize;
    engine::Rect m_visibleRect;
    engine::Vec2 m_visibleOrigin;
    KTLayer* m_uiLayer = nullptr;               // child at z 1000; its saved position is its home
    KTLayerJson* m_sceneLayout = nullptr;       // child at z 0, or null
    QNPopupMenu* m_popupMenu = nullptr;         // child of m_uiLayer, or null
    QNSnapshotLayer* m_snapshotLayer = nullptr; // child at z 9000, or null
    engine::LayerColor* m_adBar = nullptr;      // child at z 8000, or null
    bool m_adBarShown = false;
    KTButton* m_nextButton = nullptr; // child of m_uiLayer, or null
    KTButton* m_backButton = nullptr; // child of m_uiLayer, or null
    int m_chooseCount = 0;            // item choices since the last encouraging voice
    bool m_framedSnapshot = false;    // the last snapshot was the framed photo
    int m_lastFrameIndex = 0;         // photo frame used last, 1 to 3

    // Remembers the bridge's pending callback (just set by a request of this page) so that it
    // is withdrawn when the page leaves the stage: an answer after that reaches nobody.
    void keepPendingCallback();

private:
    KTButton* addCornerButton(const char* file, float insetRight);
    // Popup menu
    void addPopupMenuEntries();
    void askHome();
    void askReset();
    void showMoreGames();
    // Snapshot
    engine::Sprite* addSnapshotPicture(const char* picture);
    void removeSnapshotPicture(engine::Sprite* sprite);
    void mailScreenShot(bool jpg);
    void shareScreenShot(bool jpg);
    void saveScreenShotToAlbum(bool jpg);
    void requestAdvertAfterSnapshot();
    // A capture that failed: the controls come back, no advert.
    void restoreAfterFailedSnapshot();
    // Framed photo
    [[nodiscard]] int chooseFrameIndex();
    KTLayerJson* createPhotoFrame(int index, bool tall);
    void keepFrameButtonsOnScreen(KTLayerJson* frame);
    [[nodiscard]] bool fillPhotoArea(KTLayerJson* frame, const engine::Rect& area, int index,
                                     bool tall);
    void captureFrame(KTLayerJson* frame);
    void flashAndShowFrame(KTLayerJson* frame, bool withPicture);
    void onPhotoFrameClick(engine::Node* node, KTTouchEvent* event);
    void closePhotoFrame();
    // Banner strip
    void refreshAdBar(bool first);
    // Entry
    void sendEntryAnalytics();
    void releaseUnusedResources();

    KTLayerJson* m_photoFrame = nullptr; // child at z 1000 while open, or null
    float m_adBannerHeight = 0.0f;       // as the bridge reports it
    int m_pendingCallbackId = 0;         // the bridge callback this page set, 0 for none
};

template <class Page> Page* PBase::createPage(void* data)
{
    auto* page = new (std::nothrow) Page();
    if (!page) return nullptr;
    page->m_sceneData = data;
    if (page->init()) {
        page->autorelease();
        return page;
    }
    page->release();
    return nullptr;
}
