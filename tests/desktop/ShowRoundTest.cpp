// The real `play` program, headless, plays a short round on the mermaid show page: a photo
// taken with the camera button and saved to the album from its frame. The album picture is
// decoded: it must show the princess, not a flat or empty picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/render/Image.h"
#include "tests/desktop/PlayRunFixture.h"
#include "tests/support/TestStage.h"

namespace {

namespace fs = std::filesystem;

class ShowRound : public test::PlayRunFixture {
};

// Close to the mermaid's body picture (the placeholder drawn for "girl_01").
bool isSkin(const uint8_t* p)
{
    const auto near = [](int value, int wanted) {
        return value > wanted - 28 && value < wanted + 28;
    };
    return near(p[0], 0xf4) && near(p[1], 0xd2) && near(p[2], 0xb8);
}

TEST_F(ShowRound, ThePhotoSavedOnTheShowPageShowsThePrincess)
{
    std::ofstream(m_folder / "round.txt") << "wait 4\n"
                                             "page 9\n"
                                             "waitscene 8\n"
                                             "waitscene 8\n"
                                             "wait 2\n"
                                             "tap 100 1305\n" // the camera
                                             "wait 1.5\n"
                                             "tap 384 90\n" // the frame's album button
                                             "wait 1\n"
                                             "shot photo\n";
    ASSERT_EQ(run("KT_ROUND=round.txt KT_PLAY_SIZE=270x480"), 0) << log();
    std::vector<fs::path> pictures;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_folder / "out" / "album", ec))
        pictures.push_back(entry.path());
    ASSERT_EQ(pictures.size(), 1u) << log();

    engine::Image::Buffer photo;
    std::string error;
    ASSERT_TRUE(engine::Image::decodeFile(pictures.front().string(), false, photo, error)) << error;
    ASSERT_GT(photo.width, 100);
    ASSERT_GT(photo.height, 100);
    int skin = 0;
    std::set<uint32_t> colours;
    const size_t pixels = static_cast<size_t>(photo.width) * photo.height;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = photo.rgba.data() + i * 4;
        if (isSkin(p)) ++skin;
        colours.insert(static_cast<uint32_t>(p[0] >> 4 << 8 | p[1] >> 4 << 4 | p[2] >> 4));
    }
    EXPECT_GT(skin, static_cast<int>(pixels / 50)) << "no princess in the photo";
    EXPECT_GT(colours.size(), 20u) << "a flat picture";
}

} // namespace
