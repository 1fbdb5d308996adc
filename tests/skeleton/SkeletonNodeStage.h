#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/TemporaryFolder.h"

namespace engine {
class GLViewHeadless;
} // namespace engine

namespace skeleton {
class SkeletonNode;
}

namespace skeleton_test {

// The test screen: 64 x 64 pixels, one unit a pixel, y up.
constexpr int kScreenSide = 64;

// The page picture "squares.png", 40 x 8, five 8 x 8 cells from the left:
//   red (255,0,0)  green (0,255,0)  tint (200,100,0)  stripe (white, packed rotated 4 x 8)
//   half (white at alpha 128, straight in the file)
extern const char* const kSquaresAtlas;
// Bones "left" at (12, 12) and "right" at (36, 12); slots "red" and "green" show 12 x 12
// squares centred on them. "rise" (1 s) lifts "right" by 24 and fires "ping" at 0.5 s;
// "still" (1 s) keys nothing that moves.
extern const char* const kPairJson;
// Five slots on bones at y 32 (x 8, 24, 40, 56) and (8, 52): 12 x 12 "tint" squares with
// blend normal, additive, multiply, screen; then "ghost" showing "half"; and "stripe" at
// (32, 52), 16 x 8, showing the rotated region.
extern const char* const kBlendsJson;

// A headless screen, a running scene, and the squares content in a temporary folder. The
// glue is installed, the texture cache and the registry are emptied after each test, and
// diagnostic lines are captured.
class SkeletonNodeStage : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The full path of a file in the test's folder.
    [[nodiscard]] std::string pathOf(const std::string& name) const { return m_folder + name; }
    // Writes a text file into the test's folder and returns its full path.
    std::string writeFile(const std::string& name, const std::string& text) const;

    // A node on the squares atlas (parsed from the folder's atlas file); null on failure.
    skeleton::SkeletonNode* makeNode(const char* json);
    // The same, added to the scene (so it runs).
    skeleton::SkeletonNode* addNode(const char* json);

    // Scheduler ticks of `dt` until `seconds` have passed.
    void step(float seconds, float dt = 0.1f);
    // Draws the scene on a cleared screen.
    void render(const engine::Color4F& background = engine::Color4F::BLACK);
    // Every pixel of the rectangle (GL order, y up) near `expected` in red, green and blue.
    [[nodiscard]] ::testing::AssertionResult regionIs(const engine::Rect& rect,
                                                      const engine::Color3B& expected,
                                                      int tolerance = 3) const;

    [[nodiscard]] size_t logCount(const std::string& text) const;

    test::TemporaryFolder m_files;
    std::string m_folder; // m_files' folder, ends with "/"
    engine::GLViewHeadless* m_view = nullptr;
    std::unique_ptr<engine::Renderer> m_renderer;
    engine::Scene* m_scene = nullptr; // retained, on stage
    std::vector<std::string> m_log;
};

} // namespace skeleton_test
