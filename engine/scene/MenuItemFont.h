#pragma once

#include <string>

#include "engine/scene/MenuItemLabel.h"

namespace engine {

// A menu item with a text in the system font. New items take the class-wide font name and
// size; an item can change its own later.
class MenuItemFont : public MenuItemLabel {
public:
    // Null when no font can be opened.
    static MenuItemFont* create(const std::string& text, const MenuCallback& callback = nullptr);

    bool initWithString(const std::string& text, const MenuCallback& callback);

    // For items made afterwards.
    static void setFontSize(float size);
    [[nodiscard]] static float getFontSize();
    static void setFontName(const std::string& name);
    [[nodiscard]] static const std::string& getFontName();

    // This item's own font.
    void setFontSizeObj(float size);
    [[nodiscard]] float getFontSizeObj() const { return m_fontSize; }
    void setFontNameObj(const std::string& name);
    [[nodiscard]] const std::string& getFontNameObj() const { return m_fontName; }

    static constexpr float kDefaultFontSize = 32.0f;

protected:
    MenuItemFont() = default;
    ~MenuItemFont() override = default;

private:
    void applyFont();

    float m_fontSize = kDefaultFontSize;
    std::string m_fontName;
};

} // namespace engine
