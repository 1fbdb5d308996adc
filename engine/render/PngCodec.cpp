/*
 * Converts PNG data in memory to 8-bit RGBA, and RGBA rows to a PNG file. The public functions own
 * the libpng structs, the vectors and the file, while the inner functions make the calls that may
 * fail. On an error, onError stores the message in the ErrorSink and jumps to the inner function's
 * setjmp, which returns false so that the owner can clean up. Pixels lie in one contiguous block,
 * which libpng reaches through an array of row pointers.
 */
#include "engine/render/PngCodec.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// Pictures larger than this on a side are refused before anything is allocated.
constexpr png_uint_32 kMaxSide = 16384;

// A read cursor over bytes that it does not own; offset never exceeds size.
struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

struct ErrorSink {
    char message[256];
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Comparing with what is left avoids an overflow in offset + length. With size 100 and offset
    // 96, a request for 8 bytes fails as only 4 remain. png_error does not return, so the copy is
    // not reached.
    if (length > reader->size - reader->offset) png_error(png, "file ends early");
    std::memcpy(out, reader->data + reader->offset, length);
    reader->offset += length;
}

// libpng requires that this handler does not return. Messages longer than 255 characters are cut.
void onError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof(sink->message), "%s", message ? message : "error");
    png_longjmp(png, 1);
}

// Passing this instead of null keeps libpng's default handler from printing warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

// The libpng calls, kept in a frame of their own: libpng leaves through longjmp on an error,
// so this frame holds no object with a destructor and only touches memory owned by the caller.
bool decodeRows(png_structp png, png_infop info, MemoryReader* reader, int* width, int* height,
                std::vector<uint8_t>* rgba, std::vector<png_bytep>* rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, reader, readFromMemory);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_read_info(png, info);

    const png_uint_32 w = png_get_image_width(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) png_error(png, "bad size");

    // Everything becomes 8-bit RGBA: palettes and low grey depths expand, transparency
    // chunks become alpha, 16-bit samples drop to 8, grey becomes RGB, no alpha gets 0xff.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // The tests use the colour type stored in the file, because the png_set calls only register
    // conversions that run later, as rows are read.
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Takes effect only where there is no alpha channel by then, so alpha from the file or from a
    // transparency chunk is kept.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow all the conversions, as it updates the row size that the next check compares
    // with 4 bytes a pixel. Any wider layout would write past the rows.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "bad row size");

    rgba->resize(static_cast<size_t>(w) * h * 4);
    // The pointers refer into rgba, so it must not be resized from here on.
    rows->resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        (*rows)[y] = rgba->data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows->data());
    // Reads the chunks after the pixels, so a file cut off behind its image data still fails.
    png_read_end(png, nullptr);
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool encodeRows(png_structp png, png_infop info, FILE* file, int width, int height, bool withAlpha,
                std::vector<png_bytep>* rows)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Has to come after png_write_info, which records the colour type that the filler setup
    // depends on.
    if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER); // skips the fourth byte
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool PngCodec::isPng(const uint8_t* data, size_t size)
{
    return size >= 8 && png_sig_cmp(data, 0, 8) == 0;
}

bool PngCodec::decode(const uint8_t* data, size_t size, int& width, int& height,
                      std::vector<uint8_t>& rgba, std::string& error)
{
    if (!isPng(data, size)) {
        error = "not a PNG file";
        return false;
    }
    ErrorSink sink{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures, since info is null whenever png is.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    MemoryReader reader{data, size, 0};
    std::vector<png_bytep> rows;
    const bool ok = decodeRows(png, info, &reader, &width, &height, &rgba, &rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        error = sink.message;
        rgba.clear();
    }
    return ok;
}

bool PngCodec::encode(const std::string& path, int width, int height, const uint8_t* rgba,
                      bool withAlpha, std::string& error)
{
    if (width <= 0 || height <= 0 || !rgba) {
        error = "empty image";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot open for writing";
        return false;
    }
    ErrorSink sink{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        error = "out of memory";
        return false;
    }
    // Built outside the setjmp frame because the vector has a destructor. libpng takes non-const
    // row pointers, but writing only reads through them.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(rgba) + static_cast<size_t>(y) * width * 4;
    bool ok = encodeRows(png, info, file, width, height, withAlpha, &rows);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may fail to reach the disk only at this point; an earlier error keeps its
    // message.
    if (std::fclose(file) != 0 && ok) {
        std::snprintf(sink.message, sizeof(sink.message), "write failed");
        ok = false;
    }
    if (!ok) {
        error = sink.message;
        std::remove(path.c_str()); // no half-written picture is left behind
    }
    return ok;
}

} // namespace engine
