/*
 * Checks textures, framebuffers and the headless view by writing known colours through one route
 * and reading them back through another, mostly with no tolerance. All tests draw in one shared
 * view and GL context. A test that binds its own framebuffer therefore puts the earlier binding
 * back, and the one that resizes the view restores its size. Row order is the recurring theme: GL
 * counts rows from the bottom, while images read from the screen start at the top.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLViewHeadless.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderTestStage.h"

namespace {

using namespace engine;
using rendertest::colorNear;
using rendertest::pixelOf;
using rendertest::solidTexture;

class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(rendertest::sharedView(), nullptr) << "no headless GL context";
    }
    // The tests release nothing themselves; what they created and left to the pool goes here.
    void TearDown() override { AutoreleasePool::getInstance()->clear(); }
};

TEST_F(TextureTest, SubRectangleUpdateChangesOnlyThatRectangle)
{
    Texture2D* texture = solidTexture({255, 0, 0, 255}, 8, 8);
    ASSERT_NE(texture, nullptr);
    // A 3 x 2 patch at (2, 5); rows of odd width test the unpack alignment.
    std::vector<uint8_t> patch(3 * 2 * 4);
    // Steps one pixel of four bytes at a time, so the six pixels get greens 100, 104 and so on up
    // to 120. With every pixel different, a shifted or swapped row shows up.
    for (size_t i = 0; i < patch.size(); i += 4) {
        patch[i] = 0;
        patch[i + 1] = static_cast<uint8_t>(100 + i);
        patch[i + 2] = 0;
        patch[i + 3] = 255;
    }
    ASSERT_TRUE(texture->updateWithData(patch.data(), 2, 5, 3, 2));

    Image* image = texture->readImage();
    ASSERT_NE(image, nullptr);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The ranges are half open: a patch 3 wide at 2 covers columns 2 to 4, and 2 high at 5
            // covers rows 5 and 6.
            const bool inside = x >= 2 && x < 5 && y >= 5 && y < 7;
            // Works back to the byte offset used when filling. For pixel (4, 6) it is (1 * 3 + 2)
            // * 4 = 20, giving green 120.
            const Color4B expected =
                inside ? Color4B(0, static_cast<uint8_t>(100 + ((y - 5) * 3 + (x - 2)) * 4), 0, 255)
                       : Color4B(255, 0, 0, 255);
            EXPECT_TRUE(colorNear(pixelOf(image, x, y), expected, 0)) << x << "," << y;
        }
    }
}

TEST_F(TextureTest, UpdateOutsideTheTextureIsRefusedAndNullWritesZeros)
{
    Texture2D* texture = solidTexture({9, 9, 9, 255}, 4, 4);
    struct Case {
        const char* name;
        int x, y, w, h;
    };
    // The texture is 4 x 4, so 3 + 2 = 5 lies past an edge. In the huge case, width times four
    // bytes is already 2 to the power 32, which wraps to 0 in 32 bits; the bounds must hold
    // without trusting such a product.
    const Case refused[] = {
        {"negative x", -1, 0, 2, 2},
        {"past the right edge", 3, 0, 2, 1},
        {"past the top", 0, 3, 1, 2},
        {"empty", 0, 0, 0, 1},
        {"huge", 0, 0, 0x40000000, 0x40000000},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        rendertest::LogCapture log;
        // Null data is allowed, as the accepted update below shows, so the rectangle alone is the
        // reason for each refusal.
        EXPECT_FALSE(texture->updateWithData(nullptr, c.x, c.y, c.w, c.h));
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_TRUE(colorNear(pixelOf(texture->readImage(), 3, 3), {9, 9, 9, 255}, 0));

    // 2 + 2 = 4 just touches the edges and is accepted. Pixel (3, 3) is inside and cleared, while
    // (1, 1), diagonally next to it, must keep its colour.
    ASSERT_TRUE(texture->updateWithData(nullptr, 2, 2, 2, 2));
    Image* image = texture->readImage();
    EXPECT_TRUE(colorNear(pixelOf(image, 3, 3), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(colorNear(pixelOf(image, 1, 1), {9, 9, 9, 255}, 0));
}

TEST_F(TextureTest, ReplacedStorageKeepsTheObjectAndTakesTheNewSize)
{
    Texture2D* texture = solidTexture({1, 2, 3, 255}, 4, 4);
    // Moves the filter away from linear first; otherwise the later check could not tell that
    // replacing the storage sets it.
    texture->setAliasTexParameters();
    const GLuint name = texture->getName();
    // Attached while the texture is still 4 x 4, so that the framebuffer has an outdated size to
    // catch up with.
    FrameBuffer* framebuffer = FrameBuffer::createWithTexture(texture, true);
    ASSERT_NE(framebuffer, nullptr);

    const uint8_t two[] = {50, 60, 70, 255, 80, 90, 100, 255};
    Image* image = Image::createWithRawData(2, 1, two, true);
    ASSERT_TRUE(texture->kt_replaceTextureFromImage(image));
    // The GL name must survive, since whoever holds it would otherwise draw with a texture that is
    // gone.
    EXPECT_EQ(texture->getName(), name);
    EXPECT_EQ(texture->getContentSize(), Size(2, 1));
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getFilter(), TextureFilter::Linear);
    EXPECT_TRUE(colorNear(pixelOf(texture->readImage(), 1, 0), {80, 90, 100, 255}, 0));

    // The framebuffer draws into the new storage once re-attached.
    ASSERT_TRUE(framebuffer->reattach());
    EXPECT_EQ(framebuffer->getWidth(), 2);
    // The current binding is asked for, not assumed to be 0, because the shared view may draw into
    // a framebuffer of its own.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    framebuffer->bind();
    // glClear obeys the scissor box, so a box left on by earlier drawing could keep the green from
    // pixel (0, 0).
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    EXPECT_TRUE(colorNear(pixelOf(texture->readImage(), 0, 0), {0, 255, 0, 255}, 0));
}

TEST_F(TextureTest, ReadingIntoAnImageReusesItsBytesInStorageOrder)
{
    // A render texture's bottom row is its first row: the canvas reads undo snapshots so.
    Texture2D* texture = solidTexture({0, 0, 255, 255}, 4, 4);
    const uint8_t yellow[4 * 4] = {255, 255, 0, 255, 255, 255, 0, 255,
                                   255, 255, 0, 255, 255, 255, 0, 255};
    // One row at y = 0, the first in storage. The other three stay blue.
    ASSERT_TRUE(texture->updateWithData(yellow, 0, 0, 4, 1));
    FrameBuffer* framebuffer = FrameBuffer::createWithTexture(texture, false);
    ASSERT_NE(framebuffer, nullptr);
    // Made without pixels: it only supplies the storage that both reads below fill.
    Image* image = Image::createWithRawData(4, 4, nullptr);
    const uint8_t* bytes = image->getData();

    struct Case {
        const char* name;
        bool topDown;
        int yellowRow;
    };
    // Turned upright, stored row 0 of 4 becomes row 4 - 1 - 0 = 3.
    const Case cases[] = {{"as stored", false, 0}, {"upright", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        framebuffer->bind();
        ASSERT_TRUE(FrameBuffer::readPixelsInto(image, 0, 0, c.topDown));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        // The same address after each read proves that the image was filled in place and not given
        // a new buffer.
        EXPECT_EQ(image->getData(), bytes);
        EXPECT_TRUE(colorNear(pixelOf(image, 2, c.yellowRow), {255, 255, 0, 255}, 0));
        // The opposite edge, row 3 or row 0, must be blue, so an image filled with yellow
        // throughout would not pass.
        EXPECT_TRUE(colorNear(pixelOf(image, 2, 3 - c.yellowRow), {0, 0, 255, 255}, 0));
    }
}

TEST_F(TextureTest, FramebuffersHaveTheDepthAndStencilAsked)
{
    struct Case {
        const char* name;
        bool depthStencil;
        GLint depthBits;
        GLint stencilBits;
    };
    const Case cases[] = {{"colour only", false, 0, 0}, {"with depth and stencil", true, 24, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameBuffer* framebuffer = FrameBuffer::createWithRenderbuffer(8, 8, c.depthStencil);
        ASSERT_NE(framebuffer, nullptr);
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        framebuffer->bind();
        // Starting at -1 makes a query that writes nothing fail, even in the case that expects 0
        // bits.
        GLint depth = -1, stencil = -1;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        // A driver may give more depth bits than asked for, so 24 is a minimum; the stencil size
        // has to match exactly.
        EXPECT_GE(depth, c.depthBits);
        EXPECT_EQ(stencil, c.stencilBits);
        EXPECT_EQ(framebuffer->hasStencil(), c.stencilBits > 0);
    }
}

TEST_F(TextureTest, FrameReadBackPutsTheTopRowFirst)
{
    GLViewHeadless* view = rendertest::sharedView();
    view->bindDefaultFramebuffer();
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    // The box covers the whole frame for the blue clear, then shrinks so that the red one touches
    // only the top band.
    glScissor(0, 0, rendertest::kFrameSide, rendertest::kFrameSide);
    glClear(GL_COLOR_BUFFER_BIT);
    // The top eight rows of the screen in red.
    glScissor(0, rendertest::kFrameSide - 8, rendertest::kFrameSide, 8);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    Image* frame = view->readFramePixels();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getWidth(), rendertest::kFrameSide);
    EXPECT_TRUE(colorNear(pixelOf(frame, 5, 0), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(colorNear(pixelOf(frame, 5, 7), {255, 0, 0, 255}, 0));
    // The band is eight rows high: rows 0 to 7 are red when counted from the top, and row 8 is the
    // first blue one.
    EXPECT_TRUE(colorNear(pixelOf(frame, 5, 8), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(colorNear(pixelOf(frame, 5, rendertest::kFrameSide - 1), {0, 0, 255, 255}, 0));

    // A rectangle in GL order: (0, 60) up to the top edge is red, read top row first.
    Image* strip = view->readPixels(Rect(0, 54, 4, 10));
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(colorNear(pixelOf(strip, 0, 0), {255, 0, 0, 255}, 0));
    // Row 9 of the strip is its lowest, GL row 54. The strip is ten rows high and the red band
    // eight, so this row lies below the band.
    EXPECT_TRUE(colorNear(pixelOf(strip, 0, 9), {0, 0, 255, 255}, 0));
}

TEST_F(TextureTest, ResizedViewReadsItsNewSize)
{
    GLViewHeadless* view = rendertest::sharedView();
    // Width and height differ, so swapping them would be noticed.
    ASSERT_TRUE(view->setFrameSize(20, 30));
    Image* frame = view->readFramePixels();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getWidth(), 20);
    EXPECT_EQ(frame->getHeight(), 30);
    // The view is shared, and other tests count on its usual size.
    ASSERT_TRUE(view->setFrameSize(rendertest::kFrameSide, rendertest::kFrameSide));
}

} // namespace
