/*
 * Supplies atlas pages with engine textures and overwrites single regions on them. Once installed
 * as the default resolver, resolvePageTexture looks a page up in the slot texture registry and
 * then in the texture cache. writeRegionPixels goes the other way, from a region to its page's
 * texture, turning the UVs back into a pixel rectangle and uploading an image packed to match. The
 * installed flag is shared and unguarded, so installation belongs on one thread.
 */
#include "skeleton/SkeletonTextureGlue.h"

#include "skeleton/AtlasRegion.h"
#include "skeleton/SlotTextureRegistry.h"

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace skeleton {

namespace {

// Set by install() alone: a resolver given to AtlasPage directly is not noticed, and the first
// ensureInstalled() replaces it.
bool s_installed = false; // main thread

// The engine side is given just two choices, so a mip-map filter becomes Nearest only when both
// its parts are nearest; MipMapNearestLinear becomes Linear.
engine::TextureFilter engineFilter(AtlasFilter filter)
{
    switch (filter) {
    case AtlasFilter::Nearest:
    case AtlasFilter::MipMapNearestNearest:
        return engine::TextureFilter::Nearest;
    case AtlasFilter::Linear:
    case AtlasFilter::MipMap:
    case AtlasFilter::MipMapLinearNearest:
    case AtlasFilter::MipMapNearestLinear:
    case AtlasFilter::MipMapLinearLinear:
        return engine::TextureFilter::Linear;
    }
    return engine::TextureFilter::Linear;
}

engine::TextureWrap engineWrap(AtlasWrap wrap)
{
    switch (wrap) {
    case AtlasWrap::ClampToEdge: return engine::TextureWrap::ClampToEdge;
    case AtlasWrap::Repeat: return engine::TextureWrap::Repeat;
    }
    return engine::TextureWrap::ClampToEdge;
}

// The image's pixels as they lie on the page: upright, or for a rotated region turned a
// quarter counter-clockwise (the picture's top row runs up the packed rectangle's left
// column), optionally premultiplied.
std::vector<uint8_t> packedPixels(const engine::Image& image, bool rotated, bool premultiply)
{
    const int width = image.getWidth();
    const int height = image.getHeight();
    const uint8_t* source = image.getData();
    // Four bytes per pixel; widening before multiplying keeps a large image from overflowing int.
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const int packedWidth = rotated ? height : width;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A 3 x 2 image turns into 2 x 3: pixel (0, 0) goes to column 0, row 2, and pixel (2,
            // 0) to column 0, row 0.
            const int column = rotated ? y : x;
            const int row = rotated ? width - 1 - x : y;
            const uint8_t* from = source + (static_cast<size_t>(y) * width + x) * 4;
            uint8_t* to = out.data() + (static_cast<size_t>(row) * packedWidth + column) * 4;
            for (int c = 0; c < 4; ++c)
                to[c] = from[c];
        }
    }
    // Done on the copy, so the caller's image keeps its values.
    if (premultiply) engine::Image::premultiplyPixels(out.data(), out.size() / 4);
    return out;
}

} // namespace

void SkeletonTextureGlue::install()
{
    AtlasPage::setDefaultTextureResolver(&SkeletonTextureGlue::resolvePageTexture);
    s_installed = true;
}

void SkeletonTextureGlue::ensureInstalled()
{
    if (!s_installed) install();
}

bool SkeletonTextureGlue::isInstalled()
{
    return s_installed;
}

TextureInfo SkeletonTextureGlue::resolvePageTexture(const AtlasPage& page)
{
    engine::Texture2D* texture =
        SlotTextureRegistry::getInstance()->getSlotAttachmentTexture(page.getName());
    if (!texture) {
        texture = engine::TextureCache::getInstance()->addImage(page.getPath());
        if (!texture) return {}; // the cache has said which file
        // Only a texture from the cache takes the page's settings; a registered one keeps its own.
        // The magnifying filter and the U wrap stand for the whole texture.
        texture->setFilter(engineFilter(page.getMagFilter()));
        texture->setWrap(engineWrap(page.getWrapU()));
    }
    return {texture, texture->getPixelsWide(), texture->getPixelsHigh()};
}

engine::Texture2D* SkeletonTextureGlue::textureOf(AtlasPage* page)
{
    if (!page) return nullptr;
    return dynamic_cast<engine::Texture2D*>(page->getTexture());
}

bool SkeletonTextureGlue::writeRegionPixels(AtlasRegion& region, const engine::Image* image)
{
    engine::Texture2D* texture = textureOf(region.getPage());
    if (!texture) {
        engine::logDebug("SkeletonTextureGlue::writeRegionPixels",
                         "no texture for region " + region.getName());
        return false;
    }
    const int width = static_cast<int>(std::lround(region.getWidth()));
    const int height = static_cast<int>(std::lround(region.getHeight()));
    // The length test also refuses images without four bytes per pixel: a 64 x 32 region needs
    // 8192 bytes, and RGB data has 6144.
    if (image && (image->getWidth() != width || image->getHeight() != height ||
                  image->getDataLength() != static_cast<size_t>(width) * height * 4)) {
        engine::logDebug("SkeletonTextureGlue::writeRegionPixels",
                         "image size differs from region " + region.getName(),
                         image->getWidth());
        return false;
    }
    const bool rotated = region.isRotated();
    const RegionUVs uvs = region.getUVs();
    // Rounded, not truncated, because 0.25 x 1024 may come out just under 256 in floating point
    // and would shift the write by a pixel.
    const int x = static_cast<int>(std::lround(uvs.u * texture->getPixelsWide()));
    const int y = static_cast<int>(std::lround(uvs.v * texture->getPixelsHigh()));
    // Width and height describe the upright picture, so a rotated region covers them swapped on
    // the page.
    const int packedWidth = rotated ? height : width;
    const int packedHeight = rotated ? width : height;
    if (!image) return texture->updateWithData(nullptr, x, y, packedWidth, packedHeight);

    // Multiplying twice would darken the picture: white at half alpha goes from 255 to 128, and a
    // second pass would make it 64.
    const bool premultiply = texture->hasPremultipliedAlpha() && !image->hasPremultipliedAlpha();
    const std::vector<uint8_t> pixels = packedPixels(*image, rotated, premultiply);
    return texture->updateWithData(pixels.data(), x, y, packedWidth, packedHeight);
}

} // namespace skeleton
