#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "desktop/ContactSheet.h"
#include "engine/render/Image.h"
#include "tests/support/TestStage.h"

namespace {

bool haveVirtualDisplay()
{
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// xvfb-run as the tests call it. ctest runs these tests side by side: each process starts its
// search for a free display at a number of its own (two searches from the same number can both
// pick it), and keeps its authority file in the test's folder, since xvfb-run's own temporary
// folder is sometimes still busy when it removes it and then fails the run.
std::string virtualDisplayRun()
{
    return "xvfb-run -a -n " + std::to_string(100 + ::getpid() % 5000) +
           " -f Xauthority -s '-screen 0 640x900x24'";
}

// The runner opens its window when there is a display: under a virtual display it draws the
// engine demo (not the game's pages, which change under it) for two seconds and leaves the
// window's last frame in out/window.png.
TEST(WindowMode, RunnerDrawsItsWindowUnderAVirtualDisplay)
{
    if (!haveVirtualDisplay()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    test::TestStage stage(72, 128, test::TestStage::Drawing::On);   // a GL context to load the PNG

    std::error_code ec;
    const auto folder = std::filesystem::path(stage.getDataFolder()) / "window-run";
    std::filesystem::create_directories(folder, ec);
    const std::string command = "cd '" + folder.string() + "' && KT_DEMO=1 KT_PLAY_SECONDS=2 " +
                                "ASAN_OPTIONS=detect_leaks=0 " + virtualDisplayRun() + " '" +
                                std::string(KT_PLAY_BINARY) + "' > run.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (folder / "run.log").string();

    engine::Image* frame = engine::Image::createWithFile((folder / "out" / "window.png").string());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getWidth(), 432);
    EXPECT_EQ(frame->getHeight(), 768);

    // The gradient runs from dark blue at the top to light blue at the bottom, and the title's
    // white text stands near the top.
    auto pixel = [frame](int x, int y) { return frame->getData() + (y * frame->getWidth() + x) * 4; };
    EXPECT_LT(pixel(5, 5)[1] + 40, pixel(5, 760)[1]) << "the top should be darker than the bottom";
    int white = 0;
    for (int y = 30; y < 80; ++y)
        for (int x = 0; x < 432; ++x)
            if (pixel(x, y)[0] > 230 && pixel(x, y)[1] > 230 && pixel(x, y)[2] > 230) ++white;
    EXPECT_GT(white, 200) << "the title is missing";
}

// With KT_ROUND the window replays the round before the player takes over: its shots are
// the window's own frames, and the contact sheet tiles them.
TEST(WindowMode, RunnerReplaysARoundInTheWindow)
{
    if (!haveVirtualDisplay()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    test::TestStage stage(72, 128, test::TestStage::Drawing::On);

    std::error_code ec;
    const auto folder = std::filesystem::path(stage.getDataFolder()) / "window-round";
    std::filesystem::create_directories(folder, ec);
    std::ofstream(folder / "round.txt") << "wait 0.3\nshot in-window\ntap 200 300\nwait 0.2\nshot tapped\n";
    const std::string command = "cd '" + folder.string() + "' && KT_DEMO=1 KT_ROUND=round.txt KT_PLAY_SECONDS=3 " +
                                "ASAN_OPTIONS=detect_leaks=0 " + virtualDisplayRun() + " '" +
                                std::string(KT_PLAY_BINARY) + "' > run.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (folder / "run.log").string();

    for (const char* name : {"in-window.png", "tapped.png"}) {
        SCOPED_TRACE(name);
        engine::Image* shot = engine::Image::createWithFile((folder / "out" / name).string());
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(shot->getWidth(), 432);
        EXPECT_EQ(shot->getHeight(), 768);
        // The read-back happens before the frame is shown, so it holds the drawn scene.
        int lit = 0;
        for (int y = 0; y < 768; y += 16)
            for (int x = 0; x < 432; x += 16) lit += shot->getData()[(y * 432 + x) * 4 + 2] > 60 ? 1 : 0;
        EXPECT_GT(lit, 27 * 48 / 2) << "the shot is mostly black";
    }
    engine::Image* sheet = engine::Image::createWithFile((folder / "out" / "contact-sheet.png").string());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getWidth(), ContactSheet::sheetWidth(2));
}

// The game's own first scene in the window: once the splash has handed over, the window
// shows a page, not the black of the splash.
TEST(WindowMode, GameShowsItsFirstPageInTheWindow)
{
    if (!haveVirtualDisplay()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    test::TestStage stage(72, 128, test::TestStage::Drawing::On);

    std::error_code ec;
    const auto folder = std::filesystem::path(stage.getDataFolder()) / "window-game";
    std::filesystem::create_directories(folder, ec);
    const std::string command = "cd '" + folder.string() + "' && KT_PLAY_SECONDS=5 " +
                                "ASAN_OPTIONS=detect_leaks=0 " + virtualDisplayRun() + " '" +
                                std::string(KT_PLAY_BINARY) + "' > run.log 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "see " << (folder / "run.log").string();

    engine::Image* frame = engine::Image::createWithFile((folder / "out" / "window.png").string());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getWidth(), 432);
    ASSERT_EQ(frame->getHeight(), 768);
    int lit = 0;
    for (int y = 0; y < 768; y += 16) {
        for (int x = 0; x < 432; x += 16) {
            const uint8_t* p = frame->getData() + (y * 432 + x) * 4;
            lit += p[0] + p[1] + p[2] > 60 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 27 * 48 / 2) << "the window is mostly black; see " << (folder / "run.log").string();
}

} // namespace

namespace {

// KT_RECORD into a folder that does not exist is refused as the window opens, before the
// player has played anything that would be lost when it closes.
TEST(WindowMode, RecordingIntoAMissingFolderStopsAtOnce)
{
    if (!haveVirtualDisplay()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    test::TestStage stage(32, 32);
    std::error_code ec;
    const auto folder = std::filesystem::path(stage.getDataFolder()) / "window-record";
    std::filesystem::create_directories(folder, ec);
    const std::string command = "cd '" + folder.string() + "' && KT_DEMO=1 KT_RECORD=no/such/folder/r.txt " +
                                "KT_PLAY_SECONDS=30 ASAN_OPTIONS=detect_leaks=0 " + virtualDisplayRun() + " '" +
                                std::string(KT_PLAY_BINARY) + "' > run.log 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream log(folder / "run.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("KT_RECORD=no/such/folder/r.txt cannot be written: the folder no/such/folder does not exist"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("window 432x768 open"), std::string::npos) << text;
}

} // namespace

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path)
{
    std::ifstream file(path);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool decode(const fs::path& path, engine::Image::Buffer& picture)
{
    std::string error;
    return engine::Image::decodeFile(path.string(), false, picture, error);
}

// The share of pixels whose colour differs by more than a little between two pictures.
double changedShare(const engine::Image::Buffer& a, const engine::Image::Buffer& b)
{
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1.0;
    size_t changed = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int diff = 0;
        for (size_t c = 0; c < 3; ++c) diff += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
        if (diff > 48) ++changed;
    }
    return static_cast<double>(changed) / static_cast<double>(a.rgba.size() / 4);
}

// The recorded round with a `shot before` ahead of its first touch and, at its end, a wait up
// to `totalSec` of recorded time and a `shot end`: the frame the window closed on.
std::string withShots(const std::string& recorded, double totalSec)
{
    std::istringstream lines(recorded);
    std::string out, line;
    bool touched = false;
    double waited = 0.0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "wait") {
            double seconds = 0.0;
            words >> seconds;
            waited += seconds;
        }
        if (!touched && (command == "tap" || command == "down")) {
            out += "shot before\n";
            touched = true;
        }
        out += line + "\n";
    }
    if (totalSec > waited) out += "wait " + std::to_string(totalSec - waited) + "\n";
    return out + "shot end\n";
}

// The player clicks the welcome page's play button in the window (xdotool under the virtual
// display); the window records the round. Replayed headless at the window's size, twice, the
// round gives the same pictures both times, and its last one shows the page the window closed
// on (the story, reached by the recorded click), not the welcome page it started on.
TEST(WindowMode, ARoundRecordedInTheWindowReplaysHeadlessToTheSamePictures)
{
    if (!haveVirtualDisplay()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
    test::TestStage stage(72, 128, test::TestStage::Drawing::On);
    std::error_code ec;
    const fs::path folder = fs::path(stage.getDataFolder()) / "window-record-replay";
    fs::create_directories(folder, ec);

    // The window runs for kWindowSec; 5 s after it opens (the splash has handed over to the
    // welcome page) the play button, design (384, 440), is clicked at its window pixel.
    constexpr double kWindowSec = 15.0;
    std::ofstream(folder / "drive.sh") << "\"$1\" > window.log 2>&1 &\n"
                                          "p=$!\n"
                                          "w=$(xdotool search --sync --pid $p | head -n 1)\n"
                                          "sleep 5\n"
                                          "xdotool mousemove --window \"$w\" 216 519 click 1\n"
                                          "wait $p\n";
    const std::string record = "cd '" + folder.string() + "' && KT_RECORD=recorded.txt KT_PLAY_SECONDS=" +
                               std::to_string(kWindowSec) + " ASAN_OPTIONS=detect_leaks=0 " + virtualDisplayRun() +
                               " sh drive.sh '" + std::string(KT_PLAY_BINARY) + "' > run.log 2>&1";
    ASSERT_EQ(std::system(record.c_str()), 0) << readText(folder / "run.log") << readText(folder / "window.log");
    const std::string recorded = readText(folder / "recorded.txt");
    ASSERT_NE(recorded.find("\ntap "), std::string::npos) << "the click was not recorded:\n"
                                                          << recorded << readText(folder / "window.log");
    engine::Image::Buffer window;
    ASSERT_TRUE(decode(folder / "out" / "window.png", window));
    std::ofstream(folder / "replay.txt") << withShots(recorded, kWindowSec);

    std::vector<engine::Image::Buffer> before(2), end(2);
    for (int run = 0; run < 2; ++run) {
        const fs::path runFolder = folder / ("replay" + std::to_string(run));
        fs::create_directories(runFolder, ec);
        const std::string replay = "cd '" + runFolder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                   "ASAN_OPTIONS=detect_leaks=0 KT_PLAY_SIZE=432x768 KT_ROUND=../replay.txt '" +
                                   std::string(KT_PLAY_BINARY) + "' > run.log 2>&1";
        ASSERT_EQ(std::system(replay.c_str()), 0) << readText(runFolder / "run.log");
        const std::string log = readText(runFolder / "run.log");
        EXPECT_EQ(log.find("skipped"), std::string::npos) << log;
        ASSERT_TRUE(decode(runFolder / "out" / "before.png", before[run])) << log;
        ASSERT_TRUE(decode(runFolder / "out" / "end.png", end[run])) << log;
    }
    EXPECT_EQ(before[0].rgba, before[1].rgba) << "two replays differ before the click";
    EXPECT_EQ(end[0].rgba, end[1].rgba) << "two replays differ at the end";
    EXPECT_GT(changedShare(before[0], end[0]), 0.3) << "the recorded click led nowhere";
    EXPECT_GT(changedShare(before[0], window), 0.3) << "the window stayed on the welcome page";
    // The story's view still sinks at the end: the replay's frame times are whole frames, so
    // its end may stand a few pixels off the window's.
    EXPECT_LT(changedShare(end[0], window), 0.05) << "the replay ends on another picture than the window";
}

} // namespace
