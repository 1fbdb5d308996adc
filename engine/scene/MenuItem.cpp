/*
 * Gives a node the callback, the enabled and selected flags and the hit test that a menu works
 * with. Selecting and unselecting only record a flag here, so a visible effect is left to
 * subclasses, and activation runs the callback.
 */
#include "engine/scene/MenuItem.h"

#include <new>

namespace engine {

MenuItem* MenuItem::create()
{
    return create(nullptr);
}

MenuItem* MenuItem::create(const MenuCallback& callback)
{
    auto* item = new (std::nothrow) MenuItem();
    if (item && item->initWithCallback(callback)) {
        item->autorelease();
        return item;
    }
    if (item) item->release();
    return nullptr;
}

bool MenuItem::init()
{
    return initWithCallback(nullptr);
}

bool MenuItem::initWithCallback(const MenuCallback& callback)
{
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    m_callback = callback;
    m_enabled = true;
    m_selected = false;
    return true;
}

void MenuItem::activate()
{
    // An empty callback is allowed: activation then does nothing.
    if (!m_enabled || !m_callback) return;
    // The callback may remove this item (and free it) or replace the callback itself.
    retain();
    const MenuCallback callback = m_callback;
    callback(this);
    release();
}

void MenuItem::selected()
{
    m_selected = true;
}

void MenuItem::unselected()
{
    m_selected = false;
}

void MenuItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

Rect MenuItem::rect() const
{
    const Size& size = getContentSize();
    return getNodeToParentAffineTransform().applyRect(Rect(0.0f, 0.0f, size.width, size.height));
}

bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const
{
    // The point is taken into the item's own space, so a turned or scaled item is tested against
    // its real outline, not an upright box around it.
    const Size& size = getContentSize();
    return Rect(0.0f, 0.0f, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

} // namespace engine
