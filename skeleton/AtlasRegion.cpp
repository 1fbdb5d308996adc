/*
 * Stores a region's pixel measurements and turns them into texture coordinates on request,
 * dividing by the page's current size.
 */
#include "skeleton/AtlasRegion.h"

#include "skeleton/AtlasPage.h"

namespace skeleton {

AtlasRegion::AtlasRegion(std::string name, std::shared_ptr<AtlasPage> page)
    : m_name(std::move(name)), m_page(std::move(page))
{}

RegionUVs AtlasRegion::getUVs() const
{
    RegionUVs uvs;
    // Keeps the divisions below from dividing by zero.
    if (!m_page || !m_page->hasSize()) return uvs;
    const float pageWidth = m_page->getWidth();
    const float pageHeight = m_page->getHeight();
    // A rotated picture lies on its side: its height runs along the page's x axis.
    const float extentX = isRotated() ? m_height : m_width;
    // A rotated 30 x 20 region at (10, 40) on a 100 x 100 page covers 20 x 30 there, so u runs
    // from 0.1 to 0.3 and v from 0.4 to 0.7.
    const float extentY = isRotated() ? m_width : m_height;
    uvs.u = m_x / pageWidth;
    uvs.v = m_y / pageHeight;
    uvs.u2 = (m_x + extentX) / pageWidth;
    uvs.v2 = (m_y + extentY) / pageHeight;
    return uvs;
}

void AtlasRegion::setPosition(float x, float y)
{
    m_x = x;
    m_y = y;
}

void AtlasRegion::setSize(float width, float height)
{
    m_width = width;
    m_height = height;
}

void AtlasRegion::setOriginalSize(float width, float height)
{
    m_originalWidth = width;
    m_originalHeight = height;
}

void AtlasRegion::setOffset(float x, float y)
{
    m_offsetX = x;
    m_offsetY = y;
}

void AtlasRegion::setSplits(const std::array<int, 4>& splits)
{
    m_splits = splits;
    // The flag tells "split: 0, 0, 0, 0" apart from no split line.
    m_hasSplits = true;
}

void AtlasRegion::setPads(const std::array<int, 4>& pads)
{
    m_pads = pads;
    m_hasPads = true;
}

} // namespace skeleton
