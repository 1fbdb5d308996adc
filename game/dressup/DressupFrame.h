#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/PBase.h"
#include "game/ToolMenu.h"

namespace engine {
class Node;
class ParticleSystem;
} // namespace engine

class KTHScrollLayer;
class KTLayerJson;
class KTSprite;
class KTTrackBar;

// The frame both dress-up pages stand on: the background, the character layout with the
// made-up face over it, the category menu at the bottom (four pages of category buttons in a
// paged scroll layer with a track bar; the last page holds only the photo button), one strip
// of thumbnails per category that slides up above the menu when its button is pressed, the
// rules for choosing an item (one-second guards, sounds, stars, the encouragement from the
// fourth new item on), the character's zoom that follows the menu page, the next button's
// sparkle on the last page, the reset and the hooks around a photo.
//
// A page gives its files and its category table (see Category) and dresses its character
// (initDressScene, clearOutfit, applyItem). Main thread only.
class DressupFrame : public PBase {
public:
    // One category of a page: its button, thumbnails, the sprite it changes and its record.
    struct Category {
        int type = 0;                    // the page's ScrollType member
        const char* key = "";            // the buttons' and thumbnails' user string
        int menuPage = 1;                // 1 to 3
        const char* button = "";         // the button sprite in its menu page layout
        const char* thumbPrefix = "";    // + two-digit number + ".png"
        const char* sprite = "";         // the character sprite the stars burst at
        const char* starFile = "";
        float starDurationSec = 0.0f;    // 0 keeps the file's own duration
        engine::Vec2 starOffset;
        bool quietFirst = false;         // item "01" without stars; the worn item in silence
        std::string* record = nullptr;   // the outfit record's value
    };

    static constexpr const char* kCameraKey = "camera";
    static constexpr const char* kPhotoButton = "photo";
    static constexpr const char* kMenuLayerName = "scroll_menu_layer";
    static constexpr const char* kThumbLayerName = "scroll_thumb_layer";
    static constexpr const char* kMenuBarFile = "base/bottomBar002.png";
    static constexpr const char* kThumbBarFile = "base/bottomBar03.png";
    static constexpr const char* kArrowNodeName = "node";
    static constexpr const char* kChooseSound = "Common:choose_02";
    static constexpr const char* kPressSound = "Common:choose_01";
    static constexpr const char* kSoundSection = "Dressup";
    static constexpr int kMenuPageCount = 4;
    static constexpr int kMaxThumbs = 50;
    static constexpr int kZBackground = 0;
    static constexpr int kZModel = 1;
    static constexpr int kZThumbRow = 2;
    static constexpr int kZMenu = 3;
    static constexpr float kMenuItemHeight = 158.0f;
    static constexpr float kMenuPageWidth = 768.0f; // the width the menu pages are drawn in
    static constexpr float kMenuScrollHeight = 120.0f;
    static constexpr float kStripHeight = 130.0f;
    static constexpr float kThumbWidth = 80.0f;
    static constexpr float kThumbHeight = 100.0f;
    static constexpr float kThumbSpacing = 30.0f;
    static constexpr float kThumbRowY = 130.0f;
    static constexpr float kRowClosedDrop = 400.0f;
    static constexpr float kSlideSec = 0.3f;
    static constexpr float kStripFirstSlideSec = 1.0f;
    static constexpr float kZoomSec = 0.3f;
    static constexpr long kButtonGuardMs = 1000;
    static constexpr long kThumbGuardMs = 1000;
    static constexpr long kCameraGuardMs = 2000;

    // A strip of the thumbnails prefix + "01.png", "02.png" ... up to the first that is
    // missing (at most 50), each named by its number and carrying `key`; `width` wide.
    [[nodiscard]] static KTHScrollLayer* createThumbStrip(const std::string& prefix,
                                                          const std::string& key, float width);

    // ---- engine and page hooks ----
    void onSnapshotBefore() override;
    void onSnapshotAfter() override;
    void onSnapshotClosed() override;
    void resetGame() override;

    // ---- the frame's operations ----
    void initBackground();
    // The character layout centred in the window, every node hidden, then dressed, and the
    // face laid over its sprite `faceTarget`.
    bool initModel(const char* layoutFile, const char* faceTarget, const engine::Vec2& faceOffset);
    virtual void initDressScene() = 0;
    // The face overlay on the model's sprite `target`.
    void initMakeupToModel(const char* target, const engine::Vec2& offset);
    void initScrollMenu();
    void initBottomBtn(KTLayerJson* layout, int page);
    void initScrollThumb();
    void refreshScrollThumb(int type, const std::string& previousKey);
    void moveScrollThumbIn(int type);
    void hideScrollThumb(const std::string& previousKey);
    void showScrollThumb();
    [[nodiscard]] bool isScrollThumbVisible() const;
    void moveModelToPage(int page);
    void onScrollPageChange(engine::Node* node, int oldPage, int page);
    // A category button pressed (the photo button included).
    void onCategoryPress(engine::Node* button);
    // A thumbnail of `type` clicked: guarded by its number, then chosen.
    void onThumbClick(int type, engine::Node* thumb);
    // Chooses item `number` of the category `type`: the page's own steps, stars, sounds, the
    // count, the record.
    void chooseItem(int type, const std::string& number);

    // ---- state ----
    [[nodiscard]] KTLayerJson* getModel() const { return m_model; }
    [[nodiscard]] KTSprite* getModelSprite(const std::string& name) const;
    [[nodiscard]] KTHScrollLayer* getMenuScroll() const { return m_menuScroll; }
    [[nodiscard]] KTLayer* getMenuLayer() const { return m_menuLayer; }
    [[nodiscard]] KTTrackBar* getTrackBar() const { return m_trackBar; }
    [[nodiscard]] KTLayer* getThumbRow() const { return m_thumbRow; }
    [[nodiscard]] KTHScrollLayer* getThumbStrip(int type) const;
    [[nodiscard]] KTHScrollLayer* getCurrentStrip() const { return m_currentStrip; }
    [[nodiscard]] KTSprite* getCategoryButton(const std::string& key) const;
    [[nodiscard]] const std::string& getOpenCategory() const { return m_openCategory; }
    [[nodiscard]] engine::Node* getArrowHint() const { return m_arrowHint.getNode(); }
    [[nodiscard]] const Category* findCategory(int type) const;
    [[nodiscard]] const Category* findCategory(const std::string& key) const;
    // The category sprite's stars, null before its first choice.
    [[nodiscard]] engine::ParticleSystem* getStars(int type) const;

protected:
    DressupFrame() = default;
    ~DressupFrame() override;

    // The common construction: effects and sounds, background, model, menu and strips.
    bool initFrame(const char* layoutFile, const char* faceTarget, const engine::Vec2& faceOffset);
    // ---- what a page gives ----
    [[nodiscard]] virtual const std::vector<Category>& getCategories() const = 0;
    [[nodiscard]] virtual const char* getBackgroundFile() const = 0;
    [[nodiscard]] virtual const char* getMenuPrefix() const = 0;
    // The photo button's sprite on the last menu page.
    [[nodiscard]] virtual const char* getPhotoButton() const { return kPhotoButton; }
    // Empties the page's categories of the outfit record.
    virtual void clearOutfit() = 0;
    // The page's own steps of choosing item `number` (pictures, exclusions).
    virtual void applyItem(const Category& category, const std::string& number) = 0;
    // Whether strip `type` still has its first opening of the run before it.
    [[nodiscard]] virtual bool isFirstOpening(int type) const = 0;
    virtual void clearFirstOpening(int type) = 0;

    void closeOpenCategory();
    // The menu and, when it showed before, the strip row back after a photo.
    void restoreAfterPhoto();
    [[nodiscard]] KTHScrollLayer* buildStrip(const Category& category);
    [[nodiscard]] engine::ParticleSystem* starsFor(const Category& category);
    void countChoice();

    KTLayerJson* m_model = nullptr;            // child at z 1
    KTLayer* m_menuLayer = nullptr;            // "scroll_menu_layer", child at z 3
    KTHScrollLayer* m_menuScroll = nullptr;    // child of the menu layer
    KTTrackBar* m_trackBar = nullptr;
    std::map<std::string, KTSprite*> m_categoryButtons; // retained
    std::string m_openCategory;
    KTLayer* m_thumbRow = nullptr;             // "scroll_thumb_layer", child at z 2
    std::map<int, KTHScrollLayer*> m_thumbStrips; // retained, children of the row
    KTHScrollLayer* m_currentStrip = nullptr;
    bool m_thumbWasVisible = false;
    bool m_menuHiddenForPhoto = false;
    ArrowHint m_arrowHint;
};
