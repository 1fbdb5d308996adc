#include "app/GameApplication.h"

#include <utility>

#include "app/AppGlobals.h"
#include "app/CommonSound.h"
#include "app/ConfigLanguageSetting.h"
#include "bridge/KTUtils.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"

namespace {

engine::Scene* createPlainScene()
{
    return engine::Scene::create();
}

} // namespace

GameApplication::SceneFactory& GameApplication::firstSceneFactory()
{
    static SceneFactory s_factory = createPlainScene;
    return s_factory;
}

void GameApplication::setFirstSceneFactory(SceneFactory factory)
{
    firstSceneFactory() = factory ? std::move(factory) : SceneFactory(createPlainScene);
}

void GameApplication::initGLContextAttrs()
{
    // The stencil is needed by clipped pages and by the painting canvases.
    engine::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    setGLContextAttrs(attrs);
}

bool GameApplication::applicationDidFinishLaunching()
{
    engine::Director* director = engine::Director::getInstance();
    // The director makes its view on first need (a window when the runner gave it one,
    // else a headless view); without GL the scene graph still runs, undrawn. The engine's
    // projection is always the orthographic one over the design area.
    if (!director->getOpenGLView()) {
        engine::logDebug("GameApplication::applicationDidFinishLaunching",
                         std::string("no view for ") + kWindowTitle);
    }

    director->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                      engine::ResolutionPolicy::NoBorder);
    const engine::Size visible = director->getVisibleSize();
    const engine::Size design = director->getWinSize();
    TO_SCALE_WIDTH = visible.width / design.width;
    TO_SCALE_HEIGHT = visible.height / design.height;

    // The language is forced at every launch; the stored choice is overwritten.
    ConfigLanguageSetting* language = ConfigLanguageSetting::instance();
    language->setCurLanguage(kLaunchLanguage);
    if (language->getCurLanguage() == kLaunchLanguage) {
        // In front of every other path: a file under "zh-cn/" replaces the one of the same
        // relative name.
        engine::FileUtils::getInstance()->addSearchPath(kChineseSearchPath, true);
    }

    KTUtils::setAdsDisabled(false);
    director->setAnimationInterval(kFrameIntervalSec);

    engine::Scene* first = firstSceneFactory()();
    if (first) {
        director->runWithScene(first);
    } else {
        engine::logDebug("GameApplication::applicationDidFinishLaunching", "no first scene");
    }

    // The bridge must be up before the session timer fires: the cross-promotion refresh
    // refuses to run without it.
    KTUtils::start();
    m_timer.sessionStart();
    CommonSound::loadCommonEffect();

    engine::logDebug("GameApplication::applicationDidFinishLaunching", "-- APP TARGET Google --");
    return true;
}

void GameApplication::applicationDidEnterBackground()
{
    engine::Director::getInstance()->stopAnimation();
    KTUtils::pauseSound3x();
    m_backgroundTime = KTUtils::millisecond();
}

void GameApplication::applicationWillEnterForeground()
{
    engine::Director::getInstance()->startAnimation();
    KTUtils::resumeSound();

    // A clock set back gives a negative absence, which only counts as a short one.
    const int64_t away = KTUtils::millisecond() - m_backgroundTime;
    const bool newSession = away > kNewSessionAfterMs - 1;
    if (newSession) {
        if (KTUtils::getPlatformStoreName() != kNoResumeAdvertStore) {
            KTUtils::showChartboostOnAppResume(true, false, 1);
        }
        m_timer.sessionResume();
    } else {
        engine::logDebug("GameApplication::applicationWillEnterForeground",
                         "session resume less than:", static_cast<int>(kNewSessionAfterMs));
    }
    KTUtils::onAppResume(newSession);
}
