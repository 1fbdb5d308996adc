#pragma once

#include "skeleton/AtlasPage.h"

namespace engine {
class Image;
class Texture2D;
} // namespace engine

namespace skeleton {

class AtlasRegion;

// Joins the runtime's atlas pages to the engine's textures. Page textures are resolved on
// the main thread, the first time a page is drawn (or bound on purpose): by the page's name
// in the SlotTextureRegistry first, else by loading the page's file (the atlas's folder plus
// the page name) through engine::TextureCache. Parsing never comes here, so workers may
// parse skeletons and atlases while the main thread draws.
class SkeletonTextureGlue {
public:
    // Makes resolvePageTexture the runtime's default page resolver. The program calls it once
    // at start; skeleton nodes call ensureInstalled, so forgetting it costs nothing.
    static void install();
    static void ensureInstalled();
    [[nodiscard]] static bool isInstalled();

    // The texture of a page: the registry entry of its name, else its file from the cache
    // (the page's filter and wrap are applied to a texture loaded so). Null texture when
    // neither has it. Main thread.
    [[nodiscard]] static TextureInfo resolvePageTexture(const AtlasPage& page);

    // The page texture of a region as an engine texture; null when the page has none (or its
    // resolver gave something else). Binds the page's texture on first use. Main thread.
    [[nodiscard]] static engine::Texture2D* textureOf(AtlasPage* page);

    // Overwrites the region's pixels on its page texture with the image, or with transparent
    // pixels when `image` is null. The image is the region's picture upright: exactly as wide
    // and high as the region (a rotated region is turned while it is written). A straight-
    // alpha image written into a premultiplied texture is premultiplied first. Every skeleton
    // drawing that page sees the change. False, with one diagnostic line, when the page has no
    // texture, the sizes differ or the rectangle leaves the texture. Main thread.
    static bool writeRegionPixels(AtlasRegion& region, const engine::Image* image);
};

} // namespace skeleton
