#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/MixerSession.h"
#include "tests/engine/audio/AudioEngineFixture.h"

#include <SDL_mixer.h>

#include <set>
#include <string>
#include <vector>

namespace {

using engine::AudioEngine;
using engine::AudioState;
using engine::kInvalidAudioId;

// The device back end driving real SDL2_mixer channels, with the mixer opened beforehand
// on SDL's dummy driver, so no sound card is touched. Sounds are long or looping so that
// none runs out on the dummy device while the test looks; a device that finishes a sound
// is imitated by halting its channels.
class DeviceAudioTest : public audiotest::AudioEngineTest {
protected:
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        ASSERT_TRUE(engine::MixerSession::open(true));
        ASSERT_TRUE(AudioEngine::setBackend(engine::AudioBackendKind::Device));
        m_long = sound("long.wav", 5.0);
    }

    static int playingChannels() { return Mix_Playing(-1); }
    static int pausedChannels() { return Mix_Paused(-1); }

    // The mixer volumes (0..128) of the channels now playing.
    static std::multiset<int> channelVolumes()
    {
        std::multiset<int> volumes;
        for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
            if (Mix_Playing(channel)) volumes.insert(Mix_Volume(channel, -1));
        }
        return volumes;
    }

    std::string m_long;
};

TEST_F(DeviceAudioTest, EachSoundHasItsOwnChannel)
{
    const int a = AudioEngine::play(m_long, true, 1.0f);
    const int b = AudioEngine::play(m_long, true, 0.5f);
    const int c = AudioEngine::play(m_long, true, 0.25f);
    ASSERT_EQ(AudioEngine::getBackend(), engine::AudioBackendKind::Device);
    EXPECT_EQ(playingChannels(), 3);
    EXPECT_EQ(channelVolumes(), (std::multiset<int>{128, 64, 32}));

    AudioEngine::pauseAllExcept(a);
    EXPECT_EQ(pausedChannels(), 2);
    AudioEngine::resume(b);
    EXPECT_EQ(pausedChannels(), 1);

    AudioEngine::setGlobalVolumeFactorAndApply(0.5f, a);
    EXPECT_EQ(channelVolumes(), (std::multiset<int>{128, 32, 16}));

    AudioEngine::stop(c);
    EXPECT_EQ(playingChannels(), 2);
    AudioEngine::stopAllExcept(std::vector<int>{b});
    EXPECT_EQ(playingChannels(), 1);
    EXPECT_EQ(AudioEngine::getState(b), AudioState::Playing);
}

TEST_F(DeviceAudioTest, ChannelsGrowWhenAllAreTaken)
{
    std::vector<int> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back(AudioEngine::play(m_long, true));
    for (int id : ids)
        EXPECT_NE(id, kInvalidAudioId);
    EXPECT_EQ(playingChannels(), 40);
}

TEST_F(DeviceAudioTest, SoundTheDeviceFinishedEndsAndItsChannelIsNotHandedOnEarly)
{
    const int once = AudioEngine::play(m_long, false);
    int finishes = 0;
    AudioEngine::setFinishCallback(once, [&](int, const std::string&) { ++finishes; });

    // The device plays it out before the frame notices; a new sound starts meanwhile.
    Mix_HaltChannel(-1);
    const int next = AudioEngine::play(m_long, true);
    EXPECT_EQ(playingChannels(), 1);

    AudioEngine::update();
    EXPECT_EQ(AudioEngine::getState(once), AudioState::Error);
    EXPECT_EQ(finishes, 1);
    // Had the new sound been given the old sound's channel, the old one would still look
    // alive, or its end would have halted the new one.
    EXPECT_EQ(AudioEngine::getState(next), AudioState::Playing);
    EXPECT_EQ(playingChannels(), 1);
}

TEST_F(DeviceAudioTest, LoopSwitchedOnLaterKeepsPlayingOnTheDevice)
{
    const int id = AudioEngine::play(m_long, false);
    AudioEngine::setLoop(id, true);
    Mix_HaltChannel(-1); // the channel, started without looping, reached the end
    AudioEngine::update();
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);

    step(5.0); // the engine's round ends: the voice starts again
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_EQ(playingChannels(), 1);
}

} // namespace
