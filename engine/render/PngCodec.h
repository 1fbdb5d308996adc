#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// PNG through libpng. Thread-safe: no shared state, so the texture loader may decode.
class PngCodec {
public:
    // True when the bytes start with the PNG signature.
    [[nodiscard]] static bool isPng(const uint8_t* data, size_t size);
    // Any PNG (palette, grey, grey + alpha, RGB, RGBA, 16-bit, interlaced) to RGBA8, rows top
    // to bottom. On failure returns false and says why in `error`.
    [[nodiscard]] static bool decode(const uint8_t* data, size_t size, int& width, int& height,
                                     std::vector<uint8_t>& rgba, std::string& error);
    // Writes RGBA8 rows top to bottom; without alpha the file is RGB.
    [[nodiscard]] static bool encode(const std::string& path, int width, int height,
                                     const uint8_t* rgba, bool withAlpha, std::string& error);
};

} // namespace engine
