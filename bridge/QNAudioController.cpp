/*
 * Turns a group key into a sound: the record is looked up, its blockers are checked, one of its
 * files is chosen, and the effect is started through KTUtils at once or after a delay. A map of
 * per-group states links the calls: play fills an entry, tick counts its delay and duration down,
 * and stop, isPlaying and isBlocked read or change it. The presence of an entry also marks the
 * group's files as registered, so preloading must come before anything else creates the entry.
 * Background music shares the choice of file but has no state entry, so blocking, delays and stop
 * do not apply to it.
 */
#include "bridge/QNAudioController.h"

#include "bridge/KTUtils.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"

namespace {

constexpr const char* kModeOrder = "Order";
constexpr const char* kModeNoRepetitionRandom = "NoRepetitionRandom";
constexpr const char* kFileSeparator = ":";
constexpr const char* kBlockedBySeparator = ",";
constexpr float kGroupVolume = -1.0f; // playBackgroundMusic: take the group's volume

// A random index in 0..count-1 (0 when count is 0), kept in range whatever the generator says.
int randomIndex(size_t count)
{
    const int index = KTUtils::randomInt(static_cast<int>(count));
    return index >= 0 && static_cast<size_t>(index) < count ? index : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
template <typename T> QNAudioControllerT<T>::~QNAudioControllerT()
{
    // The scheduled callback captures this object, so it must be gone before the object is.
    stopTick();
}

// ---------------------------------------------------------------------------------------------
template <typename T> int QNAudioControllerT<T>::play(const std::string& key)
{
    T* record = T::Tem(key);
    if (!record) return -1;
    // The record found here is passed on, which spares the other overload a second lookup.
    return play(key, record->duration, record->delay, record->loop, record, record->volume);
}

// ---------------------------------------------------------------------------------------------
// A play moves the group's state so:
//   delay > 0          waiting; the tick starts the sound when the delay has run out
//   else duration > 0  timed: plays now; the tick stops it when the duration has run out
//   else               plays now to its end (or for ever when looping)
template <typename T>
int QNAudioControllerT<T>::play(const std::string& key, float duration, float delay, bool loop,
                                T* record, float volume)
{
    startTick();
    if (!record) record = T::Tem(key);
    if (!record) return -1;
    // Checked before a file is chosen, so a refused play does not advance the group's order.
    if (isBlocked(*record)) return -1;

    // Must run before getFreeConParam below: preloadGroup takes an existing entry as proof that
    // the files are registered and would skip them.
    preloadGroup(key, *record);
    const std::string path = getSoundFilePath(key, record);

    ConParam& param = getFreeConParam(key);
    if (delay > 0.0f) {
        param.state = kStateWaiting;
    } else if (duration > 0.0f) {
        param.state = kStateTimed;
    } else {
        param.state = kStateNotPlayed;
    }
    // The file is settled now, even for a delayed play; the tick later starts exactly this effect.
    param.effectKey = KTUtils::getEffectKeyByFileName(path);
    param.paused = false;
    param.duration = duration;
    param.delay = delay;
    param.loop = loop;
    param.volume = volume;

    // A waiting group passes both branches, so audioId still names its previous play. An untimed
    // sound goes straight to kStateDone because the tick has nothing left to do for it; isPlaying
    // then asks KTUtils by audio id.
    if (param.state == kStateNotPlayed) {
        param.audioId = KTUtils::playEffect(param.effectKey.c_str(), loop, volume);
        param.state = kStateDone;
    } else if (param.state == kStateTimed) {
        param.audioId = KTUtils::playEffect(param.effectKey.c_str(), loop, volume);
    }
    return param.audioId;
}

// ---------------------------------------------------------------------------------------------
template <typename T>
void QNAudioControllerT<T>::playBackgroundMusic(const std::string& key, float volume)
{
    T* record = T::Tem(key);
    if (!record) return;
    // Takes a turn from the same per-key choice as play, so music and effects under one key
    // advance a common order.
    const std::string path = getSoundFilePath(key, record);
    KTUtils::playBackgroundMusic(path.c_str(), volume == kGroupVolume ? record->volume : volume);
}

// ---------------------------------------------------------------------------------------------
template <typename T> void QNAudioControllerT<T>::preloadOne(const std::string& key)
{
    T* record = T::Tem(key);
    if (!record) return;
    preloadGroup(key, *record);
}

template <typename T>
void QNAudioControllerT<T>::preloadGroup(const std::string& key, const T& record)
{
    // An entry in m_states means the files are already registered. It stays until releaseAll, so
    // repeated plays and preloads end here.
    if (m_states.find(key) != m_states.end()) return;
    getFreeConParam(key);

    std::vector<std::string> files;
    split(record.fileNames, kFileSeparator, files);
    // A file shared by several groups is registered once.
    for (const std::string& file : files) {
        // The count is raised for each listing, while the effect is added only at the first. A
        // file named twice in one group therefore counts twice but is registered once.
        if (m_fileRefs.find(file) == m_fileRefs.end()) KTUtils::addEffect(file.c_str());
        ++m_fileRefs[file];
    }
}

// ---------------------------------------------------------------------------------------------
template <typename T> void QNAudioControllerT<T>::stop(const std::string& key)
{
    auto found = m_states.find(key);
    if (found == m_states.end()) return;
    ConParam& param = found->second;
    param.paused = false;
    // Also cancels a delayed play: the tick acts only on waiting and timed groups, so the sound no
    // longer starts.
    param.state = kStateDone;
    KTUtils::stopEffect(param.audioId);
}

template <typename T> void QNAudioControllerT<T>::stopAll()
{
    for (auto& entry : m_states) {
        entry.second.paused = false;
        entry.second.state = kStateDone;
    }
    KTUtils::stopAllEffect();
}

template <typename T> void QNAudioControllerT<T>::releaseAll()
{
    // The tick stays scheduled and simply finds no groups. The states and file counts have to be
    // cleared along with the effects; if they were kept, the next preload would take the files as
    // registered and not add them again. Clearing m_lastIndex makes "Order" groups begin at their
    // first file again.
    stopAll();
    m_states.clear();
    m_fileRefs.clear();
    m_lastIndex.clear();
    KTUtils::clearAllEffect();
}

// ---------------------------------------------------------------------------------------------
template <typename T> bool QNAudioControllerT<T>::isPlaying(const std::string& key) const
{
    const auto found = m_states.find(key);
    if (found == m_states.end()) return false;
    const ConParam& param = found->second;
    // A timed group is judged by its state alone, without asking the engine, so it counts as
    // playing until its duration runs out. In the other states the last audio id decides; for a
    // waiting group that is the previous play.
    if (param.state == kStateTimed) return !param.paused;
    return KTUtils::isEffectPlaying(param.audioId);
}

// ---------------------------------------------------------------------------------------------
// "Order" walks the files in turn; "NoRepetitionRandom" never takes the file of the previous
// play twice in a row (so two files alternate); any other mode draws freely.
template <typename T>
std::string QNAudioControllerT<T>::getSoundFilePath(const std::string& key, T* record)
{
    if (!record) record = T::Tem(key);
    if (!record) return "";

    std::vector<std::string> files;
    split(record->fileNames, kFileSeparator, files);
    // At least 1, because split always yields a piece, even from an empty list of names; index 0
    // therefore exists.
    const size_t count = files.size();
    size_t index = static_cast<size_t>(randomIndex(count));

    auto last = m_lastIndex.find(key);
    if (record->playMode == kModeOrder) {
        // Starts at 0 and wraps after the last file: with three files the calls give 0, 1, 2, 0.
        // The range test also covers a record that now lists fewer files than before.
        index = last == m_lastIndex.end() ? 0 : static_cast<size_t>(last->second) + 1;
        if (index >= count) index = 0;
        m_lastIndex[key] = static_cast<int>(index);
    } else if (record->playMode == kModeNoRepetitionRandom) {
        // The first choice is a free draw, remembered for the next one. With a single file there
        // is nothing to alternate with, and index stays 0.
        if (last == m_lastIndex.end()) {
            m_lastIndex[key] = static_cast<int>(index);
        } else if (count >= 2) {
            // Draws among the remaining files, so one draw is enough. With three files and 1
            // played last, others holds 0 and 2; drawing position 1 gives file 2.
            std::vector<size_t> others;
            for (size_t i = 0; i < count; ++i) {
                if (static_cast<int>(i) != last->second) others.push_back(i);
            }
            index = others[static_cast<size_t>(randomIndex(others.size()))];
            last->second = static_cast<int>(index);
        }
    }
    return files[index];
}

// ---------------------------------------------------------------------------------------------
template <typename T>
typename QNAudioControllerT<T>::ConParam&
QNAudioControllerT<T>::getFreeConParam(const std::string& key)
{
    // Creates a default entry for a new key, which preloadGroup will then read as already
    // preloaded. References into the map stay valid while other groups are added, until releaseAll
    // clears it.
    return m_states[key];
}

// Unlike KTUtils::split, the separator is matched as a whole string and empty pieces are kept:
// "a::b" split at ":" gives "a", "" and "b".
template <typename T>
void QNAudioControllerT<T>::split(const std::string& text, const std::string& separator,
                                  std::vector<std::string>& out)
{
    if (separator.empty()) {
        out.push_back(text);
        return;
    }
    size_t start = 0;
    for (;;) {
        const size_t found = text.find(separator, start);
        if (found == std::string::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, found - start));
        start = found + separator.size();
    }
}

// ---------------------------------------------------------------------------------------------
template <typename T> bool QNAudioControllerT<T>::isBlocked(const T& record) const
{
    if (record.blockedBy.empty()) return false;
    std::vector<std::string> blockers;
    split(record.blockedBy, kBlockedBySeparator, blockers);
    for (const std::string& blocker : blockers) {
        // Keys must match exactly, since spaces around the commas are not trimmed. A group without
        // an entry has been neither played nor preloaded and cannot block.
        const auto found = m_states.find(blocker);
        if (found == m_states.end()) continue;
        const ConParam& param = found->second;
        // A timed blocker counts even while paused. One still waiting for its delay does not block
        // by its state, only if its previous sound is still playing or paused.
        if (param.state == kStateTimed || KTUtils::isEffectPlayingOrPaused(param.audioId))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
template <typename T> void QNAudioControllerT<T>::tick(float dt)
{
    for (auto& entry : m_states) {
        ConParam& param = entry.second;
        // Pausing freezes both countdowns, so a group resumes with the time it had left.
        if (param.paused) continue;
        if (param.state == kStateWaiting) {
            // With steps of 0.1, a delay of 0.25 goes 0.15, 0.05, -0.05 and the sound starts on
            // the third tick. The duration is untouched while waiting, so it is counted from the
            // start of the sound, beginning with the next tick.
            param.delay -= dt;
            if (param.delay <= 0.0f) {
                param.audioId =
                    KTUtils::playEffect(param.effectKey.c_str(), param.loop, param.volume);
                param.state = param.duration > 0.0f ? kStateTimed : kStateDone;
            }
        } else if (param.state == kStateTimed) {
            param.duration -= dt;
            // The group becomes kStateDone in the same step, so the stop is sent once and the
            // group no longer blocks others by its state.
            if (param.duration < 0.0f) {
                KTUtils::stopEffect(param.audioId);
                param.state = kStateDone;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The random generator is seeded once, at the first play. The tick is scheduled then, and
// again whenever the scheduler has dropped it (a reset of the director drops every schedule).
template <typename T> void QNAudioControllerT<T>::startTick()
{
    if (!m_hasSeeded) {
        KTUtils::randomize();
        m_hasSeeded = true;
    }
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // Without a scheduler no countdown runs; each later play tries again.
    if (!scheduler) return;
    // All three must hold: our own flag, the same scheduler object as before, and the scheduler's
    // word that the tick is still there, since it can drop the tick without telling this object.
    if (m_tickScheduled && m_tickScheduler == scheduler && scheduler->isScheduled(kTickKey, this))
        return;

    // Gives back the scheduler retained earlier before another is taken; otherwise its reference
    // would never be released.
    stopTick();
    scheduler->schedule([this](float dt) { tick(dt); }, this, kTickIntervalSec, false, kTickKey);
    // Kept so that unscheduling never reaches a scheduler that is gone.
    scheduler->retain();
    m_tickScheduler = scheduler;
    m_tickScheduled = true;
}

template <typename T> void QNAudioControllerT<T>::stopTick()
{
    if (m_tickScheduler) {
        // Unscheduling comes before the release, which may drop the last reference. The pointer is
        // then cleared, so calling stopTick again does nothing.
        m_tickScheduler->unschedule(kTickKey, this);
        m_tickScheduler->release();
        m_tickScheduler = nullptr;
    }
    m_tickScheduled = false;
}

// The member definitions are in this .cpp, and the header declares this instance extern, so the
// code for SoundTemplate is generated here. Another record type would need its own line like this
// one.
template class QNAudioControllerT<SoundTemplate>;
