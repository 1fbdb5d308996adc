#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioLengthScanner.h"
#include "engine/audio/MixerSession.h"
#include "engine/platform/FileUtils.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <utility>
#include <vector>

namespace engine {

namespace {

// The length the file's decoder counts at the file's own sample rate; 0 when it cannot say.
double decodedDuration(const std::vector<unsigned char>& bytes)
{
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source) return 0.0;
    Mix_Music* music = Mix_LoadMUS_RW(source, 0);
    const double seconds = music ? Mix_MusicDuration(music) : 0.0;
    if (music) Mix_FreeMusic(music);
    SDL_RWclose(source);
    return seconds;
}

} // namespace

// -------------------------------------------------------------------------------------------
std::shared_ptr<AudioClip> AudioClip::decode(const std::string& fullPath, bool keepSamples,
                                             std::string& error)
{
    std::vector<unsigned char> bytes;
    if (!FileUtils::getInstance()->readData(fullPath, bytes)) {
        error = "cannot read";
        return nullptr;
    }

    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "too large";
        return nullptr;
    }

    // Without the mixer only the headers tell the length.
    if (!MixerSession::isOpen()) {
        const double seconds = AudioLengthScanner::scanDuration(bytes.data(), bytes.size());
        if (seconds < 0.0) {
            error = "neither a WAV nor an MP3 file";
            return nullptr;
        }
        return std::make_shared<AudioClip>(fullPath, seconds, nullptr);
    }

    // The mixer is asked not to close the source: some of its failure paths forget to.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 0) : nullptr;
    if (source) SDL_RWclose(source);
    if (!chunk) {
        error = std::string("cannot decode: ") + Mix_GetError();
        return nullptr;
    }
    // The chunk holds the samples converted to the device's rate, a few milliseconds off
    // the file's own length at other rates; the decoder's own count is exact.
    double seconds = decodedDuration(bytes);
    if (seconds <= 0.0) seconds = MixerSession::bytesToSeconds(chunk->alen);
    if (!keepSamples) {
        Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    return std::make_shared<AudioClip>(fullPath, seconds, chunk);
}

// -------------------------------------------------------------------------------------------
AudioClip::AudioClip(std::string fullPath, double durationSec, Mix_Chunk* chunk)
    : m_fullPath(std::move(fullPath)), m_durationSec(durationSec), m_chunk(chunk)
{}

AudioClip::~AudioClip()
{
    // Freeing a chunk also halts any channel still playing it.
    if (m_chunk) Mix_FreeChunk(m_chunk);
}

} // namespace engine
