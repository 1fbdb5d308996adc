#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/KTUtils.h"
#include "engine/director/Director.h"
#include "engine/event/Touch.h"
#include "engine/render/Image.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "framework/layout/KTLayerJson.h"
#include "game/face/FaceModel.h"
#include "tests/support/GameTestEnvironment.h"
#include "tests/support/TestStage.h"

namespace facetest {

// The spa's face model from the build's content, on stage in an empty scene of a small
// headless phone (the design area is the visible area, so layout, scene and world
// coordinates agree). Render textures draw and read back without drawing the screen.
class FaceModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = m_game.start(96, 170);
        KTUtils::start();
        if (!engine::Director::getInstance()->getOpenGLView()) GTEST_SKIP() << "no GL";
        m_scene = m_stage->runScene();
        m_model = FaceModel::create(KTLayerJson::create(FaceModel::kSpaLayout), ModelSpa);
        ASSERT_NE(m_model, nullptr);
        m_scene->addChild(m_model);
        m_stage->stepFrame();
    }

    void TearDown() override
    {
        m_model = nullptr;
        m_game.stop();
        for (engine::Touch* touch : m_fingers)
            touch->release();
        m_fingers.clear();
    }

    // A finger at a world point, kept for the test (moveTo moves it on).
    engine::Touch* fingerAt(const engine::Vec2& world)
    {
        engine::Touch* touch = engine::Touch::create(0, world);
        if (touch) {
            touch->retain();
            m_fingers.push_back(touch);
        }
        return touch;
    }

    // Time for the throttles: one frame of `seconds`.
    void pass(float seconds) { m_stage->stepFrame(seconds); }

    // The effect texture's pixels, top row first (autoreleased).
    [[nodiscard]] engine::Image* pixelsOf(RenderType type) const
    {
        engine::RenderTexture* texture = m_model->getRenderTexture(type);
        if (!texture) return nullptr;
        engine::Image* image = texture->newImage(true);
        if (image) image->autorelease();
        return image;
    }

    // Alpha of an image stored top row first, at x from the left and y from the bottom.
    static int alphaUp(const engine::Image* image, int x, int y)
    {
        const size_t row = static_cast<size_t>(image->getHeight() - 1 - y);
        return image->getData()[(row * image->getWidth() + static_cast<size_t>(x)) * 4 + 3];
    }

    // Pixels of the image with alpha above `threshold` inside [x0, x1) x [y0, y1) (y up).
    static int countPainted(const engine::Image* image, int x0, int y0, int x1, int y1,
                            int threshold = 0)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (alphaUp(image, x, y) > threshold) ++count;
            }
        }
        return count;
    }

    // A stroke of the face model's current tool from `from` to `to` (world), a move per
    // frame, each frame long enough for the preview to be redrawn.
    void stroke(const engine::Vec2& from, const engine::Vec2& to, int moves = 12)
    {
        engine::Touch* finger = fingerAt(from);
        m_model->doCanvasTouchBegan(finger);
        for (int i = 1; i <= moves; ++i) {
            finger->moveTo(from + (to - from) * (static_cast<float>(i) / moves));
            m_model->doCanvasTouchMoved(finger);
            pass(0.11f);
        }
        m_model->doCanvasTouchEnded(finger);
    }

    // The face rectangle of the spa model (layout = world here).
    static constexpr float kFaceX = 189.0f;
    static constexpr float kFaceY = 415.0f;

    test::GameTestEnvironment m_game;
    test::TestStage* m_stage = nullptr;
    engine::Scene* m_scene = nullptr;
    FaceModel* m_model = nullptr;
    std::vector<engine::Touch*> m_fingers; // retained
};

} // namespace facetest
