// Volume fades of KTUtils: stepped every frame after their delay, ending on the target.

#include "tests/bridge/SoundTestFixture.h"

using engine::AudioEngine;
using engine::AudioState;
using engine::kInvalidAudioId;

namespace {

// Starts fades on looping sounds, advances the stage and the audio engine together frame by frame,
// and compares the volume the engine reports with the one expected at that moment. The fixture
// resets the engine and the sound state around each test and provides one effect and one music
// file. A fade is requested first and the frames are stepped afterwards, because its progress
// comes from those frames.
class SoundFade : public SoundFixture {
protected:
    void SetUp() override
    {
        // The base goes first: it sets the content root under which the sounds written next are
        // found by their relative names.
        SoundFixture::SetUp();
        writeSound("sound/loop.mp3");
        writeSound("sound/music.mp3", 5.0);
        KTUtils::addEffect("sound/loop.mp3");
    }

    static float heard(int id) { return AudioEngine::getEffectiveVolume(id); }
};

} // namespace

TEST_F(SoundFade, FadesReachTheirTargetAtTheEnd)
{
    struct Case {
        const char* name;
        float delaySec;
        float durationSec;
        float startVolume;
        float targetVolume;
        bool stopAtEnd;
    };
    const Case cases[] = {
        {"down, no delay", 0.0f, 1.0f, 1.0f, 0.2f, false},
        {"up after a delay", 0.5f, 1.0f, 0.2f, 0.8f, false},
        {"out, stopping", 0.25f, 0.5f, 0.9f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = KTUtils::playEffect("loop", true, c.startVolume);
        ASSERT_NE(id, kInvalidAudioId);
        int callbacks = 0;
        KTUtils::setEffectVolumeFadeTo(id, c.durationSec, c.targetVolume, c.delaySec, c.stopAtEnd,
                                       [&callbacks] { ++callbacks; });

        // Untouched while the delay runs.
        stepSeconds(c.delaySec);
        // A delay of 0 s steps no frame at all, so the first case checks the volume before the
        // fade has moved.
        EXPECT_FLOAT_EQ(heard(id), c.startVolume);

        // Half way, half the change.
        stepSeconds(c.durationSec / 2.0f);
        // For 1.0 to 0.2 the middle is 0.6. That fade moves about 0.013 a frame, so 0.03 leaves
        // room for two frames of rounding; the steepest case moves 0.03 a frame.
        EXPECT_NEAR(heard(id), (c.startVolume + c.targetVolume) / 2.0f, 0.03f);

        // Not done a little before the end.
        stepSeconds(c.durationSec / 2.0f - 0.1f);
        EXPECT_EQ(callbacks, 0);
        // With 0.1 s left, the first case still has 0.8 * 0.1 = 0.08 to go, the second 0.06 and
        // the third 0.18, all well above 0.01.
        EXPECT_GT(std::abs(heard(id) - c.targetVolume), 0.01f);

        // Done within two frames of the end, once.
        stepSeconds(0.1f);
        stepFrame();
        stepFrame();
        EXPECT_EQ(callbacks, 1);
        if (c.stopAtEnd) {
            // The engine reports Error for the id of a sound that has been stopped.
            EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
        } else {
            EXPECT_FLOAT_EQ(heard(id), c.targetVolume);
            AudioEngine::setVolume(id, 0.5f); // the fade no longer runs
            stepSeconds(0.2f);
            EXPECT_FLOAT_EQ(heard(id), 0.5f);
            KTUtils::stopEffect(id);
        }
        EXPECT_EQ(callbacks, 1);
    }
}

TEST_F(SoundFade, AFadeWithoutDurationEndsAtItsFirstStep)
{
    const int id = KTUtils::playEffect("loop", true, 1.0f);
    bool called = false;
    KTUtils::setEffectVolumeFadeTo(id, 0.0f, 0.3f, 0.0f, false, [&called] { called = true; });

    stepFrame();
    EXPECT_TRUE(called);
    EXPECT_FLOAT_EQ(heard(id), 0.3f);
}

TEST_F(SoundFade, BreakingAFadeLeavesTheVolumeWhereItIs)
{
    const int id = KTUtils::playEffect("loop", true, 1.0f);
    const std::string first = KTUtils::stopEffectFadeOut(id, 1.0f);
    // Waits out a 5 s delay, longer than the 1.5 s stepped here, so it leaves the volume alone
    // while the first fade runs and is broken.
    const std::string second = KTUtils::setEffectVolumeFadeTo(id, 1.0f, 1.0f, 5.0f);
    // A search limited to position 0 matches at the start of the key or not at all.
    EXPECT_EQ(first.rfind(KTUtils::kEffectFadeKeyPrefix, 0), 0u);
    EXPECT_NE(first, second);

    stepSeconds(0.5f);
    KTUtils::breakEffectVolumeFade(first);
    const float left = heard(id);
    EXPECT_NEAR(left, 0.5f, 0.03f);

    // Goes past the moment at which the broken fade would have ended and stopped the sound.
    stepSeconds(1.0f);
    EXPECT_FLOAT_EQ(heard(id), left);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing); // not stopped either
}

TEST_F(SoundFade, MusicFadeSetsTheMusicVolumeAndStopsTheMusic)
{
    const int music = KTUtils::playBackgroundMusic("sound/music.mp3", 1.0f);
    KTUtils::setEffectVolumeFadeTo(music, 0.5f, 0.4f);
    stepSeconds(0.6f);
    EXPECT_FLOAT_EQ(heard(music), 0.4f);
    EXPECT_FLOAT_EQ(KTUtils::getBackgroundMusicVolume(), 0.4f);

    KTUtils::stopEffectFadeOut(music, 0.5f);
    stepSeconds(0.6f);
    EXPECT_EQ(AudioEngine::getState(music), AudioState::Error);
    EXPECT_EQ(KTUtils::getBackgroundMusicId(), kInvalidAudioId);
    EXPECT_FLOAT_EQ(KTUtils::getBackgroundMusicVolume(), 0.0f);
}

TEST_F(SoundFade, MutedSoundsStaySilentWhileFading)
{
    // Setting a volume bypasses the engine's factor: a fade must not make a muted sound heard.
    KTUtils::setIsEffectMute(true);
    const int effect = KTUtils::playEffect("loop", true, 0.2f);
    KTUtils::setEffectVolumeFadeTo(effect, 0.5f, 1.0f);
    stepSeconds(0.25f);
    EXPECT_FLOAT_EQ(heard(effect), 0.0f);
    // Brings the total to 0.6 s, past the fade's end, so the final step is covered as well as the
    // middle.
    stepSeconds(0.35f);
    EXPECT_FLOAT_EQ(heard(effect), 0.0f);

    KTUtils::setIsBGMusicMute(true);
    const int music = KTUtils::playBackgroundMusic("sound/music.mp3", 0.2f);
    KTUtils::setEffectVolumeFadeTo(music, 0.5f, 0.9f);
    stepSeconds(0.25f);
    EXPECT_FLOAT_EQ(heard(music), 0.0f);
    stepSeconds(0.35f);
    EXPECT_FLOAT_EQ(heard(music), 0.0f);

    // The fade's target is the music volume once the switch is off again.
    KTUtils::setIsBGMusicMute(false);
    EXPECT_FLOAT_EQ(heard(music), 0.9f);
}

TEST_F(SoundFade, AFadeOfAnInvalidIdLeavesTheMusicVolumeAlone)
{
    KTUtils::setBackgroundMusicVolume(0.7f);
    // Without music the current music id is kInvalidAudioId too, so comparing ids alone would take
    // this for a music fade and overwrite 0.7 with 0.
    KTUtils::setEffectVolumeFadeTo(kInvalidAudioId, 0.1f, 0.0f, 0.0f, true);
    stepSeconds(0.2f);
    EXPECT_FLOAT_EQ(KTUtils::getBackgroundMusicVolume(), 0.7f);
}
