#pragma once

#include "game/PBase.h"

namespace engine {
class Node;
class Scene;
} // namespace engine

class KTSprite;
class KTTouchEvent;
class QNToolbar;

// The welcome page (page 1): the animated title with a light sweeping over it, the play
// button, the parents' button, the information button, the music switch and the
// cross-promotion button. Every visit starts a new round: the items chosen in the last one
// are forgotten when the page has entered the stage.
//
// The layout is drawn in a 768 x 1024 frame and pinned by its bottom centre to the bottom
// centre of the screen, scaled to the visible height; its bottom strip is copied onto the
// page so that it stays on the screen's bottom edge whatever that scale.
//
// Play: the "title" sound, the whole layout disabled (one press counts), and 1.5 s later
// the next page (the story on the first pass of the run, the select page afterwards).
class P001 : public PBase {
public:
    static constexpr int kTagForParents = 131;
    static constexpr int kTagInformation = 126;
    static constexpr int kZBottomStrip = 1;
    static constexpr int kZToolbar = 6;
    static constexpr float kPlayDelaySec = 1.5f; // from the press to the page change
    static constexpr float kDesignLayoutHeight = 1024.0f;
    // From the visible right edge: the music switch's right side, normal and small screens.
    static constexpr float kMusicInsetRight = 115.0f;
    static constexpr float kMusicInsetRightSmall = 160.0f;

    static constexpr const char* kLayoutFile = "json/welcome.json";
    static constexpr const char* kLightFile = "08_ui/01_welcom/welcome_scene/light.png";
    static constexpr const char* kAuditPlayFile = "08_ui/01_welcom/play.png";
    static constexpr const char* kPlayNodeName = "play_ani";

    static engine::Scene* createScene(void* data) { return createPageScene<P001>(data); }
    // The welcome page preloads nothing.
    static void asyncLoadSceneResource() {}

    [[nodiscard]] GameNumber getGameNumber() const override { return GameNumber::Home; }

    bool init() override;
    // After the base's steps: the cross-promotion button, a new round, the greeting.
    void onEnterTransitionDidFinish() override;
    // After the base's step: the cross-promotion button goes.
    void onExit() override;

    // The parents' and information buttons and the music switch, in a toolbar at z 6.
    void initToolbar();
    // 126 the information dialog, 131 the parents' dialog; `event` may be null.
    void onToolbarClick(engine::Node* node, KTTouchEvent* event);

    // Forgets every item chosen in the round: the chosen-item names, the friend, the
    // makeup's painted layers (released).
    static void clearData();

    // Null before init.
    [[nodiscard]] QNToolbar* getToolbar() const { return m_toolbar; }
    // The pinned copy of the layout's bottom strip; null when the layout has none.
    [[nodiscard]] KTSprite* getBottomStrip() const { return m_bottomStrip; }

protected:
    friend class PBase;
    P001() = default;
    ~P001() override = default;

private:
    void preloadSounds();
    [[nodiscard]] bool initLayout();
    void initTitle();
    void addLightSweep(KTSprite* title);
    void initPlayButton();
    void initAuditPlayButton();
    void pinBottomStrip();
    void onPlayClick();

    QNToolbar* m_toolbar = nullptr;    // child at z 6
    KTSprite* m_bottomStrip = nullptr; // child at z 1, or null
};
