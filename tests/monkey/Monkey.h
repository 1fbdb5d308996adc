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
// A page that no event leaves within `trapSec` of game time is not yet failed: random play
// rarely finds a way on that takes a sequence (a potion brewed, a photo frame closed before
// the button beneath it is touched, "Y" to the home question). The monkey then plays the
// ways on a player sees, a few rounds of: the back key, the popup menu's home entry (the
// menu opened first when it is shut), the visible close buttons of a frame or dialog, the
// visible next and back buttons, each followed by a wait, every question answered "Y". Only
// a page that none of them leaves, or a page change that never arrives, fails the run. A page whose way on leads to a page this build does not register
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
    // The ways on a player sees (above), tried on `page`; true when one of them left it.
    bool tryWaysOn(engine::Scene* page);
    // Plays one scripted line (a tap, "back", a wait) as an event of the trace.
    void playLine(const std::string& line);
    static std::string centreOf(engine::Node* node);
    static void collectCloseButtons(engine::Node* node, std::vector<engine::Node*>& out);
    std::string randomPoint();
    std::string targetPoint();
    static void collectTargets(engine::Node* node, std::vector<engine::Vec2>& out);
    float stepFrame();
    [[nodiscard]] double gameSeconds() const;

    JavaSideStandIn& m_javaSide;
    Options m_options;
    std::mt19937 m_random;
    bool m_trace = false; // every event and answer printed
    bool m_answerYes = false; // while the ways on are tried: every question answered "Y"
    RoundPlayer m_player;
    long m_eventsPlayed = 0;
    int64_t m_frames = 0;
    int64_t m_clockMicros = 0;
    std::vector<std::string> m_recent; // the last events played, for the report
    int m_leftByWaysOn = 0;            // visits random play held that a way on left
    int m_missingPage = 0;             // an unregistered page the visit asked for; 0 when none
    std::set<std::pair<int, int>> m_missingLeads; // (page, unregistered page) reported so far
};
