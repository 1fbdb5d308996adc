#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

constexpr int kInvalidAudioId = -1;

// The state of an audio id. A sound that has ended or been stopped is forgotten: its id
// then reads Error like an id that never existed.
enum class AudioState { Error, Initializing, Playing, Paused };

// Virtual: silent, for tests and headless play (the default). Device: the sound card.
enum class AudioBackendKind { Virtual, Device };

// Plays sound files (WAV, MP3) by path and keeps each sound's id, state, volume and time.
//
// Every sound gets a new id. Its own volume (0..1) is what the caller asked for; what is
// heard, the effective volume, is the own volume times the global volume factor at the
// moments the factor is applied:
//   play(path, loop, v)                 effective = v x factor
//   setGlobalVolumeFactorAndApply(f, x) factor = f; every sound but x: effective = own x f
//   setGlobalVolumeFactor(f)            factor = f; playing sounds keep what they have
//   setVolume(id, v)                    own = v, effective = v (the caller's word stands)
// So under a factor of 0 a new sound starts silent, and a sound the caller exempted (the
// music) keeps its volume.
//
// Time comes from the Clock: update(), once a frame, moves every playing sound on by the
// time since its last update; a non-looping sound that reaches its length ends there (its
// finish callback runs, its id is forgotten), a looping one wraps; paused time does not
// count. Files are decoded at once, on the calling thread, so a sound starts Playing.
//
// Everything here is static and belongs to the main thread.
class AudioEngine {
public:
    // Runs on the main thread, from update(), when a non-looping sound plays to its end
    // (not when it is stopped). The id is already forgotten when it runs.
    using FinishCallback = std::function<void(int id, const std::string& path)>;

    static constexpr float kTimeUnknown = -1.0f;

    // Chooses the back end; takes effect at the first play or preload. Refused (false, one
    // log line) while another back end is open: end() closes it. A device that cannot open
    // falls back to the virtual back end.
    static bool setBackend(AudioBackendKind kind);
    // The back end in use once open, the chosen one before.
    [[nodiscard]] static AudioBackendKind getBackend();

    // Starts a sound: the path resolves through the file utilities; the volume is clamped
    // to 0..1. kInvalidAudioId, with one log line, when the file is missing or cannot be
    // decoded.
    static int play(const std::string& path, bool loop = false, float volume = 1.0f);
    static void stop(int id);
    static void pause(int id);
    static void resume(int id);
    static void stopAll();
    static void pauseAll();
    static void resumeAll();
    static void stopAllExcept(int id);
    static void stopAllExcept(const std::vector<int>& ids);
    static void pauseAllExcept(int id);
    static void resumeAllExcept(int id);

    [[nodiscard]] static AudioState getState(int id);
    // The sound's own volume; 0 for an unknown id.
    [[nodiscard]] static float getVolume(int id);
    static void setVolume(int id, float volume);
    // What the sound is heard at (own volume times the factor last applied to it); 0 for
    // an unknown id.
    [[nodiscard]] static float getEffectiveVolume(int id);
    static void setLoop(int id, bool loop);
    [[nodiscard]] static bool isLoop(int id);
    // Seconds; kTimeUnknown for an unknown id.
    [[nodiscard]] static float getDuration(int id);
    // Seconds into the sound (within the current round of a looping one); 0 for an unknown id.
    [[nodiscard]] static float getCurrentTime(int id);
    // The path the sound was played with; "" for an unknown id.
    [[nodiscard]] static std::string getPath(int id);
    // Every known id, ascending.
    [[nodiscard]] static std::vector<int> getAudioIds();
    static void setFinishCallback(int id, FinishCallback callback);

    // The factor is clamped to 0..1.
    static void setGlobalVolumeFactorAndApply(float factor, int exceptId);
    static void setGlobalVolumeFactor(float factor);
    [[nodiscard]] static float getGlobalVolumeFactor();

    // Decodes the file into the cache. False, with one log line, when it is missing or
    // cannot be decoded.
    static bool preload(const std::string& path);
    // Drops the cached copy; sounds playing the file go on to their end.
    static void uncache(const std::string& path);
    static void uncacheAll();
    [[nodiscard]] static bool isCached(const std::string& path);

    // Moves sounds on by the Clock; call once a frame on the main thread.
    static void update();

    // Stops every sound without callbacks, empties the cache and closes the back end. The
    // next play opens it again; the factor and the chosen back end stay.
    static void end();
    // Tests: end(), then the factor 1, the virtual back end and ids from 0 again.
    static void reset();
};

} // namespace engine
