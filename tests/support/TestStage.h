#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Image;
class Node;
class Scene;
}

namespace test {

// The engine up headless for one test: the director at a chosen frame size, the clock
// driven by the test, input injected through the input queue, log lines captured.
// The user-defaults store and the writable folder point into a temporary folder of the
// stage. Everything is reset when the stage goes away, so tests do not leak state.
//
// GL is up from the start (the director's headless view), so textures, render textures and
// captures work. Frames are drawn onto the screen only with Drawing::On; keep such frames
// small (e.g. 96 x 170, the phone's ratio) since the software GL pays for every pixel.
//
//   TestStage stage(720, 1280);
//   auto* scene = stage.runScene();
//   scene->addChild(button);
//   stage.tap({384, 600});
//   stage.stepSeconds(0.5f);
//   EXPECT_TRUE(stage.logContains("KTButton::onClick"));
class TestStage {
public:
    static constexpr float kFrameSec = 1.0f / 60.0f;

    enum class Drawing {
        Off, // frames visit the scene undrawn (render textures still draw); screen 1 x 1
        On,  // every frame is drawn onto a screen of the frame size
    };

    explicit TestStage(int frameWidth = 1080, int frameHeight = 1920, Drawing drawing = Drawing::Off);
    ~TestStage();
    TestStage(const TestStage&) = delete;
    TestStage& operator=(const TestStage&) = delete;

    // Runs `scene` (an empty scene when null) and steps one frame so it is on stage.
    engine::Scene* runScene(engine::Scene* scene = nullptr);

    // One frame: the clock moves by `dt`, then the director runs its frame.
    void stepFrame(float dt = kFrameSec);
    void stepFrames(int count, float dt = kFrameSec);
    // Frames of `dt` until `seconds` have passed (the last frame is shortened to land exactly).
    void stepSeconds(float seconds, float dt = kFrameSec);

    // Touches in design units; each call is delivered on the next frame, which it steps.
    void touchDown(const engine::Vec2& location, int id = 0);
    void touchMove(const engine::Vec2& location, int id = 0);
    void touchUp(const engine::Vec2& location, int id = 0);
    void touchCancel(const engine::Vec2& location, int id = 0);
    void tap(const engine::Vec2& location, int id = 0);
    // Down at `from`, `steps` moves on the straight line, up at `to`; one frame each.
    void drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 5, int id = 0);
    // Two fingers (ids 0 and 1) from (a0, b0) to (a1, b1) in `steps` moves.
    void pinch(const engine::Vec2& a0, const engine::Vec2& b0, const engine::Vec2& a1,
               const engine::Vec2& b1, int steps = 5);
    void pressBack();
    void pressMenu();

    // The last drawn frame, top row first, frame size (autoreleased); null unless the stage
    // draws (Drawing::On) or without GL.
    [[nodiscard]] engine::Image* captureScreen() const;
    // `node` drawn over the visible rectangle at design resolution, or at screen resolution
    // with `frameSize` (autoreleased, top row first); null without GL.
    [[nodiscard]] engine::Image* captureNode(engine::Node* node, bool frameSize = false) const;

    [[nodiscard]] const std::vector<std::string>& logLines() const { return m_logLines; }
    // True when some captured line contains `text`.
    [[nodiscard]] bool logContains(const std::string& text) const;
    void clearLog() { m_logLines.clear(); }

    // The stage's own user-data folder (the store file lives here); removed with the stage.
    [[nodiscard]] const std::string& getDataFolder() const { return m_dataFolder; }

    // Ends `stage` with the pictures it used: the texture loader's queued work finished and
    // answered, the stage gone, then the texture cache emptied, so no test sees another's
    // pictures or a late load. Nothing when `stage` is null.
    static void closeWithTextures(std::unique_ptr<TestStage>& stage);

private:
    std::vector<std::string> m_logLines;
    std::string m_dataFolder;
    double m_elapsedSec = 0.0;     // summed frame times of this stage
    int64_t m_clockMicros = 0;     // how far the stage has moved the clock
};

} // namespace test
