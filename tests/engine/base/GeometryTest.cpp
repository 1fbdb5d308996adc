/*
 * Checks the value types the rest of the engine computes with: rectangles, affine transforms, 4x4
 * matrices and the loosely typed Value. The geometry cases mostly work by round trip or by
 * agreement, sending a point through a transform and back, or through two representations, and
 * comparing within a small tolerance. The Value cases pin down what a conversion yields when the
 * content does not fit the type asked for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/AffineTransform.h"
#include "engine/base/Geometry.h"
#include "engine/base/Mat4.h"
#include "engine/base/Value.h"

namespace {

using engine::AffineTransform;
using engine::Mat4;
using engine::Rect;
using engine::Vec2;

TEST(Rect, ContainmentIncludesEveryEdge)
{
    // The last two numbers are a size, so the right edge lies at 10 + 30 = 40 and the top edge at
    // 20 + 40 = 60.
    const Rect r(10, 20, 30, 40);
    struct Case { const char* name; Vec2 p; bool inside; };
    const Case cases[] = {
        {"bottom-left corner", {10, 20}, true},
        {"top-right corner", {40, 60}, true},
        {"left edge", {10, 30}, true},
        {"just outside right", {40.01f, 30}, false},
        {"just below", {20, 19.99f}, false},
        {"centre", {25, 40}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.containsPoint(c.p), c.inside);
    }
}

TEST(Rect, IntersectionOfDisjointRectsIsEmpty)
{
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(20, 20, 5, 5)), Rect::ZERO);
    // The overlap spans x from 5 to 10 and y from 0 to 5, hence a 5 by 5 result at (5, 0).
    EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, -5, 10, 10)), Rect(5, 0, 5, 5));
    EXPECT_TRUE(Rect(0, 0, 10, 10).intersectsRect(Rect(10, 10, 5, 5)));   // touching corners
}

TEST(AffineTransform, InverseUndoesRotationScaleAndTranslation)
{
    const AffineTransform t = AffineTransform::scale(2, -3)
                                  .concat(AffineTransform::rotation(0.7f))
                                  .concat(AffineTransform::translation(5, 9));
    const Vec2 p(3.5f, -1.25f);
    EXPECT_TRUE(t.invert().applyPoint(t.applyPoint(p)).fuzzyEquals(p, 1e-4f));
    // A singular transform gives the identity rather than infinities.
    EXPECT_TRUE(AffineTransform::scale(0, 1).invert().isIdentity());
}

TEST(Mat4, AffineRoundTripAndInverse)
{
    const AffineTransform t = AffineTransform::rotation(1.1f).concat(AffineTransform::translation(-4, 2));
    const Mat4 m = Mat4::fromAffine(t);
    const Vec2 p(7, 8);
    EXPECT_TRUE(m.transformPoint(p).fuzzyEquals(t.applyPoint(p), 1e-4f));
    EXPECT_TRUE(m.getInversed().transformPoint(m.transformPoint(p)).fuzzyEquals(p, 1e-4f));
    // The bounds run left, right, bottom, top, so the far corner (768, 1363) lands on (1, 1) in
    // clip space.
    const Mat4 ortho = Mat4::orthographic(0, 768, 0, 1363, -1024, 1024);
    EXPECT_TRUE(ortho.transformPoint(Vec2(768, 1363)).fuzzyEquals(Vec2(1, 1), 1e-5f));
}

TEST(Value, ScalarConversionsNeverThrowAndFallBackToZero)
{
    using engine::Value;
    EXPECT_EQ(Value("12").asInt(), 12);
    EXPECT_EQ(Value("x1").asInt(), 0);
    EXPECT_EQ(Value("").asFloat(), 0.0f);
    EXPECT_EQ(Value(3.9).asInt(), 3);
    EXPECT_TRUE(Value(engine::ValueMap{}).asValueVector().empty());
    // The nested text is read through a copy, so copying has to carry the vector inside the map
    // along.
    engine::ValueMap map{{"points", Value(engine::ValueVector{Value("{1,2}")})}};
    const Value copy(map);
    EXPECT_EQ(copy.asValueMap().at("points").asValueVector()[0].asString(), "{1,2}");
}

// Reals and texts from files beyond the int range read as its nearest end (NaN as 0),
// instead of a cut that is undefined.
TEST(Value, NumbersBeyondTheIntRangeReadAsItsEnds)
{
    using engine::Value;
    struct Case {
        Value value;
        int expected;
    };
    // The last two rows exceed the range by less than one. The lowest int is written as a
    // subtraction because 2147483648 does not fit an int before the minus applies.
    const Case cases[] = {
        {Value(1e40), 2147483647},
        {Value(-1e40), -2147483647 - 1},
        {Value("1e12"), 2147483647},
        {Value(std::nan("")), 0},
        {Value(2147483647.9), 2147483647},
        {Value(-2147483648.9), -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.asInt(), c.expected) << c.value.asString();
}

} // namespace
