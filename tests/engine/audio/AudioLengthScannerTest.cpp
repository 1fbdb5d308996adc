/*
 * Builds WAV and MP3 byte sequences in memory and checks the duration AudioLengthScanner reads
 * from them, or that it refuses them. The tables pair a lambda that makes the bytes with an
 * expected number of seconds, and one shared loop scans and compares them. Most inputs start from
 * a well-formed default layout and change a field, cut the end or patch bytes, so a failure points
 * at one rule of the format. The last two tests instead run the external lame encoder on a
 * generated WAV and expect the source length back; they are skipped where it is not installed.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioLengthScanner.h"
#include "tests/engine/audio/AudioTestFiles.h"

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using audiotest::Mp3Layout;
using audiotest::Mpeg;
using audiotest::WavLayout;
using engine::AudioLengthScanner;

constexpr double kUnknown = AudioLengthScanner::kUnknownDuration;

double scan(const std::vector<unsigned char>& bytes)
{
    // For the empty vector this passes size 0 and a data pointer that may be null.
    return AudioLengthScanner::scanDuration(bytes.data(), bytes.size());
}

struct ByteCase {
    const char* name;
    // Called when the case's turn comes. Lambdas that capture by reference rely on the test's
    // locals outliving the expectScans call.
    std::function<std::vector<unsigned char>()> make;
    double seconds; // kUnknown when the scan must refuse
};

void expectScans(const std::vector<ByteCase>& cases)
{
    for (const ByteCase& c : cases) {
        // Adds the case name to any failure below, which would otherwise show just the line inside
        // this loop.
        SCOPED_TRACE(c.name);
        const double seconds = scan(c.make());
        // A refusal is a sentinel, so it is compared exactly; real lengths come out of a division
        // and get a small tolerance.
        if (c.seconds == kUnknown) {
            EXPECT_EQ(seconds, kUnknown);
        } else {
            EXPECT_NEAR(seconds, c.seconds, 1e-9);
        }
    }
}

std::vector<unsigned char> wavWith(std::function<void(WavLayout&)> change)
{
    WavLayout layout;
    change(layout);
    return audiotest::makeWav(layout);
}

// Overwrites four bytes of the first chunk header found with `tag`.
std::vector<unsigned char> patchU32After(std::vector<unsigned char> bytes, const char* tag,
                                         size_t offset, uint32_t value)
{
    // Starts past the 12-byte RIFF header and tries each byte position instead of walking chunks.
    // `offset` counts from the tag's first letter: 4 is the chunk size, 8 the start of its body.
    // The bound covers just the tag and size, so for a larger offset the caller must know the
    // bytes exist. An absent tag leaves the bytes unchanged.
    for (size_t i = 12; i + 8 <= bytes.size(); ++i) {
        if (std::memcmp(&bytes[i], tag, 4) == 0) {
            // RIFF numbers are little-endian, so the lowest byte goes first.
            for (int b = 0; b < 4; ++b)
                bytes[i + offset + b] = static_cast<unsigned char>((value >> (8 * b)) & 0xFF);
            break;
        }
    }
    return bytes;
}

TEST(AudioLengthScanner, WavLengthComesFromFormatAndDataChunks)
{
    expectScans({
        {"44.1 kHz stereo 16-bit, half a second", [] { return wavWith([](WavLayout&) {}); }, 0.5},
        {"8 kHz mono 8-bit",
         [] {
             return wavWith([](WavLayout& s) {
                 s.sampleRate = 8000;
                 s.channels = 1;
                 s.bitsPerSample = 8;
                 s.frames = 2000;
             });
         },
         0.25},
        {"48 kHz stereo 24-bit (six-byte frames)",
         [] {
             return wavWith([](WavLayout& s) {
                 s.sampleRate = 48000;
                 s.bitsPerSample = 24;
                 s.frames = 12000;
             });
         },
         0.25},
        {"odd-sized chunk before data is padded",
         [] { return wavWith([](WavLayout& s) { s.addListChunk = true; }); }, 0.5},
        {"no samples", [] { return wavWith([](WavLayout& s) { s.frames = 0; }); }, 0.0},
        {"data cut short counts the bytes present",
         [] { return wavWith([](WavLayout& s) { s.keptDataBytes = 44100; }); }, 0.25},
        {"streaming size 0xFFFFFFFF counts the bytes present",
         [] { return wavWith([](WavLayout& s) { s.declaredDataBytes = 0xFFFFFFFF; }); }, 0.5},
        {"partial last frame is left out",
         [] {
             return wavWith([](WavLayout& s) {
                 s.frames = 4;
                 s.sampleRate = 4;
                 // Four frames of 4 bytes make 16 bytes; keeping 15 leaves three whole frames, and
                 // 3 / 4 Hz = 0.75 s.
                 s.keptDataBytes = 15;
             });
         },
         0.75},
        {"compressed format with a fact chunk",
         [] {
             // IMA ADPCM: the sample count comes from "fact", not the byte count.
             auto bytes = wavWith([](WavLayout& s) {
                 s.formatTag = 0x11;
                 s.sampleRate = 8000;
                 s.channels = 1;
                 s.frames = 100;
             });
             // The chunk size 4 covers the one sample count that follows: 12000 / 8000 Hz = 1.5 s.
             // The 200 data bytes at the header's byte rate of 16000 would give 0.0125 s instead.
             std::vector<unsigned char> fact = {'f', 'a', 'c', 't', 4, 0, 0, 0};
             audiotest::putU32(fact, 12000);
             // Offset 36 is where "fmt " ends (12 + 8 + 16) and "data" begins. The RIFF size is
             // not updated, so it stays 12 bytes short of the file.
             bytes.insert(bytes.begin() + 36, fact.begin(), fact.end());
             return bytes;
         },
         1.5},
        {"compressed format without fact uses the byte rate",
         [] {
             auto bytes = wavWith([](WavLayout& s) {
                 s.formatTag = 0x11;
                 s.sampleRate = 8000;
                 s.channels = 1;
                 s.frames = 2000;
             });
             // Offset 16 is the byte rate, 8 bytes into the "fmt " body. Left at makeWav's 16000,
             // the result would be 0.25 s, the same as frames over sample rate, and the case could
             // not tell the two apart.
             return patchU32After(bytes, "fmt ", 16, 8000); // byte rate 8000 over 4000 bytes
         },
         0.5},
    });
}

TEST(AudioLengthScanner, WavWithBrokenHeadersIsRefused)
{
    expectScans({
        {"empty", [] { return std::vector<unsigned char>(); }, kUnknown},
        {"cut inside the RIFF header",
         [] {
             auto b = wavWith([](WavLayout&) {});
             b.resize(10);
             return b;
         },
         kUnknown},
        {"cut inside the fmt chunk",
         [] {
             auto b = wavWith([](WavLayout&) {});
             // The "fmt " body spans bytes 20 to 35, so ten of its 16 bytes remain.
             b.resize(30);
             return b;
         },
         kUnknown},
        {"cut before the data chunk",
         [] {
             auto b = wavWith([](WavLayout&) {});
             b.resize(36);
             return b;
         },
         kUnknown},
        {"not WAVE",
         [] {
             auto b = wavWith([](WavLayout&) {});
             std::memcpy(&b[8], "AVI ", 4);
             return b;
         },
         kUnknown},
        {"no fmt chunk",
         [] {
             auto b = wavWith([](WavLayout&) {});
             // The renamed chunk keeps its valid size, so "data" can still be reached but has no
             // format to be measured by.
             std::memcpy(&b[12], "junk", 4);
             return b;
         },
         kUnknown},
        {"fmt chunk shorter than 16 bytes",
         [] { return patchU32After(wavWith([](WavLayout&) {}), "fmt ", 4, 12); }, kUnknown},
        {"zero channels", [] { return wavWith([](WavLayout& s) { s.channels = 0; }); }, kUnknown},
        {"zero sample rate", [] { return wavWith([](WavLayout& s) { s.sampleRate = 0; }); },
         kUnknown},
    });
}

// A first frame carrying an Info tag with a LAME extension: encoder delay and padding.
std::vector<unsigned char> infoFrame(const Mp3Layout& layout, bool withLame, uint32_t delay,
                                     uint32_t padding)
{
    auto frame = audiotest::makeMp3Frame(layout, false);
    // Fixed for MPEG-1 stereo without a CRC; another layout would need a different offset.
    const size_t at = 4 + 32; // MPEG-1 stereo side information
    std::memcpy(&frame[at], "Info", 4);
    frame[at + 7] = 0x0F; // frames, bytes, table of contents and quality follow
    // Skips the tag name and flags, then the four fields announced above: 36 + 120 = 156, well
    // inside the 417-byte default frame. Those fields stay zero, so the frame count in the tag is
    // no help to the scan.
    const size_t lame = at + 8 + 4 + 4 + 100 + 4;
    if (withLame) {
        std::memcpy(&frame[lame], "LAME3.100", 9);
        // Delay and padding are 12 bits each, packed into three bytes. 576 (0x240) and 1566
        // (0x61E) become 24 06 1E.
        frame[lame + 21] = static_cast<unsigned char>(delay >> 4);
        frame[lame + 22] = static_cast<unsigned char>(((delay & 0x0F) << 4) | (padding >> 8));
        frame[lame + 23] = static_cast<unsigned char>(padding & 0xFF);
    }
    return frame;
}

TEST(AudioLengthScanner, Mp3LengthCountsLayerThreeFrames)
{
    const Mp3Layout v1; // 44.1 kHz, 128 kbps, 10 frames of 1152 samples
    const double v1Seconds = 10.0 * 1152 / 44100;
    expectScans({
        {"MPEG-1 44.1 kHz", [&] { return audiotest::makeMp3(v1); }, v1Seconds},
        {"MPEG-1 with padded frames",
         [&] {
             Mp3Layout s = v1;
             s.alternatePadding = true;
             return audiotest::makeMp3(s);
         },
         v1Seconds},
        {"MPEG-1 mono 32 kHz",
         [] {
             Mp3Layout s;
             s.isMono = true;
             s.rateIndex = 2;
             s.frames = 5;
             return audiotest::makeMp3(s);
         },
         5.0 * 1152 / 32000},
        {"MPEG-2 22.05 kHz",
         [] {
             Mp3Layout s;
             s.version = Mpeg::V2;
             return audiotest::makeMp3(s);
         },
         10.0 * 576 / 22050},
        {"MPEG-2.5 8 kHz",
         [] {
             Mp3Layout s;
             s.version = Mpeg::V25;
             s.rateIndex = 2;
             // Index 1 is 8 kbps here, which makes frames of 72 bytes.
             s.bitrateIndex = 1;
             s.frames = 5;
             return audiotest::makeMp3(s);
         },
         5.0 * 576 / 8000},
        {"after an ID3v2 tag",
         [&] {
             // 300 needs two of the 7-bit size bytes, 2 and 44 (2 * 128 + 44); read as plain 8-bit
             // bytes they would give 556.
             auto b = audiotest::makeId3v2(300, false);
             audiotest::append(b, audiotest::makeMp3(v1));
             return b;
         },
         v1Seconds},
        {"after an ID3v2 tag with a footer",
         [&] {
             // The footer adds 10 bytes that the tag's size field does not count, so sound starts
             // at 10 + 200 + 10 = 220.
             auto b = audiotest::makeId3v2(200, true);
             audiotest::append(b, audiotest::makeMp3(v1));
             return b;
         },
         v1Seconds},
        {"before an ID3v1 tag",
         [&] {
             auto b = audiotest::makeMp3(v1);
             std::vector<unsigned char> tag(128, 0);
             std::memcpy(tag.data(), "TAG", 3);
             audiotest::append(b, tag);
             return b;
         },
         v1Seconds},
        {"junk with a stray sync byte before the first frame",
         [&] {
             // FF FB 12 34 reads as a valid 32 kbps header for a padded frame of 105 bytes. That
             // frame would end at offset 106, among the zeros of the real first frame, where no
             // header follows. The later FF 00 lacks the remaining sync bits.
             std::vector<unsigned char> b = {0x00, 0xFF, 0xFB, 0x12, 0x34, 0xFF, 0x00};
             audiotest::append(b, audiotest::makeMp3(v1));
             return b;
         },
         v1Seconds},
        {"last frame cut off",
         [&] {
             auto b = audiotest::makeMp3(v1);
             b.resize(b.size() - 100);
             return b;
         },
         9.0 * 1152 / 44100},
        {"stops where the sample rate changes",
         [&] {
             auto b = audiotest::makeMp3(v1);
             Mp3Layout other = v1;
             // Switches to 48 kHz; the ten appended frames must add nothing.
             other.rateIndex = 1;
             audiotest::append(b, audiotest::makeMp3(other));
             return b;
         },
         v1Seconds},
        {"Info frame is not sound; LAME delay and padding come off",
         [&] {
             auto b = infoFrame(v1, true, 576, 1566);
             Mp3Layout s = v1;
             // 21 * 1152 = 24192 samples, less 576 and 1566, leaves 22050, which is 0.5 s at 44.1
             // kHz.
             s.frames = 21;
             audiotest::append(b, audiotest::makeMp3(s));
             return b;
         },
         0.5},
        {"Info frame without the LAME extension",
         [&] {
             auto b = infoFrame(v1, false, 0, 0);
             audiotest::append(b, audiotest::makeMp3(v1));
             return b;
         },
         v1Seconds},
    });
}

TEST(AudioLengthScanner, Mp3WithoutWholeFramesIsRefused)
{
    expectScans({
        {"text",
         [] {
             const std::string t = "not a sound at all";
             return std::vector<unsigned char>(t.begin(), t.end());
         },
         kUnknown},
        {"a header alone",
         [] {
             auto b = audiotest::makeMp3Frame(Mp3Layout(), false);
             b.resize(4);
             return b;
         },
         kUnknown},
        {"the only frame cut off",
         [] {
             auto b = audiotest::makeMp3Frame(Mp3Layout(), false);
             // The whole frame would be 417 bytes.
             b.resize(200);
             return b;
         },
         kUnknown},
        {"ID3v2 tag claiming more than the file",
         [] {
             auto b = audiotest::makeId3v2(5000, false);
             b.resize(100);
             return b;
         },
         kUnknown},
        {"ID3v2 tag and nothing after it", [] { return audiotest::makeId3v2(64, false); },
         kUnknown},
        {"layer II frames",
         [] {
             Mp3Layout s;
             s.layerBits = 2;
             return audiotest::makeMp3(s);
         },
         kUnknown},
        {"free-format bitrate",
         [] {
             Mp3Layout s;
             // makeMp3Frame falls back to 128 kbps for the length, so the frames stay evenly
             // spaced and just the header's bitrate index is unusable.
             s.bitrateIndex = 0;
             return audiotest::makeMp3(s);
         },
         kUnknown},
        {"reserved sample rate",
         [] {
             const Mp3Layout s;
             auto b = audiotest::makeMp3(s);
             // Without padding the frames are equally long, so the division is exact: 4170 / 10 =
             // 417.
             const size_t frameBytes = b.size() / static_cast<size_t>(s.frames);
             // Sets both rate bits, giving index 3, in each header; patching the first alone would
             // leave nine good frames to find. Mp3Layout cannot ask for this, as its rate table
             // has three columns.
             for (size_t at = 0; at < b.size(); at += frameBytes)
                 b[at + 2] |= 0x0C;
             return b;
         },
         kUnknown},
    });
}

TEST(AudioLengthScanner, LameEncodedFileKeepsItsSourceLength)
{
    if (!audiotest::hasLame()) GTEST_SKIP() << "the lame encoder is not installed";
    audiotest::TempFolder folder("scan");
    const std::string wav = folder.file("tone.wav");
    const std::string mp3 = folder.file("tone.mp3");
    ASSERT_TRUE(audiotest::writeFile(wav, audiotest::makeWav(WavLayout())));
    ASSERT_TRUE(audiotest::encodeMp3(wav, mp3));

    std::ifstream file(mp3, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    // Allows one sample of error on the default half-second WAV.
    EXPECT_NEAR(scan(bytes), 0.5, 1.0 / 44100);
}

// LAME writes the Info tag of a stream with CRCs where it would be without them; missing it
// counts the tag frame and the encoder's delay and padding as sound.
TEST(AudioLengthScanner, LameFilesWithAndWithoutCrcKeepTheirSourceLength)
{
    if (!audiotest::hasLame()) GTEST_SKIP() << "the lame encoder is not installed";
    audiotest::TempFolder folder("scan-crc");
    struct Case {
        const char* name;
        uint32_t sampleRate;
        uint16_t channels;
        const char* options;
    };
    const Case cases[] = {
        {"48 kHz mono", 48000, 1, ""},
        {"48 kHz mono with CRC", 48000, 1, "-p"},
        {"44.1 kHz stereo with CRC", 44100, 2, "-p"},
        {"32 kHz stereo with CRC", 32000, 2, "-p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavLayout layout;
        layout.sampleRate = c.sampleRate;
        layout.channels = c.channels;
        layout.frames = c.sampleRate; // one second
        const std::string wav = folder.file("tone.wav");
        const std::string mp3 = folder.file("tone.mp3");
        ASSERT_TRUE(audiotest::writeFile(wav, audiotest::makeWav(layout)));
        // The file names are shared by the cases, so a failed encode must end the test here rather
        // than let an earlier case's MP3 be scanned.
        ASSERT_TRUE(audiotest::encodeMp3(wav, mp3, c.options));
        // One sample of tolerance is far below what a missed tag would add: at 48 kHz the tag
        // frame alone is 1152 / 48000 = 0.024 s.
        EXPECT_NEAR(scan(audiotest::readFile(mp3)), 1.0, 1.0 / c.sampleRate);
    }
}

} // namespace
