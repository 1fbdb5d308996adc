// The audio controller: sound groups of the sound table played by key.

#include "tests/bridge/SoundTestFixture.h"

#include "app/SoundTemplate.h"
#include "bridge/QNAudioController.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"

#include <functional>
#include <memory>
#include <set>

using engine::AudioEngine;
using engine::AudioState;
using engine::kInvalidAudioId;

namespace {

using Controller = QNAudioControllerT<SoundTemplate>;

// Adds hand-made groups to the sound fixture, for play modes, delays and blockers that the tests
// need in exact combinations. Tests that use a table key such as "Spa:spa_004" rely on that
// group's own settings instead, here a duration of 2 seconds.
class AudioController : public SoundFixture {
protected:
    // A group of our own, played through the record argument as the table's are.
    static SoundTemplate group(const std::string& key, const std::string& playMode,
                               const std::string& files, float durationSec = 0.0f,
                               float delaySec = 0.0f, const std::string& blockedBy = "")
    {
        // The fixed arguments make the group play without looping and at full volume; the defaults
        // leave it untimed, undelayed and unblocked.
        return SoundTemplate(key, playMode, files, durationSec, delaySec, false, 1.0f, blockedBy);
    }

    // Passes the record together with its own settings, so the key needs no entry in the sound
    // table. The result is the audio id, or kInvalidAudioId when nothing was started and no
    // earlier play exists.
    static int playGroup(Controller& controller, SoundTemplate& record)
    {
        return controller.play(record.key, record.duration, record.delay, record.loop, &record,
                               record.volume);
    }

    // Built anew for each test along with the fixture, so the last file picked, running timers and
    // blockers do not carry over.
    Controller m_sound;
};

} // namespace

// ---------------------------------------------------------------------------------------------
TEST_F(AudioController, TimedGroupIsStoppedByTheTickAfterItsDuration)
{
    writeSound("sound/spa_glitter.mp3", 3.0); // longer than the group's 2 s
    const int id = m_sound.play("Spa:spa_004");
    ASSERT_NE(id, kInvalidAudioId);
    EXPECT_EQ(playedFile(id), "spa_glitter.mp3");

    // Stops one frame short of the 2 seconds, where the group must still sound.
    stepSeconds(2.0f - test::TestStage::kFrameSec);
    EXPECT_TRUE(isSounding(id));
    EXPECT_TRUE(m_sound.isPlaying("Spa:spa_004"));

    // Brings the total to about 2.1 seconds, past the duration but well before the end of the 3
    // second file, so the stop can come from the tick alone.
    stepSeconds(0.1f);
    stepFrame();
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
    EXPECT_FALSE(m_sound.isPlaying("Spa:spa_004"));
}

TEST_F(AudioController, PausedGroupIsLeftAloneByTheTick)
{
    writeSound("sound/spa_glitter.mp3", 3.0);
    const int id = m_sound.play("Spa:spa_004");
    // Sets the flag on the controller's record and leaves the engine's sound running. That
    // separates the two answers below: isPlaying follows the flag, while the sound itself goes on.
    m_sound.getFreeConParam("Spa:spa_004").paused = true;

    EXPECT_FALSE(m_sound.isPlaying("Spa:spa_004"));
    // 2.5 seconds lies past the 2 second duration and before the file's end at 3 seconds, so a
    // tick that ignored the flag would have stopped the sound by now.
    stepSeconds(2.5f);
    EXPECT_TRUE(isSounding(id));
}

TEST_F(AudioController, UntimedGroupPlaysToItsEnd)
{
    writeSound("sound/spa_flower.mp3", 0.5);
    const int id = m_sound.play("Spa:spa_005");
    EXPECT_TRUE(m_sound.isPlaying("Spa:spa_005"));

    // The file lasts 0.5 seconds: at 0.45 it still sounds, at 0.55 it has ended by itself.
    stepSeconds(0.45f);
    EXPECT_TRUE(isSounding(id));
    stepSeconds(0.1f);
    EXPECT_FALSE(m_sound.isPlaying("Spa:spa_005"));
}

// ---------------------------------------------------------------------------------------------
TEST_F(AudioController, NoRepetitionRandomNeverRepeatsTheLastFile)
{
    struct Case {
        const char* key;
        size_t fileCount;
    };
    // One file, two files and many: with one a repeat cannot be avoided, with two the picks must
    // alternate, and with nine the choice is free apart from the last file.
    const Case cases[] = {
        {"Common:button", 1},
        {"Show:show_other_02", 2},
        {"Choose:choose_common_01", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<std::string> files;
        Controller::split(SoundTemplate::Tem(c.key)->fileNames, ":", files);
        ASSERT_EQ(files.size(), c.fileCount);
        for (const std::string& file : files)
            writeSound(file, 0.2);

        // Forty picks in a row give 39 neighbouring pairs, enough to make a chance repeat among
        // nine files very likely to show.
        std::vector<std::string> played;
        for (int i = 0; i < 40; ++i)
            played.push_back(playedFile(m_sound.play(c.key)));

        // Cuts the folder off, since playedFile reports the bare name: "sound/button.mp3" becomes
        // "button.mp3".
        std::set<std::string> allowed;
        for (const std::string& file : files)
            allowed.insert(file.substr(file.rfind('/') + 1));
        for (size_t i = 0; i < played.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(allowed.count(played[i]), 1u) << played[i];
            if (c.fileCount == 1) {
                EXPECT_EQ(played[i], played[0]);
            } else if (i > 0) {
                EXPECT_NE(played[i], played[i - 1]);
            }
        }
        if (c.fileCount == 2) {
            EXPECT_NE(played[0], played[1]); // strict alternation
        }
        // No frame is stepped between the plays, so the sounds started by this case are ended here
        // before the next one begins.
        AudioEngine::stopAll();
    }
}

TEST_F(AudioController, OrderModeWalksTheFilesInTurn)
{
    for (const char* file : {"sound/a.mp3", "sound/b.mp3", "sound/c.mp3"})
        writeSound(file, 0.2);
    SoundTemplate ordered = group("Test:ordered", "Order", "sound/a.mp3:sound/b.mp3:sound/c.mp3");

    std::vector<std::string> played;
    // Five plays of three files show the wrap: the fourth play returns to a.mp3.
    for (int i = 0; i < 5; ++i)
        played.push_back(playedFile(playGroup(m_sound, ordered)));

    const std::vector<std::string> expected = {"a.mp3", "b.mp3", "c.mp3", "a.mp3", "b.mp3"};
    EXPECT_EQ(played, expected);
}

TEST_F(AudioController, SplitKeepsEveryPiece)
{
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // Empty pieces survive at the start, in the middle and at the end. The last case has a
    // separator of two characters that must match as a whole, so the single dash in "y-z" stays.
    const Case cases[] = {
        {"a:b", ":", {"a", "b"}},       {"", ":", {""}},
        {"a::b", ":", {"a", "", "b"}},  {":a:", ":", {"", "a", ""}},
        {"x--y-z", "--", {"x", "y-z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with an entry to show that split appends to the list and does not clear it.
        std::vector<std::string> out = {"kept"};
        Controller::split(c.text, c.separator, out);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, expected);
    }
}

// ---------------------------------------------------------------------------------------------
TEST_F(AudioController, MutedEffectsStartSilent)
{
    writeSound("sound/button.mp3", 0.5);
    KTUtils::setIsEffectMute(true);

    const int id = m_sound.play("Common:button");
    ASSERT_NE(id, kInvalidAudioId);
    // Muting acts on the volume and not on the start: the effect gets a valid id and runs on
    // silently.
    EXPECT_TRUE(isSounding(id));
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(id), 0.0f);
}

TEST_F(AudioController, TheSameMusicFileIsNotRestartedAcrossGroups)
{
    writeSound("sound/Music_Homepage.mp3", 5.0);
    writeSound("sound/Music_Makeup.mp3", 5.0);

    m_sound.playBackgroundMusic("BGM:BGM_Homepage");
    const int home = KTUtils::getBackgroundMusicId();
    ASSERT_NE(home, kInvalidAudioId);
    EXPECT_EQ(playedFile(home), "Music_Homepage.mp3");
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(home), 1.0f); // the group's volume
    stepSeconds(0.5f);

    // A different group key with the same file. The unchanged id and a position still near 0.5
    // seconds show that the music went on instead of starting over.
    m_sound.playBackgroundMusic("BGM:BGM_Selectpage"); // the same file
    EXPECT_EQ(KTUtils::getBackgroundMusicId(), home);
    EXPECT_NEAR(AudioEngine::getCurrentTime(home), 0.5f, 0.02f);

    // A different file replaces the music and ends the old one. The volume given here takes the
    // place of the group's own.
    m_sound.playBackgroundMusic("BGM:BGM_Spa", 0.3f);
    const int spa = KTUtils::getBackgroundMusicId();
    EXPECT_NE(spa, home);
    EXPECT_EQ(AudioEngine::getState(home), AudioState::Error);
    EXPECT_FLOAT_EQ(AudioEngine::getEffectiveVolume(spa), 0.3f);

    // An unknown key must not stop the music that is playing.
    m_sound.playBackgroundMusic("BGM:no_such_music");
    EXPECT_EQ(KTUtils::getBackgroundMusicId(), spa);
}

// ---------------------------------------------------------------------------------------------
TEST_F(AudioController, BlockedGroupIsRefusedWhileItsBlockerPlays)
{
    writeSound("sound/spa_glitter.mp3", 3.0);
    writeSound("sound/Amb_underwater.mp3", 1.0);
    writeSound("sound/blocked.mp3", 0.2);

    struct Case {
        const char* name;
        const char* blockedBy;
        std::function<void(Controller&)> setUp;
        bool allowed;
    };
    // The blocker list is separated by commas, and one playing entry is enough to refuse the
    // group. A looping blocker whose effect is paused through KTUtils still blocks, whereas one
    // that was stopped, only preloaded or never played does not.
    const Case cases[] = {
        {"blocker never played", "Spa:spa_004", [](Controller&) {}, true},
        {"timed blocker playing", "Spa:spa_004", [](Controller& s) { s.play("Spa:spa_004"); },
         false},
        {"one of several blockers playing", "Test:none,Spa:spa_004",
         [](Controller& s) { s.play("Spa:spa_004"); }, false},
        {"timed blocker stopped", "Spa:spa_004",
         [](Controller& s) {
             s.play("Spa:spa_004");
             // Stopping must end the block at once, although the 2 seconds of the blocker have not
             // passed.
             s.stop("Spa:spa_004");
         },
         true},
        {"looping blocker playing", "Common:underwater",
         [](Controller& s) { s.play("Common:underwater"); }, false},
        {"looping blocker paused", "Common:underwater",
         [](Controller& s) { KTUtils::pauseEffect(s.play("Common:underwater")); }, false},
        {"blocker only preloaded", "Common:underwater",
         [](Controller& s) { s.preloadOne("Common:underwater"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A controller for each case, so a blocker played in one case is unknown in the next.
        Controller sound;
        c.setUp(sound);
        // Counted after the set-up, because the blocker may already have a sound of its own
        // running.
        const size_t soundsBefore = AudioEngine::getAudioIds().size();
        SoundTemplate blocked = group("Test:blocked", "NoRepetitionRandom", "sound/blocked.mp3",
                                      0.0f, 0.0f, c.blockedBy);

        const int id = playGroup(sound, blocked);

        if (c.allowed) {
            EXPECT_NE(id, kInvalidAudioId);
            EXPECT_EQ(playedFile(id), "blocked.mp3");
        } else {
            EXPECT_EQ(id, kInvalidAudioId);
            EXPECT_EQ(AudioEngine::getAudioIds().size(), soundsBefore); // nothing started
        }
        // Ends the sounds of this case, so they do not count towards soundsBefore in the next.
        sound.releaseAll();
    }
}

TEST_F(AudioController, BlockedGroupIsAllowedOnceTheTimedBlockerRanOut)
{
    writeSound("sound/spa_glitter.mp3", 3.0);
    writeSound("sound/blocked.mp3", 0.2);
    SoundTemplate blocked =
        group("Test:blocked", "NoRepetitionRandom", "sound/blocked.mp3", 0.0f, 0.0f, "Spa:spa_004");

    m_sound.play("Spa:spa_004");
    stepSeconds(1.0f);
    // One second into the blocker's two, the group is refused.
    EXPECT_EQ(playGroup(m_sound, blocked), kInvalidAudioId);

    // At 2.2 seconds the blocker's duration is over. Its file would last 3 seconds, so it is the
    // time limit and not the file's end that lifts the block.
    stepSeconds(1.2f);
    EXPECT_NE(playGroup(m_sound, blocked), kInvalidAudioId);
}

// ---------------------------------------------------------------------------------------------
TEST_F(AudioController, DelayedGroupStartsWhenItsDelayRunsOut)
{
    writeSound("sound/later.mp3", 2.0);
    SoundTemplate delayed = group("Test:delayed", "Order", "sound/later.mp3", 0.0f, 0.5f);

    // A delayed play has no sound yet to name, so it returns the invalid id although the request
    // was accepted.
    EXPECT_EQ(playGroup(m_sound, delayed), kInvalidAudioId); // no earlier play
    EXPECT_TRUE(AudioEngine::getAudioIds().empty());
    EXPECT_FALSE(m_sound.isPlaying("Test:delayed"));

    // 0.45 of the 0.5 second delay has passed and nothing may have started. The next steps take
    // the total to 0.6 seconds and one frame more.
    stepSeconds(0.45f);
    EXPECT_TRUE(AudioEngine::getAudioIds().empty());

    stepSeconds(0.15f);
    stepFrame();
    ASSERT_EQ(AudioEngine::getAudioIds().size(), 1u);
    const int id = AudioEngine::getAudioIds().front();
    EXPECT_EQ(playedFile(id), "later.mp3");
    EXPECT_TRUE(m_sound.isPlaying("Test:delayed"));

    // A second delayed play answers with the id of the first.
    EXPECT_EQ(playGroup(m_sound, delayed), id);
}

TEST_F(AudioController, DelayedTimedGroupStartsThenStops)
{
    writeSound("sound/later.mp3", 3.0);
    // Half a second long after a delay of 0.3 seconds, so the sound is due to stop about 0.8
    // seconds after the request.
    SoundTemplate delayed = group("Test:delayedTimed", "Order", "sound/later.mp3", 0.5f, 0.3f);

    playGroup(m_sound, delayed);
    // At 0.5 seconds the sound has been running for about 0.2. Had the duration been counted from
    // the request, it would be due to stop already.
    stepSeconds(0.5f);
    ASSERT_EQ(AudioEngine::getAudioIds().size(), 1u);
    const int id = AudioEngine::getAudioIds().front();
    EXPECT_TRUE(m_sound.isPlaying("Test:delayedTimed"));

    // The total is now 1.1 seconds, past the expected stop and far from the end of the 3 second
    // file.
    stepSeconds(0.6f);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
    EXPECT_FALSE(m_sound.isPlaying("Test:delayedTimed"));
}

TEST_F(AudioController, StoppingADelayedGroupCancelsItsStart)
{
    writeSound("sound/later.mp3", 1.0);
    SoundTemplate delayed = group("Test:delayed", "Order", "sound/later.mp3", 0.0f, 0.3f);

    playGroup(m_sound, delayed);
    stepSeconds(0.1f);
    // Stopped at 0.1 seconds, while the start is still pending. The wait that follows runs past
    // the 0.3 second mark, where a start left behind would show.
    m_sound.stop("Test:delayed");
    stepSeconds(0.5f);
    EXPECT_TRUE(AudioEngine::getAudioIds().empty());
}

// ---------------------------------------------------------------------------------------------
TEST_F(AudioController, MissingFileIsLoggedOnceAndPlaysNothing)
{
    // Both groups use the one missing file.
    m_sound.preloadOne("Spa:spa_002");
    m_sound.preloadOne("Spa:spa_003");
    m_sound.preloadOne("Spa:spa_002");

    // The report is kept per file and not per group: three preloads of two groups that share a
    // file give one line.
    EXPECT_EQ(logCount("Not found sound file: sound/spa_facial_cleanser.mp3"), 1);
    EXPECT_EQ(m_sound.play("Spa:spa_002"), kInvalidAudioId);
    EXPECT_EQ(m_sound.play("Spa:spa_003"), kInvalidAudioId);
    // The two failed plays must not add lines of their own either.
    EXPECT_EQ(logCount("Not found sound file"), 1);
    EXPECT_TRUE(AudioEngine::getAudioIds().empty());
}

TEST_F(AudioController, GroupWithoutFilesIsSilent)
{
    // This group has an empty file list, which counts as one missing file with an empty name: the
    // first play reports it and the second stays quiet.
    EXPECT_EQ(m_sound.play("Spa:spa_015"), kInvalidAudioId);
    EXPECT_EQ(logCount("Not found sound file"), 1);
    EXPECT_EQ(m_sound.play("Spa:spa_015"), kInvalidAudioId);
    EXPECT_EQ(logCount("Not found sound file"), 1);
    EXPECT_TRUE(AudioEngine::getAudioIds().empty());
}

TEST_F(AudioController, UnknownKeysAreIgnored)
{
    EXPECT_EQ(m_sound.play("Spa:no_such_group"), kInvalidAudioId);
    m_sound.preloadOne("Spa:no_such_group");
    m_sound.stop("Spa:no_such_group");
    EXPECT_FALSE(m_sound.isPlaying("Spa:no_such_group"));
    EXPECT_EQ(m_sound.getSoundFilePath("Spa:no_such_group"), "");
    // An unknown key is turned away before a file is looked for, so it must not be logged as a
    // missing file.
    EXPECT_FALSE(logContains("Not found sound file"));
}

TEST_F(AudioController, ReleasingForgetsGroupsAndEffectsButNotTheMusic)
{
    writeSound("sound/sfx_shower.mp3", 1.0);
    writeSound("sound/Music_Makeup.mp3", 5.0);
    m_sound.playBackgroundMusic("BGM:BGM_Spa");
    const int music = KTUtils::getBackgroundMusicId();
    // A looping sound would not end by itself, so its end after releaseAll is the work of the
    // release.
    const int shower = m_sound.play("Spa:spa_001"); // looping
    ASSERT_TRUE(isSounding(shower));

    m_sound.releaseAll();

    EXPECT_EQ(AudioEngine::getState(shower), AudioState::Error);
    EXPECT_FALSE(m_sound.isPlaying("Spa:spa_001"));
    // Effects are registered under the file name without folder and extension; -1 means that no
    // such effect is known any more.
    EXPECT_EQ(KTUtils::getEffectIndexByKey("sfx_shower"), -1);
    EXPECT_TRUE(isSounding(music));

    // The next page registers the file again.
    EXPECT_TRUE(isSounding(m_sound.play("Spa:spa_001")));
}

// ---------------------------------------------------------------------------------------------
TEST_F(AudioController, ControllerDestroyedWhileTickingIsNotCalledAgain)
{
    writeSound("sound/spa_glitter.mp3", 3.0);
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Taken before the controller exists, as the baseline for the reference that the scheduled
    // tick holds.
    const unsigned referencesBefore = scheduler->getReferenceCount();
    {
        auto sound = std::make_unique<Controller>();
        sound->play("Spa:spa_004");
        EXPECT_TRUE(scheduler->isScheduled(Controller::kTickKey, sound.get()));
        // Held while the tick is on it, so unscheduling never reaches a scheduler that is gone.
        EXPECT_EQ(scheduler->getReferenceCount(), referencesBefore + 1);
    }
    // Back at the baseline, so destroying the controller both removed the tick and gave up its
    // reference.
    EXPECT_EQ(scheduler->getReferenceCount(), referencesBefore);
    stepSeconds(0.5f); // a tick left behind would run on the freed controller
}

TEST_F(AudioController, ControllerOutlivesTheEndOfTheDirector)
{
    writeSound("sound/spa_glitter.mp3", 3.0);
    auto sound = std::make_unique<Controller>();
    sound->play("Spa:spa_004");
    // Ends the director while the controller's tick is still scheduled, so destroying the
    // controller afterwards has to work without a running director.
    engine::Director::getInstance()->end();
    sound.reset();
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

TEST_F(AudioController, TickComesBackAfterTheSchedulerDroppedIt)
{
    writeSound("sound/spa_glitter.mp3", 3.0);
    m_sound.play("Spa:spa_004");
    // Removes the tick without telling the controller. The next play has to check with the
    // scheduler and schedule it again, or the timed group would never be stopped.
    engine::Director::getInstance()->getScheduler()->unscheduleAll();

    const int id = m_sound.play("Spa:spa_004");
    // Past the 2 second duration and short of the 3 second file, so the Error state below proves
    // that a tick ran.
    stepSeconds(2.2f);
    EXPECT_EQ(AudioEngine::getState(id), AudioState::Error);
}
