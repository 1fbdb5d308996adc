#pragma once

#include "engine/audio/AudioBackend.h"

namespace engine {

// The silent back end of tests and headless play. It opens the mixer on SDL's dummy driver
// only to decode files (their lengths make states and ends true); voices make no sound, and
// the engine's clock alone decides when they end. Opens even without SDL audio: the engine
// then reads lengths from the file headers.
class VirtualAudioBackend : public AudioBackend {
public:
    [[nodiscard]] bool open() override;
    void close() override;
    [[nodiscard]] bool needsSamples() const override { return false; }

    [[nodiscard]] bool startVoice(int id, const AudioClip& clip, bool loop, float volume) override;
    void stopVoice(int) override {}
    void pauseVoice(int) override {}
    void resumeVoice(int) override {}
    void setVoiceVolume(int, float) override {}
    void continueLoop(int, const AudioClip&, float) override {}
    [[nodiscard]] bool hasVoiceEnded(int) const override { return false; }
};

} // namespace engine
