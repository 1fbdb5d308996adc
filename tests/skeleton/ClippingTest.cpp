#include <gtest/gtest.h>

#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonClipping.h"
#include "skeleton/SkeletonDrawList.h"
#include "skeleton/Triangulator.h"

#include "tests/skeleton/SkeletonTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using skeleton::SkeletonClipping;
namespace triangulator = skeleton::triangulator;

float triangleArea(float ax, float ay, float bx, float by, float cx, float cy)
{
    return 0.5f * ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax));
}

// The total area of indexed triangles over (x, y) pairs, whichever way each turns.
float area(const std::vector<float>& xy, const std::vector<uint16_t>& indices)
{
    float total = 0.0f;
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const size_t a = indices[i] * 2u, b = indices[i + 1] * 2u, c = indices[i + 2] * 2u;
        total += std::fabs(triangleArea(xy[a], xy[a + 1], xy[b], xy[b + 1], xy[c], xy[c + 1]));
    }
    return total;
}

TEST(ClipTriangle, KeepsWhatLiesInsideTheConvexPolygon)
{
    const std::vector<float> square = {0, 0, 10, 0, 10, 10, 0, 10};
    struct Case {
        const char* name;
        float triangle[6];
        float area;
        size_t corners;
    };
    const Case cases[] = {
        {"inside whole", {1, 1, 9, 1, 1, 9}, 32, 3},
        {"outside", {20, 0, 30, 0, 20, 10}, 0, 0},
        // (-10, 0) (10, 0) (-10, 20) cut at x = 0: the part x >= 0 is (0,0) (10,0) (0,10).
        {"one corner in", {-10, 0, 10, 0, -10, 20}, 50, 3},
        // (0, 5) (16, 5) (0, 13): inside is (0,5) (10,5) (10,8) (6,10) (0,10), the 10 x 5
        // box less the corner (6,10) (10,8) (10,10).
        {"cut by two sides", {0, 5, 16, 5, 0, 13}, 46, 5},
        {"a corner on a side", {0, 0, 5, -5, 5, 5}, 12.5f, 3},
        {"covering the polygon", {-100, -100, 100, -100, 0, 100}, 100, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> out;
        SkeletonClipping::clipTriangle(c.triangle, square, out);
        EXPECT_EQ(out.size() / 2, c.corners);
        float total = 0.0f;
        for (size_t i = 2; i + 1 < out.size() / 2; ++i) {
            total += triangleArea(out[0], out[1], out[(i - 1) * 2], out[(i - 1) * 2 + 1],
                                  out[i * 2], out[i * 2 + 1]);
        }
        if (out.size() >= 6) {
            total += triangleArea(out[0], out[1], out[out.size() - 4], out[out.size() - 3],
                                  out[out.size() - 2], out[out.size() - 1]);
        }
        EXPECT_NEAR(total, c.area, 1e-3f);
    }
}

TEST(Triangulator, SplitsAConcavePolygonIntoConvexPiecesCoveringIt)
{
    struct Case {
        const char* name;
        std::vector<float> polygon;
        float area;
        size_t maxPieces;
    };
    const Case cases[] = {
        {"square stays one piece", {0, 0, 10, 0, 10, 10, 0, 10}, 100, 1},
        // An L: 40 x 12 along the bottom and 12 x 28 up the left.
        // Four triangles from ear clipping; merged into fewer.
        {"L shape", {0, 0, 40, 0, 40, 12, 12, 12, 12, 40, 0, 40}, 480 + 336, 3},
        // A square with a notch in each side: six triangles, merged into fewer.
        {"notched square", {0, 0, 10, 5, 20, 0, 15, 10, 20, 20, 10, 15, 0, 20, 5, 10}, 200, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::vector<float>> pieces = triangulator::decompose(c.polygon);
        EXPECT_LE(pieces.size(), c.maxPieces);
        float total = 0.0f;
        for (const std::vector<float>& piece : pieces) {
            total += triangulator::signedArea(piece);
            // Each piece turns left at every corner.
            const size_t n = piece.size() / 2;
            for (size_t i = 0; i < n; ++i) {
                const size_t j = (i + 1) % n, k = (i + 2) % n;
                EXPECT_GE(triangleArea(piece[i * 2], piece[i * 2 + 1], piece[j * 2],
                                       piece[j * 2 + 1], piece[k * 2], piece[k * 2 + 1]),
                          -1e-4f);
            }
        }
        EXPECT_NEAR(total, c.area, 1e-2f);
    }
}

constexpr const char* kAtlas = R"(
cells.png
size: 20, 20
format: RGBA8888
filter: Nearest,Nearest
repeat: none
cell
  rotate: false
  xy: 0, 0
  size: 20, 20
  orig: 20, 20
  offset: 0, 0
  index: -1
)";

// A 20 x 20 region centred at (10, 10) in slot "art", after slot "clip" whose polygon is
// given (in the root's space), and slot "after" beyond the clipping's end slot.
std::string clippedFile(const std::string& polygon, int vertexCount, const std::string& end)
{
    return R"({"bones": [{"name": "root"}],
      "slots": [{"name": "clip", "bone": "root", "attachment": "c"},
                {"name": "art", "bone": "root", "attachment": "cell"},
                {"name": "after", "bone": "root", "attachment": "cell"}],
      "skins": {"default": {
        "clip": {"c": {"type": "clipping", )" +
           end + R"("vertexCount": )" + std::to_string(vertexCount) + R"(, "vertices": )" +
           polygon + R"(}},
        "art": {"cell": {"x": 10, "y": 10, "width": 20, "height": 20}},
        "after": {"cell": {"x": 10, "y": 10, "width": 20, "height": 20}}}}})";
}

struct Built {
    skeleton_test::Loaded loaded;
    skeleton::SkeletonDrawList list;
};

void build(Built& out, const std::string& json)
{
    out.loaded = skeleton_test::load(kAtlas, json);
    ASSERT_TRUE(out.loaded.data) << out.loaded.error;
    skeleton::Skeleton pose(*out.loaded.data);
    pose.updateWorldTransform();
    out.list.build(pose);
}

// An item's triangles as (x, y) pairs and indices from 0.
void itemGeometry(const skeleton::SkeletonDrawList& list, size_t item, std::vector<float>& xy,
                  std::vector<uint16_t>& indices)
{
    const skeleton::DrawItem& d = list.getItems()[item];
    xy.clear();
    for (uint32_t i = 0; i < d.vertexCount; ++i) {
        xy.push_back(list.getVertices()[d.firstVertex + i].x);
        xy.push_back(list.getVertices()[d.firstVertex + i].y);
    }
    indices.assign(list.getIndices().begin() + d.firstIndex,
                   list.getIndices().begin() + d.firstIndex + d.indexCount);
}

TEST(ClippedDrawing, ARegionIsCutToTheClippingPolygon)
{
    // The right half of the region: x 10..20, every y.
    Built built;
    build(built, clippedFile("[10, -5, 30, -5, 30, 25, 10, 25]", 4, R"("end": "art", )"));
    ASSERT_EQ(built.list.getItems().size(), 2u);
    std::vector<float> xy;
    std::vector<uint16_t> indices;
    itemGeometry(built.list, 0, xy, indices);
    EXPECT_NEAR(area(xy, indices), 200.0f, 1e-3f);
    const skeleton::DrawItem& item = built.list.getItems()[0];
    for (uint32_t i = 0; i < item.vertexCount; ++i) {
        const skeleton::DrawVertex& v = built.list.getVertices()[item.firstVertex + i];
        EXPECT_GE(v.x, 10.0f - 1e-4f);
        EXPECT_LE(v.x, 20.0f + 1e-4f);
        // The texture follows: u runs 0..1 over x 0..20, v 1..0 over y 0..20.
        EXPECT_NEAR(v.u, v.x / 20.0f, 1e-4f);
        EXPECT_NEAR(v.v, 1.0f - v.y / 20.0f, 1e-4f);
    }
    // The slot after the end slot is drawn whole.
    itemGeometry(built.list, 1, xy, indices);
    EXPECT_NEAR(area(xy, indices), 400.0f, 1e-3f);
}

TEST(ClippedDrawing, AConcaveClockwisePolygonClipsToItsOwnShape)
{
    // An L given clockwise: the region minus its top right quarter (x 10..20, y 10..20).
    Built built;
    build(built, clippedFile("[-5, -5, -5, 30, 10, 30, 10, 10, 30, 10, 30, -5]", 6, ""));
    ASSERT_EQ(built.list.getItems().size(), 2u);
    for (size_t item = 0; item < 2; ++item) {
        SCOPED_TRACE(item);
        std::vector<float> xy;
        std::vector<uint16_t> indices;
        itemGeometry(built.list, item, xy, indices);
        EXPECT_NEAR(area(xy, indices), 300.0f, 1e-3f); // without an end slot, both are cut
        for (size_t i = 0; i + 1 < xy.size(); i += 2) {
            const bool inCutQuarter = xy[i] > 10.001f && xy[i + 1] > 10.001f;
            EXPECT_FALSE(inCutQuarter) << xy[i] << ", " << xy[i + 1];
        }
    }
}

TEST(ClippedDrawing, APolygonMissingTheRegionLeavesNothingToDraw)
{
    Built built;
    build(built, clippedFile("[100, 100, 110, 100, 110, 110]", 3, R"("end": "art", )"));
    ASSERT_EQ(built.list.getItems().size(), 1u); // only "after"
    EXPECT_EQ(built.list.getItems()[0].slotIndex, 2);
}

} // namespace
