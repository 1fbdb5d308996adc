#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "widgets/QNToolbar.h"

class KTButton;

// The corner menu of every page: a main button (tag 3101 by default) that slides a row of
// buttons out to the side and a column out downwards, and back in. The directions point
// away from the window edge the main button sits near: top left opens right and down,
// bottom right opens left and up. Fixed buttons stay out, one step each, while closed.
//
// Every click goes to the toolbar's handling (music switch and the handler); the main
// button toggles the menu first. The back key may press the menu's buttons while hidden.
class QNPopupMenu : public QNToolbar {
public:
    // Action tag of the buttons' slide.
    static constexpr int kTagSlide = 9681;
    static constexpr float kSlideSeconds = 0.2f;
    // Delay before a button removed from an open menu goes (the menu closes first).
    static constexpr float kRemoveDelaySeconds = 0.5f;

    static QNPopupMenu* create(const KTTouchCallback& handler);

    [[nodiscard]] bool initWithHandler(const KTTouchCallback& handler);

    // The main button at (x, y); null when the picture does not load.
    KTButton* setMainButton(const std::string& file, float x, float y, int tag = kTagMenuMain,
                            float scale = 1.0f, const char* suffix = nullptr,
                            const char* selectedName = nullptr, int z = 0, int priority = 0);
    KTButton* addHorizontalButton(const std::string& file, int tag, float scale = 1.0f,
                                  const char* suffix = nullptr, const char* selectedName = nullptr,
                                  int priority = 0);
    KTButton* addVerticalButton(const std::string& file, int tag, float scale = 1.0f,
                                const char* suffix = nullptr, const char* selectedName = nullptr,
                                int priority = 0);
    // Fixed buttons stay visible, one step out each, while the menu is closed.
    KTButton* addFixedHorizontalButton(const std::string& file, int tag, float scale = 1.0f,
                                       const char* suffix = nullptr,
                                       const char* selectedName = nullptr, int priority = 0);
    KTButton* addFixedVerticalButton(const std::string& file, int tag, float scale = 1.0f,
                                     const char* suffix = nullptr,
                                     const char* selectedName = nullptr, int priority = 0);
    // A fixed vertical button; `unused` has no effect.
    KTButton* setVerticalMoreGameButton(const std::string& file, int tag, float scale,
                                        const char* suffix, const char* selectedName, int unused,
                                        int priority);

    // `notify` reports a main-button click to the toolbar's handling afterwards.
    void openMenu(bool notify);
    // Animated; nothing while closed unless `force`.
    void closeMenu(bool notify, bool force = false);
    void toggleMenu(bool notify);

    // Removes the button and forgets its tag (after the menu closed, when open).
    void removeItem(int tag);
    // These put both lists in their closed places at once.
    void setMainButtonTag(int tag);
    void setHorizontalButtonTags(const std::vector<int>& tags);
    void setVerticalButtonTags(const std::vector<int>& tags);

    [[nodiscard]] int getMainButtonTag() const { return m_mainTag; }
    [[nodiscard]] int getHorizontalButtonCount() const
    {
        return static_cast<int>(m_horizontalTags.size());
    }
    [[nodiscard]] int getVerticalButtonCount() const
    {
        return static_cast<int>(m_verticalTags.size());
    }
    [[nodiscard]] bool isOpened() const { return m_opened; }
    [[nodiscard]] int getButtonSpace() const { return m_buttonSpace; }
    void setButtonSpace(int space) { m_buttonSpace = space; }
    // On: a touch anywhere closes the open menu (the touch goes on beneath).
    void setAutoCloseMenu(bool autoClose) { m_autoCloseMenu = autoClose; }
    [[nodiscard]] bool isAutoCloseMenu() const { return m_autoCloseMenu; }

    void onMenuButtonClick(engine::Node* node, KTTouchEvent* event) override;
    // Never takes the touch; closes the open menu when auto-closing.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void onEnter() override;

protected:
    QNPopupMenu();
    ~QNPopupMenu() override = default;

private:
    KTButton* addListButton(std::vector<int>& list, std::vector<int>* fixedList,
                            const std::string& file, int tag, float scale, const char* suffix,
                            const char* selectedName, int priority);
    // Row step (x) and column step (y) away from the nearest window edges.
    [[nodiscard]] engine::Vec2 openSteps() const;
    // Both lists to their closed places, animated or at once.
    void placeClosed(bool animated);
    void refreshMainPicture();
    void notifyMainClick();

    int m_mainTag = kTagMenuMain;
    engine::Size m_mainButtonSize;
    std::string m_mainFile; // the main button's closed picture
    std::vector<int> m_horizontalTags;
    std::vector<int> m_verticalTags;
    std::vector<int> m_fixedHorizontalTags;
    std::vector<int> m_fixedVerticalTags;
    bool m_opened = false;
    int m_buttonSpace = 10;
    bool m_autoCloseMenu = false;
};
