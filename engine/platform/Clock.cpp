/*
 * Gives the program its time from one of two sources, chosen by an atomic flag: a real clock
 * anchored once to wall time, or a counter that moves only when told to. Both count in 64-bit
 * microseconds, and the public readings convert from that. The two advance calls turn their units
 * into microseconds and share one saturating addition, which does nothing unless manual time is
 * on. Tests therefore have to switch to manual time before moving it.
 */
#include "engine/platform/Clock.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr int64_t kMicrosPerMs = 1000;
constexpr double kMicrosPerSecond = 1000000.0;

std::atomic<bool> s_manual{false};
std::atomic<int64_t> s_manualMicros{Clock::kManualStartMs * kMicrosPerMs};

// The wall-clock reading and the monotonic reading taken together once; real time is the
// first plus the monotonic time elapsed since the second.
struct RealEpoch {
    int64_t wallMicros;
    std::chrono::steady_clock::time_point steadyStart;
};

const RealEpoch& realEpoch()
{
    // A function-local static is initialised once even when threads race to it, so all readers
    // share one anchor. The first real-time reading sets it.
    static const RealEpoch epoch{std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count(),
                                 std::chrono::steady_clock::now()};
    return epoch;
}

int64_t realMicros()
{
    const RealEpoch& epoch = realEpoch();
    const auto elapsed = std::chrono::steady_clock::now() - epoch.steadyStart;
    return epoch.wallMicros +
           std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

int64_t nowMicros()
{
    return s_manual.load(std::memory_order_acquire) ? s_manualMicros.load(std::memory_order_acquire)
                                                    : realMicros();
}

} // namespace

int64_t Clock::nowMilliseconds()
{
    // Integer division drops the fraction: 1999 microseconds read as 1 ms.
    return nowMicros() / kMicrosPerMs;
}

double Clock::nowSeconds()
{
    return static_cast<double>(nowMicros()) / kMicrosPerSecond;
}

void Clock::useManualTime(bool manual)
{
    if (manual == s_manual.load(std::memory_order_acquire)) return;
    // The start value is stored before the flag is raised. With the release and acquire pairing, a
    // reader that sees manual time on also sees this value, not one left from an earlier manual
    // period.
    if (manual) s_manualMicros.store(kManualStartMs * kMicrosPerMs, std::memory_order_release);
    s_manual.store(manual, std::memory_order_release);
}

bool Clock::isManual()
{
    return s_manual.load(std::memory_order_acquire);
}

void Clock::advanceMilliseconds(int64_t ms)
{
    if (ms < 0) {
        logDebug("Clock::advanceMilliseconds", "refused to go back by ms",
                 static_cast<int>(std::max<int64_t>(ms, std::numeric_limits<int>::min())));
        return;
    }
    // The largest millisecond count that can be multiplied by 1000 without overflow. A larger step
    // is passed on as the maximum, which the addition then saturates.
    const int64_t limit = std::numeric_limits<int64_t>::max() / kMicrosPerMs;
    advanceMicroseconds(ms > limit ? std::numeric_limits<int64_t>::max() : ms * kMicrosPerMs,
                        "Clock::advanceMilliseconds");
}

void Clock::advanceSeconds(double seconds)
{
    if (!(seconds >= 0.0)) { // negative or NaN
        logDebug("Clock::advanceSeconds", "refused a negative or undefined step");
        return;
    }
    const double micros = seconds * kMicrosPerSecond;
    const double limit = static_cast<double>(std::numeric_limits<int64_t>::max());
    // The limit rounds up to 2^63 as a double, one more than int64_t can hold, so equality must
    // saturate too. Below it the value fits, and rounding keeps a product such as
    // 299999.99999999994 from losing a microsecond.
    advanceMicroseconds(micros >= limit ? std::numeric_limits<int64_t>::max()
                                        : static_cast<int64_t>(std::llround(micros)),
                        "Clock::advanceSeconds");
}

void Clock::setMilliseconds(int64_t ms)
{
    if (!isManual()) {
        logDebug("Clock::setMilliseconds", "ignored: the clock runs in real time");
        return;
    }
    const int64_t limit = std::numeric_limits<int64_t>::max() / kMicrosPerMs;
    // The same bound on both sides keeps the multiplication in range while still allowing times
    // below zero.
    const int64_t clamped = std::max(-limit, std::min(ms, limit));
    s_manualMicros.store(clamped * kMicrosPerMs, std::memory_order_release);
}

void Clock::reset()
{
    s_manual.store(false, std::memory_order_release);
    s_manualMicros.store(kManualStartMs * kMicrosPerMs, std::memory_order_release);
}

void Clock::advanceMicroseconds(int64_t us, const char* operation)
{
    if (!isManual()) {
        logDebug(operation, "ignored: the clock runs in real time");
        return;
    }
    // Saturate instead of wrapping round to the distant past. `us` is never negative, so
    // max - us cannot overflow, while max - current would for a clock set below zero.
    const int64_t current = s_manualMicros.load(std::memory_order_acquire);
    const int64_t highest = std::numeric_limits<int64_t>::max();
    // With 10 microseconds left below the maximum, a step of 25 stops at the maximum. The load and
    // the store are separate steps, so this relies on one thread owning the manual controls.
    s_manualMicros.store(current > highest - us ? highest : current + us, std::memory_order_release);
}

} // namespace engine
