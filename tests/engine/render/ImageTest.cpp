/*
 * Sends small pictures through PNG and JPEG files and checks the pixels, the premultiplied flag
 * and the way failures are reported. Most tests build an image from raw RGBA bytes, save it, load
 * it into a second image and compare the two. PNG variants with other colour types or bit depths
 * are written directly with libpng, and damaged files are made by cutting or changing the bytes of
 * good ones. Whether loading premultiplies is a global setting shared by the tests, so the fixture
 * turns it on both before and after a test.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "tests/engine/render/RenderTestStage.h"

namespace {

using engine::Color4B;
using engine::Image;
using rendertest::colorNear;
using rendertest::pixelOf;

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        m_folder = fs::temp_directory_path() /
                   ("kt_image_test_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::error_code ec;
        fs::create_directories(m_folder, ec);
        engine::Image::setPremultiplyOnLoad(true);
    }
    void TearDown() override
    {
        // The half-transparent test ends with the setting off, which would otherwise carry over
        // into later tests.
        engine::Image::setPremultiplyOnLoad(true);
        // Releases the autoreleased objects of this test, so they do not pile up over the run.
        engine::AutoreleasePool::getInstance()->clear();
        std::error_code ec;
        // With an error_code a failed removal does not throw out of TearDown().
        fs::remove_all(m_folder, ec);
    }
    std::string path(const std::string& name) const { return (m_folder / name).string(); }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> readBytes(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path m_folder;
};

// A 4 x 2 picture: distinct colours, one transparent and one half-transparent pixel.
Image* samplePicture()
{
    // The second row starts with a colour under zero alpha, (10, 20, 30, 0), which survives only
    // if nothing premultiplies it on the way.
    const uint8_t rgba[] = {
        255, 0,  0,  255, 0,   255, 0,  255, 0, 0, 255, 255, 255, 255, 255, 255,
        10,  20, 30, 0,   200, 100, 50, 128, 0, 0, 0,   255, 90,  180, 45,  255,
    };
    // The last argument says that the colours are straight, not premultiplied.
    return Image::createWithRawData(4, 2, rgba, false);
}

TEST_F(ImageFiles, PngRoundTripKeepsEveryByteAndTheRowOrder)
{
    Image* original = samplePicture();
    ASSERT_TRUE(original->saveToFile(path("a.png")));

    Image* loaded = Image::create();
    // Loading with false keeps straight colours; premultiplying would turn (10, 20, 30, 0) into
    // zeros and break the byte comparison.
    ASSERT_TRUE(loaded->initWithFile(path("a.png"), false));
    ASSERT_EQ(loaded->getWidth(), 4);
    ASSERT_EQ(loaded->getHeight(), 2);
    EXPECT_FALSE(loaded->hasPremultipliedAlpha());
    // Compares the complete buffers, so swapped rows would fail as surely as a changed colour.
    EXPECT_EQ(
        std::vector<uint8_t>(loaded->getData(), loaded->getData() + loaded->getDataLength()),
        std::vector<uint8_t>(original->getData(), original->getData() + original->getDataLength()));
}

TEST_F(ImageFiles, JpegRoundTripIsCloseAndDropsAlpha)
{
    // Flat 8 x 8 blocks keep JPEG's error small.
    std::vector<uint8_t> rgba(16 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Rows follow each other without padding, four bytes a pixel: x 8, y 1 starts at byte
            // (16 + 8) * 4 = 96.
            uint8_t* p = &rgba[(y * 16 + x) * 4];
            const bool left = x < 8;
            p[0] = left ? 200 : 30;
            p[1] = left ? 40 : 160;
            p[2] = left ? 60 : 220;
            // With alpha 0 on the left, multiplying the colour by alpha before saving would turn
            // that half black.
            p[3] = left ? 0 : 128; // alpha that the file cannot keep
        }
    }
    Image* original = Image::createWithRawData(16, 8, rgba.data(), false);
    // The second name checks that the extension is recognised in its longer form and in capitals.
    for (const char* name : {"a.jpg", "b.JPEG"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(original->saveToFile(path(name)));
        Image* loaded = Image::create();
        // Asking for premultiplication changes nothing here, because a decoded JPEG is opaque and
        // its colours are multiplied by 255 / 255.
        ASSERT_TRUE(loaded->initWithFile(path(name), true));
        ASSERT_EQ(loaded->getWidth(), 16);
        // One sample from the inside of each block, away from the border at x 8; the tolerance of
        // 6 allows for lossy compression.
        EXPECT_TRUE(colorNear(pixelOf(loaded, 3, 3), {200, 40, 60, 255}, 6));
        EXPECT_TRUE(colorNear(pixelOf(loaded, 12, 4), {30, 160, 220, 255}, 6));
    }
}

TEST_F(ImageFiles, HalfTransparentPixelLoadsPremultipliedOrStraight)
{
    // Two pixels: half-transparent red, and a colour hidden under zero alpha that shows whether
    // the multiplication took place.
    const uint8_t straight[] = {255, 0, 0, 128, 0, 200, 100, 0};
    ASSERT_TRUE(Image::createWithRawData(2, 1, straight)->saveToFile(path("half.png")));

    struct Case {
        const char* name;
        bool globalDefault;
        int explicitPremultiply; // -1: use the default
        Color4B red;
        Color4B clear; // a fully transparent pixel
        bool premultiplied;
    };
    // Premultiplied red is 255 * 128 / 255 = 128, and a colour with alpha 0 becomes 0. The table
    // pairs both global settings with the default and with an explicit choice that overrides them.
    const Case cases[] = {
        {"default premultiplies", true, -1, {128, 0, 0, 128}, {0, 0, 0, 0}, true},
        {"switched off for this load", true, 0, {255, 0, 0, 128}, {0, 200, 100, 0}, false},
        {"global default off", false, -1, {255, 0, 0, 128}, {0, 200, 100, 0}, false},
        {"asked for despite the default", false, 1, {128, 0, 0, 128}, {0, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image::setPremultiplyOnLoad(c.globalDefault);
        Image* image = Image::create();
        // The overload without a flag follows the global setting; the one with a flag ignores it.
        const bool ok = c.explicitPremultiply < 0
                            ? image->initWithFile(path("half.png"))
                            : image->initWithFile(path("half.png"), c.explicitPremultiply == 1);
        ASSERT_TRUE(ok);
        EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied);
        // One step of tolerance covers rounding in the multiplication; the clear pixel needs none,
        // since its result is exactly zero or untouched.
        EXPECT_TRUE(colorNear(pixelOf(image, 0, 0), c.red, 1));
        EXPECT_TRUE(colorNear(pixelOf(image, 1, 0), c.clear, 0));
    }
}

TEST_F(ImageFiles, PremultipliedImageIsSavedWithStraightColour)
{
    // Writing premultiplied bytes into a PNG would darken every soft edge at each reload.
    const uint8_t premultiplied[] = {100, 50, 0, 128};
    Image* image = Image::createWithRawData(1, 1, premultiplied, true);
    ASSERT_TRUE(image->saveToFile(path("p.png")));
    Image* loaded = Image::create();
    ASSERT_TRUE(loaded->initWithFile(path("p.png"), false));
    // Saving divides the alpha out again: 100 * 255 / 128 = 199.2 gives 199, and 50 * 255 / 128 =
    // 99.6 gives 100.
    EXPECT_TRUE(colorNear(pixelOf(loaded, 0, 0), {199, 100, 0, 128}, 1));
}

// Writes an 8- or 16-bit PNG of any colour type through libpng, for the decoder's variants.
void writePng(const std::string& file, int colorType, int bitDepth, int width, int height,
              const std::vector<uint8_t>& rows, const std::vector<png_color>& palette = {},
              const std::vector<uint8_t>& paletteAlpha = {}, bool interlaced = false)
{
    FILE* out = std::fopen(file.c_str(), "wb");
    // Fatal checks need a function that returns void, and they leave this helper but not the test
    // that called it.
    ASSERT_NE(out, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, where setjmp then returns non-zero. The
    // jump must be set up before the first call that can fail while writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        FAIL() << "libpng could not write the fixture";
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, width, height, bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette and its transparency belong ahead of the image data, so they are set before
    // png_write_info().
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!paletteAlpha.empty())
        png_set_tRNS(png, info, paletteAlpha.data(), static_cast<int>(paletteAlpha.size()),
                     nullptr);
    png_write_info(png, info);
    // Derived from the data, so it suits packed and wide pixels alike: two 1-bit pixels take one
    // byte, two 16-bit RGB pixels take 12.
    const size_t rowBytes = rows.size() / static_cast<size_t>(height);
    std::vector<png_bytep> pointers(static_cast<size_t>(height));
    // libpng takes the rows through non-const pointers, hence the cast.
    for (int y = 0; y < height; ++y)
        pointers[static_cast<size_t>(y)] = const_cast<png_bytep>(rows.data()) + y * rowBytes;
    // Writes the complete picture and goes through the Adam7 passes by itself when interlacing is
    // on.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

TEST_F(ImageFiles, EveryPngColourTypeDecodesToRgba)
{
    struct Case {
        const char* name;
        int colorType;
        int bitDepth;
        // Packed as PNG stores them, with the samples of 16-bit images high byte first.
        std::vector<uint8_t> rows; // 2 x 1 pixels
        std::vector<png_color> palette;
        // May be shorter than the palette; entries without an alpha value are opaque.
        std::vector<uint8_t> paletteAlpha;
        bool interlaced;
        Color4B first;
        Color4B second;
    };
    // In the 1-bit case 0x40 is 01000000 in binary, so the first pixel is 0 and the second is 1,
    // which widens to 255. The 16-bit samples keep their high byte: 0x12, 0 becomes 0x12. The
    // palette case names entry 1 first and then entry 0, and the single alpha value of 0 applies
    // to entry 0 only.
    const Case cases[] = {
        {"grey",
         PNG_COLOR_TYPE_GRAY,
         8,
         {100, 250},
         {},
         {},
         false,
         {100, 100, 100, 255},
         {250, 250, 250, 255}},
        {"grey 1-bit",
         PNG_COLOR_TYPE_GRAY,
         1,
         {0x40},
         {},
         {},
         false,
         {0, 0, 0, 255},
         {255, 255, 255, 255}},
        {"grey + alpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         {100, 255, 200, 0},
         {},
         {},
         false,
         {100, 100, 100, 255},
         {200, 200, 200, 0}},
        {"rgb",
         PNG_COLOR_TYPE_RGB,
         8,
         {1, 2, 3, 4, 5, 6},
         {},
         {},
         false,
         {1, 2, 3, 255},
         {4, 5, 6, 255}},
        {"rgb 16-bit",
         PNG_COLOR_TYPE_RGB,
         16,
         {0x12, 0, 0x34, 0, 0x56, 0, 0xff, 0xff, 0, 0, 0x80, 0},
         {},
         {},
         false,
         {0x12, 0x34, 0x56, 255},
         {255, 0, 0x80, 255}},
        {"palette with transparency",
         PNG_COLOR_TYPE_PALETTE,
         8,
         {1, 0},
         {{10, 20, 30}, {200, 150, 100}},
         {0},
         false,
         {200, 150, 100, 255},
         {10, 20, 30, 0}},
        {"interlaced rgba",
         PNG_COLOR_TYPE_RGB_ALPHA,
         8,
         {9, 8, 7, 255, 6, 5, 4, 255},
         {},
         {},
         true,
         {9, 8, 7, 255},
         {6, 5, 4, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("variant.png");
        writePng(file, c.colorType, c.bitDepth, 2, 1, c.rows, c.palette, c.paletteAlpha,
                 c.interlaced);
        Image* image = Image::create();
        // Loaded straight, so that the colours under zero alpha in the grey and palette cases can
        // still be checked.
        ASSERT_TRUE(image->initWithFile(file, false));
        ASSERT_EQ(image->getWidth(), 2);
        ASSERT_EQ(image->getHeight(), 1);
        EXPECT_TRUE(colorNear(pixelOf(image, 0, 0), c.first, 0));
        EXPECT_TRUE(colorNear(pixelOf(image, 1, 0), c.second, 0));
    }
}

TEST_F(ImageFiles, BrokenFilesGiveNullAndOneLogLine)
{
    ASSERT_TRUE(samplePicture()->saveToFile(path("good.png")));
    ASSERT_TRUE(samplePicture()->saveToFile(path("good.jpg")));
    const std::vector<uint8_t> png = readBytes("good.png");
    const std::vector<uint8_t> jpeg = readBytes("good.jpg");
    // A busy picture, so most of its JPEG is scan data: cut there, libjpeg would pad with grey.
    std::vector<uint8_t> busy(64 * 64 * 4);
    // A fixed formula gives noisy bytes that are the same on every run.
    for (size_t i = 0; i < busy.size(); ++i)
        busy[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    ASSERT_TRUE(Image::createWithRawData(64, 64, busy.data())->saveToFile(path("busy.jpg")));
    const std::vector<uint8_t> busyJpeg = readBytes("busy.jpg");

    std::vector<uint8_t> badCrc = png;
    // The signature takes 8 bytes and the IHDR chunk 25, so the next chunk starts at byte 33 and
    // byte 40 is the last of its four type letters. The chunk's checksum covers the type and no
    // longer matches.
    badCrc[40] ^= 0xff; // inside the first chunks after the header

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes; // written unless `missing`
        bool missing;
    };
    // The cuts fall at different depths, so a decoder can fail before it knows the size, while
    // reading its tables or in the middle of the pixels.
    const Case cases[] = {
        {"missing", {}, true},
        {"empty", {}, false},
        {"not a picture", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, false},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), false},
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), false},
        {"corrupted png", badCrc, false},
        {"jpeg header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 3), false},
        {"jpeg cut in its tables",
         std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 3), false},
        {"jpeg cut in its scan data",
         std::vector<uint8_t>(busyJpeg.begin(), busyJpeg.begin() + busyJpeg.size() * 3 / 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index within the table gives each case its own file name, so the missing case cannot
        // find a file left by another and the log line can be matched to its case.
        const std::string name = std::string("broken_") + std::to_string(&c - cases) + ".png";
        if (!c.missing) writeBytes(name, c.bytes);
        // Opened anew for each case, after the file is written, so it counts the messages of this
        // load.
        rendertest::LogCapture log;
        EXPECT_EQ(Image::createWithFile(path(name)), nullptr);
        // Fatal, because the next line reads the first entry, which an empty log does not have.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(name), std::string::npos) << log.lines()[0];
    }
}

TEST_F(ImageFiles, SavingFailsCleanlyForAnUnknownExtensionOrFolder)
{
    // path() only joins names and makes no folders, so the last target lies in a folder that does
    // not exist.
    const struct {
        const char* name;
        std::string target;
    } cases[] = {
        {"unknown extension", path("picture.bmp")},
        {"no extension", path("picture")},
        {"missing folder", path("no/such/folder/p.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rendertest::LogCapture log;
        EXPECT_FALSE(samplePicture()->saveToFile(c.target));
        EXPECT_EQ(log.lines().size(), 1u);
        // A refused save must not leave an empty or partial file at the target.
        EXPECT_FALSE(fs::exists(c.target));
    }
}

} // namespace
