#pragma once

// Small sound files made in the test: WAV bytes, MPEG layer III frames (silent, headers
// only matter), and a temporary folder to write them into.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace audiotest {

inline void putU16(std::vector<unsigned char>& out, uint32_t value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

inline void putU32(std::vector<unsigned char>& out, uint32_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

inline void putTag(std::vector<unsigned char>& out, const char* tag)
{
    // Byte by byte: gcc 12's -Wstringop-overflow misreads a range insert of four bytes here.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

struct WavLayout {
    uint32_t sampleRate = 44100;
    uint16_t channels = 2;
    uint16_t bitsPerSample = 16;
    uint32_t frames = 22050;
    uint16_t formatTag = 1;              // PCM
    int64_t declaredDataBytes = -1;      // -1: the real size
    uint32_t keptDataBytes = UINT32_MAX; // cut the samples after this many bytes
    bool addListChunk = false;           // an odd-sized chunk before "data"
};

// A RIFF/WAVE file: "fmt ", optionally an odd-sized "LIST", then "data" with a quiet ramp.
inline std::vector<unsigned char> makeWav(const WavLayout& layout)
{
    const uint32_t blockAlign = layout.channels * ((layout.bitsPerSample + 7u) / 8u);
    const uint32_t dataBytes = layout.frames * blockAlign;
    std::vector<unsigned char> out;
    putTag(out, "RIFF");
    putU32(out, 0); // patched below
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, layout.formatTag);
    putU16(out, layout.channels);
    putU32(out, layout.sampleRate);
    putU32(out, layout.sampleRate * blockAlign);
    putU16(out, blockAlign);
    putU16(out, layout.bitsPerSample);
    if (layout.addListChunk) {
        putTag(out, "LIST");
        putU32(out, 3);
        out.insert(out.end(), {'a', 'b', 'c', 0}); // three bytes and the pad byte
    }
    putTag(out, "data");
    putU32(out, layout.declaredDataBytes < 0 ? dataBytes
                                             : static_cast<uint32_t>(layout.declaredDataBytes));
    const uint32_t kept = dataBytes < layout.keptDataBytes ? dataBytes : layout.keptDataBytes;
    for (uint32_t i = 0; i < kept; ++i)
        out.push_back(static_cast<unsigned char>((i * 7) & 0x0F));
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int b = 0; b < 4; ++b)
        out[4 + b] = static_cast<unsigned char>((riffSize >> (8 * b)) & 0xFF);
    return out;
}

// MPEG audio versions as the header codes them.
enum class Mpeg { V1 = 3, V2 = 2, V25 = 0 };

struct Mp3Layout {
    Mpeg version = Mpeg::V1;
    int rateIndex = 0;    // V1: 44100, 48000, 32000; V2: 22050, ...; V25: 11025, ...
    int bitrateIndex = 9; // V1: 128 kbps; V2/V25: 80 kbps
    int frames = 10;
    bool isMono = false;
    bool alternatePadding = false; // every other frame carries the padding byte
    int layerBits = 1;             // 1 = layer III
};

inline int sampleRateOf(const Mp3Layout& layout)
{
    static const int rates[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const int row = layout.version == Mpeg::V1 ? 0 : (layout.version == Mpeg::V2 ? 1 : 2);
    return rates[row][layout.rateIndex];
}

inline int samplesPerFrameOf(const Mp3Layout& layout)
{
    return layout.version == Mpeg::V1 ? 1152 : 576;
}

inline int kbpsOf(const Mp3Layout& layout)
{
    static const int v1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static const int v2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    return layout.version == Mpeg::V1 ? v1[layout.bitrateIndex] : v2[layout.bitrateIndex];
}

// One frame: its header, then zeros to its full length.
inline std::vector<unsigned char> makeMp3Frame(const Mp3Layout& layout, bool padded)
{
    const int coefficient = layout.version == Mpeg::V1 ? 144000 : 72000;
    const int kbps = kbpsOf(layout) == 0 ? 128 : kbpsOf(layout);
    const size_t length =
        static_cast<size_t>(coefficient * kbps / sampleRateOf(layout) + (padded ? 1 : 0));
    std::vector<unsigned char> frame(length, 0);
    frame[0] = 0xFF;
    frame[1] = static_cast<unsigned char>(0xE0 | (static_cast<int>(layout.version) << 3) |
                                          (layout.layerBits << 1) | 1);
    frame[2] = static_cast<unsigned char>((layout.bitrateIndex << 4) | (layout.rateIndex << 2) |
                                          (padded ? 2 : 0));
    frame[3] = static_cast<unsigned char>(layout.isMono ? 0xC0 : 0x00);
    return frame;
}

inline std::vector<unsigned char> makeMp3(const Mp3Layout& layout)
{
    std::vector<unsigned char> out;
    for (int i = 0; i < layout.frames; ++i) {
        const auto frame = makeMp3Frame(layout, layout.alternatePadding && (i % 2 == 1));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

// An ID3v2 tag of `body` bytes (sizes are 7 bits per byte).
inline std::vector<unsigned char> makeId3v2(uint32_t body, bool withFooter)
{
    std::vector<unsigned char> tag = {'I',
                                      'D',
                                      '3',
                                      4,
                                      0,
                                      static_cast<unsigned char>(withFooter ? 0x10 : 0),
                                      static_cast<unsigned char>((body >> 21) & 0x7F),
                                      static_cast<unsigned char>((body >> 14) & 0x7F),
                                      static_cast<unsigned char>((body >> 7) & 0x7F),
                                      static_cast<unsigned char>(body & 0x7F)};
    tag.resize(tag.size() + body, 0);
    if (withFooter)
        tag.insert(tag.end(), {'3', 'D', 'I', 4, 0, 0x10, tag[6], tag[7], tag[8], tag[9]});
    return tag;
}

inline void append(std::vector<unsigned char>& out, const std::vector<unsigned char>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

inline bool writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

inline bool hasLame()
{
    return std::system("command -v lame >/dev/null 2>&1") == 0;
}

// Encodes a WAV into an MP3 with the lame command; false when it fails. `options` go before
// the file names ("-p" writes a CRC in every frame).
inline bool encodeMp3(const std::string& wavPath, const std::string& mp3Path,
                      const std::string& options = "")
{
    const std::string command =
        "lame --quiet " + options + " '" + wavPath + "' '" + mp3Path + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline bool hasOggEncoder()
{
    return std::system("command -v oggenc >/dev/null 2>&1") == 0;
}

// Encodes a WAV into Ogg Vorbis with the oggenc command; false when it fails.
inline bool encodeOgg(const std::string& wavPath, const std::string& oggPath)
{
    const std::string command = "oggenc -Q -o '" + oggPath + "' '" + wavPath + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline bool hasFlacEncoder()
{
    return std::system("command -v flac >/dev/null 2>&1") == 0;
}

// Encodes a WAV into FLAC with the flac command; false when it fails.
inline bool encodeFlac(const std::string& wavPath, const std::string& flacPath)
{
    const std::string command =
        "flac -s -f -o '" + flacPath + "' '" + wavPath + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(file)),
                                      std::istreambuf_iterator<char>());
}

// A folder of its own under the system's temporary folder, removed with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& name)
    {
        std::error_code error;
        m_path = std::filesystem::temp_directory_path(error) /
                 ("kt-audio-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_path, error);
        std::filesystem::create_directories(m_path, error);
    }
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace audiotest
