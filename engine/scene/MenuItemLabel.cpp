/*
 * Wraps a child node as a menu item and shows the item's state through it. The child sits with its
 * bottom-left corner on the item's origin, and its scaled size becomes the item's content size,
 * which is also the touch area. Selection changes the item's scale and disabling changes the
 * child's colour; each saves the earlier value and puts it back afterwards.
 */
#include "engine/scene/MenuItemLabel.h"

#include <new>

#include "engine/scene/Label.h"

namespace engine {

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback)
{
    auto* item = new (std::nothrow) MenuItemLabel();
    if (item && item->initWithLabel(label, callback)) {
        item->autorelease();
        return item;
    }
    if (item) item->release();
    return nullptr;
}

MenuItemLabel* MenuItemLabel::create(Node* label)
{
    return create(label, nullptr);
}

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback)
{
    if (!label || !initWithCallback(callback)) return false;
    setLabel(label);
    m_colorBackup = label->getColor();
    m_originalScale = getScale();
    return true;
}

void MenuItemLabel::setLabel(Node* label)
{
    if (label == m_label) return;
    if (m_label) removeChild(m_label, true);
    // The pointer is not retained: the child list's reference keeps the node alive.
    m_label = label;
    if (m_label) {
        addChild(m_label);
        m_label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        m_label->setPosition(Vec2::ZERO);
    }
    fitToLabel();
}

void MenuItemLabel::setString(const std::string& text)
{
    auto* label = dynamic_cast<Label*>(m_label);
    if (!label) return;
    label->setString(text);
    fitToLabel();
}

std::string MenuItemLabel::getString() const
{
    auto* label = dynamic_cast<Label*>(m_label);
    return label ? label->getString() : std::string();
}

void MenuItemLabel::setDisabledColor(const Color3B& color)
{
    m_disabledColor = color;
    if (!isEnabled() && m_label) m_label->setColor(m_disabledColor);
}

void MenuItemLabel::selected()
{
    // A second call must not save the zoomed scale: from 1.0 it would go to 1.2 and then 1.44, and
    // unselecting would return to 1.2.
    if (!isEnabled() || isSelected()) return;
    MenuItem::selected();
    m_originalScale = getScale();
    setScale(m_originalScale * kSelectedZoom);
}

void MenuItemLabel::unselected()
{
    if (!isSelected()) return;
    MenuItem::unselected();
    setScale(m_originalScale);
}

void MenuItemLabel::setEnabled(bool enabled)
{
    if (enabled == isEnabled()) return;
    // Undoes the zoom, which a disabled item would otherwise keep.
    if (!enabled && isSelected()) unselected();
    if (m_label) {
        if (!enabled) {
            // Saved at the moment of disabling, so a colour given to the label since its creation
            // comes back on enabling.
            m_colorBackup = m_label->getColor();
            m_label->setColor(m_disabledColor);
        } else {
            m_label->setColor(m_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

void MenuItemLabel::fitToLabel()
{
    if (!m_label) {
        setContentSize(Size::ZERO);
        return;
    }
    const Size& size = m_label->getContentSize();
    // A label 100 wide at scale 0.5 makes the item 50 wide.
    setContentSize(Size(size.width * m_label->getScaleX(), size.height * m_label->getScaleY()));
}

} // namespace engine
