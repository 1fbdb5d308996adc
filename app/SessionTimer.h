#pragma once

#include "engine/base/Ref.h"

// The target of the two one-shot session callbacks: 2 s after a session starts (launch) or
// restarts (a return after a long absence) it refreshes the cross-promotion data and lets the
// Java side offer the rating prompt; at the start it also prepares a full-screen advert.
// Held by value by the application object; unschedules its callbacks when it goes away.
// Main thread only.
class SessionTimer : public engine::Ref {
public:
    static constexpr float kDelaySec = 2.0f;
    static constexpr const char* kStartKey = "SessionTimer::onSessionStartTimer";
    static constexpr const char* kResumeKey = "SessionTimer::onSessionResumeTimer";
    static constexpr const char* kRatingMessage =
        "If you like this game please rate it to keep free updates coming. Thanks!";

    SessionTimer() = default;
    ~SessionTimer() override;

    // Schedules onSessionStartTimer once, after kDelaySec, on the director's scheduler.
    void sessionStart();
    // Schedules onSessionResumeTimer once, after kDelaySec.
    void sessionResume();

    // Cross-promotion refresh, rating check, full-screen advert preparation.
    void onSessionStartTimer(float dt);
    // Cross-promotion refresh and rating check; the advert prepared at the start is kept.
    void onSessionResumeTimer(float dt);

private:
    static void refreshPromotionAndRating();
};
