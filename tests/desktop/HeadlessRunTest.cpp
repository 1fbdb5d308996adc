// The runner end to end without a display: the real `play` program plays a small round in
// a folder of its own and leaves its shots and contact sheet there.
#include <gtest/gtest.h>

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

// Starts the `play` binary as a separate process in a run folder below the stage's data folder,
// then judges it from outside by exit status, log text and the files it left. A test writes the
// round first, calls run(), and only then reads log(), because run() creates the log. The stage is
// kept until TearDown because its data folder holds all of this.
class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(32, 32);
        // With an error code the call does not throw; a folder that could not be made shows later,
        // when `cd` fails and run() returns non-zero.
        std::error_code ec;
        m_folder = fs::path(m_stage->getDataFolder()) / "run";
        fs::create_directories(m_folder, ec);
    }
    void TearDown() override { m_stage.reset(); }

    // Runs `play` in the folder with the environment given; returns its exit status.
    int run(const std::string& environment)
    {
        // The `cd` makes round.txt, out/ and run.log resolve inside the test's folder. The
        // environment text stays unquoted so that the shell splits it into separate NAME=value
        // words for `env`, while the quotes keep a path with spaces whole. Leak detection is off
        // so that a leak report cannot change the exit status.
        const std::string command = "cd '" + m_folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                    "ASAN_OPTIONS=detect_leaks=0 " + environment + " '" +
                                    std::string(KT_PLAY_BINARY) + "' > run.log 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code, so it has to be unpacked. A shell
        // that did not exit normally gives -1, which also counts as a failure.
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

TEST_F(HeadlessRun, ARoundThatCannotBeReadFailsTheRun)
{
    EXPECT_NE(run("KT_ROUND=no-such-round.txt KT_PLAY_SIZE=90x160"), 0);
    EXPECT_NE(log().find("cannot read the round no-such-round.txt"), std::string::npos) << log();
    // The failed run must also leave no sheet that could pass for a result.
    EXPECT_FALSE(fs::exists(m_folder / "out" / "contact-sheet.png"));
}

} // namespace
