#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// A picture in memory: RGBA8, rows top to bottom, 4 bytes a pixel with no row padding.
// Pictures decoded from files are premultiplied (colour times alpha) unless that load asks
// otherwise; hasPremultipliedAlpha() says which the bytes are.
//
// Decoding into a Buffer is thread-safe, so the texture loader decodes off the main thread
// and the main thread wraps the result in an Image.
class Image : public Ref {
public:
    // Decoded pixels, independent of any engine object.
    struct Buffer {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
        bool premultiplied = false;
    };

    static Image* create();
    // Null when the file is missing or not a picture (one diagnostic line says which).
    static Image* createWithFile(const std::string& path);
    static Image* createWithRawData(int width, int height, const uint8_t* rgba,
                                    bool premultiplied = false);

    // The file (a relative name resolves through FileUtils) read and decoded, PNG or JPEG by
    // content, not by name; thread-safe.
    [[nodiscard]] static bool decodeFile(const std::string& path, bool premultiply, Buffer& out,
                                         std::string& error);
    [[nodiscard]] static bool decodeData(const uint8_t* data, size_t size, bool premultiply,
                                         Buffer& out, std::string& error);

    // With the global default for premultiplying.
    [[nodiscard]] bool initWithFile(const std::string& path);
    [[nodiscard]] bool initWithFile(const std::string& path, bool premultiply);
    [[nodiscard]] bool initWithData(const uint8_t* data, size_t size);
    [[nodiscard]] bool initWithData(const uint8_t* data, size_t size, bool premultiply);
    // Copies width * height * 4 bytes; null data gives transparent black pixels.
    [[nodiscard]] bool initWithRawData(int width, int height, const uint8_t* rgba,
                                       bool premultiplied = false);
    [[nodiscard]] bool initWithBuffer(Buffer&& buffer);

    // By extension: ".png" keeps alpha (stored straight, as PNG defines it), ".jpg" or
    // ".jpeg" drops it (quality 90). Any other extension fails.
    [[nodiscard]] bool saveToFile(const std::string& path) const;

    [[nodiscard]] int getWidth() const { return m_width; }
    [[nodiscard]] int getHeight() const { return m_height; }
    [[nodiscard]] uint8_t* getData() { return m_data.data(); }
    [[nodiscard]] const uint8_t* getData() const { return m_data.data(); }
    [[nodiscard]] size_t getDataLength() const { return m_data.size(); }
    [[nodiscard]] bool hasPremultipliedAlpha() const { return m_premultiplied; }
    void setPremultipliedAlpha(bool premultiplied) { m_premultiplied = premultiplied; }
    // The pixel at (x, y), y counted from the top row; transparent black outside.
    [[nodiscard]] uint32_t getPixel(int x, int y) const;

    // Reverses the order of the rows.
    void flipVertically();
    // A new image with the rows in reverse order (autoreleased).
    [[nodiscard]] Image* createFlippedCopy() const;

    // Whether loads that do not say premultiply; true at start. Safe from any thread.
    static void setPremultiplyOnLoad(bool premultiply);
    [[nodiscard]] static bool isPremultiplyOnLoad();

    // Colour times alpha, rounded.
    static void premultiplyPixels(uint8_t* rgba, size_t pixelCount);

protected:
    Image() = default;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_data; // width * height * 4 bytes, rows top to bottom
    bool m_premultiplied = false;
};

} // namespace engine
