#include "engine/audio/AudioLengthScanner.h"

#include <cstdint>
#include <cstring>

namespace engine {

namespace {

// -------------------------------------------------------------------------------------------
// Little-endian reads; the caller has checked the bounds.
uint32_t readU32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t readU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool hasTag(const unsigned char* p, const char* tag)
{
    return std::memcmp(p, tag, 4) == 0;
}

// WAV format tags whose data is whole frames of blockAlign bytes.
constexpr uint16_t kWavPcm = 0x0001;
constexpr uint16_t kWavFloat = 0x0003;
constexpr uint16_t kWavALaw = 0x0006;
constexpr uint16_t kWavMuLaw = 0x0007;
constexpr uint16_t kWavExtensible = 0xFFFE;

bool isFramedFormat(uint16_t tag)
{
    return tag == kWavPcm || tag == kWavFloat || tag == kWavALaw || tag == kWavMuLaw ||
           tag == kWavExtensible;
}

struct WavFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// -------------------------------------------------------------------------------------------
// One MPEG audio frame header, layer III only.
struct MpegFrame {
    int version = 0;    // 1 (MPEG-1), 2 (MPEG-2) or 25 (MPEG-2.5)
    int sampleRate = 0; // Hz
    int samplesPerFrame = 0;
    size_t length = 0;      // bytes, header included
    size_t sideInfoEnd = 0; // offset in the frame where the main data (or a Xing tag) begins
    bool hasCrc = false;    // two checksum bytes follow the header
};

constexpr int kBitrateKbpsV1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                    112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitrateKbpsV2[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                    64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kSampleRateV1[3] = {44100, 48000, 32000};
constexpr int kSampleRateV2[3] = {22050, 24000, 16000};
constexpr int kSampleRateV25[3] = {11025, 12000, 8000};

// Parses the four header bytes at p; false for anything but a usable layer III header
// (free-format and reserved bitrates, reserved rates and versions are refused).
bool parseMpegHeader(const unsigned char* p, MpegFrame& frame)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int versionBits = (p[1] >> 3) & 0x3;
    const int layerBits = (p[1] >> 1) & 0x3;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 0x3;
    const int padding = (p[2] >> 1) & 0x1;
    if (versionBits == 1 || layerBits != 1 || rateIndex == 3) return false;

    const bool isV1 = versionBits == 3;
    const int kbps = isV1 ? kBitrateKbpsV1[bitrateIndex] : kBitrateKbpsV2[bitrateIndex];
    if (kbps == 0) return false;

    frame.version = isV1 ? 1 : (versionBits == 2 ? 2 : 25);
    frame.sampleRate =
        isV1 ? kSampleRateV1[rateIndex]
             : (versionBits == 2 ? kSampleRateV2[rateIndex] : kSampleRateV25[rateIndex]);
    frame.samplesPerFrame = isV1 ? 1152 : 576;
    const int coefficient = isV1 ? 144000 : 72000; // samples per frame / 8, times 1000 for kbps
    frame.length = static_cast<size_t>(coefficient * kbps / frame.sampleRate + padding);
    const bool isMono = ((p[3] >> 6) & 0x3) == 3;
    const bool hasCrc = (p[1] & 0x1) == 0;
    const size_t sideInfoBytes = isV1 ? (isMono ? 17 : 32) : (isMono ? 9 : 17);
    frame.sideInfoEnd = 4 + (hasCrc ? 2 : 0) + sideInfoBytes;
    frame.hasCrc = hasCrc;
    return true;
}

bool sameStream(const MpegFrame& a, const MpegFrame& b)
{
    return a.version == b.version && a.sampleRate == b.sampleRate;
}

// The offset just past the ID3v2 tags at the start (0 when there are none).
size_t skipId3v2Tags(const unsigned char* data, size_t size)
{
    constexpr size_t kHeaderBytes = 10;
    constexpr unsigned char kFooterFlag = 0x10;
    size_t offset = 0;
    while (size - offset >= kHeaderBytes && std::memcmp(data + offset, "ID3", 3) == 0) {
        const unsigned char* h = data + offset;
        // The size is "synchsafe": 7 bits per byte.
        const size_t body =
            (static_cast<size_t>(h[6] & 0x7F) << 21) | (static_cast<size_t>(h[7] & 0x7F) << 14) |
            (static_cast<size_t>(h[8] & 0x7F) << 7) | static_cast<size_t>(h[9] & 0x7F);
        const size_t total = kHeaderBytes + body + ((h[5] & kFooterFlag) ? kHeaderBytes : 0);
        if (total > size - offset) return size; // a tag running past the end leaves no audio
        offset += total;
    }
    return offset;
}

// A frame starts at `offset` when its header parses, it fits in the file, and the next
// frame (if the file goes on) continues the same stream. The second header guards against
// a stray 0xFF byte in junk that happens to look like a header.
bool isFrameStart(const unsigned char* data, size_t size, size_t offset, MpegFrame& frame)
{
    if (size - offset < 4 || !parseMpegHeader(data + offset, frame)) return false;
    if (frame.length > size - offset) return false;
    const size_t next = offset + frame.length;
    if (next == size) return true;
    MpegFrame following;
    return size - next >= 4 && parseMpegHeader(data + next, following) &&
           sameStream(frame, following);
}

uint32_t readU32BigEndian(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// What a Xing or Info tag in the first frame says. Encoders write that frame in place of
// the first audio frame; it decodes to nothing. A LAME extension after it gives the
// encoder's delay and padding, samples that decoders drop so the sound keeps its length.
struct XingTag {
    bool isPresent = false;
    int64_t trimmedSamples = 0; // delay + padding
};

bool isXingAt(const unsigned char* frameStart, const MpegFrame& frame, size_t at)
{
    return frame.length >= at + 8 && (std::memcmp(frameStart + at, "Xing", 4) == 0 ||
                                      std::memcmp(frameStart + at, "Info", 4) == 0);
}

XingTag readXingTag(const unsigned char* frameStart, const MpegFrame& frame)
{
    constexpr uint32_t kHasFrames = 0x1, kHasBytes = 0x2, kHasToc = 0x4, kHasQuality = 0x8;
    constexpr size_t kTocBytes = 100;
    // From the 9-byte encoder version string, past revision, lowpass, peak, two gains,
    // flags and bitrate, to the 12-bit delay and 12-bit padding.
    constexpr size_t kDelayOffset = 21;

    XingTag tag;
    size_t at = frame.sideInfoEnd;
    // In a stream with CRCs the tag comes after the checksum, except from LAME, which
    // writes it where it would be without one.
    if (!isXingAt(frameStart, frame, at)) {
        if (!frame.hasCrc || !isXingAt(frameStart, frame, at - 2)) return tag;
        at -= 2;
    }
    tag.isPresent = true;

    const uint32_t flags = readU32BigEndian(frameStart + at + 4);
    at += 8;
    if (flags & kHasFrames) at += 4;
    if (flags & kHasBytes) at += 4;
    if (flags & kHasToc) at += kTocBytes;
    if (flags & kHasQuality) at += 4;
    if (frame.length < at + kDelayOffset + 3) return tag;
    const unsigned char* lame = frameStart + at;
    if (std::memcmp(lame, "LAME", 4) != 0 && std::memcmp(lame, "Lavc", 4) != 0 &&
        std::memcmp(lame, "Lavf", 4) != 0)
        return tag;
    const unsigned char* d = lame + kDelayOffset;
    const int64_t delay = (static_cast<int64_t>(d[0]) << 4) | (d[1] >> 4);
    const int64_t padding = (static_cast<int64_t>(d[1] & 0x0F) << 8) | d[2];
    tag.trimmedSamples = delay + padding;
    return tag;
}

} // namespace

// -------------------------------------------------------------------------------------------
double AudioLengthScanner::scanDuration(const unsigned char* data, size_t size)
{
    if (!data) return kUnknownDuration;
    if (size >= 4 && hasTag(data, "RIFF")) return scanWavDuration(data, size);
    return scanMp3Duration(data, size);
}

// -------------------------------------------------------------------------------------------
double AudioLengthScanner::scanWavDuration(const unsigned char* data, size_t size)
{
    constexpr size_t kRiffHeaderBytes = 12;
    constexpr size_t kChunkHeaderBytes = 8;
    constexpr size_t kFmtMinBytes = 16;
    if (!data || size < kRiffHeaderBytes || !hasTag(data, "RIFF") || !hasTag(data + 8, "WAVE"))
        return kUnknownDuration;

    WavFormat format;
    bool hasFormat = false;
    bool hasData = false;
    size_t dataBytes = 0;
    uint32_t factSamples = 0;
    bool hasFact = false;

    // Walk the chunks; each body is padded to an even length.
    size_t offset = kRiffHeaderBytes;
    while (size - offset >= kChunkHeaderBytes && !(hasFormat && hasData)) {
        const unsigned char* chunk = data + offset;
        const size_t declared = readU32(chunk + 4);
        const size_t bodyOffset = offset + kChunkHeaderBytes;
        const size_t available = size - bodyOffset;
        if (hasTag(chunk, "fmt ")) {
            if (declared < kFmtMinBytes || available < kFmtMinBytes) return kUnknownDuration;
            const unsigned char* f = data + bodyOffset;
            format.tag = readU16(f);
            format.channels = readU16(f + 2);
            format.sampleRate = readU32(f + 4);
            format.byteRate = readU32(f + 8);
            format.blockAlign = readU16(f + 12);
            format.bitsPerSample = readU16(f + 14);
            hasFormat = true;
        } else if (hasTag(chunk, "fact") && declared >= 4 && available >= 4) {
            factSamples = readU32(data + bodyOffset);
            hasFact = true;
        } else if (hasTag(chunk, "data")) {
            dataBytes =
                declared < available ? declared : available; // a cut file counts what is there
            hasData = true;
        }
        if (declared > available) break;
        offset = bodyOffset + declared + (declared & 1);
        if (offset > size) break;
    }

    if (!hasFormat || !hasData || format.channels == 0 || format.sampleRate == 0)
        return kUnknownDuration;

    if (isFramedFormat(format.tag)) {
        size_t frameBytes = format.blockAlign;
        if (frameBytes == 0)
            frameBytes = static_cast<size_t>(format.channels) * ((format.bitsPerSample + 7u) / 8u);
        if (frameBytes == 0) return kUnknownDuration;
        return static_cast<double>(dataBytes / frameBytes) / format.sampleRate;
    }
    if (hasFact) return static_cast<double>(factSamples) / format.sampleRate;
    if (format.byteRate == 0) return kUnknownDuration;
    return static_cast<double>(dataBytes) / format.byteRate;
}

// -------------------------------------------------------------------------------------------
double AudioLengthScanner::scanMp3Duration(const unsigned char* data, size_t size)
{
    if (!data) return kUnknownDuration;
    size_t offset = skipId3v2Tags(data, size);

    // Find the first frame.
    MpegFrame first;
    while (offset < size && !isFrameStart(data, size, offset, first))
        ++offset;
    if (offset >= size) return kUnknownDuration;

    // A Xing or Info frame holds no sound.
    const XingTag xing = readXingTag(data + offset, first);

    // Count whole frames of the same stream.
    int64_t samples = 0;
    MpegFrame frame = first;
    while (true) {
        samples += frame.samplesPerFrame;
        offset += frame.length;
        if (size - offset < 4 || !parseMpegHeader(data + offset, frame) ||
            !sameStream(first, frame))
            break;
        if (frame.length > size - offset) break; // the last frame is cut off
    }
    if (xing.isPresent) samples -= first.samplesPerFrame + xing.trimmedSamples;
    if (samples < 0) samples = 0;
    return static_cast<double>(samples) / first.sampleRate;
}

} // namespace engine
