// Sound effects of KTUtils: the registry, playing under the effect mute, the persisted mute
// switches and the silencing of the game sound.

#include "tests/bridge/SoundTestFixture.h"

#include "engine/platform/UserDefault.h"

#include <filesystem>
#include <system_error>

using engine::AudioEngine;
using engine::AudioState;
using engine::kInvalidAudioId;

namespace {

// The tests work on state shared by the whole program: the engine's sounds, the registry and
// switches in KTUtils, and the store. Several expect the first effect they add at index 0, so a
// test has to begin with an empty registry.
class SoundEffects : public SoundFixture {
protected:
    // What a restart of the program finds: the store read again from its file, the switches
    // not read yet.
    void restart()
    {
        engine::UserDefault* store = engine::UserDefault::getInstance();
        // The path is copied before reset(), so that the store can be pointed at the same file
        // afterwards.
        const std::string path = store->getFilePath();
        store->reset();
        store->setFilePath(path);
        // Without this the getters could answer from the values already in memory, and a switch
        // that was never saved would seem to survive.
        KTUtils::resetSoundState();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
TEST_F(SoundEffects, KeyIsTheFileNameWithoutFolderAndExtension)
{
    struct Case {
        const char* path;
        const char* key;
    };
    // The key starts after the last slash and ends before the last dot behind it. So
    // "a/b/name.v2.wav" keeps "name.v2", and the dot in "dotted.folder/name" cuts nothing. A path
    // that ends in a slash gives an empty key.
    const Case cases[] = {
        {"sound/spa_glitter.mp3", "spa_glitter"},
        {"spa_glitter.mp3", "spa_glitter"},
        {"sound/voice", "voice"},
        {"a/b/name.v2.wav", "name.v2"},
        {"dotted.folder/name", "name"},
        {"sound/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(KTUtils::getEffectKeyByFileName(c.path), c.key);
    }
}

TEST_F(SoundEffects, MissingFileIsLoggedAndNotRegistered)
{
    // No file was written for this path. The call reports that through the log, and the lookups
    // and playEffect below then treat the key as unknown.
    KTUtils::addEffect("sound/absent.mp3");

    EXPECT_EQ(logCount("WARNING addEffect: Not found sound file: sound/absent.mp3"), 1);
    EXPECT_EQ(KTUtils::getEffectIndexByKey("absent"), -1);
    EXPECT_EQ(KTUtils::getEffectFileNameByKey("absent"), "");
    EXPECT_EQ(KTUtils::playEffect("absent"), kInvalidAudioId);
    EXPECT_TRUE(AudioEngine::getAudioIds().empty());
}

// The key leaves out the folder, so two files of the same name in different folders share one key,
// and the order of registration decides which is heard.
TEST_F(SoundEffects, RegisteredKeyPlaysItsFileAndTheFirstEntryWins)
{
    writeSound("sound/first/click.mp3");
    writeSound("sound/second/click.mp3");
    KTUtils::addEffect("sound/first/click.mp3");
    // addEffect does not look for duplicates: this adds a second entry, which a lookup by key does
    // not reach. addEffectOnce finds the key and adds nothing, so two entries remain.
    KTUtils::addEffect("sound/second/click.mp3"); // the same key again
    KTUtils::addEffectOnce("sound/second/click.mp3");

    EXPECT_EQ(KTUtils::getEffectIndexByKey("click"), 0);
    EXPECT_EQ(KTUtils::getEffectFileNameByKey("click"), "sound/first/click.mp3");
    // Registering also loads the file into the engine's cache, before anything plays it.
    EXPECT_TRUE(AudioEngine::isCached("sound/first/click.mp3"));

    const int id = KTUtils::playEffect("click", false, 0.5f);
    ASSERT_NE(id, kInvalidAudioId);
    EXPECT_EQ(AudioEngine::getPath(id), "sound/first/click.mp3");
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(id), 0.5f);

    // Valid indexes are 0 and 1 here. An index outside them, like a null key, gives the invalid id
    // instead of a sound.
    EXPECT_EQ(KTUtils::playEffectForceByIndex(2), kInvalidAudioId); // only two entries
    EXPECT_EQ(KTUtils::playEffectByIndex(-1), kInvalidAudioId);
    EXPECT_EQ(KTUtils::playEffect(nullptr), kInvalidAudioId);
}

TEST_F(SoundEffects, AddEffectOnceSkipsARegisteredKey)
{
    writeSound("sound/a/pop.mp3");
    writeSound("sound/b/pop.mp3");
    KTUtils::addEffectOnce("sound/a/pop.mp3");
    KTUtils::addEffectOnce("sound/b/pop.mp3");

    // A lookup by key could not reveal a second entry, since the first one wins. Clearing the
    // first path away makes it visible.
    KTUtils::clearAllEffectExcept("sound/b/pop.mp3", nullptr);
    // Had the second path been registered, it would be the one entry left.
    EXPECT_EQ(KTUtils::getEffectIndexByKey("pop"), -1);
}

TEST_F(SoundEffects, ClearingKeepsOnlyTheListedPaths)
{
    for (const char* path :
         {"sound/one.mp3", "sound/two.mp3", "sound/three.mp3", "sound/four.mp3"}) {
        writeSound(path);
        KTUtils::addEffect(path);
    }

    // A null ends the list: what follows it is not kept.
    KTUtils::clearAllEffectExcept("sound/two.mp3", "sound/four.mp3", nullptr, "sound/one.mp3");

    EXPECT_EQ(KTUtils::getEffectIndexByKey("one"), -1);
    // The entries left close up: "two" moves from index 1 to 0 and "four" from 3 to 1. An index
    // taken before a clear must not be used after it.
    EXPECT_EQ(KTUtils::getEffectIndexByKey("two"), 0);
    EXPECT_EQ(KTUtils::getEffectIndexByKey("three"), -1);
    EXPECT_EQ(KTUtils::getEffectIndexByKey("four"), 1);
    EXPECT_EQ(KTUtils::getEffectFileNameByKey("four"), "sound/four.mp3");
    // Clearing also drops the file from the engine's cache, while the paths that were kept stay
    // cached.
    EXPECT_FALSE(AudioEngine::isCached("sound/one.mp3"));
    EXPECT_TRUE(AudioEngine::isCached("sound/two.mp3"));
    EXPECT_EQ(KTUtils::playEffect("three"), kInvalidAudioId);

    KTUtils::clearAllEffect();
    EXPECT_EQ(KTUtils::getEffectIndexByKey("two"), -1);
    EXPECT_FALSE(AudioEngine::isCached("sound/four.mp3"));
}

TEST_F(SoundEffects, ReleasingUncachesButKeepsTheEntry)
{
    writeSound("sound/bell.mp3");
    KTUtils::addEffect("sound/bell.mp3");
    KTUtils::releaseEffectByKey("bell");

    EXPECT_FALSE(AudioEngine::isCached("sound/bell.mp3"));
    // The entry still holds the path, so the key can be played although its sound is no longer
    // cached.
    EXPECT_NE(KTUtils::playEffect("bell"), kInvalidAudioId);
}

// ---------------------------------------------------------------------------------------------
TEST_F(SoundEffects, MutedEffectsStartSilentWhileTheMusicKeepsItsVolume)
{
    writeSound("sound/tap.mp3");
    writeSound("sound/music.mp3", 5.0);
    KTUtils::addEffect("sound/tap.mp3");
    const int music = KTUtils::playBackgroundMusic("sound/music.mp3", 0.8f);
    // This one starts before the switch is set, to show that the mute reaches sounds already
    // playing as well as new ones.
    const int before = KTUtils::playEffect("tap", true, 0.6f);

    KTUtils::setIsEffectMute(true);
    const int muted = KTUtils::playEffect("tap", false, 0.6f);

    // A muted effect is still started and has a valid id; only its volume is 0. Callers can't tell
    // the mute from the return value.
    ASSERT_NE(muted, kInvalidAudioId);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(muted), 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(before), 0.0f);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.8f);

    KTUtils::setIsEffectMute(false);
    // The mute does not overwrite the effect's own volume, so 0.6 comes back when it is lifted.
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(before), 0.6f);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.8f);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(KTUtils::playEffect("tap", false, 0.6f)), 0.6f);
}

TEST_F(SoundEffects, EffectMuteReadFromTheStoreSilencesTheFirstEffect)
{
    writeSound("sound/tap.mp3");
    // The value goes straight into the store, past setIsEffectMute, so nothing has applied it to
    // the engine yet. The first playEffect has to read the switch itself.
    engine::UserDefault::getInstance()->setIntegerForKey(KTUtils::kEffectMuteKey, 1);
    KTUtils::addEffect("sound/tap.mp3");

    const int id = KTUtils::playEffect("tap");
    ASSERT_NE(id, kInvalidAudioId);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(id), 0.0f);
    // The forced form plays under the engine's factor as it stands.
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(KTUtils::playEffectForce("tap")), 0.0f);
}

TEST_F(SoundEffects, MusicStartedUnderTheEffectMuteIsHeard)
{
    // The effect mute leaves the engine's factor at 0, which a new sound starts under.
    writeSound("sound/music.mp3", 5.0);
    KTUtils::setIsEffectMute(true);

    const int music = KTUtils::playBackgroundMusic("sound/music.mp3", 0.7f);
    // If the factor of 0 still applied to the music, this would read 0.7 * 0 = 0.
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.7f);
}

// ---------------------------------------------------------------------------------------------
TEST_F(SoundEffects, MuteSwitchesSurviveARestart)
{
    struct Case {
        const char* name;
        const char* storeKey;
        // Plain function pointers let the same steps run for both switches.
        void (*set)(bool);
        bool (*get)();
    };
    const Case cases[] = {
        {"music", KTUtils::kBGMusicMuteKey, KTUtils::setIsBGMusicMute, KTUtils::getIsBGMusicMute},
        {"effects", KTUtils::kEffectMuteKey, KTUtils::setIsEffectMute, KTUtils::getIsEffectMute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets what is in memory, so the first read goes to the store.
        KTUtils::resetSoundState();
        EXPECT_FALSE(c.get()); // nothing stored yet

        c.set(true);
        restart();
        EXPECT_TRUE(c.get());
        // The default of -1 is neither on nor off, so a key that was never written can't pass for
        // a stored value.
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(c.storeKey, -1), 1);

        c.set(false);
        restart();
        EXPECT_FALSE(c.get());
        // Off is written as 0 and the key is not removed; a missing key would give -1 here.
        EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(c.storeKey, -1), 0);
    }
}

TEST_F(SoundEffects, SettingASwitchToItsValueWritesNothing)
{
    KTUtils::setIsEffectMute(true);
    const std::string storeFile = engine::UserDefault::getInstance()->getFilePath();
    // The first change must have created the file. Otherwise its absence at the end would prove
    // nothing.
    ASSERT_TRUE(std::filesystem::exists(storeFile));
    std::error_code ignored;
    // The form with an error code does not throw. A removal that fails still shows up, because the
    // last check then finds the file.
    std::filesystem::remove(storeFile, ignored);

    // With the file gone, a write by either of these calls would create it again.
    KTUtils::setIsEffectMute(true);
    KTUtils::setIsBGMusicMute(false); // off is what an empty store reads as

    EXPECT_FALSE(std::filesystem::exists(storeFile));
}

TEST_F(SoundEffects, MusicSwitchSilencesAndRestoresTheMusic)
{
    writeSound("sound/music.mp3", 5.0);
    const int music = KTUtils::playBackgroundMusic("sound/music.mp3", 0.6f);

    KTUtils::setIsBGMusicMute(true);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.0f);
    KTUtils::setBackgroundMusicVolume(0.4f); // kept for later, not heard
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.0f);

    KTUtils::setIsBGMusicMute(false);
    // The volume set during the mute counts, 0.4 and not the 0.6 the music started with.
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.4f);
    // The switch works through the volume and does not pause the music, so it has gone on running
    // in the meantime.
    EXPECT_EQ(AudioEngine::getState(music), AudioState::Playing);
}

// ---------------------------------------------------------------------------------------------
TEST_F(SoundEffects, GameSoundPauseSilencesEverythingAndResumeHonoursTheSwitches)
{
    struct Case {
        const char* name;
        bool musicMuted;
        bool effectsMuted;
        float musicAfter;
        float effectAfter;
    };
    const Case cases[] = {
        {"no switch", false, false, 0.8f, 0.5f},
        {"music muted", true, false, 0.0f, 0.5f},
        {"effects muted", false, true, 0.8f, 0.0f},
    };
    writeSound("sound/music.mp3", 5.0);
    writeSound("sound/loop.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sounds and the switches in memory would otherwise carry over from the row before.
        AudioEngine::reset();
        KTUtils::resetSoundState();
        KTUtils::addEffect("sound/loop.mp3");
        const int music = KTUtils::playBackgroundMusic("sound/music.mp3", 0.8f);
        const int effect = KTUtils::playEffect("loop", true, 0.5f);
        // Both switches are set in each row, also to false, because the store outlives the reset
        // above. In the third row the music mute is still stored as on from the second, and this
        // call turns it off, which gives 0.8 after the resume.
        KTUtils::setIsBGMusicMute(c.musicMuted);
        KTUtils::setIsEffectMute(c.effectsMuted);

        KTUtils::pauseGameSound();
        EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), 0.0f);
        EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(effect), 0.0f);
        EXPECT_EQ(AudioEngine::getState(effect), AudioState::Playing); // silent, still running

        KTUtils::resumeGameSound();
        EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(music), c.musicAfter);
        EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(effect), c.effectAfter);
    }
}

// Music and effects run in the same engine and both go by audio ids, so the calls for all effects
// have to leave out the id of the music.
TEST_F(SoundEffects, AllEffectOperationsLeaveTheMusicAlone)
{
    writeSound("sound/music.mp3", 5.0);
    writeSound("sound/loop.mp3");
    KTUtils::addEffect("sound/loop.mp3");
    const int music = KTUtils::playBackgroundMusic("sound/music.mp3", 1.0f);
    // Playing one key three times gives three sounds with their own ids, which can be stopped one
    // by one.
    const int a = KTUtils::playEffect("loop", true);
    const int b = KTUtils::playEffect("loop", true);
    const int c = KTUtils::playEffect("loop", true);

    KTUtils::pauseAllEffect();
    EXPECT_TRUE(KTUtils::isEffectPaused(a));
    // The state queries take the id of the music as well, not just those of effects.
    EXPECT_TRUE(KTUtils::isEffectPlaying(music));
    KTUtils::resumeAllEffect();
    EXPECT_TRUE(KTUtils::isEffectPlaying(a));

    // The sound that is kept was started between the two others, so both an earlier and a later
    // one have to be stopped.
    KTUtils::stopAllEffectExcept(b);
    EXPECT_FALSE(KTUtils::isEffectPlayingOrPaused(a));
    EXPECT_TRUE(KTUtils::isEffectPlaying(b));
    EXPECT_FALSE(KTUtils::isEffectPlayingOrPaused(c));
    EXPECT_TRUE(KTUtils::isEffectPlaying(music));

    KTUtils::stopAllEffect();
    EXPECT_FALSE(KTUtils::isEffectPlayingOrPaused(b));
    EXPECT_TRUE(KTUtils::isEffectPlaying(music));
}

TEST_F(SoundEffects, BackgroundAndForegroundPauseAndResumeEverySound)
{
    writeSound("sound/music.mp3", 5.0);
    writeSound("sound/loop.mp3");
    KTUtils::addEffect("sound/loop.mp3");
    const int music = KTUtils::playBackgroundMusic("sound/music.mp3", 1.0f);
    const int effect = KTUtils::playEffect("loop", true);

    // Unlike pauseAllEffect, this pauses the music too. It is a real pause, where pauseGameSound
    // only silences sounds that go on running.
    KTUtils::pauseSound3x();
    EXPECT_TRUE(KTUtils::isEffectPaused(music));
    EXPECT_TRUE(KTUtils::isEffectPaused(effect));
    KTUtils::resumeSound();
    EXPECT_TRUE(KTUtils::isEffectPlaying(music));
    EXPECT_TRUE(KTUtils::isEffectPlaying(effect));
}
