// The real `play` program, headless, plays the committed round desktop/rounds/select-order.txt:
// the story, then the select page's entries in another order than the main round, back on
// the select page by touches between them. Every line must do what it says (no skipped or
// off-screen line, no page change that did not come), every shot must be written, and each
// entry's shot must show another page than the select page it was touched on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/render/Image.h"
#include "tests/support/TestStage.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The names of the round's `shot` lines, in order.
std::vector<std::string> shotNames(const std::string& round)
{
    std::vector<std::string> names;
    std::istringstream lines(round);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string command, name;
        if (words >> command >> name && command == "shot") names.push_back(name);
    }
    return names;
}

// The share of pixels whose colour differs by more than a little between two same-sized shots.
double changedShare(const engine::Image::Buffer& a, const engine::Image::Buffer& b)
{
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) return 1.0;
    size_t changed = 0;
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        int diff = 0;
        for (size_t c = 0; c < 3; ++c) diff += std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
        if (diff > 48) ++changed;
    }
    return static_cast<double>(changed) / static_cast<double>(a.rgba.size() / 4);
}

TEST(SelectOrderRound, EntersTheSelectPagesEntriesInAnotherOrderByTouches)
{
    test::TestStage stage(32, 32);
    std::error_code ec;
    const fs::path folder = fs::path(stage.getDataFolder()) / "select-order";
    fs::create_directories(folder, ec);
    const fs::path round = fs::path(KT_SOURCE_DIR) / "desktop" / "rounds" / "select-order.txt";
    const std::vector<std::string> shots = shotNames(readFile(round));
    ASSERT_GE(shots.size(), 10u) << "cannot read " << round.string();

    const std::string command = "cd '" + folder.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " +
                                "ASAN_OPTIONS=detect_leaks=0 KT_PLAY_SIZE=270x480 KT_ROUND='" +
                                round.string() + "' '" + std::string(KT_PLAY_BINARY) + "' > run.log 2>&1";
    const int status = std::system(command.c_str());
    const std::string log = readFile(folder / "run.log");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;

    for (const char* fault : {"skipped", "off the screen", "did not change"})
        EXPECT_EQ(log.find(fault), std::string::npos) << "a line reports \"" << fault << "\":\n" << log;

    std::vector<engine::Image::Buffer> pictures(shots.size());
    for (size_t i = 0; i < shots.size(); ++i) {
        const std::string path = (folder / "out" / (shots[i] + ".png")).string();
        std::string error;
        ASSERT_TRUE(engine::Image::decodeFile(path, false, pictures[i], error)) << shots[i] << ": " << error;
    }
    // A shot that follows a select page's shot is the entry touched there: another page.
    int entries = 0;
    for (size_t i = 0; i + 1 < shots.size(); ++i) {
        if (shots[i].find("select") == std::string::npos) continue;
        ++entries;
        EXPECT_GT(changedShare(pictures[i], pictures[i + 1]), 0.3)
            << shots[i + 1] << " looks like the select page " << shots[i];
    }
    EXPECT_GE(entries, 5) << "the round should enter five entries from the select page";
}

} // namespace
