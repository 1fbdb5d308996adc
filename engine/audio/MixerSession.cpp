/*
 * Starts and stops SDL audio and SDL2_mixer as one unit. Opening goes from the subsystem to the
 * decoders to the device, and closing undoes it in reverse. File-level state keeps whether the
 * session is open and the byte rate that bytesToSeconds() divides by.
 */
#include "engine/audio/MixerSession.h"

#include "engine/base/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

namespace engine {

namespace {

constexpr int kRequestedFrequency = 44100;
constexpr int kRequestedChannels = 2;
constexpr int kChunkFrames = 1024;

bool s_isOpen = false;
bool s_isUnavailableForTests = false;
int s_bytesPerSecond = 0; // of the opened device's format

} // namespace

// -------------------------------------------------------------------------------------------
bool MixerSession::open(bool dummyDriver)
{
    // Opens are not counted: a session already open is kept whatever driver is asked for now, and
    // one close() ends it.
    if (s_isOpen) return true;
    if (s_isUnavailableForTests) return false;

    // The hint picks the driver for this one start only; the environment is left alone.
    if (dummyDriver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const int started = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (dummyDriver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (started != 0) {
        logDebug("MixerSession::open", std::string("SDL audio cannot start: ") + SDL_GetError());
        return false;
    }

    // Only a missing MP3 decoder is logged, and opening goes on without it.
    if ((Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC) & MIX_INIT_MP3) == 0)
        logDebug("MixerSession::open", std::string("no MP3 decoder: ") + Mix_GetError());

    if (Mix_OpenAudio(kRequestedFrequency, AUDIO_S16SYS, kRequestedChannels, kChunkFrames) != 0) {
        logDebug("MixerSession::open", std::string("the mixer cannot open: ") + Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The driver may grant another format than requested, so the rate comes from the device: 44100
    // Hz x 2 channels x 2 bytes gives 176400 bytes per second.
    Mix_QuerySpec(&frequency, &format, &channels);
    s_bytesPerSecond = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    s_isOpen = true;
    return true;
}

// -------------------------------------------------------------------------------------------
void MixerSession::close()
{
    if (!s_isOpen) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_isOpen = false;
    s_bytesPerSecond = 0;
}

bool MixerSession::isOpen()
{
    return s_isOpen;
}

// -------------------------------------------------------------------------------------------
double MixerSession::bytesToSeconds(uint32_t bytes)
{
    if (!s_isOpen || s_bytesPerSecond <= 0) return 0.0;
    // At 176400 bytes per second, 352800 bytes last 2.0 seconds.
    return static_cast<double>(bytes) / s_bytesPerSecond;
}

void MixerSession::setUnavailableForTests(bool unavailable)
{
    s_isUnavailableForTests = unavailable;
}

} // namespace engine
