#pragma once

#include <cstdint>

namespace engine {

// Every "now" of the program, in milliseconds or seconds.
//
// Real time (the default) is the wall-clock time at the first reading plus the time measured
// since then by the monotonic clock, so values look like wall time yet never go back when the
// system clock is set back. Manual time (tests) stands still until the test moves it, so a
// 90-second absence takes microseconds. Reads are safe from any thread; the manual controls
// belong to the test's thread.
class Clock {
public:
    // Manual time starts here: far enough from 0 that "now - 90000" stays positive and a
    // stored 0 ("never") is never mistaken for a recent time.
    static constexpr int64_t kManualStartMs = 1000000;

    [[nodiscard]] static int64_t nowMilliseconds();
    [[nodiscard]] static double nowSeconds();

    // Switching to manual time starts it at kManualStartMs; switching on when already manual
    // changes nothing. Switching off returns to real time.
    static void useManualTime(bool manual);
    [[nodiscard]] static bool isManual();

    // Manual time only. Moving backwards is refused (one log line): time advanced by a test
    // behaves like the monotonic clock.
    static void advanceMilliseconds(int64_t ms);
    static void advanceSeconds(double seconds);

    // Manual time only: jumps to `ms`, backwards too, which is how a test plays a clock that
    // the player set back.
    static void setMilliseconds(int64_t ms);

    // Real time again, and the manual time back to kManualStartMs for the next switch.
    static void reset();

private:
    static void advanceMicroseconds(int64_t us, const char* operation);
};

} // namespace engine
