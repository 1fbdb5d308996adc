#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/base/Color.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "framework/touch/KTBase.h"
#include "tests/support/TemporaryContentRoot.h"
#include "tests/support/TestStage.h"

namespace touchtest {

// A test stage with a content root of the test's own holding small one-colour pictures:
// the placeholder "base/none.png" and whatever the test writes with writePicture. The
// texture cache is emptied afterwards, so no test sees another's pictures.
class PictureFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KTBase::setGlobalMovingTouchId(-1);
        m_stage = std::make_unique<test::TestStage>(stageWidth(), stageHeight(), drawing());
        (void)m_content.install("pictures");
        m_root = m_content.path();
        writePicture("base/none.png", engine::Color4B(255, 0, 255, 255), 4, 4);
        m_scene = m_stage->runScene();
    }

    void TearDown() override
    {
        test::TestStage::closeWithTextures(m_stage);
        m_content.remove();
        KTBase::setGlobalMovingTouchId(-1);
    }

    [[nodiscard]] virtual int stageWidth() const { return 108; }
    [[nodiscard]] virtual int stageHeight() const { return 192; }
    [[nodiscard]] virtual test::TestStage::Drawing drawing() const
    {
        return test::TestStage::Drawing::Off;
    }

    // A `width` x `height` picture of one colour under the relative `name`.
    void writePicture(const std::string& name, const engine::Color4B& color, int width = 8,
                      int height = 8)
    {
        ASSERT_TRUE(m_content.writePicture(name, width, height, color)) << name;
    }

    // The relative name of the picture a sprite shows ("" without one).
    [[nodiscard]] std::string shownPicture(const engine::Sprite* sprite) const
    {
        if (!sprite || !sprite->getTexture()) return "";
        const std::string key =
            engine::TextureCache::getInstance()->getTextureFilePath(sprite->getTexture());
        const std::string root = m_root.string() + "/";
        return key.compare(0, root.size(), root) == 0 ? key.substr(root.size()) : key;
    }

    // Finishes the background loads: decoded, then answered at the next frame.
    void finishBackgroundLoads()
    {
        ASSERT_TRUE(engine::TextureCache::getInstance()->waitForLoader(2000));
        m_stage->stepFrame();
    }

    test::TestStage& stage() { return *m_stage; }

    test::TemporaryContentRoot m_content;
    std::filesystem::path m_root; // the content root's folder
    std::unique_ptr<test::TestStage> m_stage;
    engine::Scene* m_scene = nullptr;
};

} // namespace touchtest
