/*
 * Checks sound playback through the engine's static calls, on a clock that moves only when a test
 * moves it. Each test writes its own sound files, plays them, advances time and reads back state,
 * position, volume or callbacks. Time and effect are separate: moving the clock changes the
 * position a query reports, but a sound ends, and its finish callback runs, only in the engine's
 * update, which step() calls after moving the clock. Most end-of-sound checks come in pairs, one
 * just short of the length and one on it. The engine is shared static state, so the fixture resets
 * it around each test and table-driven tests clear what the previous case left.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/MixerSession.h"
#include "engine/platform/Clock.h"
#include "tests/engine/audio/AudioEngineFixture.h"
#include "tests/engine/audio/AudioTestFiles.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using audiotest::AudioEngineTest;
using engine::AudioEngine;
using engine::AudioState;
using engine::kInvalidAudioId;

// The engine drops the sound before it calls the finish callback, so inside the callback the id
// already reads as Error, the same state an id that was never handed out gives.
TEST_F(AudioEngineTest, SoundPlaysForItsLengthThenIsForgotten)
{
    const std::string path = sound("half.wav", 0.5);
    const int id = AudioEngine::play(path, false, 1.0f);
    // Fatal on purpose: every later check uses this id, and with an invalid one they would all
    // fail without saying more.
    ASSERT_NE(id, kInvalidAudioId);
    int finishes = 0;
    // The lambda holds references to the test's locals. That works because callbacks run inside
    // step(), while those locals are still alive.
    AudioEngine::setFinishCallback(id, [&](int finishedId, const std::string& finishedPath) {
        ++finishes;
        EXPECT_EQ(finishedId, id);
        EXPECT_EQ(finishedPath, path);
        EXPECT_EQ(AudioEngine::getState(id), AudioState::Error); // already forgotten
    });

    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.5f, 1e-6f);
    step(0.25);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.25f, 1e-6f);
    // 0.25 + 0.249 = 0.499 s, one millisecond short of the end, so the sound must still be
    // playing.
    step(0.249);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_EQ(finishes, 0);
    // Now at 0.5 s: a position equal to the length already counts as ended.
    step(0.001);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(AudioEngine::getDuration(id), AudioEngine::kTimeUnknown);

    // A further frame must not report the same end twice.
    step(1.0);
    EXPECT_EQ(finishes, 1);
}

// Moves the clock without an update, so the sound is past its end but not yet processed. The
// position is held at the length, 0.5 and not 2.0, and the sound is dropped only by the update
// that follows.
TEST_F(AudioEngineTest, TimeBeyondTheEndReadsAsTheEndUntilTheFrame)
{
    const int id = AudioEngine::play(sound("half.wav", 0.5));
    engine::Clock::advanceSeconds(2.0);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.5f, 1e-6f);
    AudioEngine::update();
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
}

TEST_F(AudioEngineTest, PausedTimeDoesNotCount)
{
    const int id = AudioEngine::play(sound("half.wav", 0.5));
    step(0.2);
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    // Twenty times the sound's length passes while it is paused; neither its state nor its
    // position may change.
    step(10.0);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.2f, 1e-6f);

    AudioEngine::resume(id);
    AudioEngine::resume(id); // a second resume changes nothing
    // Played time is 0.2 + 0.299 = 0.499 s; the 10 s pause is left out, so the sound ends one
    // millisecond later.
    step(0.299);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    step(0.001);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
}

TEST_F(AudioEngineTest, LoopingSoundWrapsAndEndsOnlyWhenLoopingIsSwitchedOff)
{
    const int id = AudioEngine::play(sound("half.wav", 0.5), true);
    bool finished = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });

    // 0.7 s is one full round of 0.5 s plus 0.2 s, and the position is reported within the round.
    step(0.7);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.2f, 1e-6f);
    // 0.7 + 10.05 = 10.75 s, which is 21 rounds and 0.25 s. The wrap has to remove all whole
    // rounds at once, not one per frame.
    step(10.05); // many rounds in one frame
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_NEAR(AudioEngine::getCurrentTime(id), 0.25f, 1e-6f);

    // Switched off mid-round: the current round is the last.
    AudioEngine::setLoop(id, false);
    // The round stood at 0.25 s, so this reaches 0.499 s. Switching looping off keeps the position
    // within the round; the rounds already played do not count against the length.
    step(0.249);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    step(0.001);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
    EXPECT_TRUE(finished);
}

// The callback calls play() while update() is still dealing with the sound that ended, so the
// engine must cope with its set of sounds growing at that point.
TEST_F(AudioEngineTest, FinishCallbackMayStartTheNextSound)
{
    const std::string shortPath = sound("short.wav", 0.25);
    const std::string nextPath = sound("next.wav", 0.5);
    int nextId = kInvalidAudioId;
    const int first = AudioEngine::play(shortPath);
    AudioEngine::setFinishCallback(
        first, [&](int, const std::string&) { nextId = AudioEngine::play(nextPath); });

    // The first sound is 0.25 s long, so this one step ends it and runs the callback that sets
    // nextId.
    step(0.25);
    ASSERT_NE(nextId, kInvalidAudioId);
    EXPECT_NE(nextId, first);
    EXPECT_EQ(AudioEngine::getState(nextId), AudioState::Playing);
    step(0.499); // the next sound runs its whole length from the frame it started in
    EXPECT_EQ(AudioEngine::getState(nextId), AudioState::Playing);
    step(0.001);
    EXPECT_EQ(AudioEngine::getState(nextId), AudioState::Error);
}

// Stopping is not finishing: the callback is dropped with the sound and does not run later, even
// once the clock passes the time the sound would have ended.
TEST_F(AudioEngineTest, StoppedSoundIsForgottenWithoutItsCallbackAndItsIdIsNotReused)
{
    const std::string path = sound("half.wav", 0.5);
    const int id = AudioEngine::play(path);
    bool finished = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
    AudioEngine::stop(id);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
    step(1.0);
    EXPECT_FALSE(finished);
    // A caller may still hold the old id, so a new sound of the same file must not answer to it.
    EXPECT_NE(AudioEngine::play(path), id);
}

TEST_F(AudioEngineTest, StopAllExceptKeepsOnlyTheGivenIds)
{
    const std::string path = sound("half.wav", 0.5);
    struct Case {
        const char* name;
        std::vector<int> keptSlots; // indices into the four sounds played
        bool useSingleIdForm;
        bool addUnknownId;
    };
    // Slots are listed in ascending order because the result is compared as a whole vector, order
    // included, and the engine is expected to list ids in the order they were played.
    const Case cases[] = {
        {"one id", {2}, true, false},
        {"one id in a list", {0}, false, false},
        {"two ids", {1, 3}, false, false},
        {"an unknown id among them", {3}, false, true},
        {"an empty list stops all", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the sounds the previous case kept; otherwise they would show up in this case's id
        // list.
        AudioEngine::stopAll();
        std::vector<int> ids;
        for (int i = 0; i < 4; ++i)
            ids.push_back(AudioEngine::play(path, true));
        AudioEngine::pause(ids[3]); // a paused sound is stopped or kept like any other

        std::vector<int> kept;
        for (int slot : c.keptSlots)
            kept.push_back(ids[static_cast<size_t>(slot)]);
        if (c.useSingleIdForm) {
            // The single-id form takes the first kept slot, so a case that uses it must name at
            // least one.
            AudioEngine::stopAllExcept(kept.front());
        } else {
            std::vector<int> argument = kept;
            // An id that none of the four sounds has. It is passed as one to keep but left out of
            // the expected list, so it must neither appear in the result nor disturb the others.
            if (c.addUnknownId) argument.push_back(ids.back() + 100);
            AudioEngine::stopAllExcept(argument);
        }
        EXPECT_EQ(AudioEngine::getAudioIds(), kept);
    }
}

TEST_F(AudioEngineTest, PauseAndResumeAllExceptLeaveTheGivenIdAlone)
{
    const std::string path = sound("half.wav", 0.5);
    const int music = AudioEngine::play(path, true);
    const int a = AudioEngine::play(path, true);
    const int b = AudioEngine::play(path, true);

    AudioEngine::pauseAllExcept(music);
    EXPECT_EQ(AudioEngine::getState(music), AudioState::Playing);
    EXPECT_EQ(AudioEngine::getState(a), AudioState::Paused);
    EXPECT_EQ(AudioEngine::getState(b), AudioState::Paused);

    // Pausing the music first leaves all three sounds paused, so the next call shows that it
    // resumes everything but the one it is given.
    AudioEngine::pause(music);
    AudioEngine::resumeAllExcept(a);
    EXPECT_EQ(AudioEngine::getState(music), AudioState::Playing);
    EXPECT_EQ(AudioEngine::getState(a), AudioState::Paused);
    EXPECT_EQ(AudioEngine::getState(b), AudioState::Playing);

    AudioEngine::pauseAll();
    for (int id : {music, a, b})
        EXPECT_EQ(AudioEngine::getState(id), AudioState::Paused);
    step(5.0);
    AudioEngine::resumeAll();
    for (int id : {music, a, b})
        EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_NEAR(AudioEngine::getCurrentTime(b), 0.0f, 1e-6f); // paused through the whole step
}

// A sound's effective volume is its own volume times the factor last applied to it. Applying a
// factor reaches the playing sounds except the given id; setting it alone is picked up only by
// sounds that start afterwards.
TEST_F(AudioEngineTest, AppliedFactorSparesTheExceptedIdAndSetOnlyFactorWaitsForNewSounds)
{
    const std::string path = sound("half.wav", 0.5);
    const int music = AudioEngine::play(path, true, 0.5f);
    const int effect = AudioEngine::play(path, true, 0.8f);

    // The effect becomes 0.8 * 0.25 = 0.2, while the excepted music stays at 0.5.
    AudioEngine::setGlobalVolumeFactorAndApply(0.25f, music);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(effect), 0.2f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(effect), 0.8f); // its own volume is kept
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.5f);

    // Effects muted for what starts next: the playing ones keep what they have.
    AudioEngine::setGlobalVolumeFactor(0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(effect), 0.2f);
    const int muted = AudioEngine::play(path, true, 0.6f);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(muted), 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(muted), 0.6f);

    // Applying replaces the factor a sound had and does not multiply onto it: the muted sound
    // returns to 0.6 * 1 and the effect goes from 0.2 to 0.8.
    AudioEngine::setGlobalVolumeFactorAndApply(1.0f, music);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(muted), 0.6f);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(effect), 0.8f);
}

TEST_F(AudioEngineTest, EverythingSilencedThenMusicRestoredByItsVolume)
{
    // All sounds silent (music too) while something else has the screen; afterwards the
    // music gets its volume back by setVolume and the effects by the factor.
    const std::string path = sound("half.wav", 0.5);
    const int music = AudioEngine::play(path, true, 0.5f);
    const int effect = AudioEngine::play(path, true, 0.8f);
    // The invalid id matches no sound, so nothing is excepted and the factor reaches the music
    // too.
    AudioEngine::setGlobalVolumeFactorAndApply(0.0f, kInvalidAudioId);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(effect), 0.0f);

    // The global factor is still 0 here, and the next call excepts the music, so the music's
    // return to 0.5 can only come from setVolume itself.
    AudioEngine::setVolume(music, 0.5f);
    AudioEngine::setGlobalVolumeFactorAndApply(1.0f, music);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(effect), 0.8f);
}

TEST_F(AudioEngineTest, FactorAndVolumesAreClampedToTheUnitRange)
{
    const std::string path = sound("half.wav", 0.5);
    struct Case {
        const char* name;
        float factor;
        float expected;
    };
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through;
    // here it must come out as silence.
    const Case cases[] = {
        {"negative", -0.5f, 0.0f},
        {"zero", 0.0f, 0.0f},
        {"inside", 0.3f, 0.3f},
        {"one", 1.0f, 1.0f},
        {"above one", 1.7f, 1.0f},
        {"infinite", std::numeric_limits<float>::infinity(), 1.0f},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioEngine::stopAll();
        // Each case starts from factor 1, so the sound starts at its own 0.5 and the expected
        // product is simple: for factor 0.3 it is 0.5 * 0.3 = 0.15.
        AudioEngine::setGlobalVolumeFactor(1.0f);
        const int playing = AudioEngine::play(path, true, 0.5f);

        AudioEngine::setGlobalVolumeFactorAndApply(c.factor, kInvalidAudioId);
        EXPECT_FLOAT_EQ(AudioEngine::getGlobalVolumeFactor(), c.expected);
        EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(playing), 0.5f * c.expected);

        // The call that only sets the factor has to clamp as well, not just the one that applies
        // it.
        AudioEngine::setGlobalVolumeFactor(c.factor);
        EXPECT_FLOAT_EQ(AudioEngine::getGlobalVolumeFactor(), c.expected);

        // The same range holds for a sound's own volume.
        AudioEngine::setGlobalVolumeFactor(1.0f);
        // A volume can come in through play() or through setVolume(), and both are checked. With
        // the factor at 1, the effective volume equals the sound's own.
        const int own = AudioEngine::play(path, true, c.factor);
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(own), c.expected);
        AudioEngine::setVolume(own, c.factor);
        EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(own), c.expected);
    }
}

TEST_F(AudioEngineTest, UnplayableFilesGiveAnInvalidIdAndOneLogLine)
{
    const std::string text = m_folder.file("notes.wav");
    ASSERT_TRUE(
        audiotest::writeFile(text, {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'}));
    audiotest::WavLayout cut;
    std::vector<unsigned char> header = audiotest::makeWav(cut);
    // In a standard WAV file the RIFF header and the format chunk take 36 bytes, so 30 bytes end
    // inside the format fields and before any samples.
    header.resize(30);
    const std::string broken = m_folder.file("broken.wav");
    ASSERT_TRUE(audiotest::writeFile(broken, header));

    struct Case {
        const char* name;
        std::string path;
        std::string logged;
    };
    const Case cases[] = {
        {"missing", m_folder.file("nowhere.wav"), "nowhere.wav"},
        {"relative and missing", "sound/none.mp3", "sound/none.mp3"},
        {"empty path", "", "empty path"},
        {"not a sound", text, "notes.wav"},
        {"header cut off", broken, "broken.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        EXPECT_EQ(AudioEngine::play(c.path), kInvalidAudioId);
        // Counted before preload() is called below, so the one line belongs to play(). Fatal
        // because front() on an empty log would be undefined.
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_NE(m_log.front().find("AudioEngine::play"), std::string::npos) << m_log.front();
        EXPECT_NE(m_log.front().find(c.logged), std::string::npos) << m_log.front();
        EXPECT_FALSE(AudioEngine::preload(c.path));
    }
    EXPECT_TRUE(AudioEngine::getAudioIds().empty());
}

TEST_F(AudioEngineTest, UnknownIdsAreHarmless)
{
    const int id = AudioEngine::play(sound("half.wav", 0.5));
    // Three kinds of unknown id: the invalid constant, the number just after a live id, and one
    // far away.
    for (int unknown : {kInvalidAudioId, id + 1, 123456}) {
        SCOPED_TRACE(unknown);
        AudioEngine::stop(unknown);
        AudioEngine::pause(unknown);
        AudioEngine::resume(unknown);
        AudioEngine::setVolume(unknown, 0.3f);
        AudioEngine::setLoop(unknown, true);
        AudioEngine::setFinishCallback(unknown, [](int, const std::string&) {});
        EXPECT_EQ(AudioEngine::getState(unknown), AudioState::Error);
        EXPECT_EQ(AudioEngine::getDuration(unknown), AudioEngine::kTimeUnknown);
        EXPECT_FALSE(AudioEngine::isLoop(unknown));
    }
    // The real sound must be untouched by the calls above: still playing, and at full volume, not
    // the 0.3 sent to the unknown ids.
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(id), 1.0f);
}

TEST_F(AudioEngineTest, UncachingAFileLetsItsSoundsPlayOn)
{
    const std::string path = sound("half.wav", 0.5);
    ASSERT_TRUE(AudioEngine::preload(path));
    EXPECT_TRUE(AudioEngine::isCached(path));
    const int id = AudioEngine::play(path);

    // Uncached while a sound from it is playing: the sound must keep its length and still end at
    // 0.25 + 0.25 = 0.5 s.
    AudioEngine::uncache(path);
    EXPECT_FALSE(AudioEngine::isCached(path));
    step(0.25);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.5f, 1e-6f);
    step(0.25);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);

    // Played again, the file is decoded and cached again.
    EXPECT_NE(AudioEngine::play(path), kInvalidAudioId);
    EXPECT_TRUE(AudioEngine::isCached(path));
    AudioEngine::uncacheAll();
    EXPECT_FALSE(AudioEngine::isCached(path));
}

TEST_F(AudioEngineTest, BackEndCannotChangeWhileOpen)
{
    // Playing a sound opens the back end; from then on a change is refused with false and a log
    // line, and the current kind stays.
    ASSERT_NE(AudioEngine::play(sound("half.wav", 0.5)), kInvalidAudioId);
    EXPECT_FALSE(AudioEngine::setBackend(engine::AudioBackendKind::Device));
    EXPECT_EQ(AudioEngine::getBackend(), engine::AudioBackendKind::Virtual);
    EXPECT_TRUE(logMentions("AudioEngine::setBackend"));
}

TEST_F(AudioEngineTest, WithoutSdlAudioLengthsComeFromTheHeaders)
{
    // Set before the reset, so that the engine finds no mixer when play() opens it again. The
    // fixture's TearDown switches it back for the tests that follow.
    engine::MixerSession::setUnavailableForTests(true);
    AudioEngine::reset();
    audiotest::WavLayout mono; // not the mixer's format: only the header gives its length
    mono.sampleRate = 8000;
    mono.channels = 1;
    // 2000 frames at 8000 per second give 0.25 s.
    mono.frames = 2000;
    const std::string path = m_folder.file("mono.wav");
    ASSERT_TRUE(audiotest::writeFile(path, audiotest::makeWav(mono)));

    const int id = AudioEngine::play(path);
    ASSERT_NE(id, kInvalidAudioId);
    EXPECT_TRUE(logMentions("no SDL audio"));
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.25f, 1e-6f);
    step(0.249);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    step(0.001);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
}

TEST_F(AudioEngineTest, Mp3PlaysForItsLength)
{
    // The encoder is an external program, so a machine without it skips the test instead of
    // failing it.
    if (!audiotest::hasLame()) GTEST_SKIP() << "the lame encoder is not installed";
    const std::string wav = sound("tone.wav", 0.5);
    const std::string mp3 = m_folder.file("tone.mp3");
    ASSERT_TRUE(audiotest::encodeMp3(wav, mp3));

    const int id = AudioEngine::play(mp3);
    ASSERT_NE(id, kInvalidAudioId);
    const float duration = AudioEngine::getDuration(id);
    EXPECT_NEAR(duration, 0.5f, 0.08f); // within a few frames of the source
    // Steps from the measured duration, not from 0.5, because the encoded file may differ a little
    // in length. The two steps land 10 ms before and 10 ms after the end.
    step(duration - 0.01);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Playing);
    step(0.02);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
}

// The mixer converts every sound to its own rate, and the converted samples of a 48 or
// 32 kHz file come out a few milliseconds short; the length is the decoder's own count.
// Each file is one second of sound, encoded by the usual command-line encoders.
TEST_F(AudioEngineTest, LengthsAreTheDecodersOwnAtEveryRate)
{
    struct Case {
        const char* name;
        uint32_t sampleRate;
        const char* format; // "wav", "mp3", "ogg" or "flac"
    };
    const Case cases[] = {
        {"WAV 48 kHz", 48000, "wav"},    {"WAV 22.05 kHz", 22050, "wav"},
        {"MP3 48 kHz", 48000, "mp3"},    {"MP3 32 kHz", 32000, "mp3"},
        {"Ogg 48 kHz", 48000, "ogg"},    {"Ogg 32 kHz", 32000, "ogg"},
        {"Ogg 22.05 kHz", 22050, "ogg"},
        {"FLAC 48 kHz", 48000, "flac"},
        {"FLAC 32 kHz", 32000, "flac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string format = c.format;
        // GTEST_SKIP returns from the whole test, not just from this case, so the order of the
        // table matters: the WAV cases come first and run with no encoder installed.
        if (format == "mp3" && !audiotest::hasLame()) GTEST_SKIP() << "no lame encoder";
        if (format == "ogg" && !audiotest::hasOggEncoder()) GTEST_SKIP() << "no oggenc encoder";
        if (format == "flac" && !audiotest::hasFlacEncoder()) GTEST_SKIP() << "no flac encoder";
        audiotest::WavLayout layout;
        layout.sampleRate = c.sampleRate;
        layout.channels = 1;
        layout.frames = c.sampleRate; // one second
        // Cases with the same rate share the stem and rewrite the same source WAV with the same
        // content; the encoded files differ by extension.
        const std::string stem = m_folder.file(std::string("tone") + std::to_string(c.sampleRate));
        const std::string wav = stem + ".wav";
        ASSERT_TRUE(audiotest::writeFile(wav, audiotest::makeWav(layout)));
        std::string path = wav;
        if (format == "mp3") {
            path = stem + ".mp3";
            ASSERT_TRUE(audiotest::encodeMp3(wav, path));
        } else if (format == "ogg") {
            path = stem + ".ogg";
            ASSERT_TRUE(audiotest::encodeOgg(wav, path));
        } else if (format == "flac") {
            path = stem + ".flac";
            ASSERT_TRUE(audiotest::encodeFlac(wav, path));
        }
        const int id = AudioEngine::play(path);
        ASSERT_NE(id, kInvalidAudioId);
        // The tolerance is one and a half samples at the file's own rate, about 0.03 ms at 48 kHz,
        // so a length taken from converted samples that are milliseconds short would fail.
        EXPECT_NEAR(AudioEngine::getDuration(id), 1.0f, 1.5f / c.sampleRate);
        AudioEngine::stop(id);
    }
}

} // namespace
