/*
 * Checks the renderer by its pixels: tests queue quads, callbacks and groups on the fixture's
 * renderer, call render() and compare what the screen or a render texture then holds. Queued work
 * runs only inside render(), so scissor and stencil steps are queued as callbacks between the
 * quads they affect, and whatever a callback captures by reference must live until that call.
 * Immediate targets and the model-view program are tested without the queue, and program creation
 * by its return value and log lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/CustomCommand.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/GLViewHeadless.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramState.h"
#include "engine/render/QuadCommand.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/StencilClip.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderTestStage.h"

namespace {

using namespace engine;
using rendertest::colorNear;
using rendertest::pixelOf;
using rendertest::RenderFixture;
using rendertest::solidTexture;

constexpr float kSide = rendertest::kFrameSide;
const Rect kFullScreen(0, 0, kSide, kSide);
const Color4B kBlack(0, 0, 0, 255);
const Color4B kRed(255, 0, 0, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kBlue(0, 0, 255, 255);
const Color4B kWhite(255, 255, 255, 255);

// Makes a new state on each call, so two results share the program but hold separate thresholds.
// Null when the state cannot be created; callers that need to know must check.
ProgramState* alphaTestState(float threshold)
{
    ProgramState* state = ProgramState::create(GLProgramCache::getInstance()->getGLProgram(
        GLProgram::kShaderPositionTextureColorAlphaTest));
    if (state) state->setUniformFloat(GLProgram::kUniformNameAlphaThreshold, threshold);
    return state;
}

// A render texture's pieces: colour texture, framebuffer and the target drawing into it.
struct TextureTarget {
    Texture2D* texture = nullptr;
    FrameBuffer* framebuffer = nullptr;
    RenderTarget target;
};

TextureTarget makeTextureTarget(int side, const Color4F& clearColor)
{
    TextureTarget t;
    // No pixels are supplied, so the content is defined only once the target's clear has run.
    t.texture = Texture2D::createWithData(nullptr, side, side);
    t.framebuffer = FrameBuffer::createWithTexture(t.texture, true);
    // Name 0 stands in when the framebuffer could not be made, and drawing with it would not reach
    // the texture. Tests therefore assert on framebuffer before they push the target.
    t.target.framebuffer = t.framebuffer ? t.framebuffer->getName() : 0;
    t.target.viewport = Rect(0, 0, static_cast<float>(side), static_cast<float>(side));
    // The projection matches the viewport, so one unit is one pixel of the texture, whatever the
    // size of the screen.
    t.target.projection =
        Renderer::makeProjection(Size(static_cast<float>(side), static_cast<float>(side)));
    t.target.clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    t.target.clearColor = clearColor;
    return t;
}

// ---------------------------------------------------------------------------------------------
using RendererBatching = RenderFixture;

// Counts draw calls for runs of quads and then checks each quad's pixels, because a wrong merge
// could give the right count and still draw with the wrong texture or state.
TEST_F(RendererBatching, ConsecutiveCommandsOfOneTextureProgramAndBlendShareADrawCall)
{
    Texture2D* red = solidTexture(kRed);
    Texture2D* green = solidTexture(kGreen);
    ProgramState* gray = ProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderGray);
    ProgramState* plainOwn = ProgramState::create(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderPositionTextureColorNoMvp));
    // Both thresholds let the opaque red texel through, so the two quads look alike and only the
    // batch count shows whether the states were kept apart.
    ProgramState* thresholdLow = alphaTestState(0.1f);
    ProgramState* thresholdHigh = alphaTestState(0.2f);
    ASSERT_TRUE(gray && plainOwn && thresholdLow && thresholdHigh);

    struct Quad {
        Texture2D* texture;
        float z;
        BlendFunc blend;
        ProgramState* state;
    };
    const BlendFunc normal = BlendFunc::ALPHA_PREMULTIPLIED;
    struct Case {
        const char* name;
        std::vector<Quad> quads;
        // Draw calls expected after sorting. In the sorting case z 1, 0, 1 becomes green, red,
        // red: two batches. In the back and forth case all z are equal, so the last red may not
        // move past green and three remain.
        size_t batches;
    };
    const Case cases[] = {
        {"one texture",
         {{red, 0, normal, nullptr}, {red, 0, normal, nullptr}, {red, 0, normal, nullptr}},
         1},
        {"texture changes back and forth",
         {{red, 0, normal, nullptr},
          {red, 0, normal, nullptr},
          {green, 0, normal, nullptr},
          {green, 0, normal, nullptr},
          {red, 0, normal, nullptr}},
         3},
        {"blend changes", {{red, 0, normal, nullptr}, {red, 0, BlendFunc::ADDITIVE, nullptr}}, 2},
        {"program changes", {{red, 0, normal, nullptr}, {red, 0, normal, gray}}, 2},
        {"a state without values batches with its program",
         {{red, 0, normal, nullptr}, {red, 0, normal, plainOwn}},
         1},
        {"states with values of their own do not",
         {{red, 0, normal, thresholdLow}, {red, 0, normal, thresholdHigh}},
         2},
        {"one state with values batches with itself",
         {{red, 0, normal, thresholdLow}, {red, 0, normal, thresholdLow}},
         1},
        {"sorting brings equal quads together",
         {{red, 1, normal, nullptr}, {green, 0, normal, nullptr}, {red, 1, normal, nullptr}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters add up over render() calls, so they are reset for each case.
        m_renderer->clearDrawStats();
        // Side by side, 8 pixels wide each, so every quad must land in its own place.
        float x = 0.0f;
        for (const Quad& q : c.quads) {
            addQuad(Rect(x, 0, 8, 8), q.texture, q.z, q.blend, q.state);
            x += 8.0f;
        }
        m_renderer->render();
        EXPECT_EQ(m_renderer->getDrawnBatches(), c.batches);
        // Merging must not lose or repeat vertices: five quads give 20, however many batches they
        // form.
        EXPECT_EQ(m_renderer->getDrawnVertices(), c.quads.size() * 4);
        x = 0.0f;
        for (const Quad& q : c.quads) {
            // The state is tested first because the grey quad also uses the red texture. The
            // additive quad needs no entry of its own: red added to black or to red is still full
            // red.
            const Color4B expected = q.state == gray    ? Color4B(76, 76, 76, 255)
                                     : q.texture == red ? kRed
                                                        : kGreen;
            // Looks at the inner 6 x 6 pixels, leaving a one-pixel margin to the neighbouring
            // quad.
            EXPECT_TRUE(regionIs(Rect(x + 1, 1, 6, 6), expected));
            x += 8.0f;
        }
    }
}

TEST_F(RendererBatching, TransformMovesTheVerticesToWorldSpace)
{
    // The quad is 8 x 8 at the origin of its node; the node sits at (20, 30), scaled twice.
    const V3F_C4B_T2F_Quad quad = rendertest::makeQuad(Rect(0, 0, 8, 8));
    QuadCommand command;
    // The scale applies first, then the move: corner (8, 8) goes to (16, 16) and on to (36, 46).
    // The other order would put the quad's origin at (40, 60).
    const Mat4 transform = Mat4::translation(20, 30, 0) * Mat4::scale(2, 2, 1);
    command.init(0.0f, solidTexture(kGreen), nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &quad, 1,
                 transform, 0);
    m_renderer->addCommand(command);
    m_renderer->render();
    EXPECT_TRUE(regionIs(Rect(20, 30, 16, 16), kGreen));
    // The strips just left and right of the quad must stay black, which catches a quad that is too
    // large or shifted.
    EXPECT_TRUE(regionIs(Rect(18, 28, 2, 20), kBlack));
    EXPECT_TRUE(regionIs(Rect(36, 30, 2, 16), kBlack));
}

TEST_F(RendererBatching, MalformedTrianglesAreDroppedWithOneLine)
{
    const V3F_C4B_T2F_Quad quad = rendertest::makeQuad(kFullScreen);
    // Four vertices allow indices 0 to 3, so 4 is the first one out of range.
    const uint16_t pastTheEnd[] = {0, 1, 4};
    TrianglesCommand command;
    TrianglesCommand::Triangles triangles;
    // Hands over the quad's corners as a plain array of four vertices, starting at its first one.
    triangles.vertices = &quad.tl;
    triangles.vertexCount = 4;
    triangles.indices = pastTheEnd;
    triangles.indexCount = 3;
    command.init(0.0f, solidTexture(kRed), nullptr, BlendFunc::ALPHA_PREMULTIPLIED, triangles,
                 Mat4::IDENTITY, 0);
    rendertest::LogCapture log;
    // Added twice so that a report for each command would show up as two lines.
    m_renderer->addCommand(command);
    m_renderer->addCommand(command);
    m_renderer->render();
    EXPECT_LE(log.lines().size(), 1u); // once per process, this may be the second
    // The quad would cover the whole screen in red, so black everywhere means that neither command
    // was drawn.
    EXPECT_TRUE(regionIs(kFullScreen, kBlack));
}

// ---------------------------------------------------------------------------------------------
using RendererOrder = RenderFixture;

// Two opaque quads overlap in the square from 16 to 32; the colour there tells which was drawn
// last. Commands are drawn by rising z, so the higher one ends on top.
TEST_F(RendererOrder, GlobalZDecidesWhatIsOnTopAndTiesKeepTheVisitOrder)
{
    struct Case {
        const char* name;
        float firstZ;  // the red quad, added first
        float secondZ; // the green quad, added second
        Color4B onTop;
    };
    const Case cases[] = {
        {"higher z added first ends on top", 5.0f, 1.0f, kRed},
        {"equal z: the later one", 0.0f, 0.0f, kGreen},
        {"negative z under zero", 0.0f, -1.0f, kRed},
        {"fractions count", 0.5f, 0.25f, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addQuad(Rect(0, 0, 32, 32), solidTexture(kRed), c.firstZ);
        addQuad(Rect(16, 16, 32, 32), solidTexture(kGreen), c.secondZ);
        m_renderer->render();
        EXPECT_TRUE(regionIs(Rect(18, 18, 12, 12), c.onTop));
        // These two areas belong to one quad each and show that the covered quad was drawn too,
        // not dropped.
        EXPECT_TRUE(regionIs(Rect(2, 2, 10, 10), kRed));
        EXPECT_TRUE(regionIs(Rect(34, 34, 10, 10), kGreen));
    }
}

TEST_F(RendererOrder, ManyTiesStillDrawInVisitOrder)
{
    // Enough commands that an unstable sort would shuffle the ties.
    std::vector<std::string> ran;
    for (int i = 0; i < 100; ++i) {
        // 37 leaves remainder 1 when divided by 3, so z runs 0, 1, 2, 0, 1, 2 and each value is
        // shared by 33 or 34 commands.
        const float z = static_cast<float>((i * 37) % 3);
        m_renderer->addCustomCommand(
            z, [&ran, i, z] { ran.push_back(std::to_string(int(z)) + ":" + std::to_string(i)); });
    }
    m_renderer->render();
    // Builds the stable order by hand: all of z 0 by rising i, then z 1, then z 2. It starts with
    // 0:0, 0:3, 0:6.
    std::vector<std::string> expected;
    for (int z = 0; z < 3; ++z) {
        for (int i = 0; i < 100; ++i) {
            if ((i * 37) % 3 == z) expected.push_back(std::to_string(z) + ":" + std::to_string(i));
        }
    }
    EXPECT_EQ(ran, expected);
}

// Callbacks added either way share one queue: b at -1, d at 0, then a and c, both at 2, in the
// order they were added.
TEST_F(RendererOrder, CustomCommandsRunAtRenderInZOrder)
{
    std::string ran;
    m_renderer->addCustomCommand(2.0f, [&ran] { ran += "a"; });
    m_renderer->addCustomCommand(-1.0f, [&ran] { ran += "b"; });
    CustomCommand command;
    command.init(2.0f);
    command.func = [&ran] { ran += "c"; };
    m_renderer->addCommand(command);
    m_renderer->addCustomCommand(0.0f, [&ran] { ran += "d"; });
    // Nothing may run while commands are only being added.
    EXPECT_EQ(ran, "");
    m_renderer->render();
    EXPECT_EQ(ran, "bdac");
    m_renderer->render();
    EXPECT_EQ(ran, "bdac"); // each runs once
}

TEST_F(RendererOrder, DirectGLInACustomCommandDoesNotFoolTheStateCache)
{
    // The custom command binds another texture and no program behind the cache's back; the
    // second red quad must still bind its own.
    Texture2D* red = solidTexture(kRed);
    // If the cache still believed that red was bound, the second quad would skip its bind and
    // sample this texture instead.
    Texture2D* blue = solidTexture(kBlue);
    addQuad(Rect(0, 0, 16, 16), red);
    m_renderer->addCustomCommand(0.0f, [blue] {
        glBindTexture(GL_TEXTURE_2D, blue->getName());
        glUseProgram(0);
        glDisable(GL_BLEND);
    });
    // Same texture and z as the first quad, yet it must not be joined with it across the callback,
    // which could have changed any GL state.
    addQuad(Rect(32, 0, 16, 16), red);
    m_renderer->render();
    EXPECT_TRUE(regionIs(Rect(34, 2, 12, 12), kRed));
}

// ---------------------------------------------------------------------------------------------
using RendererBlending = RenderFixture;

// Draws one texel colour over a known destination for each blend function. The expected values
// follow from source times its factor plus destination times its factor, clamped at 255.
TEST_F(RendererBlending, BlendFactorsGiveTheExpectedPixel)
{
    struct Case {
        const char* name;
        Color4F destination;
        Color4B source; // the texel, drawn with a white vertex colour
        BlendFunc blend;
        Color4B expected;
    };
    const Color4F blue(0.0f, 0.0f, 1.0f, 1.0f);
    // Written in 255ths so that the results are easy to follow: 200 with a source alpha of 128
    // becomes 200 * 128 / 255, about 100.
    const Color4F orange(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f);
    const Case cases[] = {
        {"premultiplied half red over blue",
         blue,
         {128, 0, 0, 128},
         BlendFunc::ALPHA_PREMULTIPLIED,
         {128, 0, 127, 255}},
        {"straight half red over blue",
         blue,
         {255, 0, 0, 128},
         BlendFunc::ALPHA_NON_PREMULTIPLIED,
         {128, 0, 127, 191}},
        {"additive", blue, {255, 0, 0, 128}, BlendFunc::ADDITIVE, {128, 0, 255, 255}},
        {"disabled replaces, alpha too",
         blue,
         {10, 20, 30, 40},
         BlendFunc::DISABLE,
         {10, 20, 30, 40}},
        {"(ZERO, SRC_ALPHA) cuts to the source's alpha",
         orange,
         {0, 0, 0, 128},
         {GL_ZERO, GL_SRC_ALPHA},
         {100, 50, 25, 128}},
        {"(ZERO, SRC_ALPHA) with opaque source keeps all",
         orange,
         {9, 9, 9, 255},
         {GL_ZERO, GL_SRC_ALPHA},
         {200, 100, 50, 255}},
        {"(ZERO, ONE_MINUS_SRC_ALPHA) erases where opaque",
         orange,
         {255, 255, 255, 255},
         {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA},
         {0, 0, 0, 0}},
        {"(ZERO, ONE_MINUS_SRC_ALPHA) thins where faint",
         orange,
         {64, 64, 64, 64},
         {GL_ZERO, GL_ONE_MINUS_SRC_ALPHA},
         {150, 75, 37, 191}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_renderer->clearScreen(c.destination);
        addQuad(Rect(8, 8, 16, 16), solidTexture(c.source), 0.0f, c.blend);
        m_renderer->render();
        // Two steps of tolerance leave room for rounding in the blend and in the stored pixel.
        EXPECT_TRUE(regionIs(Rect(10, 10, 12, 12), c.expected, 2));
        // This pixel lies outside the quad, which ends at 24, so it must still hold the clear
        // colour.
        EXPECT_TRUE(colorNear(screenPixel(40, 40), Color4B(c.destination), 1));
    }
}

TEST_F(RendererBlending, GreyProgramWeighsTheChannelsAndKeepsAlpha)
{
    ProgramState* gray = ProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderGray);
    ASSERT_NE(gray, nullptr);
    struct Case {
        const char* name;
        Color4B texel;
        Color4B vertexColor;
        Color4B expected;
    };
    // The grey values of pure red, green and blue are 76, 150 and 29. They add up to 255, so white
    // keeps its brightness. Half red gives 76 * 128 / 255, about 38.
    const Case cases[] = {
        {"red", {255, 0, 0, 255}, kWhite, {76, 76, 76, 255}},
        {"green", {0, 255, 0, 255}, kWhite, {150, 150, 150, 255}},
        {"blue", {0, 0, 255, 255}, kWhite, {29, 29, 29, 255}},
        {"white stays white", {255, 255, 255, 255}, kWhite, {255, 255, 255, 255}},
        {"premultiplied half red keeps its alpha", {128, 0, 0, 128}, kWhite, {38, 38, 38, 128}},
        {"the vertex colour tints first",
         {255, 255, 255, 255},
         {255, 0, 0, 255},
         {76, 76, 76, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Blending is off, so the shader's output, alpha included, lands on the screen unchanged
        // and no clear is needed between cases.
        addQuad(Rect(0, 0, 16, 16), solidTexture(c.texel), 0.0f, BlendFunc::DISABLE, gray,
                c.vertexColor);
        m_renderer->render();
        EXPECT_TRUE(regionIs(Rect(2, 2, 12, 12), c.expected, 1));
    }
}

// ---------------------------------------------------------------------------------------------
using RendererScissor = RenderFixture;

// Opens two boxes inside each other, draws white through both, and compares each checked pixel
// with the box worked out by hand.
TEST_F(RendererScissor, NestedBoxesIntersectAndPopRestores)
{
    struct Case {
        const char* name;
        Rect outer;
        Rect inner;
        Rect visible; // where the white quad shows; empty: nowhere
    };
    const Case cases[] = {
        {"overlapping", Rect(10, 10, 30, 30), Rect(20, 0, 30, 25), Rect(20, 10, 20, 15)},
        {"inner inside outer", Rect(0, 0, 40, 40), Rect(8, 8, 8, 8), Rect(8, 8, 8, 8)},
        {"disjoint", Rect(0, 0, 10, 10), Rect(30, 30, 10, 10), Rect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_renderer->clearScreen(Color4F::BLACK);
        bool enabledInside = false;
        Rect boxInside;
        // Pushing has to be queued like the quads; called directly here, it would take effect
        // before any of them is drawn.
        m_renderer->addCustomCommand(0.0f, [this, &c] { m_renderer->pushScissor(c.outer); });
        m_renderer->addCustomCommand(0.0f, [this, &c, &enabledInside, &boxInside] {
            m_renderer->pushScissor(c.inner);
            // Read inside the callback, because the box exists only while render() is between the
            // pushes and the pops.
            enabledInside = m_renderer->isScissorEnabled();
            boxInside = m_renderer->getScissorRect();
        });
        addQuad(kFullScreen, solidTexture(kWhite));
        m_renderer->addCustomCommand(0.0f, [this] { m_renderer->popScissor(); });
        // Between the pops only the outer box clips.
        addQuad(Rect(0, 56, 64, 8), solidTexture(kGreen));
        m_renderer->addCustomCommand(0.0f, [this] { m_renderer->popScissor(); });
        // After both, nothing clips.
        addQuad(Rect(48, 48, 8, 8), solidTexture(kBlue));
        m_renderer->render();

        // Holds for the disjoint boxes too: clipping must stay on with an empty box, as turning it
        // off would show everything.
        EXPECT_TRUE(enabledInside);
        // Only the size is compared. For disjoint boxes that means 0 x 0, wherever the empty box
        // is placed.
        EXPECT_EQ(boxInside.size.width, c.visible.size.width);
        EXPECT_EQ(boxInside.size.height, c.visible.size.height);
        const Image* frame = m_view->readPixels(kFullScreen);
        ASSERT_NE(frame, nullptr);
        // Bad pixels are counted and asserted once per case, so a wrong box gives one failure
        // instead of thousands.
        int whiteOutside = 0;
        int blackInside = 0;
        for (int y = 0; y < rendertest::kFrameSide; ++y) {
            for (int x = 0; x < rendertest::kFrameSide; ++x) {
                if (x >= 48 && y >= 48) continue; // the blue quad's corner of the screen
                if (y >= 56) continue;            // the green strip
                // This read-back has the top row first, while y counts from the bottom: y = 0 is
                // row 63.
                const Color4B p = pixelOf(frame, x, rendertest::kFrameSide - 1 - y);
                // Tests the pixel's centre, so an edge is never in doubt: with a right edge at 40,
                // pixel 39 (39.5) is inside and pixel 40 (40.5) is outside.
                const bool inside = c.visible.containsPoint(Vec2(x + 0.5f, y + 0.5f));
                if (inside && p != kWhite) ++blackInside;
                if (!inside && p != kBlack) ++whiteOutside;
            }
        }
        EXPECT_EQ(blackInside, 0);
        EXPECT_EQ(whiteOutside, 0);
        EXPECT_TRUE(regionIs(Rect(49, 49, 6, 6), kBlue));
        EXPECT_FALSE(m_renderer->isScissorEnabled());
    }
}

TEST_F(RendererScissor, RenderTargetsStartUnclippedAndGiveTheOuterBoxBack)
{
    // Cleared to transparent, so a pixel that was wrongly clipped away reads as zero and cannot
    // pass for green.
    TextureTarget rt = makeTextureTarget(16, Color4F(0, 0, 0, 0));
    ASSERT_NE(rt.framebuffer, nullptr);
    // The small box is open when the group begins. It must not cut the texture's content, but must
    // apply again to the white quad after the group.
    m_renderer->addCustomCommand(0.0f, [this] { m_renderer->pushScissor(Rect(0, 0, 4, 4)); });
    m_renderer->pushGroup(0.0f, rt.target);
    addQuad(Rect(0, 0, 16, 16), solidTexture(kGreen));
    m_renderer->popGroup();
    addQuad(kFullScreen, solidTexture(kWhite));
    m_renderer->addCustomCommand(0.0f, [this] { m_renderer->popScissor(); });
    m_renderer->render();

    Image* content = rt.texture->readImage();
    // (12, 12) lies outside the 4 x 4 box, so green here shows that the target was drawn
    // unclipped.
    EXPECT_TRUE(colorNear(pixelOf(content, 12, 12), kGreen, 0));
    EXPECT_TRUE(regionIs(Rect(0, 0, 4, 4), kWhite));
    EXPECT_TRUE(regionIs(Rect(4, 4, 10, 10), kBlack));
}

// ---------------------------------------------------------------------------------------------
using RendererStencil = RenderFixture;

TEST_F(RendererStencil, AlphaThresholdLimitsTheContentToTheStencilsOpaquePart)
{
    // Left texel opaque, right texel at alpha 0.2: the stencil's halves of the screen.
    const uint8_t texels[] = {255, 255, 255, 255, 51, 51, 51, 51};
    Texture2D* stencilTexture = Texture2D::createWithData(texels, 2, 1);
    // Nearest sampling keeps a sharp edge at x = 32. Linear filtering would mix the two alphas,
    // and the threshold would cut somewhere in between.
    stencilTexture->setAliasTexParameters();

    struct Case {
        const char* name;
        float threshold;
        bool inverted;
        Color4B left;
        Color4B right;
    };
    // The right texel's alpha is 51 / 255 = 0.2, so 0.5 keeps the left half only and 0.1 keeps
    // both. An alpha equal to the threshold does not pass: at 1.0 even the opaque half is left
    // out.
    const Case cases[] = {
        {"threshold between the halves", 0.5f, false, kWhite, kBlack},
        {"threshold below both", 0.1f, false, kWhite, kWhite},
        {"threshold above both", 1.0f, false, kBlack, kBlack},
        {"inverted", 0.5f, true, kBlack, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_renderer->clearScreen(Color4F::BLACK);
        StencilClip clip;
        ProgramState* alphaTest = alphaTestState(c.threshold);
        // The order matters: beginStencil, the stencil quad, beginContent, the content, end. All
        // have z 0, so the queue keeps them as added.
        m_renderer->addCustomCommand(0.0f, [&clip, &c] { clip.beginStencil(c.inverted); });
        addQuad(kFullScreen, stencilTexture, 0.0f, BlendFunc::ALPHA_PREMULTIPLIED, alphaTest);
        m_renderer->addCustomCommand(0.0f, [&clip] { clip.beginContent(); });
        addQuad(kFullScreen, solidTexture(kWhite));
        m_renderer->addCustomCommand(0.0f, [&clip] { clip.end(); });
        // After the clip, drawing is free again.
        addQuad(Rect(0, 56, 64, 8), solidTexture(kGreen));
        m_renderer->render();

        EXPECT_TRUE(regionIs(Rect(2, 2, 28, 50), c.left));
        EXPECT_TRUE(regionIs(Rect(34, 2, 28, 50), c.right));
        // Spans both halves, so it is complete only if the stencil test is off again.
        EXPECT_TRUE(regionIs(Rect(0, 56, 64, 8), kGreen));
        // Each beginStencil must have met its end; a level left open would reach into the next
        // case.
        EXPECT_EQ(StencilClip::getOpenLevels(), 0);
    }
}

// The outer stencil keeps the left half and the inner one the bottom half, so the full-screen red
// quad may show only in the bottom left quarter.
TEST_F(RendererStencil, NestedClipsShowOnlyWhereBothStencilsAre)
{
    Texture2D* opaque = solidTexture(kWhite);
    ProgramState* alphaTest = alphaTestState(0.5f);
    StencilClip outer;
    StencilClip inner;
    m_renderer->addCustomCommand(0.0f, [&outer] { outer.beginStencil(false); });
    addQuad(Rect(0, 0, 32, 64), opaque, 0.0f, BlendFunc::ALPHA_PREMULTIPLIED,
            alphaTest); // left half
    m_renderer->addCustomCommand(0.0f, [&outer] { outer.beginContent(); });
    m_renderer->addCustomCommand(0.0f, [&inner] { inner.beginStencil(false); });
    addQuad(Rect(0, 0, 64, 32), opaque, 0.0f, BlendFunc::ALPHA_PREMULTIPLIED,
            alphaTest); // bottom half
    m_renderer->addCustomCommand(0.0f, [&inner] { inner.beginContent(); });
    addQuad(kFullScreen, solidTexture(kRed));
    m_renderer->addCustomCommand(0.0f, [&inner] { inner.end(); });
    // Back in the outer clip: the left half only.
    addQuad(Rect(0, 48, 64, 16), solidTexture(kBlue));
    m_renderer->addCustomCommand(0.0f, [&outer] { outer.end(); });
    m_renderer->render();

    EXPECT_TRUE(regionIs(Rect(2, 2, 28, 28), kRed));
    EXPECT_TRUE(regionIs(Rect(34, 2, 28, 28), kBlack));
    // Inside the outer stencil but outside the inner one.
    EXPECT_TRUE(regionIs(Rect(2, 34, 28, 12), kBlack));
    EXPECT_TRUE(regionIs(Rect(2, 50, 28, 12), kBlue));
    // The strip drawn after the inner end() is still cut by the outer clip, so its right half is
    // missing.
    EXPECT_TRUE(regionIs(Rect(34, 50, 28, 12), kBlack));
}

// ---------------------------------------------------------------------------------------------
using RendererFlush = RenderFixture;

TEST_F(RendererFlush, RenderInTheMiddleDrawsEachCommandOnceAndKeepsLaterOnes)
{
    // Adding (ONE, ONE) shows how often each quad was drawn: 60 per draw.
    const BlendFunc add{GL_ONE, GL_ONE};
    Texture2D* dim = solidTexture({60, 0, 0, 255});
    addQuad(Rect(0, 0, 32, 64), dim, 0.0f, add);
    m_renderer->render();                  // in the middle of the visit
    addQuad(kFullScreen, dim, -5.0f, add); // lower z, but after the flush
    m_renderer->render();
    // The left half is covered by both quads, 60 + 60. If the first render() had kept its command,
    // the second would add it again and give 180.
    EXPECT_TRUE(regionIs(Rect(2, 2, 28, 60), {120, 0, 0, 255}));
    EXPECT_TRUE(regionIs(Rect(34, 2, 28, 60), {60, 0, 0, 255}));
    EXPECT_FALSE(m_renderer->hasPendingCommands());
}

// Flushes while a group is open. What is added afterwards must go on into the same texture,
// without starting the group afresh.
TEST_F(RendererFlush, RenderInsideAnOpenGroupKeepsTheGroupsTarget)
{
    TextureTarget rt = makeTextureTarget(16, Color4F(1, 0, 0, 1));
    ASSERT_NE(rt.framebuffer, nullptr);
    m_renderer->pushGroup(0.0f, rt.target);
    addQuad(Rect(0, 0, 8, 16), solidTexture(kGreen));
    m_renderer->render();
    // The flush leaves the group open; the screen itself does not count as a level.
    EXPECT_EQ(m_renderer->getGroupDepth(), 1u);
    addQuad(Rect(8, 0, 8, 16), solidTexture(kBlue));
    m_renderer->popGroup();
    m_renderer->render();

    Image* content = rt.texture->readImage();
    // The clear colour is red, so a second clear at the later render() would have wiped the green
    // drawn by the first.
    EXPECT_TRUE(colorNear(pixelOf(content, 3, 8), kGreen, 0)); // not cleared a second time
    EXPECT_TRUE(colorNear(pixelOf(content, 12, 8), kBlue, 0));
    EXPECT_TRUE(regionIs(kFullScreen, kBlack)); // nothing leaked to the screen
}

// ---------------------------------------------------------------------------------------------
using RendererTargets = RenderFixture;

// Uses three sizes, 64, 32 and 16, so that a viewport or projection left over from another target
// moves or scales what is drawn.
TEST_F(RendererTargets, NestedTargetsDrawWithTheirOwnViewportAndProjection)
{
    TextureTarget outer = makeTextureTarget(32, Color4F(1, 0, 0, 1));
    TextureTarget inner = makeTextureTarget(16, Color4F(0, 0, 1, 1));
    ASSERT_TRUE(outer.framebuffer && inner.framebuffer);

    addQuad(Rect(0, 0, 64, 4), solidTexture(kWhite), 0.0f); // screen, before
    m_renderer->pushGroup(0.0f, outer.target);
    m_renderer->pushGroup(0.0f, inner.target);
    addQuad(Rect(0, 0, 8, 16), solidTexture(kGreen)); // left half of the inner one
    m_renderer->popGroup();
    // Added after the inner group closed, so it belongs to the outer texture again.
    addQuad(Rect(0, 0, 8, 8), solidTexture(kWhite)); // outer's corner
    m_renderer->popGroup();
    addQuad(Rect(0, 60, 64, 4), solidTexture(kGreen), 0.0f); // screen, after: full width
    m_renderer->render();

    Image* innerContent = inner.texture->readImage();
    EXPECT_TRUE(colorNear(pixelOf(innerContent, 2, 2), kGreen, 0));
    // The green quad covers only x below 8, so this pixel shows the inner target's own clear
    // colour.
    EXPECT_TRUE(colorNear(pixelOf(innerContent, 12, 12), kBlue, 0));
    Image* outerContent = outer.texture->readImage();
    EXPECT_TRUE(colorNear(pixelOf(outerContent, 2, 2), kWhite, 0));
    EXPECT_TRUE(
        colorNear(pixelOf(outerContent, 12, 2), kRed, 0)); // the inner's green stayed inside it
    EXPECT_TRUE(colorNear(pixelOf(outerContent, 30, 30), kRed, 0));
    EXPECT_TRUE(regionIs(Rect(0, 0, 64, 4), kWhite));
    // Reaches the full width only if the screen's viewport and projection are back after both
    // pops.
    EXPECT_TRUE(regionIs(Rect(0, 60, 64, 4), kGreen));
    EXPECT_TRUE(regionIs(Rect(0, 8, 64, 48), kBlack));
}

// Here the target is bound and cleared on the push itself, and the stamp is drawn without the
// queue; render() is never called.
TEST_F(RendererTargets, ImmediateTargetBindsAtOnceAndPopRestoresTheScreen)
{
    TextureTarget rt = makeTextureTarget(8, Color4F(0, 1, 0, 1));
    ASSERT_NE(rt.framebuffer, nullptr);
    // Puts GL on the screen first, so that the state after the pop can be compared with a known
    // one.
    m_view->bindDefaultFramebuffer();
    glViewport(0, 0, rendertest::kFrameSide, rendertest::kFrameSide);
    m_renderer->pushRenderTarget(rt.target);
    EXPECT_EQ(m_renderer->getViewport(), Rect(0, 0, 8, 8));
    m_renderer->setViewport(Rect(0, 0, 33, 33));
    // Resetting goes back to the viewport of the target on top, 8 x 8, and not to that of the
    // screen.
    m_renderer->resetViewport();
    EXPECT_EQ(m_renderer->getViewport(), Rect(0, 0, 8, 8));
    // A pen stamp in immediate mode: drawn before anything is rendered.
    const V3F_C4B_T2F_Quad stamp = rendertest::makeQuad(Rect(0, 0, 2, 4));
    QuadCommand command;
    command.init(0.0f, solidTexture(kRed), nullptr, BlendFunc::ALPHA_PREMULTIPLIED, &stamp, 1,
                 Mat4::scale(2, 2, 1), 0);
    m_renderer->drawNow(command);
    m_renderer->popRenderTarget();
    GLint bound = 0;
    // Asks GL itself, as the renderer's own record could differ from what is really bound.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), m_view->getDefaultFramebuffer());
    EXPECT_EQ(m_renderer->getViewport(), kFullScreen);
    Image* content = rt.texture->readImage();
    EXPECT_TRUE(colorNear(pixelOf(content, 6, 6), kGreen, 0)); // cleared at once
    // y = 6 lies above the unscaled stamp, so red here also shows that the transform was applied.
    EXPECT_TRUE(colorNear(pixelOf(content, 1, 6), kRed, 0));
    EXPECT_TRUE(colorNear(pixelOf(content, 5, 2), kGreen, 0));
    EXPECT_FALSE(m_renderer->hasPendingCommands());
    EXPECT_TRUE(regionIs(kFullScreen, kBlack));
}

// ---------------------------------------------------------------------------------------------
using RendererPrograms = RenderFixture;

// Adds the level to red and the product of both textures on top. Since both samplers affect the
// result, the GLSL compiler has to keep them; an unused uniform may be removed and would then have
// no location.
constexpr const char* kLevelFragment = R"(
precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
uniform float u_level;
void main()
{
    vec4 masked = texture2D(u_mask, v_texCoord) * texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(u_level, 0.0, 0.0, 1.0) + masked;
}
)";

// Two states of one program carry different levels and masks; each quad must be drawn with the
// values of its own state.
TEST_F(RendererPrograms, OwnFragmentProgramTakesEachStatesUniforms)
{
    GLProgram* program =
        GLProgram::createWithByteArrays(shaders::kPositionTextureColorNoMvpVertex, kLevelFragment);
    ASSERT_NE(program, nullptr);
    GLProgramCache::getInstance()->addGLProgram(program, "levelTest");
    ProgramState* low = ProgramState::create(program);
    ProgramState* high = ProgramState::create(program);
    EXPECT_GE(low->getUniformLocation("u_mask"), 0);
    // An unknown name gives -1, as in GL, and setting it reports false instead of failing hard.
    EXPECT_EQ(low->getUniformLocation("absent"), -1);
    EXPECT_FALSE(low->setUniformFloat("absent", 1.0f));

    Texture2D* black = solidTexture({0, 0, 0, 255});
    ASSERT_TRUE(low->setUniformFloat("u_level", 0.25f));
    ASSERT_TRUE(low->setUniformTexture("u_mask", black));
    ASSERT_TRUE(high->setUniformFloat("u_level", 0.75f));
    // The mask samples unit 1 while the quad's own texture is on unit 0.
    ASSERT_TRUE(high->setUniformTexture("u_mask", solidTexture({0, 255, 0, 255})));
    m_renderer->clearDrawStats();
    addQuad(Rect(0, 0, 16, 16), solidTexture(kWhite), 0.0f, BlendFunc::DISABLE, low);
    addQuad(Rect(16, 0, 16, 16), solidTexture(kWhite), 0.0f, BlendFunc::DISABLE, high);
    m_renderer->render();
    // Program and blend function are the same, but the states hold values, so one draw call could
    // not serve both.
    EXPECT_EQ(m_renderer->getDrawnBatches(), 2u);
    // The quad's texture is white, so the mask's colour passes unchanged. Low gives 0.25 * 255,
    // about 64; high gives 0.75 * 255, about 191, with green from its mask. Alpha 1 + 1 is clamped
    // to 255.
    EXPECT_TRUE(regionIs(Rect(2, 2, 12, 12), {64, 0, 0, 255}));
    EXPECT_TRUE(regionIs(Rect(18, 2, 12, 12), {191, 255, 0, 255}));
    // The cache outlives this test, so the name is given to a built-in program and no longer leads
    // to the test's own.
    GLProgramCache::getInstance()->addGLProgram(
        GLProgramCache::getInstance()->getGLProgram(GLProgram::kShaderPositionTextureColorNoMvp),
        "levelTest");
}

TEST_F(RendererPrograms, BrokenProgramTextGivesNullAndTheCompilerLog)
{
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* logged;
    };
    // One case for each step that can fail. In the last, both stages compile, but the fragment
    // stage reads a varying that the vertex stage does not write, so only linking can fail.
    const Case cases[] = {
        {"vertex does not compile", "void main() { gl_Position = undefinedThing; }",
         shaders::kPositionTextureColorFragment, "vertex program"},
        {"fragment does not compile", shaders::kPositionTextureColorNoMvpVertex,
         "void main() { gl_FragColor = 1; }", "fragment program"},
        {"stages do not link", shaders::kPositionColorNoMvpVertex,
         "precision mediump float; varying vec2 v_missing; void main() { gl_FragColor = "
         "vec4(v_missing, 0.0, 1.0); }",
         "link failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so each case starts with no lines and the capture has ended before
        // the next one begins.
        rendertest::LogCapture log;
        EXPECT_EQ(GLProgram::createWithByteArrays(c.vertex, c.fragment), nullptr);
        // Stops the test here if nothing was logged, because the next checks read the first line.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(c.logged), std::string::npos) << log.lines()[0];
        // The line must be over 25 characters longer than the phrase looked for, so that the
        // driver's message has to be in it too.
        EXPECT_GT(log.lines()[0].size(), std::string(c.logged).size() + 25) << "no compiler log";
    }
    rendertest::LogCapture log;
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("no such program"), nullptr);
    EXPECT_EQ(ProgramState::getOrCreateWithGLProgramName("no such program"), nullptr);
    // Two lookups of the same unknown name leave one line between them.
    EXPECT_EQ(log.lines().size(), 1u);
}

// Draws with plain GL calls, without the renderer, so all the state that the renderer would set
// has to be prepared here.
TEST_F(RendererPrograms, ModelViewProgramDrawsInTheNodesSpace)
{
    // The immediate pen program: vertices in node space, the transform as a uniform.
    ProgramState* state =
        ProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderPositionTextureColor);
    ASSERT_NE(state, nullptr);
    Texture2D* green = solidTexture(kGreen);
    const V3F_C4B_T2F_Quad quad = rendertest::makeQuad(Rect(0, 0, 8, 8));
    m_view->bindDefaultFramebuffer();
    glViewport(0, 0, rendertest::kFrameSide, rendertest::kFrameSide);
    // apply() is given only the node's transform, so the projection has to be in the cache before
    // it.
    GLStateCache::getInstance()->setProjection(Renderer::makeProjection(Size(kSide, kSide)));
    state->apply(Mat4::translation(40, 40, 0));
    GLStateCache::getInstance()->bindTexture2D(0, green->getName());
    GLStateCache::getInstance()->blendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    // With no buffer bound, GL takes the attribute pointers below as addresses in client memory;
    // otherwise they would be offsets into the buffer.
    GLStateCache::getInstance()->bindArrayBuffer(0);
    // A strip needs this zigzag order: bl, br, tl form the first triangle and br, tl, tr the
    // second. The array must live until glDrawArrays, which reads it.
    const V3F_C4B_T2F strip[4] = {quad.bl, quad.br, quad.tl, quad.tr};
    const auto* base = reinterpret_cast<const uint8_t*>(strip);
    glEnableVertexAttribArray(GLProgram::kAttributePosition);
    glEnableVertexAttribArray(GLProgram::kAttributeColor);
    glEnableVertexAttribArray(GLProgram::kAttributeTexCoord);
    // A vertex takes 24 bytes: three floats of position (0 to 11), four colour bytes (12 to 15)
    // and two floats of texture coordinates (16 to 23).
    glVertexAttribPointer(GLProgram::kAttributePosition, 3, GL_FLOAT, GL_FALSE, 24, base);
    // GL_TRUE scales the bytes to the range 0 to 1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(GLProgram::kAttributeColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, base + 12);
    glVertexAttribPointer(GLProgram::kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, 24, base + 16);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The viewport and vertex attributes were set past the cache, so it must forget what it
    // believes before anything else draws.
    GLStateCache::getInstance()->invalidate();
    // The move by (40, 40) puts the quad at 40 to 48; the check stays one pixel inside.
    EXPECT_TRUE(regionIs(Rect(41, 41, 6, 6), kGreen));
    EXPECT_TRUE(regionIs(Rect(30, 30, 8, 8), kBlack));
}

} // namespace
