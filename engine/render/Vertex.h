#pragma once

#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/Mat4.h"

namespace engine {

// Texture coordinates, 0..1 across the texture, v = 0 at the first uploaded row.
struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;
};

// The interleaved vertex every drawn node uses: position (3 floats), colour (4 normalised
// bytes), texture coordinates (2 floats); 24 bytes, the layout the programs' attributes
// expect (stride 24, colour at byte 12, texture coordinates at byte 16).
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

static_assert(sizeof(V3F_C4B_T2F) == 24, "the vertex layout is shared with GL");

// Four corners of a quad in the order top-left, bottom-left, top-right, bottom-right;
// drawn as the triangles (tl, bl, tr) and (br, tr, bl).
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "quads are arrays of four vertices");

} // namespace engine
