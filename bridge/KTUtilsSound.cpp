// KTUtils: sound effects, background music, the mute switches and volume fades.

#include "bridge/KTUtils.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

#include <algorithm>
#include <memory>
#include <utility>

using engine::AudioEngine;
using engine::AudioState;
using engine::kInvalidAudioId;

// This list and s_effectVector run in parallel: entry i of one is the key of path i in the other.
// Both must be changed together, since an index found here is used there.
std::vector<std::string> KTUtils::s_effectKeyVector;
std::vector<std::string> KTUtils::s_effectVector;
std::string KTUtils::s_currentBGMusic;
// Music and effects are sounds of the same engine; this id is what keeps the music out of the
// calls meant for all effects. It is kInvalidAudioId when there is no music.
int KTUtils::s_bgMusicEffectId = kInvalidAudioId;
// Stays true while the music is paused; stopBackgroundMusic and resetSoundState clear it.
bool KTUtils::s_bgMusicIsPlaying = false;
bool KTUtils::s_bgMusicChanged = false;
// The volume asked for, not the one heard: it is kept while the music is muted so that unmuting
// can restore it.
float KTUtils::s_bgMusicVolume = 1.0f;
// Both switches hold -1 until first asked for, then 0 or 1 as a copy of the stored value.
int KTUtils::s_bgMusicMute = -1;
int KTUtils::s_effectMute = -1;
int KTUtils::s_effectFadeCount = 0;

namespace {

constexpr int kSwitchUnread = -1;
constexpr int kSwitchOff = 0;
constexpr int kSwitchOn = 1;

// Every fade is scheduled on this one target, told apart by its key.
char s_effectFadeTarget = 0;

const char* textOrEmpty(const char* text)
{
    return text ? text : "";
}

// Reads a mute switch from the store the first time it is asked for.
bool readSwitch(int& cached, const char* storeKey)
{
    if (cached == kSwitchUnread) {
        const int stored =
            engine::UserDefault::getInstance()->getIntegerForKey(storeKey, kSwitchOff);
        // A stored value other than 1 counts as off, so the cache never stays at -1 and the store
        // is read only once.
        cached = stored == kSwitchOn ? kSwitchOn : kSwitchOff;
    }
    return cached == kSwitchOn;
}

void writeSwitch(int& cached, const char* storeKey, bool on)
{
    // Cache and store change together, and the flush makes the choice last beyond this run.
    cached = on ? kSwitchOn : kSwitchOff;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(storeKey, cached);
    store->flush();
}

// One running volume fade.
struct EffectFade {
    int id = kInvalidAudioId;
    // With 0 the fade ends on its first step, at the target volume.
    float durationSec = 0.0f;
    float targetVolume = 0.0f;
    bool stopAtEnd = false;
    KTUtils::FadeCallback callback;
    // The fade keeps its own scheduler key because its last step has to unschedule itself.
    std::string key;
    bool hasStarted = false; // the first step has read the start volume
    // Read on the first step, not when the fade is requested, so a volume changed during the delay
    // is the one the fade starts from.
    float startVolume = 0.0f;
    float elapsedSec = 0.0f;
};

bool isMusicId(int id)
{
    // Without the first test an invalid id would pass for the music whenever no music is loaded,
    // as both would be kInvalidAudioId.
    return id != kInvalidAudioId && id == KTUtils::getBackgroundMusicId();
}

// Sets what a fading sound is heard at. A muted sound stays silent: the music under the
// music switch, an effect under the engine's volume factor (0 while effects are muted or
// the game sound is paused), since setting a volume bypasses that factor.
void setFadeVolume(int id, float volume)
{
    if (isMusicId(id)) {
        AudioEngine::setVolume(id, KTUtils::getIsBGMusicMute() ? 0.0f : volume);
        return;
    }
    AudioEngine::setVolume(id, volume * AudioEngine::getGlobalVolumeFactor());
}

// One frame of a fade:
//   first step     reads the start volume; the elapsed time starts at 0
//   later steps    add dt to the elapsed time
//   before the end volume = start + (target - start) x elapsed / duration
//   at the end     the target volume, the stop, the callback, and the fade is unscheduled
void stepEffectFade(EffectFade& fade, float dt)
{
    if (!fade.hasStarted) {
        fade.hasStarted = true;
        fade.startVolume = AudioEngine::getVolume(fade.id);
        fade.elapsedSec = 0.0f;
    } else {
        // The dt of the first step is left out, so the sound is at its start volume on that frame.
        fade.elapsedSec += dt;
    }

    if (fade.elapsedSec < fade.durationSec) {
        // The duration is above 0 here, because the elapsed time is at least 0 and still below it.
        // A fade from 1.0 to 0.0 over 2 s has progress 0.25 after 0.5 s and is set to 0.75.
        const float progress = fade.elapsedSec / fade.durationSec;
        setFadeVolume(fade.id,
                      fade.startVolume + (fade.targetVolume - fade.startVolume) * progress);
        return;
    }

    // Asked again at the end, since the music may have been replaced during the fade; its old id
    // is then handled like an effect.
    const bool isMusic = isMusicId(fade.id);
    if (isMusic) {
        // Goes through the setter so that the target also becomes the remembered music volume.
        // While the music is muted the setter only stores it.
        KTUtils::setBackgroundMusicVolume(fade.targetVolume);
    } else {
        setFadeVolume(fade.id, fade.targetVolume);
    }
    if (fade.stopAtEnd) {
        if (isMusic) {
            // Also forgets the id and the path, which stopping the bare id would leave behind.
            KTUtils::stopBackgroundMusic();
        } else {
            KTUtils::stopEffect(fade.id);
        }
    }
    // Runs after the volume and the stop, so the callback finds the sound in its final state. A
    // fade it starts takes the next number in its key and is not hit by the unscheduling below.
    if (fade.callback) fade.callback();
    engine::Director::getInstance()->getScheduler()->unschedule(fade.key, &s_effectFadeTarget);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Registry

void KTUtils::addEffect(const char* key, const char* path)
{
    const std::string filePath = textOrEmpty(path);
    // A missing file is logged and not registered, so an otherwise unknown key stays unknown and
    // playing it returns kInvalidAudioId.
    if (!engine::FileUtils::getInstance()->isFileExist(filePath)) {
        engine::logDebug("KTUtils::addEffect",
                         "WARNING addEffect: Not found sound file: " + filePath);
        return;
    }
    // Duplicates are not checked: a second entry under the same key is reachable by index only,
    // because the key search stops at the first.
    s_effectKeyVector.emplace_back(textOrEmpty(key));
    s_effectVector.push_back(filePath);
    AudioEngine::preload(filePath);
}

void KTUtils::addEffect(const char* path)
{
    const std::string key = getEffectKeyByFileName(textOrEmpty(path));
    addEffect(key.c_str(), path);
}

void KTUtils::addEffectOnce(const char* path)
{
    // The test is by key, not by path: after "a/click.mp3", a call with "b/click.mp3" has the same
    // key "click" and is ignored.
    const std::string key = getEffectKeyByFileName(textOrEmpty(path));
    if (getEffectIndexByKey(key.c_str()) >= 0) return;
    addEffect(key.c_str(), path);
}

std::string KTUtils::getEffectKeyByFileName(const std::string& fileName)
{
    // The folder is cut off first, so a dot in a folder name is not taken for the extension. Only
    // the last dot of the name counts: "sound/click.v2.mp3" gives "click.v2".
    const size_t slash = fileName.rfind('/');
    const std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

int KTUtils::getEffectIndexByKey(const char* key)
{
    // Comparing a std::string with a null pointer is undefined, so null must leave before the
    // search.
    if (!key) return -1;
    const auto found = std::find(s_effectKeyVector.begin(), s_effectKeyVector.end(), key);
    if (found == s_effectKeyVector.end()) return -1;
    return static_cast<int>(found - s_effectKeyVector.begin());
}

std::string KTUtils::getEffectFileNameByKey(const char* key)
{
    const int index = getEffectIndexByKey(key);
    if (index < 0 || static_cast<size_t>(index) >= s_effectVector.size()) return "";
    return s_effectVector[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------------------------------------
// Effects

int KTUtils::playEffect(const char* key, bool loop, float volume)
{
    // An unknown key arrives as index -1, which the range check in playEffectForceByIndex turns
    // into kInvalidAudioId.
    return playEffectByIndex(getEffectIndexByKey(key), loop, volume);
}

int KTUtils::playEffectForce(const char* key, bool loop, float volume)
{
    return playEffectForceByIndex(getEffectIndexByKey(key), loop, volume);
}

int KTUtils::playEffectByIndex(int index, bool loop, float volume)
{
    // The factor is not applied to running sounds here: only the new one starts silent.
    if (getIsEffectMute()) AudioEngine::setGlobalVolumeFactor(0.0f);
    return playEffectForceByIndex(index, loop, volume);
}

// Neither reads the mute switch nor changes the engine's volume factor, so the factor left by
// earlier calls applies to the new sound.
int KTUtils::playEffectForceByIndex(int index, bool loop, float volume)
{
    if (index < 0 || static_cast<size_t>(index) >= s_effectVector.size()) return kInvalidAudioId;
    return AudioEngine::play(s_effectVector[static_cast<size_t>(index)], loop, volume);
}

void KTUtils::releaseEffect(const char* path)
{
    if (!path) return;
    // Only the engine's cached data goes; the registry entry stays, so keys and indexes remain
    // valid.
    AudioEngine::uncache(path);
}

void KTUtils::releaseEffectByKey(const char* key)
{
    const std::string path = getEffectFileNameByKey(key);
    if (path.empty()) return;
    AudioEngine::uncache(path);
}

// Paths must match exactly to be kept. The kept entries close up: with a, b, c registered and a, c
// kept, c moves from index 2 to 1, so indexes obtained earlier must be looked up again.
void KTUtils::clearAllEffectExcept(const std::vector<std::string>& keptPaths)
{
    std::vector<std::string> keys;
    std::vector<std::string> paths;
    for (size_t i = 0; i < s_effectVector.size() && i < s_effectKeyVector.size(); ++i) {
        const std::string& path = s_effectVector[i];
        if (std::find(keptPaths.begin(), keptPaths.end(), path) != keptPaths.end()) {
            keys.push_back(s_effectKeyVector[i]);
            paths.push_back(path);
        } else {
            AudioEngine::uncache(path);
        }
    }
    s_effectKeyVector = std::move(keys);
    s_effectVector = std::move(paths);
}

void KTUtils::clearEffect()
{
    clearAllEffectExcept(std::vector<std::string>());
}

void KTUtils::clearAllEffect()
{
    clearAllEffectExcept(std::vector<std::string>());
}

void KTUtils::stopEffect(int id)
{
    AudioEngine::stop(id);
}

void KTUtils::pauseEffect(int id)
{
    AudioEngine::pause(id);
}

void KTUtils::resumeEffect(int id)
{
    AudioEngine::resume(id);
}

void KTUtils::stopAllEffect()
{
    // The music is spared here, as in the pause and resume calls for all effects below.
    AudioEngine::stopAllExcept(s_bgMusicEffectId);
}

void KTUtils::pauseAllEffect()
{
    AudioEngine::pauseAllExcept(s_bgMusicEffectId);
}

void KTUtils::resumeAllEffect()
{
    AudioEngine::resumeAllExcept(s_bgMusicEffectId);
}

void KTUtils::stopAllEffectExcept(const std::vector<int>& keptIds)
{
    std::vector<int> kept = keptIds;
    kept.push_back(s_bgMusicEffectId);
    AudioEngine::stopAllExcept(kept);
}

bool KTUtils::isEffectPlaying(int id)
{
    const AudioState state = AudioEngine::getState(id);
    // A sound still being initialised counts as playing, so asking right after the start gives
    // true.
    return state == AudioState::Initializing || state == AudioState::Playing;
}

bool KTUtils::isEffectPaused(int id)
{
    return AudioEngine::getState(id) == AudioState::Paused;
}

bool KTUtils::isEffectPlayingOrPaused(int id)
{
    return AudioEngine::getState(id) != AudioState::Error;
}

// ---------------------------------------------------------------------------------------------
// Music

int KTUtils::playBackgroundMusic(const char* path, float volume)
{
    const std::string musicPath = textOrEmpty(path);
    // The music a page asks for again goes on where it is.
    if (musicPath == s_currentBGMusic && s_bgMusicEffectId != kInvalidAudioId &&
        isEffectPlayingOrPaused(s_bgMusicEffectId)) {
        // The volume argument has no effect on this path; the remembered volume stays too.
        return s_bgMusicEffectId;
    }

    s_currentBGMusic = musicPath;
    s_bgMusicChanged = true;
    s_bgMusicIsPlaying = true;
    s_bgMusicVolume = volume;
    // The old track must end before its id is overwritten below, or nothing here could stop it any
    // more.
    if (s_bgMusicEffectId != kInvalidAudioId) AudioEngine::stop(s_bgMusicEffectId);

    const float heardVolume = getIsBGMusicMute() ? 0.0f : volume;
    s_bgMusicEffectId = AudioEngine::play(musicPath, true, heardVolume);
    // The engine starts a sound under its volume factor, which the effect mute sets to 0;
    // the music answers to its own switch only.
    if (s_bgMusicEffectId != kInvalidAudioId)
        AudioEngine::setVolume(s_bgMusicEffectId, heardVolume);
    return s_bgMusicEffectId;
}

void KTUtils::stopBackgroundMusic()
{
    if (s_bgMusicEffectId != kInvalidAudioId) AudioEngine::stop(s_bgMusicEffectId);
    s_bgMusicEffectId = kInvalidAudioId;
    s_bgMusicIsPlaying = false;
    // With the path gone, the next request for the same track starts it anew.
    s_currentBGMusic.clear();
}

void KTUtils::pauseBackgroundMusic()
{
    // Id and path stay, so asking for the same path again returns this id without resuming it;
    // resumeBackgroundMusic does that.
    if (s_bgMusicEffectId != kInvalidAudioId) AudioEngine::pause(s_bgMusicEffectId);
}

void KTUtils::resumeBackgroundMusic()
{
    if (s_bgMusicEffectId != kInvalidAudioId) AudioEngine::resume(s_bgMusicEffectId);
}

void KTUtils::setBackgroundMusicVolume(float volume)
{
    // Stored before the mute check, so a volume set while muted is heard after unmuting.
    s_bgMusicVolume = volume;
    if (getIsBGMusicMute()) return;
    if (s_bgMusicEffectId != kInvalidAudioId) AudioEngine::setVolume(s_bgMusicEffectId, volume);
}

float KTUtils::getBackgroundMusicVolume()
{
    return s_bgMusicVolume;
}

int KTUtils::getBackgroundMusicId()
{
    return s_bgMusicEffectId;
}

// ---------------------------------------------------------------------------------------------
// Mute switches and game sound

bool KTUtils::getIsBGMusicMute()
{
    return readSwitch(s_bgMusicMute, kBGMusicMuteKey);
}

bool KTUtils::getIsEffectMute()
{
    return readSwitch(s_effectMute, kEffectMuteKey);
}

void KTUtils::setIsBGMusicMute(bool mute)
{
    if (getIsBGMusicMute() == mute) return;
    writeSwitch(s_bgMusicMute, kBGMusicMuteKey, mute);
    // The flag alone is not enough: it is set before the engine is asked to play and stays true
    // when no id comes back.
    if (s_bgMusicIsPlaying && s_bgMusicEffectId != kInvalidAudioId) {
        AudioEngine::setVolume(s_bgMusicEffectId, mute ? 0.0f : s_bgMusicVolume);
    }
}

void KTUtils::setIsEffectMute(bool mute)
{
    if (getIsEffectMute() == mute) return;
    writeSwitch(s_effectMute, kEffectMuteKey, mute);
    // Acts on effects already running as well, with the music excepted by its id.
    AudioEngine::setGlobalVolumeFactorAndApply(mute ? 0.0f : 1.0f, s_bgMusicEffectId);
}

void KTUtils::pauseGameSound()
{
    // No id is excepted, so the music goes silent too. Nothing is paused, and the switches and the
    // remembered music volume stay as they are for resumeGameSound.
    AudioEngine::setGlobalVolumeFactorAndApply(0.0f, kInvalidAudioId);
}

void KTUtils::resumeGameSound()
{
    // Each part returns only if its own switch allows it. The music gets its volume directly,
    // because the factor call below leaves it out.
    if (!getIsBGMusicMute() && s_bgMusicEffectId != kInvalidAudioId) {
        AudioEngine::setVolume(s_bgMusicEffectId, s_bgMusicVolume);
    }
    if (!getIsEffectMute()) AudioEngine::setGlobalVolumeFactorAndApply(1.0f, s_bgMusicEffectId);
}

void KTUtils::pauseSound3x()
{
    // Unlike pauseGameSound, this halts the sounds themselves, music included, so they go on from
    // the same place.
    AudioEngine::pauseAll();
}

void KTUtils::resumeSound()
{
    AudioEngine::resumeAll();
}

// ---------------------------------------------------------------------------------------------
// Volume fades

std::string KTUtils::setEffectVolumeFadeTo(int id, float durationSec, float targetVolume,
                                           float delaySec, bool stopAtEnd,
                                           const FadeCallback& callback)
{
    // The state must outlive this call and be shared by copies of the scheduled function; it is
    // freed with the last of them.
    auto fade = std::make_shared<EffectFade>();
    fade->id = id;
    fade->durationSec = durationSec;
    fade->targetVolume = targetVolume;
    fade->stopAtEnd = stopAtEnd;
    fade->callback = callback;
    // The number makes each key distinct, starting with 1, so several fades can run on the one
    // target and be cancelled separately.
    fade->key = std::string(kEffectFadeKeyPrefix) + std::to_string(++s_effectFadeCount);

    // Every frame, for ever, after the delay; the last step unschedules it.
    engine::Director::getInstance()->getScheduler()->schedule(
        [fade](float dt) { stepEffectFade(*fade, dt); }, &s_effectFadeTarget, 0.0f,
        engine::kRepeatForever, delaySec, false, fade->key);
    return fade->key;
}

std::string KTUtils::stopEffectFadeOut(int id, float durationSec, float delaySec,
                                       const FadeCallback& callback)
{
    return setEffectVolumeFadeTo(id, durationSec, 0.0f, delaySec, true, callback);
}

void KTUtils::breakEffectVolumeFade(const std::string& fadeKey)
{
    // The sound keeps the volume it has reached; it is not stopped and the callback does not run.
    engine::Director::getInstance()->getScheduler()->unschedule(fadeKey, &s_effectFadeTarget);
}

// ---------------------------------------------------------------------------------------------
void KTUtils::resetSoundState()
{
    // Fades go first: one left running would keep changing volumes after the reset, and its key
    // could clash with a new one once the numbering restarts.
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(&s_effectFadeTarget);
    s_effectKeyVector.clear();
    s_effectVector.clear();
    s_currentBGMusic.clear();
    s_bgMusicEffectId = kInvalidAudioId;
    s_bgMusicIsPlaying = false;
    s_bgMusicChanged = false;
    s_bgMusicVolume = 1.0f;
    // Unread again, so the next question takes both switches from the store.
    s_bgMusicMute = kSwitchUnread;
    s_effectMute = kSwitchUnread;
    s_effectFadeCount = 0;
}
