#pragma once

#include <cstdint>
#include <functional>
#include <deque>
#include <memory>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Mat4.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TransitionFade;

// How the design area is fitted to the screen.
enum class ResolutionPolicy {
    ExactFit,   // stretched to the screen, each axis on its own
    NoBorder,   // scaled uniformly until it covers the screen; the overflow is cut off
    ShowAll,    // scaled uniformly until it fits the screen; bars fill the rest
};

// The frame loop and the screen: the running scene, the scheduler (which also steps the
// actions), the event dispatcher, and the mapping of design units to pixels.
//
// One frame, mainLoop(dt):
//   1. input queued by the platform is dispatched;
//   2. a pending scene change is applied;
//   3. the scheduler ticks: main-thread functions, the action manager, the other per-frame
//      updates, the keyed callbacks;
//   4. the running scene is visited with the renderer and the commands are executed; the
//      texture cache finishes its background loads and the audio engine moves on;
//   5. the autorelease pool is drained.
// A stopped loop (stopAnimation) runs none of these, so no timer fires and no input is
// delivered until startAnimation; the first frame after a restart counts no time, so the
// time spent stopped is not replayed into actions and timers. After end() nothing runs.
//
// Scene changes take effect at the start of the next frame. Direct replacement: the old
// scene gets exit-starting, exit and clean-up and is released; the new one gets enter,
// then enter-finished. A TransitionFade runs its own order (see TransitionFade.h). Changes
// wait in the order they were asked for: one asked for while a transition runs, or while a
// fade is still waiting its turn, is carried out after it, never dropped. Only a direct
// replacement still waiting gives way to the next change asked for before its frame (it
// would never have been seen).
//
// Drawing. The director owns one renderer and one view. The view is made on first need
// (getOpenGLView, the first frame with a scene, a render texture): a headless one unless the
// runner set a window. The design area is mapped onto the screen by an orthographic
// projection over the design size and the viewport rectangle (no-border: it may start left
// of or below the frame). While drawing is off (the default, so tests that look at no
// pixels stay cheap) the scene is visited without a renderer: transforms and child order are
// kept up, nothing is queued, and the headless screen is 1 x 1. Render textures still work:
// their begin/end and the nodes visited between them with visit() (the no-argument form)
// use getRenderer(), in callbacks and inside another node's visit alike. Drawing on
// (setDrawingEnabled, or setting a view) gives the headless screen the frame size, clears it
// to the clear colour and draws the scene at every frame.
//
// Main thread only. A singleton that lives as long as the program.
class Director {
public:
    static Director* getInstance();

    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* getActionManager() const { return m_actionManager; }
    EventDispatcher* getEventDispatcher() const { return m_eventDispatcher; }

    // ---- scenes ----
    // The first scene, without a transition (a replacement when a scene already runs).
    void runWithScene(Scene* scene);
    // Retains `scene`; it runs from the start of the next frame, or after the changes asked
    // for before it.
    void replaceScene(Scene* scene);
    // Changes asked for and not yet started.
    [[nodiscard]] size_t getPendingSceneCount() const { return m_pendingScenes.size(); }
    // During a fade this is the transition scene.
    [[nodiscard]] Scene* getRunningScene() const { return m_runningScene; }
    // True while a fade runs or is about to start.
    [[nodiscard]] bool isInTransition() const;

    // ---- screen ----
    // The screen in pixels.
    void setFrameSize(float widthPx, float heightPx);
    [[nodiscard]] Size getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    [[nodiscard]] ResolutionPolicy getResolutionPolicy() const { return m_policy; }
    // The design size ("window size"), design units.
    [[nodiscard]] Size getWinSize() const { return m_designSize; }
    // The part of the design area that is on screen, design units.
    [[nodiscard]] Size getVisibleSize() const { return m_visibleSize; }
    [[nodiscard]] Vec2 getVisibleOrigin() const { return m_visibleOrigin; }
    [[nodiscard]] Rect getVisibleRect() const { return {m_visibleOrigin, m_visibleSize}; }
    // Pixels per design unit.
    [[nodiscard]] float getScaleX() const { return m_scaleX; }
    [[nodiscard]] float getScaleY() const { return m_scaleY; }
    // Where the whole design area lands on the screen, pixels; under NoBorder its origin is
    // negative on the cropped axis.
    [[nodiscard]] Rect getViewportRect() const { return m_viewport; }
    // A screen pixel (origin top left, y down) to design units (y up), and back.
    [[nodiscard]] Vec2 convertScreenToDesign(const Vec2& pixel) const;
    [[nodiscard]] Vec2 convertDesignToScreen(const Vec2& point) const;
    // Design units to clip space: orthographic over the design area.
    [[nodiscard]] Mat4 getProjectionMatrix() const;

    // ---- drawing ----
    // The renderer of every visit; never null. Executing its pending commands at once
    // (getRenderer()->render()) is safe from callbacks and from inside a visit.
    [[nodiscard]] Renderer* getRenderer() const { return m_renderer.get(); }
    // The view, made (and its GL context made current) on the first call: headless, the frame
    // size while drawing, 1 x 1 otherwise. Null when the machine has no GL. Textures need the
    // context: the runner and the test stage make the view before loading pictures.
    GLView* getOpenGLView();
    // Draws into `view` (retained; a window of the runner) and switches drawing on. Null goes
    // back to the headless default.
    void setOpenGLView(GLView* view);
    void setDrawingEnabled(bool enabled);
    [[nodiscard]] bool isDrawingEnabled() const { return m_drawingEnabled; }
    // The colour the screen is cleared to before each drawn frame (black).
    void setClearColor(const Color4F& color) { m_clearColor = color; }
    [[nodiscard]] const Color4F& getClearColor() const { return m_clearColor; }
    // Back to the viewport of the target being drawn: the screen's, or the render texture's
    // while one is open. Clip commands that changed the viewport call it.
    void setViewport();

    // ---- frame loop ----
    void setAnimationInterval(double seconds);
    [[nodiscard]] double getAnimationInterval() const { return m_animationInterval; }
    void stopAnimation();
    void startAnimation();
    [[nodiscard]] bool isAnimating() const { return m_animating; }
    // The runner stops; no frame runs after this.
    void end();
    [[nodiscard]] bool isEnded() const { return m_ended; }
    // One frame of `dt` seconds (see the class note).
    void mainLoop(float dt);

    // ---- drawing on demand (headless runners) ----
    // While on, a frame visits the scene without drawing the screen and leaves its end (the
    // commands queued outside the visit, the texture cache's answers, the audio update, the
    // release pool) to the start of the next frame, so that drawFrameNow() between two frames
    // draws exactly the picture that frame would have drawn. Game logic runs as before.
    // Switching it off ends the frame left open. Drawing must be enabled for a picture.
    void setDrawOnDemand(bool onDemand);
    [[nodiscard]] bool isDrawOnDemand() const { return m_drawOnDemand; }
    // Draws the frame just run onto the screen; false when no frame is open or nothing can
    // be drawn (no view, drawing off, no scene).
    bool drawFrameNow();
    // Ends the frame left open (nothing when none is). The runner calls it before it moves
    // the clock on, so the frame's end sees the time of its frame; the next mainLoop calls
    // it otherwise.
    void finishFrame();
    // Frames run so far (those that did something).
    [[nodiscard]] uint64_t getFrameCount() const { return m_frameCount; }

    // ---- caches ----
    // Caches register what purgeCachedData drops; returns an id for removePurgeHook.
    int addPurgeHook(std::function<void()> hook);
    void removePurgeHook(int id);
    void purgeCachedData();

    // Tests: drops the running and pending scenes (they leave the stage first), every
    // schedule, action, listener and queued input; back to the defaults (design 768 x 1363
    // no-border, frame 1080 x 1920, 1/60 s, animating, not ended, drawing off, black clear
    // colour, the headless view). Purge hooks stay: the caches that registered them live on.
    void reset();

    // Called by a finishing TransitionFade: `incoming` becomes the running scene at once.
    void handOverFromTransition(TransitionFade* transition, Scene* incoming);

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    static constexpr float kDefaultDesignWidth = 768.0f;
    static constexpr float kDefaultDesignHeight = 1363.0f;
    static constexpr float kDefaultFrameWidthPx = 1080.0f;
    static constexpr float kDefaultFrameHeightPx = 1920.0f;
    static constexpr double kDefaultAnimationIntervalSec = 1.0 / 60.0;

private:
    Director();
    ~Director();

    void scheduleActionManager();
    void applyPendingScene();
    void replaceDirectly(Scene* next);
    void startTransition(TransitionFade* transition);
    void updateViewport();
    // Visits the running scene, with the renderer when the screen is drawn.
    void drawScene(bool drawScreen);
    // The headless view follows the drawing switch and the frame size; a window is left alone.
    void updateViewSize();
    // The renderer's screen: the view's framebuffer, the viewport, the design projection.
    void updateScreenTarget();
    void registerCachePurges();
    void dropScenes();

    Scheduler* m_scheduler = nullptr;          // retained
    ActionManager* m_actionManager = nullptr;  // retained
    EventDispatcher* m_eventDispatcher = nullptr;   // retained

    Scene* m_runningScene = nullptr;           // retained
    std::deque<Scene*> m_pendingScenes;        // each retained until it runs

    Size m_frameSize{kDefaultFrameWidthPx, kDefaultFrameHeightPx};
    Size m_designSize{kDefaultDesignWidth, kDefaultDesignHeight};
    ResolutionPolicy m_policy = ResolutionPolicy::NoBorder;
    Size m_visibleSize;
    Vec2 m_visibleOrigin;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    Rect m_viewport;

    double m_animationInterval = kDefaultAnimationIntervalSec;
    bool m_animating = true;
    bool m_nextDeltaIsZero = false;            // the first frame after a restart
    bool m_ended = false;
    uint64_t m_frameCount = 0;

    struct PurgeHook {
        int id;
        std::function<void()> hook;
    };
    std::vector<PurgeHook> m_purgeHooks;
    int m_nextPurgeHookId = 1;

    std::unique_ptr<Renderer> m_renderer;
    GLView* m_view = nullptr;                  // retained; made on first need
    bool m_viewIsHeadlessDefault = false;      // made here, so its size follows the frame
    bool m_noGL = false;                       // making the view failed; not tried again
    bool m_drawingEnabled = false;
    Color4F m_clearColor = Color4F::BLACK;
    bool m_drawOnDemand = false;
    bool m_frameOpen = false; // on demand: a frame's end is still to run
};

} // namespace engine
