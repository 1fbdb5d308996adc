/*
 * Packs bytes the way tile map files carry layer data: deflateData() compresses them and base64()
 * turns bytes into text. Tests chain the two, or use base64() alone for uncompressed data.
 */
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace scene_test {

// The data as a zlib stream (`gzipHeader` false) or a gzip file (true).
inline std::vector<uint8_t> deflateData(const std::vector<uint8_t>& data, bool gzipHeader)
{
    z_stream stream{};
    // 15 is the largest window size; adding 16 makes zlib write a gzip header and trailer in place
    // of its own.
    EXPECT_EQ(
        deflateInit2(&stream, 9, Z_DEFLATED, gzipHeader ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY),
        Z_OK);
    // The buffer is sized for the worst case, so one call with Z_FINISH ends the stream; it is cut
    // to the real length afterwards.
    std::vector<uint8_t> out(deflateBound(&stream, data.size()) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Standard base64 with "=" padding, broken into lines of 76 as editors write it.
inline std::string base64(const std::vector<uint8_t>& data)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < data.size(); i += 3) {
        // Bytes missing from the last group count as 0, and "=" marks them: the single byte 77
        // gives "TQ==".
        const uint32_t n = (static_cast<uint32_t>(data[i]) << 16) |
                           (i + 1 < data.size() ? static_cast<uint32_t>(data[i + 1]) << 8 : 0u) |
                           (i + 2 < data.size() ? static_cast<uint32_t>(data[i + 2]) : 0u);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < data.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < data.size() ? digits[n & 63] : '=';
        column += 4;
        if (column == 76) {
            out += "\n";
            column = 0;
        }
    }
    return out;
}

} // namespace scene_test
