#pragma once

namespace engine {

class AudioClip;

// What the audio engine asks of the thing that makes sounds audible (or pretends to).
//
// The engine keeps every sound's id, state, volume and position itself and tells the back
// end about each change; a voice is addressed by the sound's audio id. Main thread only.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts the sound system; false when this back end cannot run here.
    [[nodiscard]] virtual bool open() = 0;
    virtual void close() = 0;
    // Whether the clips handed to startVoice must keep their samples.
    [[nodiscard]] virtual bool needsSamples() const = 0;

    // Volumes are the effective ones, 0..1.
    [[nodiscard]] virtual bool startVoice(int id, const AudioClip& clip, bool loop,
                                          float volume) = 0;
    virtual void stopVoice(int id) = 0;
    virtual void pauseVoice(int id) = 0;
    virtual void resumeVoice(int id) = 0;
    virtual void setVoiceVolume(int id, float volume) = 0;
    // A looping sound's time has wrapped: a voice that fell silent (it was started without
    // looping, and looping was switched on later) starts again from the beginning.
    virtual void continueLoop(int id, const AudioClip& clip, float volume) = 0;
    // True when the voice has fallen silent by itself, having played to its end.
    [[nodiscard]] virtual bool hasVoiceEnded(int id) const = 0;
};

} // namespace engine
