// The runner end to end without a display: the real `play` program plays a small round in
// a folder of its own and leaves its shots and contact sheet there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "desktop/ContactSheet.h"
#include "engine/render/Image.h"
#include "tests/support/TestStage.h"

namespace {

namespace fs = std::filesystem;

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(32, 32);
        std::error_code ec;
        m_folder = fs::path(m_stage->getDataFolder()) / "run";
        fs::create_directories(m_folder, ec);
    }
    void TearDown() override { m_stage.reset(); }

    // Runs `play` in the folder with the environment given; returns its exit status.
    int run(const std::string& environment)
    {
        const std::string command = "cd '" + m_folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                    "ASAN_OPTIONS=detect_leaks=0 " + environment + " '" +
                                    std::string(KT_PLAY_BINARY) + "' > run.log 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string log() const
    {
        std::ifstream file(m_folder / "run.log");
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void writeRound(const std::string& text) const
    {
        std::ofstream(m_folder / "round.txt") << text;
    }

    std::unique_ptr<test::TestStage> m_stage;
    fs::path m_folder;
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
    EXPECT_FALSE(fs::exists(m_folder / "out" / "contact-sheet.png"));
}

} // namespace
