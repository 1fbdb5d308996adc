#pragma once

#include "engine/audio/AudioBackend.h"

#include <unordered_map>
#include <vector>

namespace engine {

// Plays sounds through SDL2_mixer channels on the real sound device (play in a window).
//
// Each voice owns one mixer channel from its start until it is stopped. The back end picks
// the channel itself among those no voice owns, so a channel freed by a sound that ended is
// never taken by a new sound before the engine has noticed the end (which would let a stop
// of the old id silence the new sound). The channel count grows when all are owned.
class DeviceAudioBackend : public AudioBackend {
public:
    [[nodiscard]] bool open() override;
    void close() override;
    [[nodiscard]] bool needsSamples() const override { return true; }

    [[nodiscard]] bool startVoice(int id, const AudioClip& clip, bool loop, float volume) override;
    void stopVoice(int id) override;
    void pauseVoice(int id) override;
    void resumeVoice(int id) override;
    void setVoiceVolume(int id, float volume) override;
    void continueLoop(int id, const AudioClip& clip, float volume) override;
    [[nodiscard]] bool hasVoiceEnded(int id) const override;

private:
    int findFreeChannel();
    int channelOf(int id) const; // -1 when the id has no channel

    std::unordered_map<int, int> m_channelOfVoice; // audio id -> mixer channel
    std::vector<bool> m_channelOwned;              // by channel number
};

} // namespace engine
