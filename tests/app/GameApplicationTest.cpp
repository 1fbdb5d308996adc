/*
 * Drives GameApplication through launch, background and foreground on a test stage, and judges it
 * by the requests that reach the desktop Java side, by the log and by the engine's state. The
 * fixture builds the stage, bridge and sound state afresh for each test and puts shared settings
 * back afterwards. Tests either look at the launch itself through launch, or start from a quiet
 * state through launchAndSettle, which lets the delayed session work pass and clears the records.
 * Timed checks step the stage to just before and just after the 2 s mark, so both an early and a
 * late callback fail.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/AppGlobals.h"
#include "app/CommonSound.h"
#include "app/ConfigLanguageSetting.h"
#include "app/GameApplication.h"
#include "app/SessionTimer.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/scene/Scene.h"
#include "tests/engine/audio/AudioTestFiles.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Director;

// A stage of the chosen screen, the bridge and the sound state fresh, the desktop Java side
// installed, a content root of the test's own, and the search paths and language put back
// afterwards (the launch adds "zh-cn/" and stores the language).
class GameApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old root and search paths are read before makeStage, which already changes the root.
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_previousContentRoot = files->getContentRoot();
        m_previousSearchPaths = files->getSearchPaths();
        makeStage(1080, 1920);
    }

    void TearDown() override
    {
        // The application goes first, while the stage and the Java side it worked with still
        // exist; the stage goes last.
        m_app.reset();
        // The factory is shared by the whole process, and one test's lambda captures a local by
        // reference, so it must not outlive that test.
        GameApplication::setFirstSceneFactory(nullptr);
        CommonSound::sound().releaseAll();
        CommonSound::sound().stopTick();
        KTUtils::resetSoundState();
        KTUtils::resetBridge();
        engine::AudioEngine::reset();
        m_java.reset();
        ConfigLanguageSetting::release();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setSearchPaths(m_previousSearchPaths);
        files->setContentRoot(m_previousContentRoot);
        m_stage.reset();
    }

    // Also called by tests that need another screen size after SetUp has made the first stage, so
    // it begins by taking down what is there.
    void makeStage(int width, int height)
    {
        m_app.reset();
        m_java.reset();
        // Reset explicitly, because assigning from make_unique would build the new stage while the
        // old one was still alive.
        m_stage.reset();
        m_stage = std::make_unique<test::TestStage>(width, height);
        engine::FileUtils::getInstance()->setContentRoot(m_content.file(""));
        engine::AudioEngine::reset();
        KTUtils::resetSoundState();
        KTUtils::resetBridge();
        ConfigLanguageSetting::release();
        // Installed last, after the bridge reset above, and before any launch can send a request.
        m_java = std::make_unique<JavaSideStandIn>();
        m_java->install();
    }

    // The reference is good until m_app is reset or launch is called again. A failed launch is
    // reported, but the test goes on.
    GameApplication& launch()
    {
        m_app = std::make_unique<GameApplication>();
        EXPECT_TRUE(m_app->applicationDidFinishLaunching());
        return *m_app;
    }

    // Launches and lets the start-of-session callback run, then forgets the requests.
    GameApplication& launchAndSettle()
    {
        GameApplication& app = launch();
        // One second more than the 2 s delay of the session work, so its requests are among those
        // cleared below and later counts start at 0.
        m_stage->stepSeconds(3.0f);
        m_java->clearRequests();
        m_stage->clearLog();
        return app;
    }

    void writeFile(const std::string& name, const std::string& text)
    {
        const std::string path = m_content.file(name);
        // A folder that could not be made shows up as a failed write below, so the error itself is
        // dropped.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        EXPECT_TRUE(audiotest::writeFile(path, std::vector<unsigned char>(text.begin(), text.end())));
        // Drops remembered lookups, so that a search made before the file existed cannot hide it.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    // Writes WAV data whatever the extension says, and returns the relative name, not the path, so
    // that callers reach the file through the content root.
    std::string writeSound(const std::string& name, double seconds = 5.0)
    {
        audiotest::WavLayout layout;
        // Rounded to the nearest whole frame: 0.5 s at 8000 frames a second would give 4000.
        layout.frames = static_cast<uint32_t>(std::lround(seconds * layout.sampleRate));
        const std::string path = m_content.file(name);
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        EXPECT_TRUE(audiotest::writeFile(path, audiotest::makeWav(layout))) << path;
        engine::FileUtils::getInstance()->purgeCachedEntries();
        return name;
    }

    // Counts since the last clearRequests, not since the start of the test.
    [[nodiscard]] size_t count(int code) const { return m_java->countRequests(code); }
    [[nodiscard]] std::string lastText(int code) const
    {
        const JavaSideStandIn::Request* request = m_java->findLastRequest(code);
        // A visible marker, so that a missing request reads differently from one with an empty
        // text.
        return request ? request->text : "<none>";
    }

    // Declared first and therefore destroyed last, after the objects that may still use its files.
    audiotest::TempFolder m_content{"game-app"};
    std::unique_ptr<test::TestStage> m_stage;
    std::unique_ptr<JavaSideStandIn> m_java;
    std::unique_ptr<GameApplication> m_app;
    std::string m_previousContentRoot;
    std::vector<std::string> m_previousSearchPaths;
};

// ---------------------------------------------------------------------------------------------
// Sessions: an absence of at least 90 s starts a new one.

struct AbsenceCase {
    const char* name;
    int64_t awayMs;     // how far the clock moves while in the background (negative: set back)
    const char* store;  // answer to the store-name query
    // Whether the session work is expected to run again 2 s after the return.
    bool newSession;
    // Whether an advert is expected at the moment of return; kept apart from newSession because
    // the store can suppress it alone.
    bool resumeAdvert;
};

// Printed by its name in test listings, not as raw bytes.
[[maybe_unused]] void PrintTo(const AbsenceCase& c, std::ostream* out)
{
    *out << c.name;
}

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class SessionRuleTest : public GameApplicationTest,
                        public ::testing::WithParamInterface<AbsenceCase> {};

TEST_P(SessionRuleTest, AbsenceDecidesNewSession)
{
    const AbsenceCase& c = GetParam();
    // Set before the launch, so the answer is in place whenever the store name is asked for.
    m_java->setAnswer(JavaAction::kStoreName, c.store);
    GameApplication& app = launchAndSettle();

    app.applicationDidEnterBackground();
    if (c.awayMs >= 0) {
        engine::Clock::advanceMilliseconds(c.awayMs);
    } else {
        // A negative absence sets the clock to an earlier time: -3600000 puts it back one hour.
        engine::Clock::setMilliseconds(engine::Clock::nowMilliseconds() + c.awayMs);
    }
    app.applicationWillEnterForeground();

    // The resume advert is asked for at once, the session work only 2 s later.
    EXPECT_EQ(count(JavaAction::kChartboost), c.resumeAdvert ? 1u : 0u);
    if (c.resumeAdvert) {
        EXPECT_EQ(lastText(JavaAction::kChartboost), "2");
    }
    EXPECT_EQ(count(JavaAction::kRatingOnStartup), 0u);
    // The message belongs to the short absence only, and launchAndSettle has cleared the log, so a
    // line from the launch cannot satisfy this.
    EXPECT_EQ(m_stage->logContains("session resume less than: 90000"), !c.newSession);

    // 1.9 s after the return nothing may have run; the next step reaches 2.1 s, past the delay.
    m_stage->stepSeconds(1.9f);
    EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), 0u);
    m_stage->stepSeconds(0.2f);
    const size_t expected = c.newSession ? 1u : 0u;
    EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), expected);
    EXPECT_EQ(count(JavaAction::kRatingOnStartup), expected);
    // Now 7.1 s after the return: a repeating timer would have raised the counts by this point.
    m_stage->stepSeconds(5.0f);
    EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), expected);
    EXPECT_EQ(count(JavaAction::kRatingOnStartup), expected);
    // The full-screen advert of the launch is not prepared again.
    EXPECT_EQ(count(JavaAction::kPrepareFullScreenAds), 0u);
}

// 90000 and 89999 ms pin the limit as inclusive. A clock set back gives a negative absence, which
// counts as short. The last case differs from the first only in the store's answer, which shows
// that the advert can be withheld while the session still starts anew.
INSTANTIATE_TEST_SUITE_P(
    Absences, SessionRuleTest,
    ::testing::Values(AbsenceCase{"Exactly90s", 90000, "GooglePlay", true, true},
                      AbsenceCase{"OneMsShort", 89999, "GooglePlay", false, false},
                      AbsenceCase{"LongAway", 3600000, "GooglePlay", true, true},
                      AbsenceCase{"ClockSetBack", -3600000, "GooglePlay", false, false},
                      AbsenceCase{"YunOsNoAdvert", 90000, "YunOS", true, false}),
    [](const ::testing::TestParamInfo<AbsenceCase>& info) { return info.param.name; });

TEST_F(GameApplicationTest, ShortAbsencesDoNotAddUp)
{
    GameApplication& app = launchAndSettle();
    // Three absences of 60 s make 180 s, twice the limit, yet each is short by itself.
    for (int i = 0; i < 3; ++i) {
        app.applicationDidEnterBackground();
        engine::Clock::advanceMilliseconds(60000);
        app.applicationWillEnterForeground();
        // Long enough for wrongly scheduled session work to show up, and for the next round to
        // start with none pending.
        m_stage->stepSeconds(3.0f);
    }
    EXPECT_EQ(count(JavaAction::kChartboost), 0u);
    EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), 0u);
}

TEST_F(GameApplicationTest, BackgroundStopsFrameLoopAndForegroundRestartsIt)
{
    GameApplication& app = launchAndSettle();
    app.applicationDidEnterBackground();
    EXPECT_FALSE(Director::getInstance()->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(Director::getInstance()->isAnimating());
}

// ---------------------------------------------------------------------------------------------
// The session timer at launch.

TEST_F(GameApplicationTest, SessionStartWorkRunsOnceTwoSecondsAfterLaunch)
{
    // Not launchAndSettle, which would already have used up the timer and cleared its requests.
    launch();
    m_stage->stepSeconds(1.9f);
    EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), 0u);
    EXPECT_EQ(count(JavaAction::kRatingOnStartup), 0u);
    EXPECT_EQ(count(JavaAction::kPrepareFullScreenAds), 0u);

    m_stage->stepSeconds(0.2f);
    EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), 1u);
    EXPECT_EQ(count(JavaAction::kRatingOnStartup), 1u);
    EXPECT_EQ(count(JavaAction::kPrepareFullScreenAds), 1u);
    // Cross-promotion refresh with no folder and the program's own store id.
    EXPECT_EQ(lastText(JavaAction::kUpdateMoreGameData), ",1,com.quarn.mermaid.dressup");
    const std::string rating = lastText(JavaAction::kRatingOnStartup);
    EXPECT_NE(rating.find(SessionTimer::kRatingMessage), std::string::npos) << rating;
    EXPECT_NE(rating.find("details?id=com.quarn.mermaid.dressup"), std::string::npos) << rating;
    EXPECT_EQ(lastText(JavaAction::kPrepareFullScreenAds), "ca-app-pub-0000000000000000/1000000302");
    // The bridge was started before the refresh, which otherwise ends the program.
    EXPECT_FALSE(m_stage->logContains("please call ::start"));
    EXPECT_FALSE(Director::getInstance()->isEnded());

    // 12.1 s after the launch the counts must still be 1.
    m_stage->stepSeconds(10.0f);
    EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), 1u);
    EXPECT_EQ(count(JavaAction::kPrepareFullScreenAds), 1u);
}

TEST_F(GameApplicationTest, BackgroundTimeDoesNotRunThePendingTimer)
{
    GameApplication& app = launch();
    // Half of the 2 s delay is used up before the application leaves.
    m_stage->stepSeconds(1.0f);
    app.applicationDidEnterBackground();
    m_stage->stepSeconds(5.0f); // frames while stopped run nothing
    EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), 0u);
    app.applicationWillEnterForeground();
    // Foreground time is now 1.0 + 0.9 = 1.9 s; the next step makes it 2.1 s. Had the 5 s in the
    // background counted, the work would have run by now.
    m_stage->stepSeconds(0.9f);
    EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), 0u);
    m_stage->stepSeconds(0.2f);
    EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), 1u);
}

TEST_F(GameApplicationTest, TimerDiesWithTheApplication)
{
    launch();
    m_stage->stepSeconds(1.0f);
    // Destroyed 1 s into the delay while the stage lives on, so the steps below carry frames past
    // the 2 s mark with a callback that must be gone.
    m_app.reset();
    m_stage->stepSeconds(3.0f);
    EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), 0u);
    EXPECT_EQ(count(JavaAction::kPrepareFullScreenAds), 0u);
}

TEST_F(GameApplicationTest, SessionTimerSchedulesAreOneShot)
{
    struct Case {
        const char* name;
        bool resume;
        // Only the start of a session prepares the full-screen advert; a resume expects none.
        size_t adverts;
    };
    for (const Case& c : {Case{"start", false, 1u}, Case{"resume", true, 0u}}) {
        SCOPED_TRACE(c.name);
        // There is no application here to start the bridge, and the refresh needs it started.
        KTUtils::start();
        // Forgets what the previous round and the start of the bridge have sent.
        m_java->clearRequests();
        // Made anew in each round, so nothing scheduled by one case carries over to the next.
        SessionTimer timer;
        if (c.resume) {
            timer.sessionResume();
        } else {
            timer.sessionStart();
        }
        // Checked at 1.95 s and 2.05 s, then at 8.05 s to show that the work does not repeat.
        m_stage->stepSeconds(1.95f);
        EXPECT_EQ(count(JavaAction::kRatingOnStartup), 0u);
        m_stage->stepSeconds(0.1f);
        EXPECT_EQ(count(JavaAction::kRatingOnStartup), 1u);
        EXPECT_EQ(count(JavaAction::kUpdateMoreGameData), 1u);
        EXPECT_EQ(count(JavaAction::kPrepareFullScreenAds), c.adverts);
        m_stage->stepSeconds(6.0f);
        EXPECT_EQ(count(JavaAction::kRatingOnStartup), 1u);
    }
}

// ---------------------------------------------------------------------------------------------
// Screen factors.

struct ScreenCase {
    const char* name;
    int width;
    int height;
    // Expected visible size divided by design size, along each axis.
    float scaleWidth;
    float scaleHeight;
};

// Printed by its name in test listings, not as raw bytes.
[[maybe_unused]] void PrintTo(const ScreenCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScreenFactorTest : public GameApplicationTest,
                         public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenFactorTest, VisibleOverDesign)
{
    const ScreenCase& c = GetParam();
    // Replaces the stage that SetUp built at 1080 x 1920.
    makeStage(c.width, c.height);
    // Something else first, so the launch must set the design resolution itself.
    Director::getInstance()->setDesignResolutionSize(100.0f, 100.0f, engine::ResolutionPolicy::ExactFit);
    launch();
    EXPECT_EQ(Director::getInstance()->getResolutionPolicy(), engine::ResolutionPolicy::NoBorder);
    EXPECT_NEAR(TO_SCALE_WIDTH, c.scaleWidth, 1e-4f);
    EXPECT_NEAR(TO_SCALE_HEIGHT, c.scaleHeight, 1e-4f);
    // NoBorder fills the screen and crops the design, so the visible part cannot exceed it; the
    // small slack is for rounding.
    EXPECT_LE(TO_SCALE_WIDTH, 1.0f + 1e-6f);
    EXPECT_LE(TO_SCALE_HEIGHT, 1.0f + 1e-6f);
}

// The larger of the two screen-to-design ratios sets the scale, and the other axis is cropped. For
// 1536 x 2048 and a design of 768 x 1363 the ratios are 2 and about 1.503; at scale 2 the visible
// height is 1024, and 1024 / 1363 is 0.751283. At the design's own size both factors are 1.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFactorTest,
    ::testing::Values(ScreenCase{"Phone1080x1920", 1080, 1920, 0.998291f, 1.0f},
                      ScreenCase{"Tablet1536x2048", 1536, 2048, 1.0f, 0.751283f},
                      ScreenCase{"TallPhone720x1600", 720, 1600, 0.798633f, 1.0f},
                      ScreenCase{"Landscape1600x900", 1600, 900, 1.0f, 0.316948f},
                      ScreenCase{"ExactDesign768x1363", 768, 1363, 1.0f, 1.0f}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// Language, resources, first scene, common sounds.

TEST_F(GameApplicationTest, LaunchForcesChineseAndPrefersItsFolder)
{
    // The text names the folder it lies in, so reading the file back tells which copy was found.
    writeFile("pic.png", "root");
    writeFile("zh-cn/pic.png", "zh");
    writeFile("only_root.png", "root");
    // A player who chose English last time: the launch sets Chinese all the same.
    engine::UserDefault::getInstance()->setIntegerForKey(ConfigLanguageSetting::kStoreKey, 0);

    launch();
    EXPECT_EQ(ConfigLanguageSetting::instance()->getCurLanguage(), 1);
    // The default of -5 is neither language value used here, so a key that was not stored cannot
    // pass for Chinese.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(ConfigLanguageSetting::kStoreKey, -5), 1);
    const std::vector<std::string> paths = engine::FileUtils::getInstance()->getSearchPaths();
    // Has to stop the test, as front() on an empty list is undefined.
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), "zh-cn/");

    engine::FileUtils* files = engine::FileUtils::getInstance();
    EXPECT_EQ(files->getStringFromFile("pic.png"), "zh");
    // A file missing from the Chinese folder is still found in the root.
    EXPECT_EQ(files->getStringFromFile("only_root.png"), "root");
}

TEST_F(GameApplicationTest, LaunchRunsTheFirstSceneAndLogsTarget)
{
    engine::Scene* made = nullptr;
    // Notes the scene it makes, so that the test can compare it with the one running.
    GameApplication::setFirstSceneFactory([&made] {
        made = engine::Scene::create();
        return made;
    });
    launch();
    m_stage->stepFrame();
    // Without this stop, a factory that was not called could pass the next check if no scene was
    // running either, null being equal to null.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), made);
    EXPECT_TRUE(m_stage->logContains("-- APP TARGET Google --"));
    EXPECT_NEAR(Director::getInstance()->getAnimationInterval(), 1.0 / 60.0, 1e-9);
    EXPECT_TRUE(KTUtils::isStarted());
    EXPECT_FALSE(KTUtils::isAdsDisabled());
}

TEST_F(GameApplicationTest, LaunchWithoutFactoryRunsAPlainScene)
{
    // No factory is set here, and TearDown clears the one an earlier test may have left.
    launch();
    m_stage->stepFrame();
    EXPECT_NE(Director::getInstance()->getRunningScene(), nullptr);
}

TEST_F(GameApplicationTest, LaunchPreloadsTheCommonSounds)
{
    // Both files must exist before the launch, since that is when the sounds are loaded.
    writeSound("sound/button.mp3", 0.5);
    writeSound("zh-cn/sound/popup.mp3", 0.5); // found through the Chinese folder
    launch();
    EXPECT_GE(KTUtils::getEffectIndexByKey("button"), 0);
    EXPECT_GE(KTUtils::getEffectIndexByKey("popup"), 0);
    EXPECT_EQ(KTUtils::getEffectIndexByKey("close"), -1); // no file, nothing registered
    // Plays by the group and key form, which shows that the preloaded sound can be used and not
    // just looked up.
    EXPECT_GE(CommonSound::sound().play("Common:button"), 0);
}

// ---------------------------------------------------------------------------------------------
// Sound across background and foreground.

TEST_F(GameApplicationTest, BackgroundPausesAllSoundForegroundResumesIt)
{
    const std::string effect = writeSound("sound/effect.wav");
    const std::string music = writeSound("sound/music.wav");
    GameApplication& app = launchAndSettle();
    // One sound is started through the engine and one through KTUtils, so the pause has to reach
    // both. They start after the settling time, which therefore uses up none of their 5 s.
    const int effectId = engine::AudioEngine::play(effect, true);
    const int musicId = KTUtils::playBackgroundMusic(music.c_str());
    // Stops here if a sound did not start, as the states below would then say nothing about
    // pausing.
    ASSERT_NE(effectId, engine::kInvalidAudioId);
    ASSERT_NE(musicId, engine::kInvalidAudioId);

    app.applicationDidEnterBackground();
    EXPECT_EQ(engine::AudioEngine::getState(effectId), engine::AudioState::Paused);
    EXPECT_EQ(engine::AudioEngine::getState(musicId), engine::AudioState::Paused);

    app.applicationWillEnterForeground();
    EXPECT_EQ(engine::AudioEngine::getState(effectId), engine::AudioState::Playing);
    EXPECT_EQ(engine::AudioEngine::getState(musicId), engine::AudioState::Playing);
}

} // namespace
