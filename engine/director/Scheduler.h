#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// Repeat count meaning "run until unscheduled".
constexpr unsigned kRepeatForever = 0xfffffffeu;

// Time callbacks of the main thread, stepped once per frame by the director.
//
// A target is any object pointer (nodes, timers, controllers); the scheduler never
// dereferences it. Each target has keyed callbacks, at most one per key, and at most one
// per-frame update. Pausing is per target: a paused target's callbacks neither run nor
// count time.
//
// One tick, update(dt):
//   1. functions queued by performFunctionInMainThread, in queue order;
//   2. per-frame updates, lower priority values first, then in order of scheduling;
//   3. keyed callbacks, in order of scheduling.
//
// Keyed callback timing (`interval` 0 means every tick):
//   first run   when the time counted reaches `delay` (when delay > 0), else `interval`
//   later runs  every `interval`, `repeat` more times (kRepeatForever: endless)
//   at most one run per tick: after a long frame the missed runs are dropped, the
//   schedule stays on its grid; the callback receives the time since its previous run
//   (since it was scheduled, for the first run)
// Times are compared with a tolerance of kTimeEpsilonSec, so a 1 s callback stepped by
// 1/60 s runs on the 60th tick although the summed deltas fall a little short.
//
// "The next tick" rule: a callback or update scheduled during a tick first counts time
// (and first runs) in the following tick. So does one scheduled while a frame is open
// (beginFrame, called by the director before input and scene changes): what an input or
// an entering scene schedules first runs in the next frame, after this frame was drawn.
//
// Re-entrancy: callbacks may schedule and unschedule anything, their own key included. An
// unscheduled callback is not called again; the function object of a running callback
// stays alive until it returns. Scheduling a key that exists replaces it (new function,
// new timing).
class Scheduler : public Ref {
public:
    using Callback = std::function<void(float dt)>;

    static Scheduler* create();

    // ---- keyed callbacks ----
    // `paused` applies when the target has nothing scheduled yet; otherwise the target's
    // pause state holds for the new callback too.
    void schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    // Every `interval` seconds, forever, no delay.
    void schedule(const Callback& callback, void* target, float interval, bool paused, const std::string& key);
    // Once, after `delay` seconds (0: the next tick). Not paused unless the target is.
    void scheduleOnce(const Callback& callback, void* target, float delay, const std::string& key);
    void unschedule(const std::string& key, void* target);
    // The target's keyed callbacks and its update.
    void unscheduleAllForTarget(void* target);
    // Everything, every target, and the functions queued for the main thread.
    void unscheduleAll();
    [[nodiscard]] bool isScheduled(const std::string& key, const void* target) const;

    // ---- per-frame updates ----
    // Replaces the target's update when it has one.
    void scheduleUpdate(void* target, int priority, bool paused, const Callback& update);
    void unscheduleUpdate(void* target);
    [[nodiscard]] bool isUpdateScheduled(const void* target) const;

    // ---- pausing ----
    // No effect on a target with nothing scheduled.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    [[nodiscard]] bool isTargetPaused(const void* target) const;

    // Thread-safe: runs `function` on the main thread at the start of the next update.
    void performFunctionInMainThread(std::function<void()> function);

    // Multiplies every tick's dt (1 by default; negative values count as 0).
    void setTimeScale(float scale);
    [[nodiscard]] float getTimeScale() const { return m_timeScale; }

    // Opens a frame: what is scheduled from now until the next update waits one tick more.
    void beginFrame() { m_frameOpen = true; }
    // One tick of `dt` seconds (negative counts as 0).
    void update(float dt);

    ~Scheduler() override;

    // Tolerance of "this time has been reached".
    static constexpr double kTimeEpsilonSec = 1e-4;

protected:
    Scheduler() = default;

private:
    struct TargetState {
        bool paused = false;
    };
    struct Timer {
        const void* target = nullptr;
        std::string key;
        Callback callback;
        double interval = 0.0;                 // seconds; 0: every tick
        double delay = 0.0;                    // seconds before the first run
        unsigned repeat = 0;                   // runs after the first; kRepeatForever: endless
        unsigned runs = 0;
        double elapsed = 0.0;                  // counted towards the next run
        double sinceLastRun = 0.0;             // handed to the callback
        uint64_t firstTick = 0;                // the first tick that counts time for it
        bool removed = false;
        std::shared_ptr<TargetState> state;
    };
    struct UpdateEntry {
        const void* target = nullptr;
        int priority = 0;
        uint64_t order = 0;                    // scheduling order among equal priorities
        Callback callback;
        uint64_t firstTick = 0;
        bool removed = false;
        std::shared_ptr<TargetState> state;
    };
    struct TargetEntries {
        std::shared_ptr<TargetState> state;
        std::vector<std::shared_ptr<Timer>> timers;
        std::shared_ptr<UpdateEntry> update;
    };

    // The entries of `target`, created with `paused` when it has none.
    TargetEntries& entriesFor(const void* target, bool paused);
    const TargetEntries* findEntries(const void* target) const;
    uint64_t firstTickForNewEntry() const;
    void removeTimer(const std::shared_ptr<Timer>& timer);
    void removeUpdate(const std::shared_ptr<UpdateEntry>& entry);
    void dropTargetIfEmpty(const void* target);
    void runMainThreadFunctions();
    void runUpdates(float dt);
    void runTimers(double dt);
    // Counts `dt` for the timer; true when it runs this tick (it is unscheduled first when
    // this is its last run).
    bool advanceTimer(const std::shared_ptr<Timer>& timer, double dt, double& runDelta);

    std::unordered_map<const void*, TargetEntries> m_targets;
    std::vector<std::shared_ptr<Timer>> m_timers;          // scheduling order
    std::vector<std::shared_ptr<UpdateEntry>> m_updates;   // by priority, then order
    uint64_t m_nextUpdateOrder = 0;
    uint64_t m_tick = 0;                       // ticks started so far
    bool m_updating = false;
    bool m_frameOpen = false;
    float m_timeScale = 1.0f;

    std::mutex m_functionsLock;                // guards m_functions
    std::vector<std::function<void()>> m_functions;   // filled by any thread, run by update()
};

} // namespace engine
