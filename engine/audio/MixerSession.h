#pragma once

#include <cstdint>

namespace engine {

// The SDL audio subsystem and the SDL2_mixer device, opened once for the audio engine.
//
// The virtual back end opens it on SDL's "dummy" driver, which needs no sound card and only
// serves to decode files (the mixer decodes into the device's format); the device back end
// opens the real driver. Main thread only.
class MixerSession {
public:
    // Starts SDL audio (on the dummy driver when asked) and opens the mixer: 44.1 kHz,
    // 16-bit stereo, or what the driver grants. True when open; false with one log line.
    [[nodiscard]] static bool open(bool dummyDriver);
    // Halts every channel, closes the mixer and stops SDL audio. Nothing when not open.
    static void close();
    [[nodiscard]] static bool isOpen();

    // Seconds of sound in `bytes` of samples in the device's format; 0 when not open.
    [[nodiscard]] static double bytesToSeconds(uint32_t bytes);

    // Tests: makes open() fail as if SDL audio could not start (no log line).
    static void setUnavailableForTests(bool unavailable);
};

} // namespace engine
