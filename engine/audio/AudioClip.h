#pragma once

#include <memory>
#include <string>

struct Mix_Chunk;

namespace engine {

// One sound file, decoded: its length and, when a back end plays it, its samples.
//
// The audio engine caches clips by full path and each sound holds a shared reference to
// its clip, so dropping a file from the cache never cuts off a sound that is playing it.
class AudioClip {
public:
    // Decodes the file at `fullPath`: through SDL2_mixer when the mixer is open (the
    // samples are kept only when `keepSamples`), otherwise by reading the WAV or MP3
    // headers. Null when the file cannot be read or decoded; `error` then says why. Through
    // the mixer the length is the one the file's decoder counts at the file's own rate,
    // not that of the samples converted to the device's rate.
    [[nodiscard]] static std::shared_ptr<AudioClip> decode(const std::string& fullPath,
                                                           bool keepSamples, std::string& error);

    AudioClip(std::string fullPath, double durationSec, Mix_Chunk* chunk); // owns chunk
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    [[nodiscard]] const std::string& getFullPath() const { return m_fullPath; }
    [[nodiscard]] double getDuration() const { return m_durationSec; } // seconds
    [[nodiscard]] Mix_Chunk* getChunk() const { return m_chunk; }      // null without samples

private:
    std::string m_fullPath;
    double m_durationSec = 0.0;
    Mix_Chunk* m_chunk = nullptr; // owned; freed with the clip
};

} // namespace engine
