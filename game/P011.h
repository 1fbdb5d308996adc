#pragma once

#include <array>
#include <string>

#include "game/PBase.h"

namespace engine {
class Node;
class Scene;
} // namespace engine

class KTButton;
class KTTouchEvent;

// The select page (page 11): five bobbing entries that jump straight to a part of the game.
// The layout's entry sprites are hidden and replaced by buttons of the same picture and name,
// each bobbing up and down at its own pace (1.0 to 2.0 s each way).
//
//   entry        page
//   story...     the story (2)
//   spa...       the spa (3)
//   makeup...    the makeup (4)
//   dressup...   the choice story (5) once it has been played, else the mermaid dress-up (6)
//   show...      the mermaid show (9)
//
// A touched entry stops, sounds, and the page changes 1 s later. From the first touch on,
// no entry takes touches, so one page change is asked for however fast the player taps.
class P011 : public PBase {
public:
    static constexpr int kEntryCount = 5;
    static constexpr int kZEntry = 100;
    static constexpr float kGoDelaySec = 1.0f; // from the touch to the page change
    static constexpr float kBobHeightPerSec = 5.0f;
    static constexpr const char* kLayoutFile = "json/selectPage.json";
    static constexpr const char* kFloatAnimation = "float";
    static constexpr const char* kChoiceStoryKey = "isChoiseStoryHappened";
    // The layout's entry sprites, in the order the entries are made.
    static constexpr std::array<const char*, kEntryCount> kEntryNames = {
        "story01", "spa01", "makeup01", "dressup01", "show01"};

    static engine::Scene* createScene(void* data) { return createPageScene<P011>(data); }
    // Queues the layout on the preloader.
    static void asyncLoadSceneResource();

    [[nodiscard]] GameNumber getGameNumber() const override { return GameNumber::Menu; }

    bool init() override;
    // The entry's page cannot be shown: every entry takes touches and bobs again.
    void onSceneChangeFailed(GameNumber number) override;

    // The page an entry of that name leads to; 0 for a name that leads nowhere.
    [[nodiscard]] static int targetOfEntry(const std::string& name);

    // The entry button made for the layout's sprite of that name; null when there is none.
    [[nodiscard]] KTButton* getEntry(const std::string& name) const;

protected:
    friend class PBase;
    P011() = default;
    ~P011() override = default;

private:
    void initEntries();
    KTButton* createEntry(const char* name);
    void onEntryClick(engine::Node* node);
    void startBobbing(KTButton* button);
    void goByEntry(const std::string& name);

    std::array<KTButton*, kEntryCount> m_entries{}; // children of the layout at z 100, or null
};
