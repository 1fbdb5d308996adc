#pragma once

#include <functional>
#include <string>

#include "engine/base/Ref.h"

// The bridge's scheduler target: delayed calls and the delivery of Java answers are
// scheduled on it. One instance, made on first need and kept for the run (KTUtils drops it
// only when its state is reset). Main thread only.
class KTUtilsTimer : public engine::Ref {
public:
    // Scheduler keys of delayed calls: this prefix and the call's number, unpadded.
    static constexpr const char* kDelayKeyPrefix = "_utilsTimer";
    // Scheduler key of the answer delivery.
    static constexpr const char* kAnswerKey = "_utilsAnswer";

    // The instance, created when missing.
    static KTUtilsTimer* getInstance();
    [[nodiscard]] static bool hasInstance();
    // Unschedules everything of the instance and drops it; the numbering starts again.
    static void destroyInstance();

    // Calls `f` once after `seconds` under "_utilsTimer<n>"; returns the key ("" for an
    // empty `f`).
    static std::string delayExecute(float seconds, const std::function<void(float)>& f);
    // Runs `f` once on the next frame under kAnswerKey; a second request before it ran
    // changes nothing (the first one stays).
    void scheduleAnswerDelivery(const std::function<void()>& f);

private:
    KTUtilsTimer() = default;
    ~KTUtilsTimer() override;

    int m_delayCount = 0; // delayed calls numbered so far
};
