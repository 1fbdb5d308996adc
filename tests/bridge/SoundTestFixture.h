#pragma once

#include <gtest/gtest.h>

#include "bridge/KTUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "tests/engine/audio/AudioTestFiles.h"
#include "tests/support/TestStage.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

// The engine on a small test stage, the audio engine and the sound state of KTUtils fresh,
// and a content root of the test's own into which the test writes its sound files under the
// names the sound table uses ("sound/spa_glitter.mp3"). The audio engine reads WAV and MP3 by
// their content, so a WAV file may carry the ".mp3" name.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(64, 64);
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_previousContentRoot = files->getContentRoot();
        files->setContentRoot(m_content.file(""));
        engine::AudioEngine::reset();
        KTUtils::resetSoundState();
    }

    void TearDown() override
    {
        KTUtils::resetSoundState();
        engine::AudioEngine::reset();
        engine::FileUtils::getInstance()->setContentRoot(m_previousContentRoot);
        m_stage.reset();
    }

    // Writes a WAV of `seconds` under the relative `name`; returns the name.
    std::string writeSound(const std::string& name, double seconds = 1.0)
    {
        audiotest::WavLayout layout; // the mixer's own format: lengths stay exact
        layout.frames = static_cast<uint32_t>(std::lround(seconds * layout.sampleRate));
        const std::string path = m_content.file(name);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        EXPECT_TRUE(audiotest::writeFile(path, audiotest::makeWav(layout))) << path;
        engine::FileUtils::getInstance()->purgeCachedEntries();
        return name;
    }

    // Frames of 1/60 s until `seconds` have passed; the audio engine follows each frame, as
    // the director will do.
    void stepSeconds(float seconds)
    {
        const int frames = static_cast<int>(std::lround(seconds / test::TestStage::kFrameSec));
        for (int i = 0; i < frames; ++i)
            stepFrame();
    }

    void stepFrame()
    {
        m_stage->stepFrame();
        engine::AudioEngine::update();
    }

    [[nodiscard]] bool logContains(const std::string& text) const
    {
        return m_stage->logContains(text);
    }

    // Occurrences of `text` in the captured log.
    [[nodiscard]] int logCount(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : m_stage->logLines()) {
            if (line.find(text) != std::string::npos) ++count;
        }
        return count;
    }

    // The file name an id plays, without the folder ("spa_glitter.mp3"); "" for none.
    static std::string playedFile(int id)
    {
        const std::string path = engine::AudioEngine::getPath(id);
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }

    static bool isSounding(int id)
    {
        return engine::AudioEngine::getState(id) == engine::AudioState::Playing;
    }

    audiotest::TempFolder m_content{"bridge-sound"};
    std::unique_ptr<test::TestStage> m_stage;
    std::string m_previousContentRoot;
};
