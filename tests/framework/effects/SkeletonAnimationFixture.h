#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/render/Capture.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/effects/KTSkeletonDataCache.h"
#include "framework/touch/KTBase.h"
#include "skeleton/SkeletonTextureGlue.h"
#include "skeleton/SlotTextureRegistry.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestStage.h"

namespace effects_test {

// "cells.png", 16 x 8: a red cell and a green cell of 8 x 8.
constexpr const char* kCellsAtlas = R"(
cells.png
size: 16, 8
format: RGBA8888
filter: Nearest,Nearest
repeat: none
red
  rotate: false
  xy: 0, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
green
  rotate: false
  xy: 8, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
)";

// Bones "left" at (200, 300) and "right" at (500, 300). Slot "body" shows a 200 x 300 red
// box on "left", slot "hat" a 100 x 100 green box on "right". "rise" (1 s) lifts "right"
// by 400 and fires "ping" (string "up") at 0.5 s; "wave" (2 s) keys nothing that moves.
constexpr const char* kFigureJson = R"({
"skeleton": { "width": 700, "height": 800 },
"bones": [
  { "name": "root" },
  { "name": "left", "parent": "root", "x": 200, "y": 300 },
  { "name": "right", "parent": "root", "x": 500, "y": 300 }
],
"slots": [
  { "name": "body", "bone": "left", "attachment": "red" },
  { "name": "hat", "bone": "right", "attachment": "green" }
],
"skins": {
  "default": {
    "body": { "red": { "width": 200, "height": 300 } },
    "hat": { "green": { "width": 100, "height": 100 } }
  }
},
"events": { "ping": { "string": "up" } },
"animations": {
  "rise": {
    "bones": {
      "right": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 1, "x": 0, "y": 400 } ] }
    },
    "events": [ { "time": 0.5, "name": "ping" } ]
  },
  "wave": {
    "bones": {
      "left": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 2, "x": 0, "y": 0 } ] }
    }
  }
}
})";

// A headless stage (frame 108 x 192 for the 768 x 1363 design) with a running scene, and
// the figure's files in a temporary folder. The skeleton cache, the slot texture registry
// and the texture cache are emptied after each test.
class SkeletonAnimationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KTBase::setGlobalMovingTouchId(-1);
        m_stage = std::make_unique<test::TestStage>(108, 192);
        m_scene = m_stage->runScene();
        skeleton::SkeletonTextureGlue::install();
        KTSkeletonDataCache::getInstance()->removeAllSkeletonData();

        ASSERT_TRUE(m_files.make("effects"));
        m_folder = m_files.path().string() + "/";
        writePicture("cells.png", 8, 8, {engine::Color4B(255, 0, 0, 255),
                                         engine::Color4B(0, 255, 0, 255)});
        writePicture("blue.png", 4, 2, {engine::Color4B(0, 0, 255, 255)});
        m_atlas = writeFile("cells.atlas", kCellsAtlas);
        m_json = writeFile("figure.json", kFigureJson);
    }

    void TearDown() override
    {
        KTSkeletonDataCache::getInstance()->removeAllSkeletonData();
        skeleton::SlotTextureRegistry::getInstance()->clearSlotAttachmentTextures();
        m_stage.reset();
        engine::TextureCache::getInstance()->removeAllTextures();
        KTBase::setGlobalMovingTouchId(-1);
        m_files.remove();
    }

    std::string pathOf(const std::string& name) const { return m_folder + name; }

    std::string writeFile(const std::string& name, const std::string& text) const
    {
        const std::string path = pathOf(name);
        EXPECT_FALSE(m_files.writeFile(name, text).empty()) << path;
        return path;
    }

    // Cells of cellWidth x height side by side, straight alpha.
    void writePicture(const std::string& name, int cellWidth, int height,
                      const std::vector<engine::Color4B>& cells) const
    {
        ASSERT_TRUE(m_files.writeCells(name, cellWidth, height, cells)) << name;
    }

    // The figure through the cache, on the scene.
    KTSkeletonAnimation* addFigure()
    {
        KTSkeletonAnimation* node = KTSkeletonAnimation::createWithFile(m_json, m_atlas, 1.0f);
        EXPECT_NE(node, nullptr);
        if (node) m_scene->addChild(node);
        return node;
    }

    // The node drawn at screen resolution over the design area (0, 0, 700, 800), its
    // position ignored (autoreleased, top row first); null without GL.
    static engine::Image* capture(engine::Node* node)
    {
        return engine::Capture::captureNode(node, engine::Rect(0.0f, 0.0f, kAreaWidth, kAreaHeight),
                                            true);
    }
    // The pixel of a captured picture at a design point of the area, 0xRRGGBBAA.
    static uint32_t pixelAt(const engine::Image& image, float x, float y)
    {
        const int px = static_cast<int>(x / kAreaWidth * static_cast<float>(image.getWidth()));
        const int py = static_cast<int>(y / kAreaHeight * static_cast<float>(image.getHeight()));
        return image.getPixel(px, image.getHeight() - 1 - py);
    }
    static constexpr float kAreaWidth = 700.0f;
    static constexpr float kAreaHeight = 800.0f;
    static constexpr uint32_t kRed = 0xff0000ffu;
    static constexpr uint32_t kGreen = 0x00ff00ffu;
    static constexpr uint32_t kBlue = 0x0000ffffu;
    static constexpr uint32_t kNothing = 0x00000000u;

    std::unique_ptr<test::TestStage> m_stage;
    engine::Scene* m_scene = nullptr;
    test::TemporaryFolder m_files;
    std::string m_folder; // m_files' folder, ends with "/"
    std::string m_atlas;
    std::string m_json;
};

} // namespace effects_test
