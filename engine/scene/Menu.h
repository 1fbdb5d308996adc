#pragma once

#include <vector>

#include "engine/scene/Layer.h"

namespace engine {

class EventListenerTouchOneByOne;
class MenuItem;
class Touch;

// A layer holding menu items (its children), centred on the window: an item at (0, 0) sits
// in the middle of the screen. The menu claims a touch that lands on an enabled, visible
// item (front-most first) and swallows it; the item is selected while the finger is on it
// and its callback runs when the finger is lifted over it. A touch that starts outside every
// item is not claimed. The touch listener has scene-graph priority on the menu, so it only
// hears touches while the menu is on stage.
class Menu : public Layer {
public:
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);

    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    // Children other than menu items are drawn but never selected.
    using Layer::addChild;
    // Removing the selected item ends its selection: lifting the finger then activates nothing.
    void removeChild(Node* child, bool cleanup = true) override;

    // Stacks the items top to bottom, centred on the menu's origin, `padding` apart.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    // Lines the items up left to right, centred on the menu's origin.
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);

    // A disabled menu claims no touches.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    [[nodiscard]] MenuItem* getSelectedItem() const { return m_selectedItem; }

    void onExit() override;

    static constexpr float kDefaultPadding = 5.0f;

protected:
    Menu() = default;
    ~Menu() override;

private:
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled();
    // The front-most enabled, visible item under the world point, or null.
    [[nodiscard]] MenuItem* itemForTouch(const Vec2& worldPoint);
    void setSelectedItem(MenuItem* item);
    [[nodiscard]] bool isShownOnScreen() const;

    EventListenerTouchOneByOne* m_listener = nullptr; // registered with the dispatcher
    MenuItem* m_selectedItem = nullptr;               // retained while selected
    bool m_tracking = false;                          // a claimed touch is down
    int m_trackedTouchId = -1;
    bool m_enabled = true;
};

} // namespace engine
