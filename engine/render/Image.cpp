/*
 * Keeps RGBA8 pictures in memory and moves them to and from PNG and JPEG files. Loading runs from
 * file bytes through a codec chosen by signature into a Buffer, which is premultiplied if asked
 * and only then moved into an Image; saving picks the codec by extension instead. The decode half
 * touches no Image, so it can run off the main thread. The shared state here is the atomic
 * premultiply default, used by loads that name no preference.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <new>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/JpegCodec.h"
#include "engine/render/PngCodec.h"

namespace engine {

namespace {

constexpr int kJpegQuality = 90;
// At 16384 by 16384 the byte count is 2^30, so the length of raw pixels fits even a 32-bit size_t.
constexpr int kMaxSide = 16384;

std::atomic<bool> s_premultiplyOnLoad{true};

// Returns the extension with its dot, in lower case. A dot before the last slash belongs to a
// directory: "maps.v2/tile" gives an empty string, while "a/Tile.PNG" gives ".png".
std::string lowerExtension(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string extension = path.substr(dot);
    // tolower is undefined for negative values, so each character passes through unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// PNG stores straight alpha: premultiplied colour is divided back before it is written.
std::vector<uint8_t> straightCopy(const uint8_t* rgba, size_t pixelCount)
{
    std::vector<uint8_t> out(rgba, rgba + pixelCount * 4);
    for (size_t i = 0; i < pixelCount; ++i) {
        uint8_t* p = out.data() + i * 4;
        const unsigned a = p[3];
        // Opaque pixels need no change, and alpha 0 would divide by zero.
        if (a == 0 || a == 255) continue;
        // Adding a / 2 rounds to nearest: colour 100 at alpha 128 gives (25500 + 64) / 128 = 199.
        // The clamp matters when a colour exceeds its alpha: 200 at alpha 100 would give 510,
        // which does not fit a byte.
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
    }
    return out;
}

} // namespace

Image* Image::create()
{
    auto* image = new (std::nothrow) Image();
    if (image) image->autorelease();
    return image;
}

Image* Image::createWithFile(const std::string& path)
{
    auto* image = new (std::nothrow) Image();
    if (image && image->initWithFile(path)) {
        image->autorelease();
        return image;
    }
    if (image) image->release();
    return nullptr;
}

Image* Image::createWithRawData(int width, int height, const uint8_t* rgba, bool premultiplied)
{
    auto* image = new (std::nothrow) Image();
    if (image && image->initWithRawData(width, height, rgba, premultiplied)) {
        image->autorelease();
        return image;
    }
    if (image) image->release();
    return nullptr;
}

bool Image::decodeFile(const std::string& path, bool premultiply, Buffer& out, std::string& error)
{
    std::vector<unsigned char> bytes;
    if (path.empty() || !FileUtils::getInstance()->readData(path, bytes)) {
        error = "missing file";
        return false;
    }
    return decodeData(bytes.data(), bytes.size(), premultiply, out, error);
}

// The signature decides the codec, so a JPEG named .png still loads. The output is reset first, so
// nothing of an earlier picture survives, and it is marked premultiplied only after a successful
// decode.
bool Image::decodeData(const uint8_t* data, size_t size, bool premultiply, Buffer& out,
                       std::string& error)
{
    out = Buffer();
    bool ok = false;
    if (data && PngCodec::isPng(data, size)) {
        ok = PngCodec::decode(data, size, out.width, out.height, out.rgba, error);
    } else if (data && JpegCodec::isJpeg(data, size)) {
        ok = JpegCodec::decode(data, size, out.width, out.height, out.rgba, error);
    } else {
        error = size == 0 ? "empty file" : "unknown picture format";
    }
    if (!ok) return false;
    if (premultiply) premultiplyPixels(out.rgba.data(), out.rgba.size() / 4);
    out.premultiplied = premultiply;
    return true;
}

bool Image::initWithFile(const std::string& path)
{
    return initWithFile(path, isPremultiplyOnLoad());
}

bool Image::initWithFile(const std::string& path, bool premultiply)
{
    Buffer buffer;
    std::string error;
    if (!decodeFile(path, premultiply, buffer, error)) {
        logDebug("Image::initWithFile", error + " " + path);
        return false;
    }
    return initWithBuffer(std::move(buffer));
}

bool Image::initWithData(const uint8_t* data, size_t size)
{
    return initWithData(data, size, isPremultiplyOnLoad());
}

bool Image::initWithData(const uint8_t* data, size_t size, bool premultiply)
{
    Buffer buffer;
    std::string error;
    if (!decodeData(data, size, premultiply, buffer, error)) {
        logDebug("Image::initWithData", error, static_cast<int>(size));
        return false;
    }
    return initWithBuffer(std::move(buffer));
}

bool Image::initWithRawData(int width, int height, const uint8_t* rgba, bool premultiplied)
{
    // The check comes before any member changes, so a refused call leaves the current picture as
    // it was.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        logDebug("Image::initWithRawData", "bad size", width);
        return false;
    }
    const size_t length = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    m_data.assign(length, 0);
    if (rgba) std::memcpy(m_data.data(), rgba, length);
    m_width = width;
    m_height = height;
    m_premultiplied = premultiplied;
    return true;
}

// Takes over the decoded bytes by move, without copying them. Other methods index m_data by width
// and height without checking its length, so a mismatch has to be stopped here; on failure neither
// the image nor the buffer changes.
bool Image::initWithBuffer(Buffer&& buffer)
{
    // Negative sides are raised to 0, since casting them to size_t would give huge values.
    const size_t expected = static_cast<size_t>(std::max(buffer.width, 0)) *
                            static_cast<size_t>(std::max(buffer.height, 0)) * 4;
    if (buffer.width <= 0 || buffer.height <= 0 || buffer.rgba.size() != expected) {
        logDebug("Image::initWithBuffer", "bad buffer", buffer.width);
        return false;
    }
    m_width = buffer.width;
    m_height = buffer.height;
    m_data = std::move(buffer.rgba);
    m_premultiplied = buffer.premultiplied;
    return true;
}

bool Image::saveToFile(const std::string& path) const
{
    if (m_data.empty()) {
        logDebug("Image::saveToFile", "empty image " + path);
        return false;
    }
    const std::string extension = lowerExtension(path);
    std::string error;
    bool ok = false;
    if (extension == ".png") {
        const size_t pixels = m_data.size() / 4;
        // The conversion works on a copy, so the image itself stays premultiplied.
        if (m_premultiplied) {
            const std::vector<uint8_t> straight = straightCopy(m_data.data(), pixels);
            ok = PngCodec::encode(path, m_width, m_height, straight.data(), true, error);
        } else {
            ok = PngCodec::encode(path, m_width, m_height, m_data.data(), true, error);
        }
    } else if (extension == ".jpg" || extension == ".jpeg") {
        ok = JpegCodec::encode(path, m_width, m_height, m_data.data(), kJpegQuality, error);
    } else {
        error = "unknown extension";
    }
    if (!ok) logDebug("Image::saveToFile", error + " " + path);
    return ok;
}

// Packs red into the top byte and alpha into the lowest: bytes 11 22 33 ff give 0x112233ff. The
// colour is returned as stored, so it is premultiplied if the image is.
uint32_t Image::getPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint8_t* p = m_data.data() + (static_cast<size_t>(y) * m_width + x) * 4;
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void Image::flipVertically()
{
    const size_t rowBytes = static_cast<size_t>(m_width) * 4;
    // Rows are swapped from the outside in, and the middle row of an odd height stays put. An
    // empty image starts with bottom at -1 and skips the loop.
    for (int top = 0, bottom = m_height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(m_data.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                         m_data.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                         m_data.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
    }
}

// An empty image yields null, because createWithRawData refuses a width of 0.
Image* Image::createFlippedCopy() const
{
    Image* copy = createWithRawData(m_width, m_height, m_data.data(), m_premultiplied);
    if (copy) copy->flipVertically();
    return copy;
}

void Image::setPremultiplyOnLoad(bool premultiply)
{
    s_premultiplyOnLoad.store(premultiply);
}

bool Image::isPremultiplyOnLoad()
{
    return s_premultiplyOnLoad.load();
}

// Works in place and must run only once on a picture, since a second pass would darken translucent
// pixels again. Alpha 0 turns the colour black, so it cannot be recovered.
void Image::premultiplyPixels(uint8_t* rgba, size_t pixelCount)
{
    for (size_t i = 0; i < pixelCount; ++i) {
        uint8_t* p = rgba + i * 4;
        const unsigned a = p[3];
        if (a == 255) continue;
        // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        // straightCopy turns that into 199, so a round trip may not restore the exact value.
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
    }
}

} // namespace engine
