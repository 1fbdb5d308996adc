/*
 * Keeps the record of each live sound in one shared state and mirrors changes to a back end that
 * makes them audible. Playing resolves the path to a cached clip, opening the back end on the way
 * if a file must be decoded, then starts a voice and stores the sound under a fresh id. Position
 * is computed from the Clock, not asked of the back end, so silent and audible play follow the
 * same timing. The frame update moves sounds on, wraps or ends them, and runs finish callbacks
 * last.
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/DeviceAudioBackend.h"
#include "engine/audio/VirtualAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

// One sound from play() until it ends or is stopped.
struct Sound {
    std::shared_ptr<AudioClip> clip; // shared with the cache
    std::string path;                // as given to play()
    AudioState state = AudioState::Playing;
    bool isLooping = false;
    float volume = 1.0f;          // own, 0..1
    float effectiveVolume = 1.0f; // heard, 0..1
    // The position is baseSec + playedMs: whole Clock milliseconds added to the point of the
    // last wrap, so "played exactly as long as the file" compares without rounding.
    double baseSec = 0.0;
    // Goes back to 0 at each wrap, when the remainder moves into baseSec.
    int64_t playedMs = 0;
    int64_t lastTickMs = 0; // Clock time the position was last brought up to
    AudioEngine::FinishCallback onFinish;

    // With baseSec 0.25 and playedMs 1500 the position is 1.75 seconds.
    double position() const { return baseSec + static_cast<double>(playedMs) / 1000.0; }
};

struct EngineState {
    AudioBackendKind chosenKind = AudioBackendKind::Virtual;
    // Differs from chosenKind once a device has failed to open: this then says Virtual while
    // chosenKind still holds Device, so the first opening after end() tries the device again.
    AudioBackendKind openKind = AudioBackendKind::Virtual;
    std::unique_ptr<AudioBackend> backend;                             // null until opened
    // Erasing or adding one sound leaves iterators and references to the others valid, which the
    // loops below and findSound() rely on.
    std::map<int, Sound> sounds;                                       // by id, ascending
    std::unordered_map<std::string, std::shared_ptr<AudioClip>> cache; // by full path
    float globalFactor = 1.0f;
    int nextId = 0;
};

EngineState& state()
{
    static EngineState s_state;
    return s_state;
}

float clampUnit(float value)
{
    if (!(value > 0.0f)) return 0.0f; // NaN too
    return value < 1.0f ? value : 1.0f;
}

// The pointer stays good until that sound is erased; adding other sounds does not move it.
Sound* findSound(int id)
{
    auto& sounds = state().sounds;
    const auto found = sounds.find(id);
    return found == sounds.end() ? nullptr : &found->second;
}

// Opens the chosen back end at the first use; a device that fails gives way to the virtual one.
AudioBackend& openBackend()
{
    EngineState& s = state();
    if (s.backend) return *s.backend;
    if (s.chosenKind == AudioBackendKind::Device) {
        auto device = std::make_unique<DeviceAudioBackend>();
        if (device->open()) {
            s.backend = std::move(device);
            s.openKind = AudioBackendKind::Device;
            return *s.backend;
        }
        logDebug("AudioEngine::open", "no sound device; sounds play silently");
    }
    auto silent = std::make_unique<VirtualAudioBackend>();
    (void)silent->open(); // always usable, with or without the mixer
    s.backend = std::move(silent);
    s.openKind = AudioBackendKind::Virtual;
    return *s.backend;
}

// The cached clip of a file, decoding it on first use. Null, with one log line naming the
// operation and the path, when the file is missing or cannot be decoded.
std::shared_ptr<AudioClip> clipFor(const std::string& path, const char* operation)
{
    if (path.empty()) {
        logDebug(operation, "empty path");
        return nullptr;
    }
    // The full path is the cache key, so different spellings that resolve to the same file share
    // one clip.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        logDebug(operation, "missing file " + path);
        return nullptr;
    }
    EngineState& s = state();
    const auto cached = s.cache.find(fullPath);
    if (cached != s.cache.end()) return cached->second;

    // The back end has to be open before decoding: it decides whether samples are kept, and
    // decode() itself checks whether the mixer is open.
    AudioBackend& backend = openBackend();
    std::string error;
    std::shared_ptr<AudioClip> clip = AudioClip::decode(fullPath, backend.needsSamples(), error);
    // Failures are not cached, so a later call tries the file again.
    if (!clip) {
        logDebug(operation, error + " " + path);
        return nullptr;
    }
    s.cache.emplace(fullPath, clip);
    return clip;
}

int allocateId()
{
    // Ids are not reused while a sound holds them, even after the counter wraps.
    EngineState& s = state();
    while (true) {
        const int id = s.nextId;
        // Ids run from 0 to INT_MAX and then from 0 again, so kInvalidAudioId is never handed out.
        // If 0 and 1 are still held after the wrap, the loop passes over them and returns 2.
        s.nextId = id == INT_MAX ? 0 : id + 1;
        if (s.sounds.count(id) == 0) return id;
    }
}

// Brings a playing sound's position up to the Clock. Time that runs backwards is skipped.
void advanceToNow(Sound& sound, int64_t nowMs)
{
    if (sound.state != AudioState::Playing) return;
    if (nowMs > sound.lastTickMs) sound.playedMs += nowMs - sound.lastTickMs;
    // Set even when the Clock went back, so counting goes on from the new time: after 5000, a
    // reading of 4000 adds nothing and 4016 then adds 16 ms.
    sound.lastTickMs = nowMs;
}

void setEffectiveVolume(int id, Sound& sound, float volume)
{
    sound.effectiveVolume = volume;
    if (state().backend) state().backend->setVoiceVolume(id, volume);
}

void stopSound(std::map<int, Sound>::iterator it)
{
    EngineState& s = state();
    // The voice stops before the erase, which may drop the last reference to the clip it is
    // playing.
    if (s.backend) s.backend->stopVoice(it->first);
    s.sounds.erase(it);
}

void pauseSound(int id, Sound& sound)
{
    if (sound.state != AudioState::Playing) return;
    // Must come before the state changes, because advanceToNow() ignores a sound that is not
    // Playing and the time since the last update would be lost.
    advanceToNow(sound, Clock::nowMilliseconds());
    sound.state = AudioState::Paused;
    if (state().backend) state().backend->pauseVoice(id);
}

void resumeSound(int id, Sound& sound)
{
    if (sound.state != AudioState::Paused) return;
    sound.state = AudioState::Playing;
    // Leaves the pause out of the position: paused at 2000 and resumed at 9000, an update at 9016
    // adds 16 ms, not 7016.
    sound.lastTickMs = Clock::nowMilliseconds();
    if (state().backend) state().backend->resumeVoice(id);
}

// Stops every sound whose id `keep` refuses.
template <typename Keep> void stopAllBut(Keep keep)
{
    auto& sounds = state().sounds;
    for (auto it = sounds.begin(); it != sounds.end();) {
        // Taken before stopSound(), whose erase invalidates it.
        auto next = std::next(it);
        if (!keep(it->first)) stopSound(it);
        it = next;
    }
}

} // namespace

// -------------------------------------------------------------------------------------------
// Back end
bool AudioEngine::setBackend(AudioBackendKind kind)
{
    EngineState& s = state();
    if (s.backend && kind != s.chosenKind) {
        logDebug("AudioEngine::setBackend", "a back end is open; end() first",
                 static_cast<int>(kind));
        return false;
    }
    s.chosenKind = kind;
    return true;
}

AudioBackendKind AudioEngine::getBackend()
{
    const EngineState& s = state();
    return s.backend ? s.openKind : s.chosenKind;
}

// -------------------------------------------------------------------------------------------
// Playing
int AudioEngine::play(const std::string& path, bool loop, float volume)
{
    std::shared_ptr<AudioClip> clip = clipFor(path, "AudioEngine::play");
    if (!clip) return kInvalidAudioId;

    EngineState& s = state();
    Sound sound;
    sound.clip = clip;
    sound.path = path;
    sound.isLooping = loop;
    sound.volume = clampUnit(volume);
    // An own volume of 0.8 under a factor of 0.5 starts at 0.4.
    sound.effectiveVolume = sound.volume * s.globalFactor;
    sound.lastTickMs = Clock::nowMilliseconds();

    const int id = allocateId();
    // The sound is recorded only after its voice has started, so a failed start leaves nothing to
    // clean up; its id number is simply used up.
    if (!openBackend().startVoice(id, *clip, loop, sound.effectiveVolume)) {
        logDebug("AudioEngine::play", "cannot start " + path);
        return kInvalidAudioId;
    }
    s.sounds.emplace(id, std::move(sound));
    return id;
}

void AudioEngine::stop(int id)
{
    auto& sounds = state().sounds;
    const auto found = sounds.find(id);
    if (found != sounds.end()) stopSound(found);
}

void AudioEngine::pause(int id)
{
    if (Sound* sound = findSound(id)) pauseSound(id, *sound);
}

void AudioEngine::resume(int id)
{
    if (Sound* sound = findSound(id)) resumeSound(id, *sound);
}

void AudioEngine::stopAll()
{
    stopAllBut([](int) { return false; });
}

void AudioEngine::pauseAll()
{
    // No sound ever has kInvalidAudioId, so nothing is exempt.
    pauseAllExcept(kInvalidAudioId);
}

void AudioEngine::resumeAll()
{
    resumeAllExcept(kInvalidAudioId);
}

void AudioEngine::stopAllExcept(int id)
{
    // An id that is not known protects nothing, and every sound stops.
    stopAllBut([id](int each) { return each == id; });
}

void AudioEngine::stopAllExcept(const std::vector<int>& ids)
{
    stopAllBut([&ids](int each) { return std::find(ids.begin(), ids.end(), each) != ids.end(); });
}

void AudioEngine::pauseAllExcept(int id)
{
    for (auto& [each, sound] : state().sounds) {
        if (each != id) pauseSound(each, sound);
    }
}

void AudioEngine::resumeAllExcept(int id)
{
    for (auto& [each, sound] : state().sounds) {
        if (each != id) resumeSound(each, sound);
    }
}

// -------------------------------------------------------------------------------------------
// One sound's properties
AudioState AudioEngine::getState(int id)
{
    const Sound* sound = findSound(id);
    return sound ? sound->state : AudioState::Error;
}

float AudioEngine::getVolume(int id)
{
    const Sound* sound = findSound(id);
    return sound ? sound->volume : 0.0f;
}

void AudioEngine::setVolume(int id, float volume)
{
    Sound* sound = findSound(id);
    if (!sound) return;
    sound->volume = clampUnit(volume);
    // The global factor is left out here until it is next applied: under a factor of 0.5, setting
    // 0.8 is heard at 0.8, and setGlobalVolumeFactorAndApply(0.5) later brings it to 0.4.
    setEffectiveVolume(id, *sound, sound->volume);
}

float AudioEngine::getEffectiveVolume(int id)
{
    const Sound* sound = findSound(id);
    return sound ? sound->effectiveVolume : 0.0f;
}

void AudioEngine::setLoop(int id, bool loop)
{
    Sound* sound = findSound(id);
    if (!sound) return;
    // The time played so far belongs to the old setting.
    advanceToNow(*sound, Clock::nowMilliseconds());
    // The back end is not told. After switching on, update() calls continueLoop() at the next
    // wrap; after switching off, update() stops the voice once the position reaches the length.
    sound->isLooping = loop;
}

bool AudioEngine::isLoop(int id)
{
    const Sound* sound = findSound(id);
    return sound && sound->isLooping;
}

float AudioEngine::getDuration(int id)
{
    const Sound* sound = findSound(id);
    return sound ? static_cast<float>(sound->clip->getDuration()) : kTimeUnknown;
}

float AudioEngine::getCurrentTime(int id)
{
    Sound* sound = findSound(id);
    if (!sound) return 0.0f;
    // Moving the position here does not count time twice, since lastTickMs moves with it and
    // update() adds only what follows.
    advanceToNow(*sound, Clock::nowMilliseconds());
    // Between the Clock passing the end and the next update(), the time stays in range.
    const double duration = sound->clip->getDuration();
    double position = sound->position();
    // For a 2 second clip at 2.3, a looping sound reads 0.3 and any other reads 2. The stored
    // position is left alone, so the wrap and its continueLoop() still happen in update().
    if (position > duration)
        position = sound->isLooping && duration > 0.0 ? std::fmod(position, duration) : duration;
    return static_cast<float>(position);
}

std::string AudioEngine::getPath(int id)
{
    const Sound* sound = findSound(id);
    return sound ? sound->path : std::string();
}

std::vector<int> AudioEngine::getAudioIds()
{
    std::vector<int> ids;
    ids.reserve(state().sounds.size());
    for (const auto& entry : state().sounds)
        ids.push_back(entry.first);
    return ids;
}

void AudioEngine::setFinishCallback(int id, FinishCallback callback)
{
    // Replaces any earlier callback, and an empty one removes it; for an unknown id the callback
    // is dropped.
    if (Sound* sound = findSound(id)) sound->onFinish = std::move(callback);
}

// -------------------------------------------------------------------------------------------
// Global volume factor
void AudioEngine::setGlobalVolumeFactorAndApply(float factor, int exceptId)
{
    EngineState& s = state();
    s.globalFactor = clampUnit(factor);
    for (auto& [id, sound] : s.sounds) {
        // Works from the own volume, not the effective one, so repeated calls do not compound: 0.8
        // under 0.5 stays 0.4 however often it is applied.
        if (id != exceptId) setEffectiveVolume(id, sound, sound.volume * s.globalFactor);
    }
}

void AudioEngine::setGlobalVolumeFactor(float factor)
{
    state().globalFactor = clampUnit(factor);
}

float AudioEngine::getGlobalVolumeFactor()
{
    return state().globalFactor;
}

// -------------------------------------------------------------------------------------------
// Cache
bool AudioEngine::preload(const std::string& path)
{
    // Decoding a file that is not cached also opens the back end, after which setBackend() refuses
    // to switch to another kind until end().
    return clipFor(path, "AudioEngine::preload") != nullptr;
}

void AudioEngine::uncache(const std::string& path)
{
    auto& cache = state().cache;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    // When the path no longer resolves, it is tried as the key itself, which still matches if the
    // caller passed the full path.
    cache.erase(fullPath.empty() ? path : fullPath);
}

void AudioEngine::uncacheAll()
{
    // Sounds hold their own references, so only clips that nothing else shares are freed here.
    state().cache.clear();
}

bool AudioEngine::isCached(const std::string& path)
{
    const auto& cache = state().cache;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    return cache.find(fullPath.empty() ? path : fullPath) != cache.end();
}

// -------------------------------------------------------------------------------------------
// Frame
void AudioEngine::update()
{
    EngineState& s = state();
    if (!s.backend || s.sounds.empty()) return;
    // Read once, so all sounds are brought up to the same instant.
    const int64_t nowMs = Clock::nowMilliseconds();

    // Collect the sounds that end first: their callbacks may play or stop other sounds.
    std::vector<std::pair<int, Sound>> finished;
    for (auto it = s.sounds.begin(); it != s.sounds.end();) {
        const int id = it->first;
        Sound& sound = it->second;
        advanceToNow(sound, nowMs);
        const double duration = sound.clip->getDuration();
        const bool isPlaying = sound.state == AudioState::Playing;
        // A looping clip of zero length is kept away from fmod, which would give NaN; it neither
        // wraps nor ends and stays until it is stopped.
        if (isPlaying && sound.isLooping && duration > 0.0 && sound.position() >= duration) {
            // One long frame may span several rounds: at 5.5 seconds into a 2 second clip the new
            // base is 1.5, and the back end is told once.
            sound.baseSec = std::fmod(sound.position(), duration);
            sound.playedMs = 0;
            s.backend->continueLoop(id, *sound.clip, sound.effectiveVolume);
        }
        // A sound ends by the Clock or when its voice falls silent first, whichever update() sees
        // earlier. Paused sounds do not end.
        const bool hasEnded = isPlaying && !sound.isLooping &&
                              (sound.position() >= duration || s.backend->hasVoiceEnded(id));
        if (!hasEnded) {
            ++it;
            continue;
        }
        s.backend->stopVoice(id);
        // Moved out before the erase, so the callback and path outlive the map entry.
        finished.emplace_back(id, std::move(sound));
        it = s.sounds.erase(it);
    }

    // No iterator into the map is held any more, so callbacks may change it freely. Stopping a
    // sound that is also in this list does not cancel its callback, as its id is already gone.
    for (auto& [id, sound] : finished) {
        if (sound.onFinish) sound.onFinish(id, sound.path);
    }
}

// -------------------------------------------------------------------------------------------
// Life
void AudioEngine::end()
{
    EngineState& s = state();
    stopAll();
    // Sounds and cache let go of their clips before the back end closes, so chunks held only by
    // them are freed while it is still open.
    s.cache.clear();
    if (s.backend) {
        s.backend->close();
        s.backend.reset();
    }
}

void AudioEngine::reset()
{
    end();
    EngineState& s = state();
    s.chosenKind = AudioBackendKind::Virtual;
    s.openKind = AudioBackendKind::Virtual;
    s.globalFactor = 1.0f;
    // Numbering can restart because end() has removed every sound; ids kept from before may now
    // name new ones.
    s.nextId = 0;
}

} // namespace engine
