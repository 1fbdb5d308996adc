#pragma once

#include <cstddef>

namespace engine {

// Reads the length of a WAV or MP3 file from its headers alone, without decoding a sample.
// The audio engine uses it when the sound system cannot start, so that sounds still end on
// time. Pure functions of the bytes: safe on any thread.
//
//   WAV   the "fmt " and "data" chunks of a RIFF/WAVE file: data bytes / (rate x frame
//         bytes); a "fact" sample count for compressed formats; a data chunk that claims
//         more bytes than the file holds counts only the bytes present.
//   MP3   MPEG-1, -2 and -2.5 layer III frames after any ID3v2 tags: whole frames x samples
//         per frame / sample rate. Counting stops at the first byte that does not start a
//         frame of the same stream (an ID3v1 tag, junk) and leaves out a cut-off last frame.
//         A Xing/Info first frame is not sound; its LAME extension's encoder delay and
//         padding are taken off, as decoders do. With CRCs, the tag is looked for after the
//         checksum and where LAME writes it, as if there were none.
class AudioLengthScanner {
public:
    static constexpr double kUnknownDuration = -1.0;

    // Seconds of sound, or kUnknownDuration when the bytes are neither form. A RIFF header
    // selects the WAV reading, anything else the MP3 one.
    [[nodiscard]] static double scanDuration(const unsigned char* data, size_t size);
    [[nodiscard]] static double scanWavDuration(const unsigned char* data, size_t size);
    [[nodiscard]] static double scanMp3Duration(const unsigned char* data, size_t size);
};

} // namespace engine
