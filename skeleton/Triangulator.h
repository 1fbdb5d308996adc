#pragma once

#include <vector>

namespace skeleton {

// Polygon helpers for clipping. Polygons are flat (x, y) lists.
namespace triangulator {

// Signed area (positive when counter-clockwise).
float signedArea(const std::vector<float>& polygon);

// Ear clipping of a simple polygon given counter-clockwise: three vertex indices per
// triangle. A polygon that is not simple still gives triangles over its vertices (the
// ears found, then a fan of what is left).
std::vector<int> triangulate(const std::vector<float>& polygon);

// Splits a simple polygon (counter-clockwise) into convex counter-clockwise polygons: its
// ear-clipping triangles, merged across shared edges while the union stays convex.
std::vector<std::vector<float>> decompose(const std::vector<float>& polygon);

} // namespace triangulator

} // namespace skeleton
