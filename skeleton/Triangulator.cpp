#include "skeleton/Triangulator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace skeleton::triangulator {

namespace {

struct Point {
    float x;
    float y;
};

Point at(const std::vector<float>& polygon, int index)
{
    return {polygon[static_cast<size_t>(index) * 2], polygon[static_cast<size_t>(index) * 2 + 1]};
}

// Twice the signed area of the triangle (a, b, c): positive when it turns left.
float cross(const Point& a, const Point& b, const Point& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool insideTriangle(const Point& p, const Point& a, const Point& b, const Point& c)
{
    return cross(a, b, p) >= 0.0f && cross(b, c, p) >= 0.0f && cross(c, a, p) >= 0.0f;
}

// Whether the corner at `i` of the remaining polygon is an ear: convex, with no other
// remaining vertex inside or on it.
bool isEar(const std::vector<float>& polygon, const std::vector<int>& remaining, size_t i)
{
    const size_t n = remaining.size();
    const Point a = at(polygon, remaining[(i + n - 1) % n]);
    const Point b = at(polygon, remaining[i]);
    const Point c = at(polygon, remaining[(i + 1) % n]);
    if (cross(a, b, c) <= 0.0f) return false;
    for (size_t j = 0; j < n; ++j) {
        if (j == i || j == (i + n - 1) % n || j == (i + 1) % n) continue;
        const Point p = at(polygon, remaining[j]);
        const bool isCorner =
            (p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) || (p.x == c.x && p.y == c.y);
        if (!isCorner && insideTriangle(p, a, b, c)) return false;
    }
    return true;
}

// Whether the closed polygon of these vertex indices turns left (or goes straight) at every
// corner.
bool isConvex(const std::vector<float>& polygon, const std::vector<int>& indices)
{
    const size_t n = indices.size();
    for (size_t i = 0; i < n; ++i) {
        const Point a = at(polygon, indices[i]);
        const Point b = at(polygon, indices[(i + 1) % n]);
        const Point c = at(polygon, indices[(i + 2) % n]);
        if (cross(a, b, c) < 0.0f) return false;
    }
    return true;
}

// Joins two polygons sharing the edge (u, v) (u then v in `first`, v then u in `second`):
// `first` up to u, then `second` from u round to v, then `first` from v on.
bool merge(const std::vector<int>& first, const std::vector<int>& second, std::vector<int>& out)
{
    const size_t n = first.size();
    const size_t m = second.size();
    for (size_t i = 0; i < n; ++i) {
        const int u = first[i];
        const int v = first[(i + 1) % n];
        for (size_t j = 0; j < m; ++j) {
            if (second[j] != v || second[(j + 1) % m] != u) continue;
            out.clear();
            for (size_t k = 0; k <= i; ++k)
                out.push_back(first[k]);
            for (size_t k = 2; k < m; ++k)
                out.push_back(second[(j + k) % m]);
            for (size_t k = i + 1; k < n; ++k)
                out.push_back(first[k]);
            return true;
        }
    }
    return false;
}

} // namespace

float signedArea(const std::vector<float>& polygon)
{
    const size_t n = polygon.size() / 2;
    float area = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        area += polygon[i * 2] * polygon[j * 2 + 1] - polygon[j * 2] * polygon[i * 2 + 1];
    }
    return area * 0.5f;
}

std::vector<int> triangulate(const std::vector<float>& polygon)
{
    std::vector<int> triangles;
    std::vector<int> remaining;
    const int n = static_cast<int>(polygon.size() / 2);
    for (int i = 0; i < n; ++i)
        remaining.push_back(i);
    while (remaining.size() > 3) {
        size_t ear = remaining.size();
        for (size_t i = 0; i < remaining.size(); ++i) {
            if (isEar(polygon, remaining, i)) {
                ear = i;
                break;
            }
        }
        if (ear == remaining.size()) break; // not simple: fan out the rest below
        const size_t count = remaining.size();
        triangles.push_back(remaining[(ear + count - 1) % count]);
        triangles.push_back(remaining[ear]);
        triangles.push_back(remaining[(ear + 1) % count]);
        remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    for (size_t i = 1; i + 1 < remaining.size(); ++i) {
        triangles.push_back(remaining[0]);
        triangles.push_back(remaining[i]);
        triangles.push_back(remaining[i + 1]);
    }
    return triangles;
}

std::vector<std::vector<float>> decompose(const std::vector<float>& polygon)
{
    const std::vector<int> triangles = triangulate(polygon);
    std::vector<std::vector<int>> pieces;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        pieces.push_back({triangles[i], triangles[i + 1], triangles[i + 2]});
    // Each directed edge names the piece it belongs to; a piece absorbs the neighbour across
    // one of its edges whenever the union stays convex, until none can.
    auto key = [](int from, int to) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) |
               static_cast<uint32_t>(to);
    };
    std::unordered_map<uint64_t, size_t> owner;
    for (size_t p = 0; p < pieces.size(); ++p) {
        const std::vector<int>& piece = pieces[p];
        for (size_t e = 0; e < piece.size(); ++e)
            owner[key(piece[e], piece[(e + 1) % piece.size()])] = p;
    }
    std::vector<char> alive(pieces.size(), 1);
    std::vector<int> joined;
    for (size_t p = 0; p < pieces.size(); ++p) {
        bool grew = true;
        while (alive[p] && grew) {
            grew = false;
            const std::vector<int>& piece = pieces[p];
            for (size_t e = 0; e < piece.size() && !grew; ++e) {
                const int from = piece[e];
                const int to = piece[(e + 1) % piece.size()];
                const auto across = owner.find(key(to, from));
                if (across == owner.end()) continue;
                const size_t other = across->second;
                if (other == p || !alive[other]) continue;
                if (!merge(piece, pieces[other], joined) || !isConvex(polygon, joined)) continue;
                pieces[p] = joined;
                alive[other] = 0;
                for (size_t k = 0; k < joined.size(); ++k)
                    owner[key(joined[k], joined[(k + 1) % joined.size()])] = p;
                grew = true;
            }
        }
    }
    std::vector<std::vector<float>> out;
    for (size_t p = 0; p < pieces.size(); ++p) {
        if (!alive[p]) continue;
        const std::vector<int>& piece = pieces[p];
        std::vector<float> points;
        for (int index : piece) {
            points.push_back(polygon[static_cast<size_t>(index) * 2]);
            points.push_back(polygon[static_cast<size_t>(index) * 2 + 1]);
        }
        if (signedArea(points) > 0.0f) out.push_back(std::move(points));
    }
    return out;
}

} // namespace skeleton::triangulator
