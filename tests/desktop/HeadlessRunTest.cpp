// The runner end to end without a display: the real `play` program plays a small round in
// a folder of its own and leaves its shots and contact sheet there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "bridge/KTUtils.h"
#include "desktop/ContactSheet.h"
#include "desktop/HeadlessRunner.h"
#include "engine/platform/Clock.h"
#include "engine/render/Image.h"
#include "tests/desktop/PlayRunFixture.h"
#include "tests/support/TestStage.h"

namespace {

namespace fs = std::filesystem;

class HeadlessRun : public test::PlayRunFixture {
protected:
    void writeRound(const std::string& text) const
    {
        std::ofstream(m_folder / "round.txt") << text;
    }

};

TEST_F(HeadlessRun, PlaysTheRoundAndWritesItsShotsAndContactSheet)
{
    writeRound("# a small round\n"
               "wait 0.2\n"
               "shot start\n"
               "jump 1 2\n"
               "tap 384 600\n"
               "wait 0.2\n"
               "shot after-tap\n");
    ASSERT_EQ(run("KT_DEMO=1 KT_ROUND=round.txt KT_PLAY_SIZE=90x160"), 0) << log();
    const std::string text = log();
    EXPECT_NE(text.find("round.txt:4: unknown command 'jump'; skipped"), std::string::npos) << text;
    EXPECT_NE(text.find("out/album"), std::string::npos) << "the log should name the album folder";

    for (const char* name : {"start", "after-tap"}) {
        SCOPED_TRACE(name);
        engine::Image::Buffer shot;
        std::string error;
        ASSERT_TRUE(engine::Image::decodeFile((m_folder / "out" / (std::string(name) + ".png")).string(), false, shot,
                                              error))
            << error;
        EXPECT_EQ(shot.width, 90);
        EXPECT_EQ(shot.height, 160);
    }
    engine::Image::Buffer sheet;
    std::string error;
    ASSERT_TRUE(engine::Image::decodeFile((m_folder / "out" / "contact-sheet.png").string(), false, sheet, error))
        << error;
    EXPECT_EQ(sheet.width, ContactSheet::sheetWidth(2));
    EXPECT_EQ(sheet.height, ContactSheet::sheetHeight(2));
    EXPECT_TRUE(fs::is_directory(m_folder / "out" / "album"));
}

// The game runs every frame either way; drawn on demand, only the frames the shots look at
// are drawn. The round walks the splash, the welcome page and a page change through the
// loading page (preloads, fades, timelines, bobbing buttons and their random delays), and
// every shot must come out the same as when every frame is drawn.
TEST_F(HeadlessRun, ShotsDrawnOnDemandAreTheShotsOfARoundDrawnEveryFrame)
{
    writeRound("wait 0.5\nshot splash\n"
               "waitscene 6\nwait 1\nshot welcome\n"
               "tap 384 399\nwait 0.3\nshot pressed\n"
               "waitscene 8\nwait 1\nshot loading\n"
               "waitscene 8\nwait 1.6\nshot next-page\n");
    const char* shots[] = {"splash", "welcome", "pressed", "loading", "next-page"};
    const std::string size = " KT_ROUND=round.txt KT_PLAY_SIZE=72x128";
    ASSERT_EQ(run("KT_DRAW_EVERY_FRAME=1" + size), 0) << log();
    EXPECT_NE(log().find("drawing every frame"), std::string::npos) << log();
    const std::string everyFrameLog = log();
    std::error_code ec;
    fs::rename(m_folder / "out", m_folder / "every-frame", ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_EQ(run(size.substr(1)), 0) << log();
    EXPECT_NE(log().find("drawing the frames shots look at"), std::string::npos) << log();

    // The same frames ran: the game's own pace did not follow the drawing.
    const auto framesLine = [](const std::string& text) {
        const size_t at = text.find(" frames, ");
        const size_t start = text.rfind("play: ", at);
        return at == std::string::npos ? std::string() : text.substr(start, at - start);
    };
    EXPECT_FALSE(framesLine(everyFrameLog).empty()) << everyFrameLog;
    EXPECT_EQ(framesLine(log()), framesLine(everyFrameLog));

    bool sawDifferentShots = false;
    engine::Image::Buffer first;
    for (const char* name : shots) {
        SCOPED_TRACE(name);
        engine::Image::Buffer drawn;
        engine::Image::Buffer onDemand;
        std::string error;
        const std::string file = std::string(name) + ".png";
        ASSERT_TRUE(engine::Image::decodeFile((m_folder / "every-frame" / file).string(), false,
                                              drawn, error))
            << error;
        ASSERT_TRUE(
            engine::Image::decodeFile((m_folder / "out" / file).string(), false, onDemand, error))
            << error;
        ASSERT_EQ(drawn.width, onDemand.width);
        ASSERT_EQ(drawn.height, onDemand.height);
        ASSERT_EQ(drawn.rgba.size(), onDemand.rgba.size());
        int worst = 0;
        for (size_t i = 0; i < drawn.rgba.size(); ++i)
            worst = std::max(worst, std::abs(int(drawn.rgba[i]) - int(onDemand.rgba[i])));
        EXPECT_LE(worst, 2);
        if (first.rgba.empty()) {
            first = drawn;
        } else if (first.rgba != drawn.rgba) {
            sawDifferentShots = true;
        }
    }
    EXPECT_TRUE(sawDifferentShots) << "the round's shots should not all show the same picture";
}

TEST_F(HeadlessRun, ARoundThatCannotBeReadFailsTheRun)
{
    EXPECT_NE(run("KT_ROUND=no-such-round.txt KT_PLAY_SIZE=90x160"), 0);
    EXPECT_NE(log().find("cannot read the round no-such-round.txt"), std::string::npos) << log();
    // The failed run must also leave no sheet that could pass for a result.
    EXPECT_FALSE(fs::exists(m_folder / "out" / "contact-sheet.png"));
}

} // namespace

namespace {

// Without its content the game would show black pages and still exit 0: it stops at once,
// saying where it looked and how the content is made.
TEST_F(HeadlessRun, AMissingOrEmptyContentRootStopsAtOnce)
{
    std::error_code ec;
    fs::create_directories(m_folder / "empty", ec);
    for (const std::string& root : {(m_folder / "none").string(), (m_folder / "empty").string()}) {
        SCOPED_TRACE(root);
        EXPECT_EQ(run("KT_CONTENT_ROOT='" + root + "' KT_PLAY_SIZE=90x160"), 2) << log();
        const std::string text = log();
        EXPECT_NE(text.find("the content root " + root + "/"), std::string::npos) << text;
        EXPECT_NE(text.find("--target kt_content"), std::string::npos) << text;
        EXPECT_EQ(text.find("cannot read"), std::string::npos) << text;
        EXPECT_FALSE(fs::exists(m_folder / "out" / "contact-sheet.png"));
    }
}

// A display that cannot be opened: one line, then the round headless; when the window itself
// was asked for (a timed close), a non-zero exit instead of a run without a window.
TEST_F(HeadlessRun, ADisplayThatCannotBeOpenedFallsBackToHeadless)
{
    writeRound("wait 0.2\nshot start\n");
    ASSERT_EQ(run("KT_DEMO=1 KT_ROUND=round.txt KT_PLAY_SIZE=90x160", "DISPLAY=:97"), 0) << log();
    EXPECT_NE(log().find("the display :97 cannot be opened"), std::string::npos) << log();
    EXPECT_NE(log().find("playing headless instead"), std::string::npos) << log();
    EXPECT_TRUE(fs::exists(m_folder / "out" / "start.png"));

    EXPECT_EQ(run("KT_DEMO=1 KT_PLAY_SECONDS=1", "DISPLAY=:97"), 1) << log();
    EXPECT_EQ(log().find("window 432x768 open"), std::string::npos) << log();
}

// An out/ that takes no pictures is said once, not once a shot, and the run fails.
TEST_F(HeadlessRun, AnOutFolderThatTakesNoPicturesIsReportedOnce)
{
    std::ofstream(m_folder / "out") << "a file where the folder should be";
    writeRound("wait 0.1\nshot a\nshot b\nshot c\n");
    EXPECT_EQ(run("KT_DEMO=1 KT_ROUND=round.txt KT_PLAY_SIZE=90x160"), 1) << log();
    const std::string text = log();
    EXPECT_NE(text.find("no picture can be written"), std::string::npos) << text;
    EXPECT_NE(text.find("3 shots could not be written"), std::string::npos) << text;
    for (const char* shot : {"out/a.png", "out/b.png", "out/c.png"})
        EXPECT_EQ(text.find(shot), std::string::npos) << "a line for the shot " << shot << "\n" << text;
}

} // namespace

namespace {

// The headless round's clock is its own, but the date it shows is today's: a photo saved to
// the album is named by the day it was taken, not by 1 January 1970.
TEST(HeadlessClock, StartsOnTodaysDate)
{
    engine::Clock::useManualTime(true);
    HeadlessRunner::startClockOnToday();
    const std::string stamp = KTUtils::getSystemYMDHMS();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    char today[16] = {};
    ASSERT_GT(std::strftime(today, sizeof(today), "%Y%m%d", &local), 0u);
    engine::Clock::reset();
    EXPECT_EQ(stamp.substr(0, 8), today) << stamp;
}

} // namespace

namespace {

// The routine lines of every page change stay out of the run's output unless asked for.
TEST_F(HeadlessRun, RoutineLogLinesOnlyWhenVerbose)
{
    writeRound("wait 4\n");
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "KT_LOG_VERBOSE=1" : "quiet");
        ASSERT_EQ(run(std::string(verbose ? "KT_LOG_VERBOSE=1 " : "") + "KT_ROUND=round.txt KT_PLAY_SIZE=90x160"), 0)
            << log();
        const std::string text = log();
        EXPECT_NE(text.find("-- APP TARGET Google --"), std::string::npos) << text; // other lines stay
        EXPECT_EQ(text.find("release unused resource") != std::string::npos, verbose) << text;
    }
}

} // namespace
