#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Image;

// Data stored as text inside other files: base64, often of a gzip or zlib stream, such as
// the picture embedded in a particle file or the tiles of a map layer. Thread-safe.
class EncodedData {
public:
    // Bytes past this are refused when inflating, so a hostile file cannot fill memory.
    static constexpr size_t kMaxInflatedSize = 64u * 1024u * 1024u;

    // Standard base64 (white space ignored, "=" padding optional); false on any other
    // character or a truncated final group.
    [[nodiscard]] static bool decodeBase64(const std::string& text, std::vector<uint8_t>& out);
    // A gzip or zlib stream (told apart by its header); false when it is broken, truncated
    // or inflates past `maxSize`.
    [[nodiscard]] static bool inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                                      size_t maxSize = kMaxInflatedSize);
    // True when the bytes start like a gzip or zlib stream.
    [[nodiscard]] static bool looksCompressed(const uint8_t* data, size_t size);
    // A picture from base64 text of a PNG or JPEG file, compressed or not; autoreleased,
    // null (one diagnostic line naming `nameForLog`) when any step fails.
    [[nodiscard]] static Image* decodeImage(const std::string& base64,
                                            const std::string& nameForLog);
};

} // namespace engine
