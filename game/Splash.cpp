/*
 * Shows the next scene through two one-shot timers on the splash layer: the end of the enter
 * transition schedules the build, and the build schedules the hand-over or calls it directly. The
 * two steps share m_nextScene, which the build fills and the hand-over empties. That pointer holds
 * a reference of its own, so whichever of the hand-over and the destructor finds it set must
 * release it.
 */
#include "game/Splash.h"

#include <algorithm>
#include <new>

#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"
#include "game/P001.h"

namespace {

constexpr const char* kPrepareKey = "Splash::prepareNextScene";
constexpr const char* kHandOverKey = "Splash::handOver";

} // namespace

Splash::NextSceneFactory Splash::s_nextSceneFactory;

// ---------------------------------------------------------------------------------------------
engine::Scene* Splash::createScene()
{
    engine::Scene* scene = engine::Scene::create();
    Splash* splash = create();
    if (!scene || !splash) {
        engine::logDebug("Splash::createScene", "the splash page cannot be made");
        return nullptr;
    }
    scene->addChild(splash);
    return scene;
}

Splash* Splash::create()
{
    auto* splash = new (std::nothrow) Splash();
    if (splash && splash->init()) {
        splash->autorelease();
        return splash;
    }
    // A new object starts with one reference, so this release deletes a layer whose init failed.
    if (splash) splash->release();
    return nullptr;
}

bool Splash::init()
{
    if (!engine::Layer::init()) return false;
    m_startTime = KTUtils::millisecond();
    return true;
}

Splash::~Splash()
{
    // Reached with a scene only when the splash goes away between the build and the hand-over.
    if (m_nextScene) m_nextScene->release();
}

void Splash::setNextSceneFactory(const NextSceneFactory& factory)
{
    s_nextSceneFactory = factory;
}

// ---------------------------------------------------------------------------------------------
void Splash::onEnterTransitionDidFinish()
{
    engine::Layer::onEnterTransitionDidFinish();
    scheduleOnce([this](float) { prepareNextScene(); }, 0.0f, kPrepareKey);
}

void Splash::prepareNextScene()
{
    // Building again would overwrite the pointer and lose the reference it holds.
    if (m_nextScene) return;
    engine::Scene* scene = s_nextSceneFactory ? s_nextSceneFactory() : createWelcomeScene();
    if (!scene) {
        engine::logDebug("Splash::prepareNextScene", "the welcome page cannot be made");
        return;
    }
    // The factory returns an autoreleased scene, which would not outlive this frame while the
    // timer waits.
    scene->retain();
    m_nextScene = scene;

    // A clock set back meanwhile makes the difference larger than the whole wait: never
    // wait longer than the splash's own time.
    const int64_t remainingMs = std::clamp<int64_t>(
        m_startTime + kMinimumShowMs - KTUtils::millisecond(), 0, kMinimumShowMs);
    // A build ending 1200 ms after the start leaves 1800 ms, so the timer gets 1.8 s; after 3400
    // ms the difference is -400, clamped to 0, and the hand-over runs at once.
    if (remainingMs >= 1) {
        scheduleOnce([this](float) { handOver(); }, static_cast<float>(remainingMs) / 1000.0f,
                     kHandOverKey);
    } else {
        handOver();
    }
}

engine::Scene* Splash::createWelcomeScene()
{
    return P001::createScene(nullptr);
}

void Splash::handOver()
{
    if (!m_nextScene) return;
    engine::Scene* scene = m_nextScene;
    // Emptied before the switch, so a second call does nothing and the destructor does not release
    // the scene again.
    m_nextScene = nullptr;
    KTUtils::showScene(scene, 0.0f);
    KTUtils::callaction_void(JavaAction::kSplashHandOver, "");
    scene->release(); // the director holds it now
}

void Splash::onExit()
{
    // Both timers capture this layer, so neither may stay scheduled once it has left the stage.
    unschedule(kPrepareKey);
    unschedule(kHandOverKey);
    engine::Layer::onExit();
}
