/*
 * Keeps timed callbacks and per-frame updates for targets and steps them once per tick. An entry
 * sits both in a global list, which fixes the running order, and in its target's record in
 * m_targets, so additions and removals must edit the two together. A tick walks snapshots of the
 * global lists, which lets callbacks edit those lists; the removed flag, the first tick and the
 * pause state are checked at each entry's turn. The lock guards only the function queue, so the
 * rest belongs to the thread that calls update.
 */
#include "engine/director/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Log.h"

namespace engine {

Scheduler* Scheduler::create()
{
    auto* scheduler = new (std::nothrow) Scheduler();
    if (!scheduler) return nullptr;
    scheduler->autorelease();
    return scheduler;
}

Scheduler::~Scheduler() = default;

// ---------------------------------------------------------------------------------------
void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key)
{
    if (!callback || !target) {
        logDebug("Scheduler::schedule", "no callback or no target for key " + key);
        return;
    }
    if (key.empty()) {
        logDebug("Scheduler::schedule", "empty key");
        return;
    }
    // A key scheduled again starts over with the new callback and timing.
    unschedule(key, target);

    // If the replaced key was the target's only entry, unschedule has dropped the record with its
    // pause state, so `paused` decides again. With other entries left, their state holds and
    // `paused` is ignored.
    TargetEntries& entries = entriesFor(target, paused);
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = callback;
    // Zero, negative and NaN values fail the comparison and become 0, which advanceTimer treats as
    // every tick.
    timer->interval = interval > 0.0f ? interval : 0.0;
    timer->delay = delay > 0.0f ? delay : 0.0;
    timer->repeat = repeat;
    timer->firstTick = firstTickForNewEntry();
    timer->state = entries.state;
    entries.timers.push_back(timer);
    m_timers.push_back(timer);
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, bool paused,
                         const std::string& key)
{
    schedule(callback, target, interval, kRepeatForever, 0.0f, paused, key);
}

void Scheduler::scheduleOnce(const Callback& callback, void* target, float delay, const std::string& key)
{
    // With repeat 0 the timer is removed at its first run. A delay of 0 falls back to the
    // interval, also 0, so it runs on the first tick that counts for it.
    schedule(callback, target, 0.0f, 0, delay, false, key);
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    auto found = m_targets.find(target);
    if (found == m_targets.end()) return;
    for (const auto& timer : found->second.timers) {
        if (timer->key == key) {
            // `timer` refers into the list that removeTimer edits, so the loop must end here.
            removeTimer(timer);
            return;
        }
    }
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    auto found = m_targets.find(target);
    if (found == m_targets.end()) return;
    // Copies: removal edits the target's lists.
    const std::vector<std::shared_ptr<Timer>> timers = found->second.timers;
    // Taken before the loop, since removing the last timer of a target without an update erases
    // the record `found` points to.
    const std::shared_ptr<UpdateEntry> update = found->second.update;
    for (const auto& timer : timers) removeTimer(timer);
    if (update) removeUpdate(update);
}

void Scheduler::unscheduleAll()
{
    // A tick in progress walks its own snapshot, which clearing the lists does not touch; the
    // flags make it skip what is left. Functions already taken out by runMainThreadFunctions still
    // run.
    for (const auto& timer : m_timers) timer->removed = true;
    for (const auto& entry : m_updates) entry->removed = true;
    m_timers.clear();
    m_updates.clear();
    m_targets.clear();
    std::lock_guard<std::mutex> lock(m_functionsLock);
    m_functions.clear();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const
{
    const TargetEntries* entries = findEntries(target);
    if (!entries) return false;
    return std::any_of(entries->timers.begin(), entries->timers.end(),
                       [&key](const std::shared_ptr<Timer>& timer) { return timer->key == key; });
}

// ---------------------------------------------------------------------------------------
void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const Callback& update)
{
    if (!update || !target) {
        logDebug("Scheduler::scheduleUpdate", "no callback or no target");
        return;
    }
    unscheduleUpdate(target);

    TargetEntries& entries = entriesFor(target, paused);
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->order = m_nextUpdateOrder++;
    entry->callback = update;
    entry->firstTick = firstTickForNewEntry();
    entry->state = entries.state;
    entries.update = entry;

    // Behind every entry of the same or a lower priority value.
    auto position = std::upper_bound(m_updates.begin(), m_updates.end(), priority,
                                     [](int p, const std::shared_ptr<UpdateEntry>& e) { return p < e->priority; });
    // With priorities -1, 0, 0, 5 a new 0 goes in at index 3.
    m_updates.insert(position, entry);
}

void Scheduler::unscheduleUpdate(void* target)
{
    auto found = m_targets.find(target);
    if (found == m_targets.end() || !found->second.update) return;
    removeUpdate(found->second.update);
}

bool Scheduler::isUpdateScheduled(const void* target) const
{
    const TargetEntries* entries = findEntries(target);
    return entries && entries->update;
}

// ---------------------------------------------------------------------------------------
void Scheduler::pauseTarget(void* target)
{
    auto found = m_targets.find(target);
    // The target's timers and its update share this one state object, so a single write reaches
    // them all, including those whose turn is still to come in the running tick.
    if (found != m_targets.end()) found->second.state->paused = true;
}

void Scheduler::resumeTarget(void* target)
{
    auto found = m_targets.find(target);
    if (found != m_targets.end()) found->second.state->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const
{
    const TargetEntries* entries = findEntries(target);
    return entries && entries->state->paused;
}

void Scheduler::performFunctionInMainThread(std::function<void()> function)
{
    if (!function) return;
    std::lock_guard<std::mutex> lock(m_functionsLock);
    m_functions.push_back(std::move(function));
}

void Scheduler::setTimeScale(float scale)
{
    // At 0 the ticks go on: updates and timers without interval or delay are still called, with a
    // dt of 0, while other timers gain no time.
    m_timeScale = scale > 0.0f ? scale : 0.0f;
}

// ---------------------------------------------------------------------------------------
void Scheduler::update(float dt)
{
    // A nested tick would advance m_tick and the timers in the middle of the outer one.
    if (m_updating) {
        logDebug("Scheduler::update", "called from inside a tick; ignored");
        return;
    }
    const float scaled = dt > 0.0f ? dt * m_timeScale : 0.0f;
    ++m_tick;
    m_frameOpen = false;
    m_updating = true;
    runMainThreadFunctions();
    runUpdates(scaled);
    runTimers(scaled);
    m_updating = false;
}

void Scheduler::runMainThreadFunctions()
{
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(m_functionsLock);
        // The swap lets a queued function queue another one without locking the mutex while it is
        // held; the new one runs in the next tick.
        functions.swap(m_functions);
    }
    for (auto& function : functions) function();
}

void Scheduler::runUpdates(float dt)
{
    // The snapshot keeps each entry (and its function) alive while it runs; entries added
    // meanwhile are not in it, removed ones are flagged.
    const std::vector<std::shared_ptr<UpdateEntry>> snapshot = m_updates;
    for (const auto& entry : snapshot) {
        if (entry->removed || entry->firstTick > m_tick || entry->state->paused) continue;
        entry->callback(dt);
    }
}

void Scheduler::runTimers(double dt)
{
    const std::vector<std::shared_ptr<Timer>> snapshot = m_timers;
    for (const auto& timer : snapshot) {
        // Skipping ahead of advanceTimer leaves elapsed and sinceLastRun untouched, so paused time
        // counts neither towards the next run nor in the delta.
        if (timer->removed || timer->firstTick > m_tick || timer->state->paused) continue;
        double runDelta = 0.0;
        if (!advanceTimer(timer, dt, runDelta)) continue;
        // A timer on its last run is already unscheduled here, so its callback can schedule the
        // same key anew; the snapshot keeps the function alive meanwhile.
        timer->callback(static_cast<float>(runDelta));
    }
}

bool Scheduler::advanceTimer(const std::shared_ptr<Timer>& timer, double dt, double& runDelta)
{
    timer->elapsed += dt;
    timer->sinceLastRun += dt;
    // The delay replaces the interval for the first run only: delay 0.5 and interval 1 give runs
    // due at 0.5, 1.5 and 2.5 s of counted time.
    const bool waitsForDelay = timer->runs == 0 && timer->delay > 0.0;
    const double due = waitsForDelay ? timer->delay : timer->interval;
    if (timer->elapsed + kTimeEpsilonSec < due) return false;

    // Keep the remainder so the runs stay on their grid; drop whole missed intervals.
    timer->elapsed -= due;
    if (timer->interval <= 0.0) {
        timer->elapsed = 0.0;
    } else if (timer->elapsed >= timer->interval) {
        // With interval 1 and a single dt of 3.4, elapsed is 2.4 after the subtraction and 0.4
        // here: one run, handed 3.4 s, and the next is due 0.6 s later.
        timer->elapsed = std::fmod(timer->elapsed, timer->interval);
    }
    runDelta = timer->sinceLastRun;
    timer->sinceLastRun = 0.0;
    ++timer->runs;
    // The count includes this run, so repeat 2 gives three runs: at the third, 3 > 2 removes the
    // timer.
    const bool lastRun = timer->repeat != kRepeatForever && timer->runs > timer->repeat;
    if (lastRun) removeTimer(timer);
    return true;
}

// ---------------------------------------------------------------------------------------
Scheduler::TargetEntries& Scheduler::entriesFor(const void* target, bool paused)
{
    TargetEntries& entries = m_targets[target];
    // A missing state marks a record that operator[] has just made; an existing one keeps its
    // pause state.
    if (!entries.state) {
        entries.state = std::make_shared<TargetState>();
        entries.state->paused = paused;
    }
    return entries;
}

const Scheduler::TargetEntries* Scheduler::findEntries(const void* target) const
{
    auto found = m_targets.find(target);
    return found == m_targets.end() ? nullptr : &found->second;
}

// With m_tick 10 and a frame open, tick 11 still belongs to this frame, so the entry starts at 12;
// without an open frame it starts at 11. Inside tick 11 m_tick is already 11, and it starts at 12.
uint64_t Scheduler::firstTickForNewEntry() const
{
    // m_tick is the tick running now (or the last one); the next one is m_tick + 1. An open
    // frame's own tick is still to come and does not count.
    if (m_frameOpen && !m_updating) return m_tick + 2;
    return m_tick + 1;
}

void Scheduler::removeTimer(const std::shared_ptr<Timer>& timer)
{
    if (timer->removed) return;
    timer->removed = true;
    const std::shared_ptr<Timer> keep = timer;   // the caller's reference may live in a list we edit
    m_timers.erase(std::remove(m_timers.begin(), m_timers.end(), keep), m_timers.end());
    auto found = m_targets.find(keep->target);
    if (found == m_targets.end()) return;
    auto& timers = found->second.timers;
    timers.erase(std::remove(timers.begin(), timers.end(), keep), timers.end());
    dropTargetIfEmpty(keep->target);
}

void Scheduler::removeUpdate(const std::shared_ptr<UpdateEntry>& entry)
{
    if (entry->removed) return;
    entry->removed = true;
    // unscheduleUpdate passes the target's own `update` pointer, which is reset below; without
    // this copy `entry` would be null when its target is needed.
    const std::shared_ptr<UpdateEntry> keep = entry;
    m_updates.erase(std::remove(m_updates.begin(), m_updates.end(), keep), m_updates.end());
    auto found = m_targets.find(keep->target);
    if (found == m_targets.end()) return;
    if (found->second.update == keep) found->second.update.reset();
    dropTargetIfEmpty(keep->target);
}

void Scheduler::dropTargetIfEmpty(const void* target)
{
    // A target with nothing scheduled is forgotten, pause state included: the address may
    // be reused by another object.
    auto found = m_targets.find(target);
    if (found == m_targets.end()) return;
    if (found->second.timers.empty() && !found->second.update) m_targets.erase(found);
}

} // namespace engine
