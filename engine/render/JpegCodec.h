#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// JPEG through libjpeg. Thread-safe: no shared state, so the texture loader may decode.
class JpegCodec {
public:
    // True when the bytes start with a JPEG start-of-image marker.
    [[nodiscard]] static bool isJpeg(const uint8_t* data, size_t size);
    // Grey or colour JPEG to opaque RGBA8, rows top to bottom. A file that ends early is a
    // failure (libjpeg would fill the rest with grey). On failure says why in `error`.
    [[nodiscard]] static bool decode(const uint8_t* data, size_t size, int& width, int& height,
                                     std::vector<uint8_t>& rgba, std::string& error);
    // Writes the colour of RGBA8 rows (top to bottom), dropping alpha; quality 0..100.
    [[nodiscard]] static bool encode(const std::string& path, int width, int height,
                                     const uint8_t* rgba, int quality, std::string& error);
};

} // namespace engine
