#pragma once

#include <functional>
#include <memory>

class JavaSideStandIn;

namespace test {

class TestStage;

// The game's process-wide pieces brought to the state of a fresh launch for one test, and
// torn down in the order they lean on each other: a headless stage of the chosen frame
// size, the audio engine, the bridge's sound and request state and the toolbar's key times
// forgotten, the desktop Java side installed, the loading statics as at launch.
//
//   GameTestEnvironment game;
//   TestStage* stage = game.start(96, 170);
//   GameTestEnvironment::resetLoading(Loading::kTypeFade);
//   ... page overrides, stage->runScene() ...
//   game.stop([&] { overrides.clear(); });
class GameTestEnvironment {
public:
    GameTestEnvironment();
    ~GameTestEnvironment();
    GameTestEnvironment(const GameTestEnvironment&) = delete;
    GameTestEnvironment& operator=(const GameTestEnvironment&) = delete;

    // Everything up on a new stage of the frame size (a running environment stops first);
    // the stage, owned by the environment.
    TestStage* start(int frameWidth, int frameHeight);
    // Everything down. The scenes go first (a loading layer on stage still listens to the
    // preloader), then `afterScenes` runs (the place to drop page overrides the scenes may
    // still have called), then the loading statics, the game's sounds, the bridge, the
    // audio engine and the Java side; the texture loader is drained before the stage goes,
    // and the texture cache is emptied last, so no test sees another's pictures. Nothing
    // when not started.
    void stop(const std::function<void()>& afterScenes = {});

    [[nodiscard]] bool isStarted() const { return m_stage != nullptr; }
    [[nodiscard]] TestStage* stage() const { return m_stage.get(); }
    [[nodiscard]] JavaSideStandIn* java() const { return m_java.get(); }

    // The loading layer's class-wide state as at launch, page changes in the `loadingType`
    // style.
    static void resetLoading(int loadingType);

private:
    std::unique_ptr<TestStage> m_stage;
    std::unique_ptr<JavaSideStandIn> m_java;
};

} // namespace test
