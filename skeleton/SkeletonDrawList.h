#pragma once

#include "skeleton/SkeletonClipping.h"
#include "skeleton/SlotData.h"

#include "engine/base/Color.h"

#include <cstdint>
#include <vector>

namespace engine {
class Ref;
}

namespace skeleton {

class AtlasPage;
class Skeleton;
class Slot;

struct DrawVertex {
    float x = 0.0f; // skeleton space
    float y = 0.0f;
    float u = 0.0f; // page texture coordinates, v downwards
    float v = 0.0f;
};

// One slot to draw: its triangles, colour, blend mode and texture.
struct DrawItem {
    int slotIndex = 0;
    BlendMode blendMode = BlendMode::Normal;
    AtlasPage* page = nullptr;      // the region's page
    engine::Ref* texture = nullptr; // the page's texture; null when it cannot be found
    engine::Color4F color;          // skeleton x slot x attachment, not premultiplied
    bool hasDarkColor = false;
    engine::Color4F darkColor = engine::Color4F::BLACK; // the slot's dark tint
    uint32_t firstVertex = 0;                           // into getVertices()
    uint32_t vertexCount = 0;
    uint32_t firstIndex = 0; // into getIndices(); indices count from firstVertex
    uint32_t indexCount = 0;
};

// What a drawing node needs of a posed skeleton, rebuilt each frame: one item per slot in
// draw order that shows a region or a mesh with some opacity. A clipping attachment cuts the
// triangles of the slots after it (up to its end slot) to its polygon; a slot clipped away
// entirely gives no item. Buffers are reused between
// builds. build() binds page textures on first use, so it runs on the main thread.
class SkeletonDrawList {
public:
    // Call after Skeleton::updateWorldTransform().
    void build(const Skeleton& skeleton);

    [[nodiscard]] const std::vector<DrawItem>& getItems() const { return m_items; }
    [[nodiscard]] const std::vector<DrawVertex>& getVertices() const { return m_vertices; }
    [[nodiscard]] const std::vector<uint16_t>& getIndices() const { return m_indices; }

private:
    void addSlot(const Skeleton& skeleton, const Slot& slot, std::vector<float>& positions,
                 std::vector<float>& uvs);

    SkeletonClipping m_clipping;
    std::vector<DrawItem> m_items;
    std::vector<DrawVertex> m_vertices;
    std::vector<uint16_t> m_indices;
};

} // namespace skeleton
