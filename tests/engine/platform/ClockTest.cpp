/*
 * Exercises the clock in its two modes: manual time, which moves when a test drives it, and real
 * time, which follows the wall clock without stepping back. The clock is static, so the fixture
 * resets it before and after each test, and a test that wants manual time has to switch it on
 * itself. Refused calls are counted through the captured log lines, and one test reads the clock
 * from a second thread while the first advances it.
 */
#include <gtest/gtest.h>

#include "engine/platform/Clock.h"
#include "tests/engine/platform/LogCapture.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

namespace {

using engine::Clock;

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::reset(); }
    void TearDown() override { Clock::reset(); }
};

TEST_F(ClockTest, ManualTimeStandsStillUntilDriven)
{
    Clock::useManualTime(true);
    // Steps are measured from here, so the table below holds plain distances.
    const int64_t start = Clock::nowMilliseconds();
    EXPECT_EQ(start, Clock::kManualStartMs);
    EXPECT_EQ(Clock::nowMilliseconds(), start);

    // Each row adds its step to everything before it.
    struct Step {
        const char* name;
        int64_t ms;
        double seconds;
        int repeat;
        int64_t elapsedMs;
    };
    // Fractions are kept between steps: 90000 plus 16.67 ms reads as 90016, and five steps of 0.4
    // ms bring it to 90018.67, read as 90018. Dropping the fraction at each step would lose those
    // five entirely.
    const Step steps[] = {
        {"an absence one short of 90 s", 89999, 0.0, 1, 89999},
        {"the last millisecond of it", 1, 0.0, 1, 90000},
        {"a frame in seconds", 0, 1.0 / 60.0, 1, 90016},
        {"sub-millisecond steps add up", 0, 0.0004, 5, 90018},
        {"a zero step", 0, 0.0, 1, 90018},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        for (int i = 0; i < s.repeat; ++i) {
            // A row with zero milliseconds goes through the seconds call, including the zero step.
            if (s.ms != 0)
                Clock::advanceMilliseconds(s.ms);
            else
                Clock::advanceSeconds(s.seconds);
        }
        EXPECT_EQ(Clock::nowMilliseconds() - start, s.elapsedMs);
        // The whole-millisecond reading drops the fraction, so the two may differ by almost 1 ms.
        EXPECT_NEAR(Clock::nowSeconds() * 1000.0, static_cast<double>(Clock::nowMilliseconds()),
                    1.0);
    }
}

TEST_F(ClockTest, AdvancingRefusesToGoBack)
{
    platform_test::LogCapture log;
    Clock::useManualTime(true);
    Clock::advanceMilliseconds(500);
    const int64_t before = Clock::nowMilliseconds();

    Clock::advanceMilliseconds(-1);
    Clock::advanceSeconds(-0.5);
    Clock::advanceSeconds(std::nan(""));
    EXPECT_EQ(Clock::nowMilliseconds(), before);
    // One line for each refusal: two negative steps and one that is not a number.
    EXPECT_EQ(log.lines().size(), 3u);

    // A huge step saturates instead of wrapping round to the distant past.
    Clock::advanceMilliseconds(std::numeric_limits<int64_t>::max());
    // This is 1e33 ms, far above the int64_t limit of about 9.2e18.
    Clock::advanceSeconds(1e30);
    EXPECT_GT(Clock::nowMilliseconds(), before);
}

TEST_F(ClockTest, SetMillisecondsPlaysAClockSetBack)
{
    Clock::useManualTime(true);
    Clock::advanceSeconds(7200.0);
    const int64_t clicked = Clock::nowMilliseconds();
    // Setting may move time backwards, which advancing refuses: two hours forward, then one hour
    // back from there.
    Clock::setMilliseconds(clicked - 3600 * 1000);
    EXPECT_EQ(Clock::nowMilliseconds() - clicked, -3600 * 1000);

    // Turning manual time on again keeps the test's time; only reset starts it over.
    Clock::useManualTime(true);
    EXPECT_EQ(Clock::nowMilliseconds(), clicked - 3600 * 1000);
    Clock::reset();
    Clock::useManualTime(true);
    EXPECT_EQ(Clock::nowMilliseconds(), Clock::kManualStartMs);
}

// A clock set below zero must still advance: the saturation check once overflowed there.
TEST_F(ClockTest, AClockSetBelowZeroStillAdvances)
{
    Clock::useManualTime(true);
    Clock::setMilliseconds(-5000);
    Clock::advanceMilliseconds(1000);
    EXPECT_EQ(Clock::nowMilliseconds(), -4000);
    // From -4000, adding 4500 ms crosses zero and lands on 500.
    Clock::advanceSeconds(4.5);
    EXPECT_EQ(Clock::nowMilliseconds(), 500);
}

TEST_F(ClockTest, RealTimeLooksLikeWallTimeAndNeverGoesBack)
{
    platform_test::LogCapture log;
    ASSERT_FALSE(Clock::isManual());
    const int64_t wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    const int64_t first = Clock::nowMilliseconds();
    EXPECT_LT(std::llabs(first - wallMs), 10 * 60 * 1000); // not time since boot

    int64_t last = first;
    for (int i = 0; i < 10000; ++i) {
        const int64_t now = Clock::nowMilliseconds();
        // Equal readings are fine, since many calls fall within the same millisecond.
        ASSERT_GE(now, last);
        last = now;
    }
    // The manual controls leave real time alone.
    Clock::advanceSeconds(3600.0);
    // Had the hour's advance worked, the first check below would fail; had the set to zero worked,
    // the second would.
    Clock::setMilliseconds(0);
    EXPECT_LT(Clock::nowMilliseconds() - last, 60 * 1000);
    EXPECT_GE(Clock::nowMilliseconds(), last);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(ClockTest, AnotherThreadSeesManualTimeMoveForwardOnly)
{
    Clock::useManualTime(true);
    constexpr int kSteps = 2000;
    const int64_t target = Clock::kManualStartMs + kSteps;
    bool wentBack = false;
    // The loop ends when the target is read, so it relies on the main thread making all 2000
    // steps. The captured locals outlive the thread because of the join.
    std::thread reader([&] {
        int64_t last = Clock::nowMilliseconds();
        while (last < target) {
            const int64_t now = Clock::nowMilliseconds();
            if (now < last) wentBack = true;
            last = now;
        }
    });
    for (int i = 0; i < kSteps; ++i)
        Clock::advanceMilliseconds(1);
    reader.join();
    // A plain bool is enough, as it is read after the join.
    EXPECT_FALSE(wentBack);
    EXPECT_EQ(Clock::nowMilliseconds(), target);
}

} // namespace
