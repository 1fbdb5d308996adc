/*
 * Turns the bytes of a binary property list into a tree of values. parse checks the header and
 * hands the buffer to a Reader, which learns the layout from the trailer at the end of the data
 * and then descends from the top object. Containers hold object numbers, and the offset table
 * turns each number into the position of a marker byte that selects the reading method. Every
 * reading method returns false on failure with the reason already in the caller's error string, so
 * one bad object ends the whole read.
 */
#include "engine/platform/PropertyListBinary.h"

#include "engine/platform/PropertyList.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

namespace engine {

namespace {

constexpr size_t kTrailerBytes = 32;
constexpr size_t kHeaderBytes = 8; // "bplist00"
// Seconds from 1970-01-01 to 2001-01-01, where binary dates count from.
constexpr double kDateEpoch = 978307200.0;

// The first byte ends up highest: 01 02 gives 258. Callers pass at most 8 bytes, as more would
// shift the leading ones out, and check the range beforehand.
uint64_t bigEndian(const uint8_t* p, size_t bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

std::string base64(const uint8_t* data, size_t size)
{
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        // Bytes missing from the last group count as zero here and become '=' below, so the single
        // byte 0x4D gives "TQ==".
        const uint32_t chunk = (static_cast<uint32_t>(data[i]) << 16) |
                               (i + 1 < size ? static_cast<uint32_t>(data[i + 1]) << 8 : 0u) |
                               (i + 2 < size ? static_cast<uint32_t>(data[i + 2]) : 0u);
        out.push_back(kDigits[(chunk >> 18) & 63]);
        out.push_back(kDigits[(chunk >> 12) & 63]);
        out.push_back(i + 1 < size ? kDigits[(chunk >> 6) & 63] : '=');
        out.push_back(i + 2 < size ? kDigits[chunk & 63] : '=');
    }
    return out;
}

// The lead byte carries the top bits and each later byte six more: U+20AC becomes E2 82 AC.
// Surrogates are not checked here; utf16ToUtf8 replaces them first.
void appendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Big-endian UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(const uint8_t* p, size_t units)
{
    std::string out;
    for (size_t i = 0; i < units; ++i) {
        uint32_t code = (static_cast<uint32_t>(p[2 * i]) << 8) | p[2 * i + 1];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units) {
            const uint32_t low = (static_cast<uint32_t>(p[2 * i + 2]) << 8) | p[2 * i + 3];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half is then
                // skipped, or it would be read again as a lone surrogate.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A joined pair is at least 0x10000, so only unpaired halves match here.
        if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
        appendUtf8(out, code);
    }
    return out;
}

std::string isoDate(double secondsSince2001)
{
    // Rounds down on both sides of 1970, where a plain cast would round negative times up.
    const double unixSeconds = std::floor(secondsSince2001 + kDateEpoch);
    // Written as a negation so that NaN, which fails both comparisons, is caught too. The bounds,
    // roughly the years 5 to 9892, keep the cast in range; a date outside them becomes empty text
    // and does not refuse the file.
    if (!(unixSeconds > -6.2e10 && unixSeconds < 2.5e11)) return "";
    const auto seconds = static_cast<time_t>(unixSeconds);
    std::tm parts{};
    if (!gmtime_r(&seconds, &parts)) return "";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// Reads one buffer once. The data and the error string are borrowed and must outlive the reader;
// read sets the layout fields that all the object methods depend on.
class Reader {
public:
    Reader(const uint8_t* data, size_t size, std::string& error)
        : m_data(data), m_size(size), m_error(error)
    {}

    bool read(Value& root)
    {
        if (m_size < kHeaderBytes + kTrailerBytes) return fail("too short for a binary list");
        const uint8_t* trailer = m_data + m_size - kTrailerBytes;
        m_offsetBytes = trailer[6];
        m_refBytes = trailer[7];
        const uint64_t objects = bigEndian(trailer + 8, 8);
        const uint64_t top = bigEndian(trailer + 16, 8);
        const uint64_t table = bigEndian(trailer + 24, 8);
        m_end = m_size - kTrailerBytes;
        // Widths of 1 to 8 fit bigEndian and keep the divisions by them below away from zero.
        if (m_offsetBytes < 1 || m_offsetBytes > 8 || m_refBytes < 1 || m_refBytes > 8)
            return fail("bad sizes in the trailer");
        // The table must end before the trailer. Dividing the room by the entry width avoids a
        // product that could overflow, and testing table > m_end first keeps the subtraction from
        // wrapping.
        if (objects == 0 || top >= objects || table < kHeaderBytes || table > m_end ||
            objects > (m_end - table) / m_offsetBytes)
            return fail("bad object table");
        m_objects = objects;
        m_table = static_cast<size_t>(table);
        return readObject(top, 0, root);
    }

private:
    bool readObject(uint64_t ref, int depth, Value& out)
    {
        // Also ends a container that contains itself, since each level adds one to the depth.
        if (depth > PropertyList::kMaxDepth) return fail("nesting too deep");
        // Counts over the whole file, a shared object once more at each place, so a few small
        // arrays that refer to each other repeatedly cannot multiply without limit.
        if (++m_values > PropertyListBinary::kMaxValues) return fail("too many values");
        if (ref >= m_objects) return fail("reference out of range");
        const uint64_t offset =
            bigEndian(m_data + m_table + static_cast<size_t>(ref) * m_offsetBytes, m_offsetBytes);
        // Objects lie between the header and the offset table, so the marker byte itself can be
        // read after this test.
        if (offset < kHeaderBytes || offset >= m_table) return fail("object offset out of range");
        size_t at = static_cast<size_t>(offset);
        const uint8_t marker = m_data[at++];
        // The high half is the type, the low half a size or count: 0x53 is ASCII text of three
        // characters.
        const int kind = marker >> 4;
        const int info = marker & 0x0F;
        switch (kind) {
        case 0x0:
            return readSimple(info, out);
        case 0x1:
            return readInteger(at, info, out);
        case 0x2:
            return readReal(at, info, out);
        case 0x3:
            return readDate(at, info, out);
        case 0x4:
        case 0x5:
        case 0x6:
            return readBytes(at, kind, info, out);
        case 0x8:
            return readUid(at, info, out);
        case 0xA:
            return readArray(at, info, depth, out);
        case 0xD:
            return readDict(at, info, depth, out);
        default:
            return fail("unknown object type " + std::to_string(kind));
        }
    }

    bool readSimple(int info, Value& out)
    {
        if (info == 0x8 || info == 0x9) {
            out = Value(info == 0x9);
            return true;
        }
        if (info == 0x0) {
            out = Value();
            return true;
        }
        return fail("unknown simple object");
    }

    bool readInteger(size_t at, int info, Value& out)
    {
        if (info > 4) return fail("integer too long");
        // The low half is a power of two: 0 to 4 mean 1, 2, 4, 8 or 16 bytes.
        const size_t bytes = size_t{1} << info;
        if (!has(at, bytes)) return fail("integer cut off");
        // 1, 2 and 4 bytes are unsigned; 8 signed; of 16 the low 8 are kept.
        const size_t low = bytes > 8 ? bytes - 8 : 0;
        // Eight 0xFF bytes give -1 through the signed cast below, while a single 0xFF gives 255.
        const uint64_t value = bigEndian(m_data + at + low, bytes - low);
        out = Value(static_cast<int64_t>(value));
        return true;
    }

    bool readReal(size_t at, int info, Value& out)
    {
        if (info == 2 && has(at, 4)) {
            // The bits are put together as a number first, so the result does not depend on the
            // byte order of the machine; 3F 80 00 00 gives 1.0.
            const auto bits = static_cast<uint32_t>(bigEndian(m_data + at, 4));
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof value);
            out = Value(static_cast<double>(value));
            return true;
        }
        if (info == 3 && has(at, 8)) {
            out = Value(realAt(at));
            return true;
        }
        return fail("bad real");
    }

    bool readDate(size_t at, int info, Value& out)
    {
        if (info != 3 || !has(at, 8)) return fail("bad date");
        out = Value(isoDate(realAt(at)));
        return true;
    }

    bool readUid(size_t at, int info, Value& out)
    {
        // Here the low half is the width less one, not a power of two: 0x80 has one byte, 0x81
        // two.
        const size_t bytes = static_cast<size_t>(info) + 1;
        if (bytes > 8 || !has(at, bytes)) return fail("bad UID");
        ValueMap map;
        map["CF$UID"] = Value(static_cast<int64_t>(bigEndian(m_data + at, bytes)));
        out = Value(std::move(map));
        return true;
    }

    // Data (kind 4), ASCII text (5) or UTF-16 text (6).
    bool readBytes(size_t at, int kind, int info, Value& out)
    {
        uint64_t count = 0;
        if (!readCount(at, info, count)) return false;
        const uint64_t unit = kind == 0x6 ? 2 : 1;
        // The count of UTF-16 text is in units of two bytes. `at` never passes m_table, so the
        // subtraction cannot wrap.
        if (count > (m_table - at) / unit) return fail("text or data cut off");
        const auto n = static_cast<size_t>(count);
        const uint8_t* p = m_data + at;
        if (kind == 0x4) {
            out = Value(base64(p, n));
        } else if (kind == 0x5) {
            out = Value(std::string(reinterpret_cast<const char*>(p), n));
        } else {
            out = Value(utf16ToUtf8(p, n));
        }
        return true;
    }

    bool readArray(size_t at, int info, int depth, Value& out)
    {
        uint64_t count = 0;
        if (!readCount(at, info, count)) return false;
        // Checked before the vector is sized, so a false count cannot ask for more items than
        // there are references in the file.
        if (count > (m_table - at) / m_refBytes) return fail("array cut off");
        ValueVector items(static_cast<size_t>(count));
        for (size_t i = 0; i < items.size(); ++i) {
            if (!readObject(refAt(at, i), depth + 1, items[i])) return false;
        }
        out = Value(std::move(items));
        return true;
    }

    bool readDict(size_t at, int info, int depth, Value& out)
    {
        uint64_t count = 0;
        if (!readCount(at, info, count)) return false;
        // Each entry needs two references. All keys come first, then all values: with two entries
        // the order is key 0, key 1, value 0, value 1, hence n + i below.
        if (count > (m_table - at) / m_refBytes / 2) return fail("dictionary cut off");
        const auto n = static_cast<size_t>(count);
        ValueMap map;
        for (size_t i = 0; i < n; ++i) {
            Value key;
            if (!readObject(refAt(at, i), depth + 1, key)) return false;
            if (key.getType() != Value::Type::String) return fail("a key that is not text");
            Value value;
            if (!readObject(refAt(at, n + i), depth + 1, value)) return false;
            // A repeated key keeps its last value.
            map[key.asString()] = std::move(value);
        }
        out = Value(std::move(map));
        return true;
    }

    // A count in the marker, or (0xF) in the integer object after it; `at` moves past it.
    bool readCount(size_t& at, int info, uint64_t& count)
    {
        // Counts up to 14 fit in the marker. 5F 10 14 is text of 20 characters: 0xF says an
        // integer follows, 0x10 that it has one byte, and `at` moves on by two.
        if (info != 0xF) {
            count = static_cast<uint64_t>(info);
            return true;
        }
        if (!has(at, 1) || (m_data[at] >> 4) != 0x1) return fail("bad count");
        const int sizeInfo = m_data[at] & 0x0F;
        if (sizeInfo > 3) return fail("bad count");
        const size_t bytes = size_t{1} << sizeInfo;
        if (!has(at + 1, bytes)) return fail("count cut off");
        count = bigEndian(m_data + at + 1, bytes);
        at += 1 + bytes;
        return true;
    }

    // Does no range check; the containers have compared their count with the room left.
    uint64_t refAt(size_t at, size_t index) const
    {
        return bigEndian(m_data + at + index * m_refBytes, m_refBytes);
    }

    double realAt(size_t at) const
    {
        const uint64_t bits = bigEndian(m_data + at, 8);
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // Whether `bytes` bytes from `at` lie before the offset table.
    bool has(size_t at, size_t bytes) const { return at <= m_table && bytes <= m_table - at; }

    bool fail(const std::string& reason)
    {
        m_error = "binary property list: " + reason;
        return false;
    }

    const uint8_t* m_data;
    size_t m_size;
    std::string& m_error;
    size_t m_offsetBytes = 0;
    size_t m_refBytes = 0;
    uint64_t m_objects = 0;
    // Start of the offset table and so the end of the objects; the size checks measure against it.
    size_t m_table = 0;
    size_t m_end = 0;
    size_t m_values = 0;
};

} // namespace

// Looks at six bytes and not at the version, so another version still counts as binary and gets
// its own message from parse.
bool PropertyListBinary::isBinary(const char* data, size_t size)
{
    return data && size >= 6 && std::memcmp(data, "bplist", 6) == 0;
}

bool PropertyListBinary::parse(const char* data, size_t size, Value& root, std::string& error)
{
    if (!isBinary(data, size) || size < kHeaderBytes || std::memcmp(data + 6, "00", 2) != 0) {
        error = "binary property list of a version other than 00 is not supported";
        return false;
    }
    // Read into a local, so a failure halfway leaves the caller's root as it was.
    Value value;
    Reader reader(reinterpret_cast<const uint8_t*>(data), size, error);
    if (!reader.read(value)) return false;
    root = std::move(value);
    return true;
}

} // namespace engine
