// Background music of KTUtils: one looping sound, not restarted when asked for again.

#include "tests/bridge/SoundTestFixture.h"

using engine::AudioEngine;
using engine::AudioState;
using engine::kInvalidAudioId;

namespace {

// Asks KTUtils for background music and then looks at the audio engine's own view of the ids:
// state, position, loop flag and effective volume. Returned ids carry the argument, since an equal
// id means the same sound went on and a different one means a new sound was started. The music
// files last five seconds, longer than any stretch stepped here.
class SoundMusic : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        writeSound("sound/home.mp3", 5.0);
        writeSound("sound/spa.mp3", 5.0);
    }
};

} // namespace

TEST_F(SoundMusic, TheSameMusicGoesOnWithoutRestart)
{
    const int first = KTUtils::playBackgroundMusic("sound/home.mp3", 1.0f);
    ASSERT_NE(first, kInvalidAudioId);
    stepSeconds(1.0f);

    const int again = KTUtils::playBackgroundMusic("sound/home.mp3", 1.0f);

    EXPECT_EQ(again, first);
    EXPECT_EQ(AudioEngine::getState(first), AudioState::Playing);
    // A restart would put the position back near 0; 0.02 s is a little more than one frame of 1/60
    // s.
    EXPECT_NEAR(AudioEngine::getCurrentTime(first), 1.0f, 0.02f);
    // One id in the engine shows that no second copy started beneath the first.
    EXPECT_EQ(AudioEngine::getAudioIds().size(), 1u);
    EXPECT_TRUE(AudioEngine::isLoop(first));
}

TEST_F(SoundMusic, PausedMusicIsNotRestartedEither)
{
    const int first = KTUtils::playBackgroundMusic("sound/home.mp3", 1.0f);
    KTUtils::pauseBackgroundMusic();

    EXPECT_EQ(KTUtils::playBackgroundMusic("sound/home.mp3", 1.0f), first);
    // Asking for paused music hands back its id but does not resume it; that takes the explicit
    // call below.
    EXPECT_EQ(AudioEngine::getState(first), AudioState::Paused);
    KTUtils::resumeBackgroundMusic();
    EXPECT_EQ(AudioEngine::getState(first), AudioState::Playing);
}

TEST_F(SoundMusic, AnotherMusicReplacesTheFirst)
{
    const int home = KTUtils::playBackgroundMusic("sound/home.mp3", 1.0f);
    const int spa = KTUtils::playBackgroundMusic("sound/spa.mp3", 0.5f);

    EXPECT_NE(spa, home);
    // The replaced music is stopped rather than left playing under the new one.
    EXPECT_EQ(AudioEngine::getState(home), AudioState::Error);
    EXPECT_EQ(AudioEngine::getState(spa), AudioState::Playing);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(spa), 0.5f);
    EXPECT_EQ(KTUtils::getBackgroundMusicId(), spa);
}

TEST_F(SoundMusic, StoppedMusicStartsAgain)
{
    const int first = KTUtils::playBackgroundMusic("sound/home.mp3", 1.0f);
    KTUtils::stopBackgroundMusic();
    EXPECT_EQ(KTUtils::getBackgroundMusicId(), kInvalidAudioId);
    EXPECT_EQ(AudioEngine::getState(first), AudioState::Error);

    const int second = KTUtils::playBackgroundMusic("sound/home.mp3", 1.0f);
    EXPECT_NE(second, first);
    EXPECT_EQ(AudioEngine::getState(second), AudioState::Playing);

    // Music stopped behind the music's back (all sounds stopped) starts again too.
    AudioEngine::stopAll();
    // The id KTUtils remembers is stale at this point, so the name of the last music alone cannot
    // decide whether it is still playing.
    const int third = KTUtils::playBackgroundMusic("sound/home.mp3", 1.0f);
    EXPECT_NE(third, second);
    EXPECT_EQ(AudioEngine::getState(third), AudioState::Playing);
}

TEST_F(SoundMusic, MutedMusicStartsSilentAndKeepsItsVolumeForLater)
{
    KTUtils::setIsBGMusicMute(true);
    const int music = KTUtils::playBackgroundMusic("sound/home.mp3", 0.7f);

    EXPECT_EQ(AudioEngine::getState(music), AudioState::Playing);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.0f);

    KTUtils::setIsBGMusicMute(false);
    // The 0.7 given while muted was kept, and it applies to the running sound without another play
    // call.
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.7f);
}

TEST_F(SoundMusic, OperationsWithoutMusicDoNothing)
{
    writeSound("sound/loop.mp3");
    KTUtils::addEffect("sound/loop.mp3");
    // This effect is the witness: if a music call without music reached other sounds, its state or
    // its 0.5 would change, for instance to the 0.2 set below.
    const int effect = KTUtils::playEffect("loop", true, 0.5f);

    KTUtils::pauseBackgroundMusic();
    KTUtils::resumeBackgroundMusic();
    KTUtils::setBackgroundMusicVolume(0.2f);
    KTUtils::stopBackgroundMusic();

    EXPECT_EQ(AudioEngine::getState(effect), AudioState::Playing);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(effect), 0.5f);
}
