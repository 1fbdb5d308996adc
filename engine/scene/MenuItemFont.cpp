/*
 * Builds a menu item around a system-font label and keeps font settings on two levels: shared
 * defaults, read when an item is initialised, and a copy in each item. Changing the defaults
 * therefore leaves existing items as they are, while an item's own setters store the value and
 * push it to its label.
 */
#include "engine/scene/MenuItemFont.h"

#include <new>

#include "engine/scene/Label.h"

namespace engine {

namespace {

// A function-local static is built on first use, so it is ready even for calls made during static
// initialisation elsewhere.
float& defaultFontSize()
{
    static float s_size = MenuItemFont::kDefaultFontSize;
    return s_size;
}

std::string& defaultFontName()
{
    static std::string s_name = "DejaVu Sans";
    return s_name;
}

} // namespace

MenuItemFont* MenuItemFont::create(const std::string& text, const MenuCallback& callback)
{
    auto* item = new (std::nothrow) MenuItemFont();
    if (item && item->initWithString(text, callback)) {
        item->autorelease();
        return item;
    }
    if (item) item->release();
    return nullptr;
}

bool MenuItemFont::initWithString(const std::string& text, const MenuCallback& callback)
{
    m_fontName = defaultFontName();
    m_fontSize = defaultFontSize();
    Label* label = Label::createWithSystemFont(text, m_fontName, m_fontSize);
    return label && initWithLabel(label, callback);
}

void MenuItemFont::setFontSize(float size)
{
    if (size > 0.0f) defaultFontSize() = size;
}

float MenuItemFont::getFontSize()
{
    return defaultFontSize();
}

void MenuItemFont::setFontName(const std::string& name)
{
    defaultFontName() = name;
}

const std::string& MenuItemFont::getFontName()
{
    return defaultFontName();
}

void MenuItemFont::setFontSizeObj(float size)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    if (!(size > 0.0f) || size == m_fontSize) return;
    m_fontSize = size;
    applyFont();
}

void MenuItemFont::setFontNameObj(const std::string& name)
{
    if (name == m_fontName) return;
    m_fontName = name;
    applyFont();
}

void MenuItemFont::applyFont()
{
    auto* label = dynamic_cast<Label*>(getLabel());
    // The shown node may have been replaced by one that is not a Label; the new font is then only
    // remembered.
    if (!label) return;
    label->setSystemFontSize(m_fontSize);
    label->setSystemFontName(m_fontName);
    setString(label->getString()); // resizes the item to the new text
}

} // namespace engine
