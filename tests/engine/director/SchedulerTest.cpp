/*
 * Checks the order, timing and lifetime rules of Scheduler by calling update by hand with chosen
 * frame times, so no test waits on a real clock. A test registers callbacks against the address of
 * a target, ticks the scheduler, then compares what the callbacks wrote into test locals with the
 * expected result. The callbacks hold references to those locals, so a loop that runs several
 * cases on one scheduler has to leave no live schedule behind for the next case. One test queues
 * functions from other threads, but they too run inside update, on the test thread.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Scheduler.h"

namespace {

using engine::kRepeatForever;
using engine::Scheduler;

constexpr float kFrameSec = 1.0f / 60.0f;

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogToStandardError(false);
        m_scheduler = Scheduler::create();
        // The retain has to come before the pool is cleared: the clear drops the reference that
        // create left with the pool, and the fixture's own then keeps the scheduler alive until
        // TearDown gives it back.
        m_scheduler->retain();
        engine::AutoreleasePool::getInstance()->clear();
    }
    void TearDown() override
    {
        m_scheduler->release();
        // The log switch outlives the fixture, so it is turned back on for whatever runs later in
        // the same process.
        engine::setLogToStandardError(true);
    }
    void tick(int count, float dt = kFrameSec)
    {
        for (int i = 0; i < count; ++i) m_scheduler->update(dt);
    }
    // Ticks until `fired` turns true; returns the number of ticks, or -1 after `limit`.
    int ticksUntil(const bool& fired, float dt, int limit = 1000)
    {
        // Counting starts at 1, so the result is the number of the tick that fired. The flag is
        // read after each update through the reference, so the callback must set the same variable
        // that was passed in.
        for (int i = 1; i <= limit; ++i) {
            m_scheduler->update(dt);
            if (fired) return i;
        }
        return -1;
    }

    // The targets below serve only as distinct addresses that identify an owner; their int values
    // are not read.
    Scheduler* m_scheduler = nullptr;
    // Stand-ins for the objects that own schedules.
    int m_targetA = 0;
    int m_targetB = 0;
    int m_targetC = 0;
};

TEST_F(SchedulerTest, TickRunsQueuedFunctionsThenUpdatesByPriorityThenKeyedCallbacks)
{
    std::vector<std::string> order;
    // The inner lambda copies its label but refers to the one shared vector, so callbacks of every
    // kind append to a single timeline.
    auto record = [&order](const std::string& what) { return [&order, what](float) { order.push_back(what); }; };
    int targets[5] = {};
    // Registered before any update callback, yet expected after all of them: the kind of schedule
    // decides the phase, and registration order counts only within a phase and, for updates,
    // within one priority.
    m_scheduler->schedule(record("keyed 1"), &m_targetA, 0.0f, false, "k");
    m_scheduler->scheduleUpdate(&targets[0], 5, false, record("update 5"));
    m_scheduler->scheduleUpdate(&targets[1], -1, false, record("update -1 first"));
    m_scheduler->scheduleUpdate(&targets[2], 0, false, record("update 0 first"));
    m_scheduler->scheduleUpdate(&targets[3], -1, false, record("update -1 second"));
    m_scheduler->scheduleUpdate(&targets[4], 0, false, record("update 0 second"));
    m_scheduler->schedule(record("keyed 2"), &m_targetB, 0.0f, false, "k");
    // Queued last but expected first, since queued functions are run ahead of both kinds of
    // schedule.
    m_scheduler->performFunctionInMainThread([&order] { order.push_back("queued"); });

    tick(1);
    EXPECT_EQ(order, (std::vector<std::string>{"queued", "update -1 first", "update -1 second", "update 0 first",
                                               "update 0 second", "update 5", "keyed 1", "keyed 2"}));
}

TEST_F(SchedulerTest, OnceCallbackRunsOnceWhenItsDelayIsReached)
{
    struct Case {
        const char* name;
        float delay;
        float dt;
        float timeScale;
        int expectedTick;
    };
    // The expected tick is the first one at which the summed, scaled time reaches the delay. A
    // delay of 0.25 s in steps of 0.1 s passes 0.1 and 0.2 and runs at 0.3, the third tick. Sixty
    // float additions of 1/60 need not give exactly 1, so the first row also demands that rounding
    // does not push the run to tick 61.
    const Case cases[] = {
        {"one second at 60 frames per second", 1.0f, kFrameSec, 1.0f, 60},
        {"no delay: the next tick", 0.0f, kFrameSec, 1.0f, 1},
        {"half a second in tenths", 0.5f, 0.1f, 1.0f, 5},
        {"between two ticks: the later one", 0.25f, 0.1f, 1.0f, 3},
        {"two seconds at 30 frames per second", 2.0f, 1.0f / 30.0f, 1.0f, 60},
        {"double speed halves the wait", 0.5f, kFrameSec, 2.0f, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_scheduler->setTimeScale(c.timeScale);
        int runs = 0;
        bool fired = false;
        m_scheduler->scheduleOnce([&](float) { ++runs; fired = true; }, &m_targetA, c.delay, "once");
        // The frame time is passed unscaled because the scheduler applies the time scale itself:
        // at double speed a 1/60 s frame counts as 1/30 s, so 0.5 s takes 15 ticks.
        EXPECT_EQ(ticksUntil(fired, c.dt), c.expectedTick);
        // Even at the shortest frame, 200 ticks cover over 3 s, longer than the longest delay in
        // the table, so a callback that wrongly repeated would show up in the count.
        tick(200, c.dt);
        EXPECT_EQ(runs, 1);
        EXPECT_FALSE(m_scheduler->isScheduled("once", &m_targetA));
        // The scheduler is shared by all rows, so its scale must not leak into what follows.
        m_scheduler->setTimeScale(1.0f);
    }
}

TEST_F(SchedulerTest, RepeatingCallbacksRunTheirCountOnTheirGrid)
{
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        float dt;
        std::vector<int> expectedTicks;   // ticks at which the callback ran, in 12 ticks
    };
    // The repeat value counts the runs after the first, so 2 gives three runs. Without a delay the
    // first run comes after one interval; with a delay, the delay takes the place of that first
    // interval: 0.5 s and then steps of 0.2 s give ticks 5, 7 and 9, not 7, 9 and 11.
    const Case cases[] = {
        {"every tick, twice more", 0.0f, 2, 0.0f, 0.1f, {1, 2, 3}},
        {"every 0.2 s, twice more", 0.2f, 2, 0.0f, 0.1f, {2, 4, 6}},
        {"after 0.5 s, then every 0.2 s", 0.2f, 2, 0.5f, 0.1f, {5, 7, 9}},
        {"every 0.3 s forever", 0.3f, kRepeatForever, 0.0f, 0.1f, {3, 6, 9, 12}},
        {"every 0.1 s at 60 frames per second", 0.1f, 1, 0.0f, kFrameSec, {6, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> ranAt;
        int now = 0;
        m_scheduler->schedule([&](float) { ranAt.push_back(now); }, &m_targetA, c.interval, c.repeat, c.delay,
                              false, "repeat");
        // The loop counter is the variable the callback captured by reference, so it already holds
        // the current tick number when update calls back.
        for (now = 1; now <= 12; ++now) m_scheduler->update(c.dt);
        EXPECT_EQ(ranAt, c.expectedTicks);
        // The row that repeats forever would otherwise go on into the next case and write through
        // references to locals that no longer exist.
        m_scheduler->unscheduleAllForTarget(&m_targetA);
    }
}

TEST_F(SchedulerTest, CallbackReceivesTheTimeSinceItsLastRunAndALongFrameRunsItOnce)
{
    std::vector<float> deltas;
    m_scheduler->schedule([&deltas](float dt) { deltas.push_back(dt); }, &m_targetA, 0.1f, false, "tick");
    tick(4, 0.05f);      // runs at 0.1 and 0.2
    // Time goes from 0.2 to 0.55 s, past the due times 0.3, 0.4 and 0.5. They collapse into one
    // run that receives the whole 0.35 s. The next run is due at 0.6, only 0.05 s later, which
    // explains the short fourth delta.
    tick(1, 0.35f);      // a long frame: one run, no burst
    tick(4, 0.05f);      // back on the 0.1 grid: 0.6 and 0.7, the missed runs dropped
    const std::vector<float> expected = {0.1f, 0.1f, 0.35f, 0.05f, 0.1f};
    // A wrong size has to stop the test here, because the loop below indexes deltas by the length
    // of the expected list.
    ASSERT_EQ(deltas.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(deltas[i], expected[i], 1e-5f) << "run " << i;
}

TEST_F(SchedulerTest, ACallbackThatUnschedulesItselfIsNotCalledAgainAndOutlivesItsRun)
{
    // The payload lives in the callback object: reading it after unscheduling would touch
    // freed memory if the scheduler destroyed the running callback.
    auto payload = std::make_shared<std::string>("still here");
    std::vector<std::string> seen;
    // The payload is captured by value, so the stored callback owns one reference to the string
    // and the use count reveals whether that callback still exists.
    m_scheduler->schedule(
        [this, payload, &seen](float) {
            m_scheduler->unschedule("self", &m_targetA);
            seen.push_back(*payload);
        },
        &m_targetA, 0.0f, false, "self");
    // The second and third ticks would each add another entry if the schedule had survived its own
    // removal.
    tick(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"still here"}));
    EXPECT_EQ(payload.use_count(), 1);   // the callback object is gone after its run
}

TEST_F(SchedulerTest, UnschedulingOthersFromInsideACallbackTakesEffectAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(Scheduler*, void* later, void* updater)> removal;
    };
    const Case cases[] = {
        {"by key", [](Scheduler* s, void* later, void*) { s->unschedule("later", later); }},
        {"every schedule of the target", [](Scheduler* s, void* later, void*) { s->unscheduleAllForTarget(later); }},
        {"everything", [](Scheduler* s, void*, void*) { s->unscheduleAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int laterRuns = 0;
        bool removed = false;
        // Registered before the later callback, so it runs first in the same tick. Zero runs of
        // the later one therefore proves that a removal also reaches callbacks still due in the
        // tick under way, not just those of the next tick.
        m_scheduler->schedule(
            [&](float) {
                if (removed) return;
                removed = true;
                c.removal(m_scheduler, &m_targetB, &m_targetC);
            },
            &m_targetA, 0.0f, false, "remover");
        m_scheduler->schedule([&laterRuns](float) { ++laterRuns; }, &m_targetB, 0.0f, false, "later");
        tick(3);
        EXPECT_EQ(laterRuns, 0);
        EXPECT_FALSE(m_scheduler->isScheduled("later", &m_targetB));
        // The first two rows leave the remover scheduled, and it refers to locals of this
        // iteration.
        m_scheduler->unscheduleAll();
    }
}

TEST_F(SchedulerTest, WhatATickSchedulesFirstRunsInTheNextTick)
{
    std::vector<std::string> log;
    int tickNumber = 0;
    m_scheduler->scheduleOnce(
        [&](float) {
            log.push_back("outer " + std::to_string(tickNumber));
            m_scheduler->schedule([&](float) { log.push_back("keyed " + std::to_string(tickNumber)); }, &m_targetB,
                                  0.0f, 0, 0.0f, false, "inner");
            // Even the very low priority does not bring this into the current tick. It shows in
            // tick 2, where it precedes the keyed callbacks because updates form the earlier
            // phase.
            m_scheduler->scheduleUpdate(&m_targetC, -100, false,
                                        [&](float) { log.push_back("update " + std::to_string(tickNumber)); });
            // A once-callback scheduled now with a delay of one tick counts from the next tick.
            m_scheduler->scheduleOnce([&](float) { log.push_back("delayed " + std::to_string(tickNumber)); },
                                      &m_targetC, kFrameSec, "delayed");
        },
        &m_targetA, 0.0f, "outer");
    for (tickNumber = 1; tickNumber <= 3; ++tickNumber) m_scheduler->update(kFrameSec);
    // Tick 3 holds only the update, because the keyed callback was given a repeat of 0 and the
    // delayed one runs once.
    EXPECT_EQ(log, (std::vector<std::string>{"outer 1", "update 2", "keyed 2", "delayed 2", "update 3"}));
}

TEST_F(SchedulerTest, WhatAnOpenFrameSchedulesWaitsForTheFollowingTick)
{
    int runs = 0;
    // While the frame is open, a new schedule skips the tick that belongs to that frame. That tick
    // also ends the open state, as the second half shows without any further call.
    m_scheduler->beginFrame();
    m_scheduler->scheduleOnce([&runs](float) { ++runs; }, &m_targetA, 0.0f, "next frame");
    tick(1);
    EXPECT_EQ(runs, 0);
    tick(1);
    EXPECT_EQ(runs, 1);

    // Outside an open frame the next tick counts.
    m_scheduler->scheduleOnce([&runs](float) { ++runs; }, &m_targetA, 0.0f, "now");
    tick(1);
    EXPECT_EQ(runs, 2);
}

TEST_F(SchedulerTest, APausedTargetNeitherRunsNorCountsTime)
{
    int aRuns = 0;
    int bRuns = 0;
    bool fired = false;
    // The once callback and the update share one counter, so a single comparison further down
    // shows that neither kind ran during the pause.
    m_scheduler->scheduleOnce([&](float) { ++aRuns; fired = true; }, &m_targetA, 0.5f, "once");
    m_scheduler->scheduleUpdate(&m_targetA, 0, false, [&aRuns](float) { ++aRuns; });
    m_scheduler->schedule([&bRuns](float) { ++bRuns; }, &m_targetB, 0.0f, false, "b");

    tick(3, 0.1f);        // 0.3 s counted
    const int aBefore = aRuns;
    m_scheduler->pauseTarget(&m_targetA);
    EXPECT_TRUE(m_scheduler->isTargetPaused(&m_targetA));
    // These ten ticks last 1 s, well over the 0.2 s still to wait, so the once callback would have
    // fired here if paused time were counted.
    tick(10, 0.1f);
    EXPECT_EQ(aRuns, aBefore);
    EXPECT_EQ(bRuns, 13);  // other targets go on

    m_scheduler->resumeTarget(&m_targetA);
    EXPECT_EQ(ticksUntil(fired, 0.1f), 2);   // the remaining 0.2 s
}

TEST_F(SchedulerTest, ATargetKeepsItsPauseStateForNewCallbacks)
{
    int runs = 0;
    // Created paused: the flag of the first schedule sets the target's state.
    m_scheduler->schedule([&runs](float) { ++runs; }, &m_targetA, 0.0f, true, "first");
    // The target is known and paused: the second callback waits with it.
    m_scheduler->schedule([&runs](float) { ++runs; }, &m_targetA, 0.0f, false, "second");
    tick(2);
    EXPECT_EQ(runs, 0);
    m_scheduler->resumeTarget(&m_targetA);
    tick(1);
    EXPECT_EQ(runs, 2);

    // A target with nothing left is forgotten: pausing it then does nothing.
    m_scheduler->unscheduleAllForTarget(&m_targetA);
    m_scheduler->pauseTarget(&m_targetA);
    // Had the pause above been remembered, it would override the false flag given here, as it did
    // for the second callback, and the count would stay at 2.
    m_scheduler->schedule([&runs](float) { ++runs; }, &m_targetA, 0.0f, false, "third");
    tick(1);
    EXPECT_EQ(runs, 3);
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesItsCallbackAndTiming)
{
    std::vector<std::string> log;
    m_scheduler->schedule([&log](float) { log.push_back("old"); }, &m_targetA, 0.5f, false, "key");
    tick(4, 0.1f);
    // The replacement starts its own count from zero: 0.3 s from here falls on the third tick
    // below, while the old callback would have come due on the first.
    m_scheduler->schedule([&log](float) { log.push_back("new"); }, &m_targetA, 0.3f, false, "key");
    tick(3, 0.1f);   // the old one would have run at 0.5 s
    EXPECT_EQ(log, (std::vector<std::string>{"new"}));

    // The same key on another target is another schedule.
    m_scheduler->schedule([&log](float) { log.push_back("other"); }, &m_targetB, 0.0f, false, "key");
    EXPECT_TRUE(m_scheduler->isScheduled("key", &m_targetA));
    EXPECT_TRUE(m_scheduler->isScheduled("key", &m_targetB));
}

TEST_F(SchedulerTest, FunctionsFromOtherThreadsRunInOrderAtTheNextTick)
{
    std::vector<int> ran;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([this, worker, &ran] {
            for (int i = 0; i < 50; ++i) {
                // Workers only enqueue; the push into ran happens later, during a tick on the test
                // thread, so the vector needs no lock. The worker number is captured by value
                // because the loop variable moves on.
                m_scheduler->performFunctionInMainThread([worker, &ran] { ran.push_back(worker); });
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_TRUE(ran.empty());

    // A function queued by a queued function waits for the following tick.
    bool nestedRan = false;
    m_scheduler->performFunctionInMainThread(
        [this, &nestedRan] { m_scheduler->performFunctionInMainThread([&nestedRan] { nestedRan = true; }); });
    tick(1);
    EXPECT_EQ(ran.size(), 200u);
    EXPECT_FALSE(nestedRan);
    tick(1);
    EXPECT_TRUE(nestedRan);
}

TEST_F(SchedulerTest, RefusesCallsWithoutCallbackTargetOrKey)
{
    std::vector<std::string> lines;
    engine::setLogHook([&lines](const std::string& text) { lines.push_back(text); });
    m_scheduler->schedule(Scheduler::Callback(), &m_targetA, 0.0f, false, "k");
    m_scheduler->schedule([](float) {}, nullptr, 0.0f, false, "k");
    m_scheduler->schedule([](float) {}, &m_targetA, 0.0f, false, "");
    m_scheduler->scheduleUpdate(&m_targetA, 0, false, Scheduler::Callback());
    // The hook refers to the local vector, so it is removed before that vector goes out of scope.
    // Each of the four calls lacks one required argument and must log exactly one line.
    engine::setLogHook(nullptr);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_FALSE(m_scheduler->isScheduled("k", &m_targetA));
    EXPECT_FALSE(m_scheduler->isUpdateScheduled(&m_targetA));
    tick(1);   // nothing to call
}

} // namespace
