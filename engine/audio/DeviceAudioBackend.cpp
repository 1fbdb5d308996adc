/*
 * Maps the engine's voice ids onto SDL2_mixer channels. startVoice takes a channel no voice owns,
 * plays the clip's chunk on it and records the pair in m_channelOwned and m_channelOfVoice; the
 * other per-voice calls find the channel again through channelOf and do nothing for an unknown id.
 * A sound that plays to its end keeps its channel until stopVoice, so the caller has to stop a
 * voice after hasVoiceEnded reports it.
 */
#include "engine/audio/DeviceAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/MixerSession.h"
#include "engine/base/Log.h"

#include <SDL_mixer.h>

#include <cmath>
#include <string>

namespace engine {

namespace {

constexpr int kInitialChannels = 32;

int toMixerVolume(float volume)
{
    // The negated test also catches NaN, which fails every comparison and so becomes silence.
    if (!(volume > 0.0f)) return 0;
    if (volume >= 1.0f) return MIX_MAX_VOLUME;
    // Rounds to the nearest mixer step: with a maximum of 128, 0.5 gives 64.
    return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME));
}

} // namespace

// -------------------------------------------------------------------------------------------
bool DeviceAudioBackend::open()
{
    if (!MixerSession::open(false)) return false;
    const int channels = Mix_AllocateChannels(kInitialChannels);
    // Sized by what the mixer granted, not by the request, so that each index is a real channel
    // number.
    m_channelOwned.assign(static_cast<size_t>(channels > 0 ? channels : 0), false);
    m_channelOfVoice.clear();
    return true;
}

void DeviceAudioBackend::close()
{
    // No voice is halted one by one here, because MixerSession::close halts all channels.
    m_channelOfVoice.clear();
    m_channelOwned.clear();
    MixerSession::close();
}

// -------------------------------------------------------------------------------------------
bool DeviceAudioBackend::startVoice(int id, const AudioClip& clip, bool loop, float volume)
{
    if (!clip.getChunk()) {
        logDebug("DeviceAudioBackend::startVoice", "no samples for " + clip.getFullPath());
        return false;
    }
    const int channel = findFreeChannel();
    if (channel < 0) {
        logDebug("DeviceAudioBackend::startVoice",
                 "no free mixer channel for " + clip.getFullPath());
        return false;
    }
    // A mixer channel keeps the volume of its last sound, so the new one is set before the first
    // sample plays.
    Mix_Volume(channel, toMixerVolume(volume));
    if (Mix_PlayChannel(channel, clip.getChunk(), loop ? -1 : 0) < 0) {
        logDebug("DeviceAudioBackend::startVoice", std::string("cannot play: ") + Mix_GetError());
        return false;
    }
    // Ownership is recorded after the play call succeeds, so a failed start leaves the channel
    // free.
    m_channelOwned[static_cast<size_t>(channel)] = true;
    m_channelOfVoice[id] = channel;
    return true;
}

void DeviceAudioBackend::stopVoice(int id)
{
    const int channel = channelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    m_channelOwned[static_cast<size_t>(channel)] = false;
    m_channelOfVoice.erase(id);
}

void DeviceAudioBackend::pauseVoice(int id)
{
    const int channel = channelOf(id);
    if (channel >= 0) Mix_Pause(channel);
}

void DeviceAudioBackend::resumeVoice(int id)
{
    const int channel = channelOf(id);
    if (channel >= 0) Mix_Resume(channel);
}

void DeviceAudioBackend::setVoiceVolume(int id, float volume)
{
    const int channel = channelOf(id);
    if (channel >= 0) Mix_Volume(channel, toMixerVolume(volume));
}

// -------------------------------------------------------------------------------------------
void DeviceAudioBackend::continueLoop(int id, const AudioClip& clip, float volume)
{
    const int channel = channelOf(id);
    // A paused loop still counts as playing and is left alone; the restart is for a channel that
    // has stopped.
    if (channel < 0 || !clip.getChunk() || Mix_Playing(channel) != 0) return;
    Mix_Volume(channel, toMixerVolume(volume));
    if (Mix_PlayChannel(channel, clip.getChunk(), -1) < 0)
        logDebug("DeviceAudioBackend::continueLoop", std::string("cannot play: ") + Mix_GetError());
}

bool DeviceAudioBackend::hasVoiceEnded(int id) const
{
    // A paused channel still counts as playing for the mixer.
    const int channel = channelOf(id);
    return channel >= 0 && Mix_Playing(channel) == 0;
}

// -------------------------------------------------------------------------------------------
int DeviceAudioBackend::findFreeChannel()
{
    for (size_t channel = 0; channel < m_channelOwned.size(); ++channel) {
        if (!m_channelOwned[channel]) return static_cast<int>(channel);
    }
    // The + 1 lets the count grow from zero: 32 channels become 65, and 0 become 1.
    const int wanted = static_cast<int>(m_channelOwned.size()) * 2 + 1;
    const int granted = Mix_AllocateChannels(wanted);
    if (granted <= static_cast<int>(m_channelOwned.size())) return -1;
    // Channels are numbered from 0, so the old count is the first new channel. It stays unowned
    // until startVoice marks it.
    const int first = static_cast<int>(m_channelOwned.size());
    m_channelOwned.resize(static_cast<size_t>(granted), false);
    return first;
}

int DeviceAudioBackend::channelOf(int id) const
{
    const auto found = m_channelOfVoice.find(id);
    return found == m_channelOfVoice.end() ? -1 : found->second;
}

} // namespace engine
