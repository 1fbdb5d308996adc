#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/render/Image.h"
#include "tests/support/TestStage.h"

namespace {

bool haveVirtualDisplay()
{
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// The runner opens its window when there is a display: under a virtual display it draws the
// demo for two seconds and leaves the window's last frame in out/window.png.
TEST(WindowMode, RunnerDrawsItsWindowUnderAVirtualDisplay)
{
    if (!haveVirtualDisplay()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps installs it)";
    test::TestStage stage(72, 128, test::TestStage::Drawing::On);   // a GL context to load the PNG

    std::error_code ec;
    const auto folder = std::filesystem::path(stage.getDataFolder()) / "window-run";
    std::filesystem::create_directories(folder, ec);
    const std::string command = "cd '" + folder.string() + "' && KT_PLAY_SECONDS=2 " +
                                "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 640x900x24' '" +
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

} // namespace
