/*
 * Turns a posed skeleton into flat vertex and index buffers plus one item per visible slot.
 * build() walks the slots in draw order and hands each to addSlot(), which computes its world
 * vertices and UVs, cuts them while a clip is active and appends the result. The clipper carries
 * state from slot to slot: a clipping attachment starts it, and build() shows it each finished
 * slot so that it can end. The positions and uvs vectors are scratch space shared by the slots of
 * one build.
 */
#include "skeleton/SkeletonDrawList.h"

#include "skeleton/AtlasPage.h"
#include "skeleton/AtlasRegion.h"
#include "skeleton/ClippingAttachment.h"
#include "skeleton/MeshAttachment.h"
#include "skeleton/RegionAttachment.h"
#include "skeleton/Skeleton.h"

namespace skeleton {

namespace {

engine::Color4F multiply(const engine::Color4F& a, const engine::Color4F& b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

} // namespace

void SkeletonDrawList::build(const Skeleton& skeleton)
{
    m_items.clear();
    m_vertices.clear();
    m_indices.clear();
    std::vector<float> positions;
    std::vector<float> uvs;
    // No clip may be active when the first slot is added, whatever state the clipper was left in.
    m_clipping.clipEnd();

    for (const Slot* slot : skeleton.getDrawOrder()) {
        addSlot(skeleton, *slot, positions, uvs);
        // Runs even when addSlot() returned early, so a clip whose end slot is empty or
        // transparent still ends there.
        m_clipping.clipEnd(*slot);
    }
    // Ends a clip that names no end slot, or whose end slot was not drawn after it.
    m_clipping.clipEnd();
}

void SkeletonDrawList::addSlot(const Skeleton& skeleton, const Slot& slot,
                               std::vector<float>& positions, std::vector<float>& uvs)
{
    const Attachment* attachment = slot.getAttachment();
    if (!attachment) return;
    const RegionAttachment* quad = nullptr;
    const MeshAttachment* mesh = nullptr;
    AtlasRegion* region = nullptr;
    switch (attachment->getType()) {
    case AttachmentType::Region:
        quad = static_cast<const RegionAttachment*>(attachment);
        region = quad->getRegion().get();
        break;
    case AttachmentType::Mesh:
        mesh = static_cast<const MeshAttachment*>(attachment);
        region = mesh->getRegion().get();
        break;
    case AttachmentType::Clipping:
        // Returns before the opacity test below, so a clip works even in a transparent slot.
        m_clipping.clipStart(skeleton, slot, static_cast<const ClippingAttachment&>(*attachment));
        return;
    case AttachmentType::BoundingBox:
    case AttachmentType::Point:
    case AttachmentType::Path:
        return;
    }

    DrawItem item;
    item.color = multiply(multiply(skeleton.getColor(), slot.getColor()), attachment->getColor());
    // One zero among the three alphas is enough to drop the slot before any vertex is computed.
    if (item.color.a <= 0.0f) return;
    item.slotIndex = slot.getData().index;
    item.blendMode = slot.getData().blendMode;
    item.hasDarkColor = slot.getData().hasDarkColor;
    item.darkColor = slot.getDarkColor();
    // Bind the texture before the UVs: a page without a size line takes the texture's.
    if (region && region->getPage()) {
        item.page = region->getPage();
        item.texture = item.page->getTexture();
    }

    const unsigned short* triangles = nullptr;
    size_t vertexCount = 0;
    size_t indexCount = 0;
    if (quad) {
        vertexCount = RegionAttachment::kVertexCount;
        positions.resize(vertexCount * 2);
        uvs.resize(vertexCount * 2);
        quad->computeWorldVertices(slot.getBone(), positions.data());
        quad->computeUVs(uvs.data());
        triangles = RegionAttachment::kTriangles.data();
        indexCount = RegionAttachment::kTriangles.size();
    } else {
        vertexCount = mesh->getVertexCount();
        positions.resize(vertexCount * 2);
        // Zeros remain when the mesh's UV count does not match, so the copy loop below still finds
        // a pair for each vertex.
        uvs.assign(vertexCount * 2, 0.0f);
        mesh->computeWorldVertices(skeleton, slot, positions.data());
        if (mesh->getRegionUVs().size() == vertexCount * 2) mesh->computeUVs(uvs.data());
        triangles = mesh->getTriangles().data();
        indexCount = mesh->getTriangles().size();
    }
    if (vertexCount == 0 || indexCount == 0) return;
    if (m_clipping.isClipping()) {
        m_clipping.clipTriangles(positions.data(), uvs.data(), triangles, indexCount);
        positions = m_clipping.getPositions();
        uvs = m_clipping.getUVs();
        // Points into the clipper's own list, which must stay unchanged until the insert below has
        // copied it.
        triangles = m_clipping.getIndices().data();
        vertexCount = positions.size() / 2;
        indexCount = m_clipping.getIndices().size();
        if (indexCount == 0) return;
    }

    // Indices are stored as they come and count from firstVertex: with 10 vertices already in the
    // list, index 2 of this slot means vertex 12.
    item.firstVertex = static_cast<uint32_t>(m_vertices.size());
    item.vertexCount = static_cast<uint32_t>(vertexCount);
    item.firstIndex = static_cast<uint32_t>(m_indices.size());
    item.indexCount = static_cast<uint32_t>(indexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        m_vertices.push_back({positions[i * 2], positions[i * 2 + 1], uvs[i * 2], uvs[i * 2 + 1]});
    }
    m_indices.insert(m_indices.end(), triangles, triangles + indexCount);
    m_items.push_back(item);
}

} // namespace skeleton
