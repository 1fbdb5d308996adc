#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/SoundTemplate.h"
#include "engine/base/Ref.h"

namespace engine {
class Scheduler;
}

// Plays the sound groups of a sound table by their keys ("Spa:spa_001"): it chooses a file
// of the group by the group's play mode, applies the group's loop, volume, delay and
// duration, refuses to start a group while a group that blocks it plays, and preloads
// groups before a page needs them. The effects themselves go through KTUtils.
//
// `T` is the record type of the table: T::Tem(key) looks a record up (null when unknown),
// and a record has key, playMode, fileNames (joined by ":"), duration and delay (seconds),
// loop, volume and blockedBy (keys joined by ","). The program uses it with SoundTemplate,
// as one object for the whole run:
//
//   static QNAudioControllerT<SoundTemplate> sound;
//   sound.preloadOne("Spa:spa_004");
//   sound.play("Spa:spa_004");          // stopped by the tick 2 s later
//
// The first play schedules a tick every 0.1 s on the director's scheduler; the controller
// keeps that scheduler alive until the tick is unscheduled (stopTick, or the destructor), so
// destroying the controller late, after the director has let the scheduler go, is safe.
// Records are looked up again at each call, never kept: a language change refills the table.
// Main thread only.
template <typename T> class QNAudioControllerT : public engine::Ref {
public:
    // The play state of one group.
    //   kStateNotPlayed  made by a preload, not played yet
    //   kStateWaiting    waiting for its delay to run out
    //   kStateTimed      playing until its duration runs out
    //   kStateDone       playing without limit, finished or stopped
    static constexpr int kStateNotPlayed = 0;
    static constexpr int kStateWaiting = 1;
    static constexpr int kStateTimed = 2;
    static constexpr int kStateDone = 3;

    struct ConParam {
        int audioId = -1;               // audio id of the last play
        float duration = 0.0f;          // seconds left before a time-limited sound is stopped
        float delay = 0.0f;             // seconds left before a delayed sound starts
        std::string effectKey = "none"; // effect key of the file chosen for the current play
        bool paused = false;            // the tick leaves the group alone while set
        bool loop = true;
        int state = kStateNotPlayed;
        float volume = 1.0f;
    };

    static constexpr float kTickIntervalSec = 0.1f;
    static constexpr const char* kTickKey = "QNAudioController::tick";

    // The program's one instance is a static object, so the constructor is public.
    QNAudioControllerT() = default;
    ~QNAudioControllerT() override;

    // The group's own duration, delay, loop and volume; -1 for a key not in the table.
    int play(const std::string& key);
    // Plays the group of `key` described by `record` (looked up when null). Returns the audio
    // id, -1 when the key is unknown or a blocking group plays; a delayed play returns the id
    // of the previous play.
    int play(const std::string& key, float duration, float delay, bool loop, T* record,
             float volume);
    // Chooses a file of the group and plays it as the music; a volume of -1 takes the
    // group's. Nothing for a key not in the table.
    void playBackgroundMusic(const std::string& key, float volume = -1.0f);
    // Registers the group's files as effects, once per group.
    void preloadOne(const std::string& key);
    void stop(const std::string& key);
    // Every group and every effect but the music.
    void stopAll();
    // Stops everything, forgets every group and unregisters every effect (at page changes).
    void releaseAll();
    [[nodiscard]] bool isPlaying(const std::string& key) const;

    // The next file of the group by its play mode ("" for an unknown key). Advances the
    // group's choice, so each call is one choice.
    std::string getSoundFilePath(const std::string& key, T* record = nullptr);
    // The group's state, made when missing.
    ConParam& getFreeConParam(const std::string& key);
    // Appends the pieces of `text` between separators, empty pieces too; at least one.
    static void split(const std::string& text, const std::string& separator,
                      std::vector<std::string>& out);

    // One step of the timers of delayed and time-limited groups; scheduled every 0.1 s.
    void tick(float dt);
    // Unschedules the tick; the next play schedules it again. The destructor calls it.
    void stopTick();

private:
    [[nodiscard]] bool isBlocked(const T& record) const;
    void preloadGroup(const std::string& key, const T& record);
    void startTick();

    bool m_tickScheduled = false;
    bool m_hasSeeded = false; // the random generator was seeded at the first play
    engine::Scheduler* m_tickScheduler = nullptr; // retained while the tick is scheduled on it
    std::map<std::string, ConParam> m_states;     // by group key
    std::map<std::string, int> m_fileRefs;        // path -> number of preloaded groups using it
    std::map<std::string, int> m_lastIndex;       // group key -> index of the file last chosen
};

// Built once, in QNAudioController.cpp.
extern template class QNAudioControllerT<SoundTemplate>;
