#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class Node;
}

class KTBase;

// One entry of a scroll layer: a framework node and the room it takes, along the scroll
// axis (width for a horizontal layer, height for a vertical one) and across it.
class KTScrollItem : public engine::Ref {
public:
    // Null when `node` is not a framework node. The node is retained while the item lives.
    static KTScrollItem* create(engine::Node* node, float width, float height);
    // One item per picture file: a sprite tagged with its index at (x, y) with `scale`; the
    // extents are the sprite's content size times its scale. Items are autoreleased; a file
    // whose sprite cannot be made is skipped.
    static std::vector<KTScrollItem*> create(const std::vector<std::string>& files, float x,
                                             float y, float scale);

    [[nodiscard]] KTBase* getContentBase() const { return m_base; }
    [[nodiscard]] engine::Node* getContentNode() const { return m_node; }
    [[nodiscard]] float getWidth() const { return m_width; }
    [[nodiscard]] float getHeight() const { return m_height; }
    void setWidth(float width) { m_width = width; }
    void setHeight(float height) { m_height = height; }

protected:
    KTScrollItem() = default;
    ~KTScrollItem() override;

private:
    engine::Node* m_node = nullptr; // retained
    KTBase* m_base = nullptr;
    float m_width = 0.0f;
    float m_height = 0.0f;
};
