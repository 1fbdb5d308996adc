#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/dressup/DressupFrame.h"

namespace engine {
class Scene;
} // namespace engine

// The mermaid dress-up page (page 6): the mermaid princess with her made-up face, dressed
// from thumbnail strips: hair, tiara, the three mermaid clothes (waist piece, short dress,
// one-piece dress), the tail, necklace, earrings, bracelet and a hand-held item. The waist
// piece and the short dress are worn together and exclude the one-piece; a tail hides the
// body's own tail until a reset. Everything shared with the human page is in DressupFrame.
// Main thread only.
class P006 : public DressupFrame {
public:
    enum ScrollType : int {
        ScrollHair = 0,
        ScrollTiara,
        ScrollWaist,
        ScrollDress,
        ScrollSeries,
        ScrollTail,
        ScrollNecklace,
        ScrollEarings,
        ScrollBracelet,
        ScrollProp,
        ScrollCount,
    };

    static constexpr const char* kModelLayout = "json/dressup_mermaid_model.json";
    static constexpr const char* kBackground = "07_bg/bg_dressUp_mermaid.png";
    static constexpr const char* kMenuPrefix = "json/dressup_mermaid";
    static constexpr const char* kFaceTarget = "girl_01";
    static constexpr float kFirstSlideSec = 1.0f;

    static engine::Scene* createScene(void* data);
    // Queues the character layout on the preloader.
    static void asyncLoadSceneResource();

    [[nodiscard]] GameNumber getGameNumber() const override { return GameNumber::DressMermaid; }

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void initDressScene() override;

    // ---- the choice operations (item number "01" ... "50") ----
    void doChangeHair(const std::string& number) { chooseItem(ScrollHair, number); }
    void doChangeTiara(const std::string& number) { chooseItem(ScrollTiara, number); }
    void doChangeFishWaist(const std::string& number) { chooseItem(ScrollWaist, number); }
    void doChangeFishDress(const std::string& number) { chooseItem(ScrollDress, number); }
    void doChangeFishSeries(const std::string& number) { chooseItem(ScrollSeries, number); }
    void doChangeFishTail(const std::string& number) { chooseItem(ScrollTail, number); }
    void doChangeNecklace(const std::string& number) { chooseItem(ScrollNecklace, number); }
    void doChangeEarings(const std::string& number) { chooseItem(ScrollEarings, number); }
    void doChangeBracelet(const std::string& number) { chooseItem(ScrollBracelet, number); }
    void doChangeProp(const std::string& number) { chooseItem(ScrollProp, number); }

    // The page's first entry in the run is still to come.
    static bool s_isFirstRun;
    // Each strip's first opening in the run is still to come.
    static std::array<bool, ScrollCount> s_isScrollFirstRun;
    // Both back to the start of a run.
    static void resetRunFlags();

protected:
    friend class PBase;
    P006() = default;

    [[nodiscard]] const std::vector<Category>& getCategories() const override;
    [[nodiscard]] const char* getBackgroundFile() const override { return kBackground; }
    [[nodiscard]] const char* getMenuPrefix() const override { return kMenuPrefix; }
    void clearOutfit() override;
    void applyItem(const Category& category, const std::string& number) override;
    [[nodiscard]] bool isFirstOpening(int type) const override;
    void clearFirstOpening(int type) override;

private:
    // Takes the one-piece off: its record emptied, its sprite hidden.
    void takeOffSeries();
};
