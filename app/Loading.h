#pragma once

#include <cstdint>

#include "app/GameNumber.h"
#include "framework/touch/KTLayer.h"

namespace engine {
class EventListenerCustom;
class Scene;
} // namespace engine

class KTLayerJson;

// The page change and the loading page between two pages. Every page asks
//
//   Loading::gotoScene(GameNumber::Spa, data);
//
// and the page registry (PLoader) builds the next page. With the loading type in force (2):
//   0.0 s      the old page fades through black (0.8 s) into a scene holding only the
//              loading layer (phase Load); the effects stop and the work clock starts
//   +0.1 s     unused resources are released, the next page's layouts are queued on the
//              preloader and its sounds preloaded
//   all done   the next page is built at once ...
//   +2.0 s     ... and shown no earlier than 2 s after the work clock started, through a
//              0.8 s fade; s_isLoading is cleared as that fade starts
// Type 3 slides the picture down over the old page (phase Cover, 0.5 s), switches scenes
// directly, and slides it up off the new page (phase Reveal, 0.5 s). Type 1 fades straight
// to the next page: no loading page, no release, no preloading.
//
// A change asked for while another runs (type 2) waits and is carried out as soon as the
// running one has handed over; with type 3 it is dropped (one log line). A registered page
// whose scene cannot be built (its layout missing, say) is not waited for: the loading page
// goes back to the page shown before, rebuilt, so the loading layer never stays.
//
// While a loading layer is on stage it swallows every touch. Main thread only.
class Loading : public KTLayer {
public:
    // The step of a page change a layer plays.
    enum class Phase : int {
        Cover = 0,  // slides the picture down over the running page, then starts Load
        Load = 1,   // the loading page: release, preload, build and show the next page
        Reveal = 2, // slides the picture up off the new page, then goes
    };

    static constexpr int kTypeFade = 1;  // fade to the next page, no loading page
    static constexpr int kTypeScene = 2; // a loading scene between the pages, with fades
    static constexpr int kTypeSlide = 3; // the picture slides over the pages, no fades

    static constexpr float kFadeSec = 0.8f;
    static constexpr float kSlideSec = 0.5f;
    static constexpr float kWorkDelaySec = 0.1f;    // after the loading page is on stage
    static constexpr int64_t kMinimumShowMs = 2000; // from the start of the work
    static constexpr int kCoverZOrder = 100000;     // over everything a page shows

    static constexpr const char* kMermaidLayout = "json/loading_mermaid.json"; // animated
    static constexpr const char* kPeopleLayout = "json/loading_people.json";   // still
    static constexpr const char* kAdvertKey = "loading";

    // ---- page changes ----
    // The page change every page uses. Returns the new loading layer, or null when there is
    // none: type 1, a request dropped while a type-3 change is under way, or a number without
    // a registered page (nothing happens then, one log line).
    static Loading* gotoScene(GameNumber number, void* data);
    // The same page change for callers that need to know whether it can happen: false (one
    // log line, nothing changes) when no page is registered under the number; true when the
    // change runs or waits its turn.
    static bool requestScene(GameNumber number, void* data);
    // A page is registered under the number and can be asked for.
    [[nodiscard]] static bool hasPage(GameNumber number);
    // Makes the layer of one phase and puts it on stage (Cover: over the running page; Load:
    // in a new scene; Reveal: the caller adds it). Null when a Cover is asked for while a
    // change is under way, or when the layer cannot be made.
    static Loading* gotoScene(GameNumber number, void* data, Phase phase);
    // The registered page's scene (autoreleased); null without a page or when it fails.
    static engine::Scene* createNextScene(GameNumber number, void* data);

    // An unplaced layer of one phase (autoreleased), or null.
    static Loading* create(GameNumber number, void* data, Phase phase);

    // ---- engine hooks ----
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ---- the steps of the Load phase, in order ----
    // Drops what the old page left: unused skeleton data, the last screenshot, unused
    // textures and sprite frames, every sound and preloaded effect.
    void releaseResources();
    // Queues the next page's layouts and waits for them; builds the page when there are none.
    void loadNextSceneResources();
    // Preloads the "Common" sounds and those of the next page's own section.
    void loadNextSceneSound();
    // Builds the next page (once per layer) and shows it when the minimum time is over.
    void createAndShowNextScene();
    void showNextScene(engine::Scene* scene);

    // ---- state ----
    [[nodiscard]] GameNumber getGameNumber() const { return m_gameNumber; }
    [[nodiscard]] void* getSceneData() const { return m_sceneData; }
    [[nodiscard]] Phase getPhase() const { return m_phase; }
    // Program clock (ms) when the Load work began; 0 before.
    [[nodiscard]] int64_t getStartTime() const { return m_startTime; }
    // Own preload tasks started and not yet completed.
    [[nodiscard]] int getPendingTasks() const { return m_pendingTasks; }
    [[nodiscard]] bool isNextSceneBuilt() const { return m_nextSceneBuilt; }
    // The loading picture; null when its layout could not be read.
    [[nodiscard]] KTLayerJson* getLayout() const { return m_layout; }

    // Which behaviour page changes use (kTypeFade, kTypeScene or kTypeSlide); fixed for the
    // build, changed only by tests.
    static int s_loadingType;
    // A page change with a loading layer is under way.
    static bool s_isLoading;
    // The page most recently asked for through gotoScene(number, data).
    static int s_lastGameNumber;
    // The page last shown by a page change (the welcome page before the first), and its data:
    // where a change whose page cannot be built goes back to.
    static int s_shownGameNumber;
    static void* s_shownSceneData;
    // Back to the start of a run: no change under way or waiting, the welcome page shown.
    static void resetRunState();
    // A change waits for the running one (type 2).
    [[nodiscard]] static bool hasWaitingRequest() { return s_waiting.number != 0; }

protected:
    Loading() = default;
    ~Loading() override;

    [[nodiscard]] bool init(GameNumber number, void* data, Phase phase);

private:
    struct Request {
        int number = 0; // 0: none
        void* data = nullptr;
    };
    static Request s_waiting; // the change asked for while another runs

    static void requestAdvert(int previous, int next);
    static void runWaitingRequest();
    // The scene of the page shown before, when this layer's page cannot be built; null (and
    // logged) when that fails too.
    engine::Scene* createReturnScene();
    void giveUpWithoutAPage();
    void initTouch();
    void initLayout();
    void startWork();
    void addPreloadListeners();
    void removePreloadListeners();
    void onPreloadStarted();
    void onPreloadCompleted();
    void slideIn();
    void slideOut();

    GameNumber m_gameNumber = GameNumber::Home;
    void* m_sceneData = nullptr; // the caller's page data, handed through, not owned
    Phase m_phase = Phase::Load;
    int64_t m_startTime = 0;
    int m_pendingTasks = 0;
    bool m_nextSceneBuilt = false; // the next page is built at most once per layer
    int m_shownNumber = 0;         // the page this layer shows: its own, or the one gone back to
    void* m_shownData = nullptr;
    engine::EventListenerCustom* m_startListener = nullptr;    // registered by this layer
    engine::EventListenerCustom* m_completeListener = nullptr; // registered by this layer
    KTLayerJson* m_layout = nullptr;                           // child of this layer, not retained
    engine::Scene* m_nextScene = nullptr; // retained from its build until it is shown
};
