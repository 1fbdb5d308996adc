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
        static int s_count = 0;
        std::error_code ignored;
        m_root = std::filesystem::temp_directory_path(ignored) /
                 ("kt-pictures-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count));
        std::filesystem::create_directories(m_root, ignored);
        m_stage = std::make_unique<test::TestStage>(stageWidth(), stageHeight(), drawing());
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_previousRoot = files->getContentRoot();
        files->setContentRoot(m_root.string());
        writePicture("base/none.png", engine::Color4B(255, 0, 255, 255), 4, 4);
        m_scene = m_stage->runScene();
    }

    void TearDown() override
    {
        engine::TextureCache* cache = engine::TextureCache::getInstance();
        (void)cache->waitForLoader(2000);
        cache->pumpMainThread();
        m_stage.reset();
        engine::TextureCache::destroyInstance();
        engine::FileUtils::getInstance()->setContentRoot(m_previousRoot);
        engine::FileUtils::getInstance()->purgeCachedEntries();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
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
        std::vector<uint8_t> rgba(static_cast<size_t>(width * height) * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = color.r;
            rgba[i + 1] = color.g;
            rgba[i + 2] = color.b;
            rgba[i + 3] = color.a;
        }
        std::error_code ignored;
        const std::filesystem::path path = m_root / name;
        std::filesystem::create_directories(path.parent_path(), ignored);
        engine::Image* image = engine::Image::createWithRawData(width, height, rgba.data());
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->saveToFile(path.string())) << name;
        engine::FileUtils::getInstance()->purgeCachedEntries();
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

    std::filesystem::path m_root;
    std::string m_previousRoot;
    std::unique_ptr<test::TestStage> m_stage;
    engine::Scene* m_scene = nullptr;
};

} // namespace touchtest
