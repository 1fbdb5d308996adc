#pragma once

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

// Receives the item that was activated.
using MenuCallback = std::function<void(Ref* sender)>;

// Something a Menu can select and activate: the base of the menu items. A Menu selects the
// item under a finger, unselects it when the finger leaves it, and activates it when the
// finger is lifted over it. The item's touch area is its content rectangle.
// Anchor (0.5, 0.5).
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(const MenuCallback& callback);

    bool init() override;
    virtual bool initWithCallback(const MenuCallback& callback);

    // Runs the callback with this item as the sender (when enabled). The item stays alive
    // until the callback has returned, even when the callback removes it.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    [[nodiscard]] bool isSelected() const { return m_selected; }
    // A disabled item is neither selected nor activated.
    virtual void setEnabled(bool enabled);
    [[nodiscard]] bool isEnabled() const { return m_enabled; }
    void setCallback(const MenuCallback& callback) { m_callback = callback; }

    // The content rectangle in the parent's space (what the menu aligns).
    [[nodiscard]] Rect rect() const;
    // True when the world point lies on the item's content rectangle.
    [[nodiscard]] bool containsWorldPoint(const Vec2& worldPoint) const;

protected:
    MenuItem() = default;
    ~MenuItem() override = default;

private:
    MenuCallback m_callback;
    bool m_selected = false;
    bool m_enabled = true;
};

} // namespace engine
