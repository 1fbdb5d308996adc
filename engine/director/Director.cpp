/*
 * Drives the program frame by frame and keeps the mapping between screen pixels and design units.
 * mainLoop() dispatches input, starts a waiting scene, ticks the scheduler and visits the running
 * scene; finishFrame() then runs the frame's end, at once or, when drawing on demand, before the
 * next frame. replaceScene() only queues, and applyPendingScene() moves the queue's reference into
 * m_runningScene, so a scene's count stays balanced without a second retain. Changes of frame
 * size, design size or policy all pass through updateViewport(), which derives the scales,
 * viewport and visible area and hands them to the input queue, the headless view and the renderer.
 */
#include "engine/director/Director.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/action/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Scheduler.h"
#include "engine/director/TransitionFade.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/InputQueue.h"
#include "engine/render/GLView.h"
#include "engine/render/GLViewHeadless.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {

// The action manager's update runs before every other one.
constexpr int kActionManagerPriority = std::numeric_limits<int>::min();

// updateViewport() divides by the design size and the point converters divide by the scales, so a
// zero side must never be stored. NaN and infinity are refused as well, since they would spread
// into every derived value.
bool isUsableSize(float width, float height)
{
    return std::isfinite(width) && std::isfinite(height) && width > 0.0f && height > 0.0f;
}

} // namespace

// The constructor runs inside the initialisation of the static, so nothing it calls may ask for
// getInstance() again: re-entering that initialisation is undefined behaviour.
Director* Director::getInstance()
{
    // Never destroyed: a node released during the program's exit still finds the director.
    static Director* s_instance = new Director();
    return s_instance;
}

Director::Director()
{
    // The scheduler and the action manager must both exist before scheduleActionManager(), which
    // uses the two. updateViewport() can run without a view: its view and screen-target steps
    // return early while m_view is null.
    m_scheduler = Scheduler::create();
    m_scheduler->retain();
    m_actionManager = ActionManager::create();
    m_actionManager->retain();
    m_eventDispatcher = EventDispatcher::create();
    m_eventDispatcher->retain();
    m_renderer = std::make_unique<Renderer>();
    scheduleActionManager();
    updateViewport();
    registerCachePurges();
}

Director::~Director()
{
    // The renderer goes first, while the view that owns the GL context is still held.
    m_renderer.reset();
    if (m_view) m_view->release();
}

// The hooks look the caches up only when they run, so constructing the director does not construct
// the caches.
void Director::registerCachePurges()
{
    // Frames first: a frame holds its texture, which is unused only once the frame is gone.
    addPurgeHook([] { SpriteFrameCache::getInstance()->removeUnusedSpriteFrames(); });
    addPurgeHook([] { TextureCache::getInstance()->removeUnusedTextures(); });
}

// Called at construction and again by reset(), whose unscheduleAll() removes this entry too;
// without the second call no action would advance after a reset. The callback captures a raw
// pointer, which stays valid because the director retains the manager.
void Director::scheduleActionManager()
{
    ActionManager* actionManager = m_actionManager;
    m_scheduler->scheduleUpdate(actionManager, kActionManagerPriority, false,
                                [actionManager](float dt) { actionManager->update(dt); });
}

// ---------------------------------------------------------------------------------------
void Director::runWithScene(Scene* scene)
{
    if (m_runningScene) logDebug("Director::runWithScene", "a scene already runs; it is replaced");
    replaceScene(scene);
}

// Shown on the queue: [A] then B gives [B]; [fade, A] then B gives [fade, B]; [fade] then B gives
// [fade, B]. A refused request leaves the queue as it was, so asking for the running scene does
// not cancel a change already waiting.
void Director::replaceScene(Scene* scene)
{
    if (!scene) {
        logDebug("Director::replaceScene", "null scene");
        return;
    }
    // During a fade the running scene is the transition itself, so a request for the scene being
    // faded in passes this test and is queued; applyPendingScene() discards it once that scene
    // runs.
    if (scene == m_runningScene) {
        logDebug("Director::replaceScene", "the scene is already running");
        return;
    }
    // A direct replacement still waiting would never be seen: the newer change takes its
    // place. A fade waiting its turn is kept, and so is everything before it.
    if (!m_pendingScenes.empty() && !dynamic_cast<TransitionFade*>(m_pendingScenes.back())) {
        m_pendingScenes.back()->release();
        m_pendingScenes.pop_back();
    }
    scene->retain();
    m_pendingScenes.push_back(scene);
}

bool Director::isInTransition() const
{
    const auto* running = dynamic_cast<const TransitionFade*>(m_runningScene);
    if (running && !running->isFinished()) return true;
    return std::any_of(m_pendingScenes.begin(), m_pendingScenes.end(), [](const Scene* scene) {
        return dynamic_cast<const TransitionFade*>(scene) != nullptr;
    });
}

void Director::applyPendingScene()
{
    if (m_pendingScenes.empty()) return;
    // A change asked for during a fade waits for its end.
    const auto* running = dynamic_cast<const TransitionFade*>(m_runningScene);
    if (running && !running->isFinished()) return;

    // One change per frame: a fade that starts now runs before the next one is looked at.
    Scene* next = m_pendingScenes.front();   // its reference moves to m_runningScene
    // Popped before any scene callback runs, because onEnter() may call replaceScene(), which can
    // release the entry at the back of the queue.
    m_pendingScenes.pop_front();
    // Asked for while a fade was bringing it in: it already runs.
    if (next == m_runningScene) {
        next->release();
        return;
    }
    if (auto* transition = dynamic_cast<TransitionFade*>(next)) {
        startTransition(transition);
    } else {
        replaceDirectly(next);
    }
}

// The old scene is still the running one during its exit calls, while the new one is already in
// place when its onEnter() runs. With no previous scene only the enter half happens.
void Director::replaceDirectly(Scene* next)
{
    Scene* previous = m_runningScene;
    if (previous) {
        if (previous->isRunning()) {
            previous->onExitTransitionDidStart();
            previous->onExit();
        }
        previous->cleanup();
    }
    m_runningScene = next;
    if (previous) previous->release();
    next->onEnter();
    // onEnter() may itself change the running scene, for example through reset(), which releases
    // it. The pointer comparison has to come first: `next` is dereferenced only when the director
    // still holds it.
    if (m_runningScene == next && next->isRunning()) next->onEnterTransitionDidFinish();
}

void Director::startTransition(TransitionFade* transition)
{
    Scene* previous = m_runningScene;
    // Fading a scene into itself is dropped, and the queue's reference with it; the running scene
    // carries on without any exit or enter call.
    if (previous && previous == transition->getInScene()) {
        logDebug("Director::replaceScene", "the fade leads to the scene already running");
        transition->release();
        return;
    }
    // The outgoing scene stays on stage while it fades out; the transition holds it.
    transition->setOutScene(previous);
    m_runningScene = transition;
    // Released only after setOutScene(), so the outgoing scene is not destroyed between the two
    // owners. It gets no exit calls here, unlike in replaceDirectly().
    if (previous) previous->release();
    transition->onEnter();
    if (m_runningScene == transition && transition->isRunning()) transition->onEnterTransitionDidFinish();
}

void Director::handOverFromTransition(TransitionFade* transition, Scene* incoming)
{
    // A transition that is no longer the running scene is ignored, so a repeated call cannot
    // replace a later scene.
    if (!transition || !incoming || m_runningScene != transition) return;
    // Retained before the transition exits and cleans up, since those calls may give up the
    // transition's own hold on it. No onEnter() is sent from here.
    incoming->retain();
    m_runningScene = incoming;
    transition->onExitTransitionDidStart();
    transition->onExit();
    transition->cleanup();
    // The director's reference; the transition's own tick is still on the stack.
    transition->autorelease();
}

// ---------------------------------------------------------------------------------------
void Director::setFrameSize(float widthPx, float heightPx)
{
    if (!isUsableSize(widthPx, heightPx)) {
        logDebug("Director::setFrameSize", "not a usable size; kept the old one");
        return;
    }
    m_frameSize = Size(widthPx, heightPx);
    updateViewport();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (!isUsableSize(width, height)) {
        logDebug("Director::setDesignResolutionSize", "not a usable size; kept the old one");
        return;
    }
    m_designSize = Size(width, height);
    m_policy = policy;
    updateViewport();
}

void Director::updateViewport()
{
    // With the defaults the scales are 1080/768 = 1.40625 and 1920/1363 = 1.40866. NoBorder takes
    // the larger: the viewport is about 1081.85 px wide and starts at x = -0.92, and about 766.69
    // design units stay visible from x = 0.66. ShowAll takes the smaller: the height becomes about
    // 1916.72 px, leaving bars of 1.64 px below and above.
    float scaleX = m_frameSize.width / m_designSize.width;
    float scaleY = m_frameSize.height / m_designSize.height;
    switch (m_policy) {
    case ResolutionPolicy::NoBorder:
        scaleX = scaleY = std::max(scaleX, scaleY);
        break;
    case ResolutionPolicy::ShowAll:
        scaleX = scaleY = std::min(scaleX, scaleY);
        break;
    case ResolutionPolicy::ExactFit:
        break;
    }
    m_scaleX = scaleX;
    m_scaleY = scaleY;

    const float viewportWidth = m_designSize.width * scaleX;
    const float viewportHeight = m_designSize.height * scaleY;
    m_viewport = Rect((m_frameSize.width - viewportWidth) * 0.5f, (m_frameSize.height - viewportHeight) * 0.5f,
                      viewportWidth, viewportHeight);

    // Only the no-border policy crops; the others show the whole design area.
    m_visibleSize = m_designSize;
    if (m_policy == ResolutionPolicy::NoBorder) {
        // On the axis that set the scale the quotient equals the design size apart from rounding;
        // the minimum keeps rounding from making the visible area larger than the design.
        m_visibleSize = Size(std::min(m_frameSize.width / scaleX, m_designSize.width),
                             std::min(m_frameSize.height / scaleY, m_designSize.height));
    }
    m_visibleOrigin = Vec2((m_designSize.width - m_visibleSize.width) * 0.5f,
                           (m_designSize.height - m_visibleSize.height) * 0.5f);
    InputQueue::getInstance()->setViewHeight(m_designSize.height);
    updateViewSize();
    updateScreenTarget();
}

Vec2 Director::convertScreenToDesign(const Vec2& pixel) const
{
    // The y axis is flipped before the viewport offset is removed. With the defaults, pixel (540,
    // 960) gives (384, 681.5), the design centre. Pixels in the bars of ShowAll give points
    // outside the design area; nothing is clamped.
    return Vec2((pixel.x - m_viewport.origin.x) / m_scaleX,
                (m_frameSize.height - pixel.y - m_viewport.origin.y) / m_scaleY);
}

Vec2 Director::convertDesignToScreen(const Vec2& point) const
{
    return Vec2(point.x * m_scaleX + m_viewport.origin.x,
                m_frameSize.height - (point.y * m_scaleY + m_viewport.origin.y));
}

Mat4 Director::getProjectionMatrix() const
{
    // Covers the whole design area under every policy; cropping, stretching and bars come from the
    // viewport rectangle alone.
    return Mat4::orthographic(0.0f, m_designSize.width, 0.0f, m_designSize.height, -1024.0f, 1024.0f);
}

// ---------------------------------------------------------------------------------------
void Director::setAnimationInterval(double seconds)
{
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        logDebug("Director::setAnimationInterval", "not a usable interval; kept the old one");
        return;
    }
    m_animationInterval = seconds;
}

void Director::stopAnimation()
{
    m_animating = false;
}

void Director::startAnimation()
{
    // Starting a loop that already runs must not zero the next delta, or that frame's time would
    // be lost.
    if (m_animating) return;
    m_animating = true;
    m_nextDeltaIsZero = true;
}

void Director::end()
{
    // Only a flag: a frame in progress still completes, and an open one is still finished by the
    // next mainLoop() call. startAnimation() does not undo it; reset() does.
    m_ended = true;
}

void Director::mainLoop(float dt)
{
    finishFrame(); // the end an on-demand frame left open
    if (m_ended || !m_animating) return;
    // A negative, NaN or infinite step counts as zero time; the frame itself still runs.
    float delta = dt > 0.0f && std::isfinite(dt) ? dt : 0.0f;
    if (m_nextDeltaIsZero) {
        delta = 0.0f;
        m_nextDeltaIsZero = false;
    }
    ++m_frameCount;

    m_scheduler->beginFrame();
    // Input comes before the scene change, so a scene requested by an input handler can start in
    // this same frame, while one requested from a scheduler callback waits for the next.
    InputQueue::getInstance()->dispatchPending(m_eventDispatcher);
    applyPendingScene();
    m_scheduler->update(delta);
    drawScene(!m_drawOnDemand);
    // Set only after the visit, so finishFrame() or drawFrameNow() called from this frame's own
    // callbacks does nothing.
    m_frameOpen = true;
    if (!m_drawOnDemand) finishFrame();
}

void Director::drawScene(bool drawScreen)
{
    if (!m_runningScene) return;
    GLView* view = getOpenGLView();
    // Undrawn frames visit with no renderer: transforms and child order stay current at
    // a fraction of the cost. Render textures still draw through getRenderer().
    Renderer* renderer = view && m_drawingEnabled && drawScreen ? m_renderer.get() : nullptr;
    if (renderer) {
        updateScreenTarget();
        renderer->clearScreen(m_clearColor);
    }
    Scene* scene = m_runningScene;
    // The visit may run code that replaces the running scene; this extra reference keeps the
    // visited one alive until the visit returns.
    scene->retain();
    scene->visit(renderer, Mat4::IDENTITY, 0);
    scene->release();
    if (renderer) view->swapBuffers();
}

void Director::finishFrame()
{
    if (!m_frameOpen) return;
    // Cleared first, so a callback run by the steps below that calls finishFrame() again returns
    // at once.
    m_frameOpen = false;
    // What was queued outside a frame's visit (and not flushed) runs now, so it cannot pile up.
    GLView* view = m_runningScene ? getOpenGLView() : m_view;
    if (view && m_renderer->hasPendingCommands()) m_renderer->render();
    TextureCache::getInstance()->pumpMainThread();
    AudioEngine::update();
    // Drained last, so objects autoreleased during the frame or by the steps above live until
    // here, among them a transition passed on by handOverFromTransition().
    AutoreleasePool::getInstance()->clear();
}

void Director::setDrawOnDemand(bool onDemand)
{
    if (!onDemand) finishFrame();
    m_drawOnDemand = onDemand;
}

bool Director::drawFrameNow()
{
    // The view is asked for last, so a call refused for another reason does not create one. The
    // frame stays open afterwards, and a further call draws it again.
    if (!m_frameOpen || !m_runningScene || !m_drawingEnabled || !getOpenGLView()) return false;
    drawScene(true);
    // Executed here as the frame's end would have: the picture is on the screen now.
    m_renderer->render();
    return true;
}

// ---------------------------------------------------------------------------------------
GLView* Director::getOpenGLView()
{
    // The context stays current on the main thread once made so.
    if (m_view) return m_view;
    // Blocks only the headless default: a view given to setOpenGLView() is returned by the test
    // above.
    if (m_noGL) return nullptr;
    GLViewHeadless* view = GLViewHeadless::create(1, 1);
    if (!view) {
        m_noGL = true; // the view has logged why; frames go on without drawing
        return nullptr;
    }
    assignRetained(m_view, static_cast<GLView*>(view));
    // Must be set before updateViewSize(), which ignores any view not marked as the default; the 1
    // x 1 view would otherwise keep that size with drawing on.
    m_viewIsHeadlessDefault = true;
    updateViewSize();
    updateScreenTarget();
    return m_view;
}

void Director::setOpenGLView(GLView* view)
{
    if (view == m_view) return;
    // Commands queued for the old screen would land in the new one.
    if (m_view && m_renderer->hasPendingCommands()) m_renderer->render();
    assignRetained(m_view, view);
    m_viewIsHeadlessDefault = false;
    if (!m_view) {
        (void)getOpenGLView();
        return;
    }
    (void)m_view->makeCurrent();
    m_drawingEnabled = true;
    updateScreenTarget();
}

void Director::setDrawingEnabled(bool enabled)
{
    m_drawingEnabled = enabled;
    updateViewSize();
    updateScreenTarget();
}

void Director::updateViewSize()
{
    if (!m_view || !m_viewIsHeadlessDefault) return;
    int width = 1;
    int height = 1;
    if (m_drawingEnabled) {
        // A side below half a pixel rounds to 0, so it is raised to 1.
        width = std::max(1, static_cast<int>(std::lround(m_frameSize.width)));
        height = std::max(1, static_cast<int>(std::lround(m_frameSize.height)));
    }
    if (!m_view->setFrameSize(width, height)) {
        logDebug("Director::updateViewSize", "the headless screen cannot take the width", width);
    }
}

void Director::updateScreenTarget()
{
    // Nothing is lost without a view, since getOpenGLView() calls this again once it has made one.
    if (!m_view) return;
    RenderTarget screen;
    screen.framebuffer = m_view->getDefaultFramebuffer();
    screen.viewport = m_viewport;
    screen.projection = getProjectionMatrix();
    m_renderer->setScreenTarget(screen);
}

void Director::setViewport()
{
    m_renderer->resetViewport();
}

// ---------------------------------------------------------------------------------------
int Director::addPurgeHook(std::function<void()> hook)
{
    // Ids start at 1, so 0 marks a refused empty hook and removePurgeHook(0) removes nothing.
    if (!hook) return 0;
    const int id = m_nextPurgeHookId++;
    m_purgeHooks.push_back({id, std::move(hook)});
    return id;
}

void Director::removePurgeHook(int id)
{
    m_purgeHooks.erase(std::remove_if(m_purgeHooks.begin(), m_purgeHooks.end(),
                                      [id](const PurgeHook& entry) { return entry.id == id; }),
                       m_purgeHooks.end());
}

void Director::purgeCachedData()
{
    // A copy: a hook may add or remove hooks.
    const std::vector<PurgeHook> hooks = m_purgeHooks;
    // Hooks run in the order they were added. One removed by an earlier hook still runs in this
    // pass, and one added now waits for the next purge.
    for (const PurgeHook& entry : hooks) entry.hook();
}

// ---------------------------------------------------------------------------------------
void Director::reset()
{
    // Queued commands may point at nodes of the scenes about to go.
    if (m_view && m_renderer->hasPendingCommands()) m_renderer->render();
    // The scenes leave while the scheduler, actions and listeners still work; whatever their exit
    // callbacks register there is wiped by the calls that follow.
    dropScenes();
    m_scheduler->unscheduleAll();
    m_scheduler->setTimeScale(1.0f);
    m_actionManager->removeAllActions();
    m_eventDispatcher->removeAllEventListeners();
    m_eventDispatcher->setTouchDispatchEnabled(true);
    InputQueue::getInstance()->reset();
    scheduleActionManager();

    if (m_view && !m_viewIsHeadlessDefault) assignRetained(m_view, static_cast<GLView*>(nullptr));
    // Has to precede updateViewport() below, which sizes the headless view from this flag and so
    // shrinks it back to 1 x 1.
    m_drawingEnabled = false;
    m_clearColor = Color4F::BLACK;
    m_drawOnDemand = false;
    m_frameOpen = false;

    m_frameSize = Size(kDefaultFrameWidthPx, kDefaultFrameHeightPx);
    m_designSize = Size(kDefaultDesignWidth, kDefaultDesignHeight);
    m_policy = ResolutionPolicy::NoBorder;
    updateViewport();
    m_animationInterval = kDefaultAnimationIntervalSec;
    m_animating = true;
    m_nextDeltaIsZero = false;
    m_ended = false;
    m_frameCount = 0;
}

void Director::dropScenes()
{
    std::deque<Scene*> pending;
    // Swapped out first, so a scene's destructor that touches the queue cannot disturb the loop.
    pending.swap(m_pendingScenes);
    for (Scene* next : pending)
        next->release();

    Scene* running = m_runningScene;
    // Cleared before the exit calls, so a fade that tries to hand over while it is being torn down
    // is refused by handOverFromTransition().
    m_runningScene = nullptr;
    if (!running) return;
    if (running->isRunning()) {
        running->onExitTransitionDidStart();
        running->onExit();
    }
    running->cleanup();
    running->release();
}

} // namespace engine
