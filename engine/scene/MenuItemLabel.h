#pragma once

#include <string>

#include "engine/scene/MenuItem.h"

namespace engine {

// A menu item showing a label (any node; a Label for setString). While selected the item
// grows to 1.2 times its scale; while disabled its label shows the disabled colour.
class MenuItemLabel : public MenuItem {
public:
    // Null when `label` is null.
    static MenuItemLabel* create(Node* label, const MenuCallback& callback);
    static MenuItemLabel* create(Node* label);

    bool initWithLabel(Node* label, const MenuCallback& callback);

    // The shown node (a child of the item). Replacing it resizes the item to the new node.
    void setLabel(Node* label);
    [[nodiscard]] Node* getLabel() const { return m_label; }
    // Sets the text when the shown node is a Label, and resizes the item to it.
    void setString(const std::string& text);
    [[nodiscard]] std::string getString() const;
    void setDisabledColor(const Color3B& color);
    [[nodiscard]] const Color3B& getDisabledColor() const { return m_disabledColor; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    static constexpr float kSelectedZoom = 1.2f;

protected:
    MenuItemLabel() = default;
    ~MenuItemLabel() override = default;

private:
    void fitToLabel();

    Node* m_label = nullptr;                // child of this item, not retained
    Color3B m_colorBackup = Color3B::WHITE; // the label's colour while enabled
    Color3B m_disabledColor{126, 126, 126};
    float m_originalScale = 1.0f; // the scale before selection
};

} // namespace engine
