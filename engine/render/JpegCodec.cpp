/*
 * Decodes JPEG bytes in memory to opaque RGBA8 and writes RGBA8 rows to a JPEG file. The public
 * functions own the resources: the libjpeg struct, the error manager, the row buffer and the file.
 * They pass pointers to inner functions that make the libjpeg calls under setjmp, so a libjpeg
 * error jumps back there, returns false, and lets the outer function destroy the struct and report
 * the saved message.
 */
#include "engine/render/JpegCodec.h"

#include <cstdio>
// libjpeg's header needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace engine {

namespace {

constexpr JDIMENSION kMaxSide = 16384;

// libjpeg's error manager, extended with a jump back into our frame: its default error_exit
// ends the process.
struct ErrorManager {
    // Must stay the first member: the callbacks receive a jpeg_error_mgr pointer and cast it to
    // ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool endedEarly;
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, and
// setjmp then yields 1 in the inner function.
void onErrorExit(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jump, 1);
}

// Warnings are not printed; a file that ends early is remembered and fails the decode.
void onEmitMessage(j_common_ptr info, int level)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    // Warnings come with level -1, trace messages with 0 or more. The memory source raises
    // JWRN_JPEG_EOF when it runs out of bytes and then supplies an artificial end marker, so
    // libjpeg itself would carry on.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) manager->endedEarly = true;
}

void installErrorManager(ErrorManager& manager)
{
    // Fills in all the handlers, so the two replacements have to follow it.
    jpeg_std_error(&manager.base);
    manager.base.error_exit = onErrorExit;
    manager.base.emit_message = onEmitMessage;
    manager.message[0] = '\0';
    manager.endedEarly = false;
}

// The libjpeg calls in a frame of their own: an error leaves through longjmp, so this frame
// holds no object with a destructor and writes only to memory owned by the caller.
bool decodeScanlines(jpeg_decompress_struct* info, ErrorManager* manager, const uint8_t* data,
                     size_t size, int* width, int* height, std::vector<uint8_t>* rgba,
                     std::vector<uint8_t>* row)
{
    // Set before the first libjpeg call, as even creating the struct can raise an error.
    if (setjmp(manager->jump)) return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    // Must sit between reading the header and starting the decompression. Grey stays at one
    // channel and is spread to three below; CMYK files end in an error, because libjpeg has no
    // conversion from CMYK to RGB.
    info->out_color_space = info->num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(info);
    const JDIMENSION w = info->output_width;
    const JDIMENSION h = info->output_height;
    const int channels = info->output_components;
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || (channels != 1 && channels != 3)) {
        std::snprintf(manager->message, sizeof(manager->message), "unsupported size or colours");
        return false;
    }
    rgba->resize(static_cast<size_t>(w) * h * 4);
    row->resize(static_cast<size_t>(w) * static_cast<size_t>(channels));
    while (info->output_scanline < h) {
        // Taken before jpeg_read_scanlines, which advances output_scanline.
        const size_t y = info->output_scanline;
        JSAMPROW rowPointer = row->data();
        // After a short read, jpeg_finish_decompress raises an error for the missing rows, so a
        // partial picture does not count as success.
        if (jpeg_read_scanlines(info, &rowPointer, 1) != 1) break;
        uint8_t* out = rgba->data() + y * w * 4;
        const uint8_t* in = row->data();
        for (JDIMENSION x = 0; x < w; ++x, out += 4, in += channels) {
            out[0] = in[0];
            out[1] = channels == 3 ? in[1] : in[0];
            out[2] = channels == 3 ? in[2] : in[0];
            out[3] = 0xff;
        }
    }
    jpeg_finish_decompress(info);
    // Tested only after finishing, because jpeg_finish_decompress reads on to the end marker and
    // may run out of bytes there too.
    if (manager->endedEarly) {
        std::snprintf(manager->message, sizeof(manager->message), "file ends early");
        return false;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

bool encodeScanlines(jpeg_compress_struct* info, ErrorManager* manager, FILE* file, int width,
                     int height, const uint8_t* rgba, int quality, std::vector<uint8_t>* row)
{
    if (setjmp(manager->jump)) return false;
    jpeg_create_compress(info);
    jpeg_stdio_dest(info, file);
    info->image_width = static_cast<JDIMENSION>(width);
    info->image_height = static_cast<JDIMENSION>(height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    // Derives its settings from in_color_space, so that must be set already; the quality comes
    // afterwards because the defaults would overwrite it.
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    row->resize(static_cast<size_t>(width) * 3);
    while (info->next_scanline < info->image_height) {
        const uint8_t* in = rgba + static_cast<size_t>(info->next_scanline) * width * 4;
        uint8_t* out = row->data();
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
        JSAMPROW rowPointer = row->data();
        jpeg_write_scanlines(info, &rowPointer, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

bool JpegCodec::isJpeg(const uint8_t* data, size_t size)
{
    return size >= 3 && data[0] == 0xff && data[1] == 0xd8 && data[2] == 0xff;
}

bool JpegCodec::decode(const uint8_t* data, size_t size, int& width, int& height,
                       std::vector<uint8_t>& rgba, std::string& error)
{
    if (!isJpeg(data, size)) {
        error = "not a JPEG file";
        return false;
    }
    jpeg_decompress_struct info;
    // With a zeroed struct, jpeg_destroy_decompress has nothing to free if creation fails before
    // the memory manager is set up.
    std::memset(&info, 0, sizeof(info));
    ErrorManager manager;
    installErrorManager(manager);
    info.err = &manager.base;
    std::vector<uint8_t> row;
    const bool ok = decodeScanlines(&info, &manager, data, size, &width, &height, &rgba, &row);
    jpeg_destroy_decompress(&info);
    if (!ok) {
        error = manager.message;
        rgba.clear();
    }
    return ok;
}

bool JpegCodec::encode(const std::string& path, int width, int height, const uint8_t* rgba,
                       int quality, std::string& error)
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
    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof(info));
    ErrorManager manager;
    installErrorManager(manager);
    info.err = &manager.base;
    std::vector<uint8_t> row;
    bool ok = encodeScanlines(&info, &manager, file, width, height, rgba, quality, &row);
    jpeg_destroy_compress(&info);
    // fclose flushes buffered bytes, so a full disk may show up only here. Testing `ok` keeps an
    // earlier libjpeg message from being overwritten.
    if (std::fclose(file) != 0 && ok) {
        std::snprintf(manager.message, sizeof(manager.message), "write failed");
        ok = false;
    }
    if (!ok) {
        error = manager.message;
        std::remove(path.c_str()); // no half-written picture is left behind
    }
    return ok;
}

} // namespace engine
