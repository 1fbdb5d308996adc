// The contact sheet of a round's shots: one tile per shot, in order, named.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/ContactSheet.h"
#include "engine/render/Image.h"
#include "tests/support/TestStage.h"

namespace {

using engine::Image;

struct Colour {
    int r, g, b;
};

Image::Buffer solid(int width, int height, Colour c)
{
    Image::Buffer picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = static_cast<uint8_t>(c.r);
        picture.rgba[i + 1] = static_cast<uint8_t>(c.g);
        picture.rgba[i + 2] = static_cast<uint8_t>(c.b);
        picture.rgba[i + 3] = 255;
    }
    return picture;
}

const uint8_t* pixelAt(const Image::Buffer& sheet, int x, int y)
{
    return &sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4];
}

bool near(const uint8_t* p, Colour c)
{
    return std::abs(p[0] - c.r) <= 3 && std::abs(p[1] - c.g) <= 3 && std::abs(p[2] - c.b) <= 3;
}

// The share of the box's pixels that are near the colour.
double share(const Image::Buffer& sheet, const ContactSheet::Box& box, Colour c)
{
    int hits = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) hits += near(pixelAt(sheet, x, y), c) ? 1 : 0;
    return static_cast<double>(hits) / (box.width * box.height);
}

int brightPixels(const Image::Buffer& sheet, const ContactSheet::Box& box)
{
    int bright = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) bright += pixelAt(sheet, x, y)[0] > 180 ? 1 : 0;
    return bright;
}

constexpr Colour kRed{220, 30, 30};
constexpr Colour kGreen{30, 200, 60};
constexpr Colour kBlue{40, 60, 230};
constexpr Colour kYellow{240, 220, 40};
constexpr Colour kBackground{40, 40, 48};
constexpr Colour kUnreadable{110, 20, 20};

// Five shots of the phone's shape, one unreadable: two rows, each tile its own picture in
// order, each with a name under it, the gaps left as background.
TEST(ContactSheet, EachShotHasItsOwnTileInOrder)
{
    const Image::Buffer red = solid(54, 96, kRed);
    const Image::Buffer green = solid(54, 96, kGreen);
    const Image::Buffer blue = solid(540, 960, kBlue);
    const Image::Buffer yellow = solid(27, 48, kYellow);
    const std::vector<ContactSheet::Shot> shots = {
        {"first", &red}, {"second", &green}, {"missing", nullptr}, {"fourth", &blue}, {"fifth", &yellow}};
    Image::Buffer sheet;
    ASSERT_TRUE(ContactSheet::compose(shots, sheet));
    EXPECT_EQ(sheet.width, ContactSheet::sheetWidth(5));
    EXPECT_EQ(sheet.height, ContactSheet::sheetHeight(5));
    ASSERT_EQ(sheet.rgba.size(), static_cast<size_t>(sheet.width) * sheet.height * 4);

    const Colour expected[] = {kRed, kGreen, kUnreadable, kBlue, kYellow};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(shots[static_cast<size_t>(i)].name);
        const ContactSheet::Box box = ContactSheet::pictureBox(i);
        ASSERT_LE(box.x + box.width, sheet.width);
        ASSERT_LE(box.y + box.height, sheet.height);
        // 54 x 96 fits 180 x 320 up to a pixel of background at the edges.
        EXPECT_GT(share(sheet, box, expected[i]), 0.97);
        EXPECT_GT(brightPixels(sheet, ContactSheet::labelBox(i)), 40) << "its name is missing";
    }
    EXPECT_EQ(ContactSheet::pictureBox(4).y, ContactSheet::pictureBox(0).y + ContactSheet::kPictureHeight +
                                                 ContactSheet::kLabelHeight + ContactSheet::kGap);
    // The gap between the first two tiles and the empty places of the second row.
    EXPECT_TRUE(near(pixelAt(sheet, ContactSheet::pictureBox(1).x - ContactSheet::kGap / 2, 100), kBackground));
    EXPECT_GT(share(sheet, ContactSheet::pictureBox(6), kBackground), 0.99);
}

TEST(ContactSheet, AShotKeepsItsShape)
{
    const Image::Buffer wide = solid(400, 100, kGreen);
    const ContactSheet::Shot shot{"wide", &wide};
    Image::Buffer sheet;
    ASSERT_TRUE(ContactSheet::compose({shot}, sheet));
    const ContactSheet::Box box = ContactSheet::pictureBox(0);
    // 180 x 45, centred: background above and below.
    const int middle = box.y + box.height / 2;
    EXPECT_TRUE(near(pixelAt(sheet, box.x + 90, middle), kGreen));
    EXPECT_TRUE(near(pixelAt(sheet, box.x + 90, middle - 30), kBackground));
    EXPECT_TRUE(near(pixelAt(sheet, box.x + 90, middle + 30), kBackground));
    EXPECT_TRUE(near(pixelAt(sheet, box.x, middle), kGreen)) << "it should fill the width";
}

TEST(ContactSheet, NoShotsNoSheet)
{
    Image::Buffer sheet;
    EXPECT_FALSE(ContactSheet::compose({}, sheet));
    EXPECT_TRUE(sheet.rgba.empty());
    EXPECT_FALSE(ContactSheet::writeFromFiles({}, "/tmp/never-written.png"));
}

// From files: the pictures read back from PNG, the file name under each tile, the sheet
// written as a PNG that decodes.
TEST(ContactSheet, WritesTheSheetOfTheShotFiles)
{
    test::TestStage stage(32, 32);
    const std::string folder = stage.getDataFolder();
    const Image::Buffer red = solid(54, 96, kRed);
    const Image::Buffer blue = solid(54, 96, kBlue);
    Image* a = Image::createWithRawData(red.width, red.height, red.rgba.data());
    Image* b = Image::createWithRawData(blue.width, blue.height, blue.rgba.data());
    ASSERT_TRUE(a && a->saveToFile(folder + "a.png"));
    ASSERT_TRUE(b && b->saveToFile(folder + "b.png"));

    ASSERT_TRUE(ContactSheet::writeFromFiles({folder + "b.png", folder + "gone.png", folder + "a.png"},
                                             folder + "sheet.png"));
    Image::Buffer sheet;
    std::string error;
    ASSERT_TRUE(Image::decodeFile(folder + "sheet.png", false, sheet, error)) << error;
    EXPECT_EQ(sheet.width, ContactSheet::sheetWidth(3));
    EXPECT_GT(share(sheet, ContactSheet::pictureBox(0), kBlue), 0.97);
    EXPECT_GT(share(sheet, ContactSheet::pictureBox(1), kUnreadable), 0.99);
    EXPECT_GT(share(sheet, ContactSheet::pictureBox(2), kRed), 0.97);
    EXPECT_TRUE(stage.logContains("cannot read " + folder + "gone.png"));
}

} // namespace
