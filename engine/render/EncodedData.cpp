/*
 * Turns base64 text into bytes, unpacks them if they start like a gzip or zlib stream, and hands
 * them to the image decoder. decodeImage() chains the other methods and stops at the first
 * failure, while each of them can also be used alone. Nothing is kept between calls: results go
 * into vectors the caller owns.
 */
#include "engine/render/EncodedData.h"

#include <zlib.h>

#include "engine/base/Log.h"
#include "engine/render/Image.h"

namespace engine {

namespace {

// The value of a base64 digit, -1 for any other character.
int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isWhiteSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

// Collects six bits a digit and writes three bytes for every four digits. On false, `out` may
// still hold the bytes decoded so far, unlike inflate(), which empties it.
bool EncodedData::decodeBase64(const std::string& text, std::vector<uint8_t>& out)
{
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;      // digits in the current group
    bool ended = false; // padding seen: only padding and white space may follow
    for (unsigned char c : text) {
        if (isWhiteSpace(c)) continue;
        if (c == '=') {
            ended = true;
            continue;
        }
        const int value = base64Value(c);
        if (value < 0 || ended) return false;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<uint8_t>(bits >> 16));
            out.push_back(static_cast<uint8_t>(bits >> 8));
            out.push_back(static_cast<uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A last group of two or three digits carries one or two bytes; one digit carries none.
    if (count == 1) return false;
    // Two digits hold 12 bits, of which the low 4 are dropped: "TQ" gives 19 * 64 + 16 = 1232, and
    // 1232 >> 4 is 77, "M". Three digits hold 18 bits and drop the low 2.
    if (count == 2) {
        out.push_back(static_cast<uint8_t>(bits >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<uint8_t>(bits >> 10));
        out.push_back(static_cast<uint8_t>(bits >> 2));
    }
    return true;
}

bool EncodedData::looksCompressed(const uint8_t* data, size_t size)
{
    if (!data || size < 2) return false;
    if (data[0] == 0x1F && data[1] == 0x8B) return true;                  // gzip
    // The low four bits name the deflate method, and the two bytes as one big-endian number must
    // divide by 31: 0x789C is 30876 = 31 * 996. PNG (0x89) and JPEG (0xFF) files fail the first
    // test.
    return (data[0] & 0x0F) == 8 && ((data[0] << 8) | data[1]) % 31 == 0; // zlib
}

bool EncodedData::inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                          size_t maxSize)
{
    out.clear();
    if (!data || size == 0) return false;
    z_stream stream{};
    // 15 window bits plus 32: the header says whether it is zlib or gzip.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    uint8_t chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof(chunk);
        // The leading :: picks zlib's function over this method of the same name.
        status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const size_t produced = sizeof(chunk) - stream.avail_out;
        // Checked before the append, so `out` never grows past `maxSize`; a result of exactly that
        // size passes.
        if (out.size() + produced > maxSize) {
            status = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        // No progress with input left over means the stream is cut short.
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
            status = Z_DATA_ERROR;
        }
    }
    inflateEnd(&stream);
    // Only a stream that reached its end mark counts; input after that mark is ignored.
    if (status != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

Image* EncodedData::decodeImage(const std::string& base64, const std::string& nameForLog)
{
    std::vector<uint8_t> bytes;
    if (!decodeBase64(base64, bytes) || bytes.empty()) {
        logDebug("EncodedData::decodeImage", "bad base64 in " + nameForLog);
        return nullptr;
    }
    if (looksCompressed(bytes.data(), bytes.size())) {
        std::vector<uint8_t> inflated;
        if (!inflate(bytes.data(), bytes.size(), inflated)) {
            logDebug("EncodedData::decodeImage", "bad compressed data in " + nameForLog);
            return nullptr;
        }
        // Unpacked once only: the result goes to the image decoder without another
        // looksCompressed() test.
        bytes.swap(inflated);
    }
    Image* image = Image::create();
    if (!image || !image->initWithData(bytes.data(), bytes.size())) {
        logDebug("EncodedData::decodeImage", "embedded data is not a picture in " + nameForLog);
        return nullptr;
    }
    return image;
}

} // namespace engine
