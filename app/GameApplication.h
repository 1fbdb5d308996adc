#pragma once

#include <cstdint>
#include <functional>

#include "app/SessionTimer.h"
#include "engine/platform/Application.h"

namespace engine {
class Scene;
}

// The program's application object. At launch it fits the 768 x 1363 portrait design area
// to the screen, sets the language and the "zh-cn/" resources, runs the first page, starts
// the platform bridge and the session timer and preloads the common sounds. Going to the
// background stops the frame loop and pauses every sound; coming back resumes them, and an
// absence of at least 90 s starts a new session (resume advert, then the session timer).
// Main thread only.
class GameApplication : public engine::Application {
public:
    static constexpr float kDesignWidth = 768.0f;
    static constexpr float kDesignHeight = 1363.0f;
    static constexpr double kFrameIntervalSec = 1.0 / 60.0;
    static constexpr int64_t kNewSessionAfterMs = 90000;
    static constexpr const char* kWindowTitle = "Quarn Game";
    static constexpr const char* kChineseSearchPath = "zh-cn/";
    // The language every launch sets: Chinese.
    static constexpr int kLaunchLanguage = 1;
    static constexpr const char* kNoResumeAdvertStore = "YunOS";

    // Makes the first scene the launch runs; null means nothing is run.
    using SceneFactory = std::function<engine::Scene*()>;

    GameApplication() = default;
    ~GameApplication() override = default;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The first page of the launch. Until the splash page exists this is a plain empty
    // scene; the splash page installs its own createScene here. An empty function restores
    // the plain scene.
    static void setFirstSceneFactory(SceneFactory factory);

private:
    static SceneFactory& firstSceneFactory();

    int64_t m_backgroundTime = 0; // program clock when last sent to the background; 0 before
    SessionTimer m_timer;         // target of the session callbacks; dies with the application
};
