#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Short, real sound files: a tone with a soft start and end, as a WAV file written directly,
// or as MP3 through Debian's `lame` encoder (run as separate processes, several at once).
class SoundMaker {
public:
    static constexpr int kSampleRate = 22050;

    // One MP3 to encode from a WAV file.
    struct Encoding {
        std::string wavPath;
        std::string mp3Path;
    };

    // A mono 16-bit PCM WAV file's bytes: `seconds` of a tone at `frequency` Hz.
    [[nodiscard]] static std::vector<uint8_t> makeWav(double seconds, double frequency);
    // The length and pitch a sound of this path gets: 0.2 .. 1 s and 220 .. 880 Hz, the same on
    // every run.
    static void toneFor(const std::string& path, double& seconds, double& frequency);
    // Runs `lame` on each entry, at most `jobs` at once; false (with the failures listed in
    // `error`) when the encoder is missing or any file fails.
    [[nodiscard]] static bool encodeMp3(const std::vector<Encoding>& work, int jobs,
                                        std::string& error);
};
