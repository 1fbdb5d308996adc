#pragma once

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/MixerSession.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "tests/engine/audio/AudioTestFiles.h"

#include <cmath>
#include <string>
#include <vector>

namespace audiotest {

// The audio engine reset, the clock in the test's hands, the log captured, and a temporary
// folder for the sound files the test writes.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Clock::useManualTime(true);
        engine::AudioEngine::reset();
        engine::setLogToStandardError(false);
        engine::setLogHook([this](const std::string& line) { m_log.push_back(line); });
    }

    void TearDown() override
    {
        engine::AudioEngine::reset();
        engine::MixerSession::setUnavailableForTests(false);
        engine::setLogHook({});
        engine::setLogToStandardError(true);
        engine::Clock::reset();
    }

    // A WAV in the mixer's own format (44.1 kHz stereo 16-bit), so decoding keeps its length.
    std::string sound(const std::string& name, double seconds)
    {
        audiotest::WavLayout layout;
        layout.frames = static_cast<uint32_t>(std::lround(seconds * layout.sampleRate));
        const std::string path = m_folder.file(name);
        EXPECT_TRUE(audiotest::writeFile(path, audiotest::makeWav(layout)));
        return path;
    }

    // One frame: the clock moves, then the engine looks at it.
    static void step(double seconds)
    {
        engine::Clock::advanceSeconds(seconds);
        engine::AudioEngine::update();
    }

    bool logMentions(const std::string& text) const
    {
        for (const std::string& line : m_log) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    audiotest::TempFolder m_folder{"engine"};
    std::vector<std::string> m_log;
};

} // namespace audiotest
