#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/generator/PictureList.h"

// Draws the placeholder pictures: straight (not premultiplied) RGBA8, rows top to bottom.
// Labels are written with FreeType through the engine's font cache, so painting belongs to
// one thread; encoding the result may run anywhere.
class PicturePainter {
public:
    struct Canvas {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba;
    };

    // The picture a list entry describes.
    [[nodiscard]] static bool paint(const PictureSpec& spec, Canvas& out);
    // An atlas page: transparent, each region of `atlasText` on page `pageName` a labelled
    // panel at its place (rotated regions take the swapped size). False when the atlas does
    // not give the page a usable size.
    [[nodiscard]] static bool paintAtlasPage(const std::string& atlasText,
                                             const std::string& pageName, Canvas& out);
    // A colour (0xRRGGBB) that differs for different texts and is the same on every run.
    [[nodiscard]] static uint32_t colourFor(const std::string& text);
};
