#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
} // namespace engine

// The first scene the program runs. It shows nothing itself: it builds the welcome page
// behind it and hands over no earlier than three seconds after it was made, so the
// welcome page's loading is hidden behind the splash.
//
//   init                 startTime = now
//   entered the stage    the preparation is scheduled for the next frame
//   preparation          the welcome page is built directly (not through the registry) and
//                        kept; the hand-over follows after startTime + 3 s - now, at once
//                        when that time has passed
//   hand-over            the kept scene replaces the running one without a transition, the
//                        Java side is told (splash hand-over action), the scene is let go
//
// The wait is never longer than three seconds: a clock set back during the preparation
// does not keep the splash on screen. Main thread only.
class Splash : public engine::Layer {
public:
    static constexpr int64_t kMinimumShowMs = 3000;

    // Builds the scene the splash hands over to (autoreleased; null when it fails).
    using NextSceneFactory = std::function<engine::Scene*()>;

    // A new scene holding a new splash layer; null when either cannot be made.
    static engine::Scene* createScene();
    static Splash* create();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Builds and keeps the welcome page, then schedules the hand-over (or hands over).
    void prepareNextScene();
    // Shows the kept scene and lets it go; nothing when no scene is kept.
    void handOver();

    // Program clock (ms) when the layer was initialised.
    [[nodiscard]] int64_t getStartTime() const { return m_startTime; }
    // The kept scene until the hand-over; null before the preparation and after.
    [[nodiscard]] engine::Scene* getNextScene() const { return m_nextScene; }

    // Replaces what the preparation builds (the welcome page); empty restores it. Tests use
    // it to stand in the welcome page or to let the preparation take time.
    static void setNextSceneFactory(const NextSceneFactory& factory);

protected:
    Splash() = default;
    ~Splash() override;

private:
    static engine::Scene* createWelcomeScene();
    static NextSceneFactory s_nextSceneFactory;

    int64_t m_startTime = 0;
    engine::Scene* m_nextScene = nullptr; // retained from the preparation until the hand-over
};
