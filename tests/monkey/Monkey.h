#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "desktop/RoundPlayer.h"

class JavaSideStandIn;

namespace engine {
class Node;
class Scene;
}

// Random play over every registered page of the launched game, headless on a manual clock.
// Each visit goes to a page as the debug page menu does (a page change through the loading
// page), waits for it to be on stage, then plays random taps (half of them on the touch
// targets on stage), drags, waits and now and then the back or menu key until the page is left (the running scene changes), and lets the
// change finish. Dialogs are answered yes or no at random. The pages are visited in turn,
// from the registry as it stands when the run starts, until the events are spent.
//
// A page that no event leaves within `trapSec` of game time, or a page change that never
// arrives, fails the run. A page whose way on leads to a page this build does not register
// (pages are still being added) is reported on a line of its own and counts as left. Crashes and sanitizer reports end the process themselves.
// The same seed plays the same events.
class Monkey {
public:
    struct Options {
        long events = 3000;
        uint32_t seed = 1;
        double trapSec = 60.0;  // game time a page may hold the player
        double arriveSec = 30.0; // game time a page change may take
    };

    Monkey(JavaSideStandIn& javaSide, Options options);

    // 0 when every visit left its page; 1 when a page trapped the player or never arrived.
    [[nodiscard]] int run();

    // The registered page numbers, in order.
    [[nodiscard]] static std::vector<int> registeredPages();

private:
    enum class Visit { Left, LeadsToMissing, Trapped, NotArrived, Over };

    Visit visit(int number);
    // Runs frames until the page change to `number` is done; the page's scene, or null.
    engine::Scene* arrive(int number);
    // Runs frames until no page change is under way; false when that takes too long.
    bool settle();
    // The same, until a page is on stage.
    bool settleOnPage();
    void playEvent();
    std::string randomPoint();
    std::string targetPoint();
    static void collectTargets(engine::Node* node, std::vector<engine::Vec2>& out);
    float stepFrame();
    [[nodiscard]] double gameSeconds() const;

    JavaSideStandIn& m_javaSide;
    Options m_options;
    std::mt19937 m_random;
    bool m_trace = false; // every event and answer printed
    RoundPlayer m_player;
    long m_eventsPlayed = 0;
    int64_t m_frames = 0;
    int64_t m_clockMicros = 0;
    std::vector<std::string> m_recent; // the last events played, for the report
    int m_missingPage = 0;             // an unregistered page the visit asked for; 0 when none
    std::set<std::pair<int, int>> m_missingLeads; // (page, unregistered page) reported so far
};
