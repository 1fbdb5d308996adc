/*
 * Checks that blend and depth state set by queued commands reaches the quads queued after them,
 * and that render() leaves the defaults behind. State changes go into the same queue as the quads
 * and run only inside render(), so the order of the add calls decides which quads a change
 * touches. Results are read from the screen pixels, the renderer's getters and GL itself.
 */
#include <gtest/gtest.h>

#include "engine/render/BlendEquation.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/render/RenderTestStage.h"

namespace {

using namespace engine;
using rendertest::solidTexture;

// A half-transparent premultiplied red, (128, 0, 0, 128), over a grey of 200: the factors
// are ONE for the picture and 0.5 for what is there.
class RendererDrawState : public rendertest::RenderFixture {
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which clears the screen to this colour.
        m_background = Color4F(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1.0f);
        RenderFixture::SetUp();
    }
    Texture2D* halfRed() { return solidTexture(Color4B(128, 0, 0, 128)); }
    void equationCommand(BlendEquation equation)
    {
        Renderer* renderer = m_renderer.get();
        // Captured by value, as the lambda runs later, in render(). Z 0 is also addQuad's default,
        // so commands and quads keep their queued order.
        renderer->addCustomCommand(0.0f,
                                   [renderer, equation] { renderer->setBlendEquation(equation); });
    }
};

TEST_F(RendererDrawState, EachBlendEquationHoldsUntilTheNextCommandChangesIt)
{
    Texture2D* red = halfRed();
    struct Case {
        BlendEquation equation;
        Color4B expected;
    };
    // The grey weighs in at 200 * (1 - 128/255), about 100: Add gives 128 + 100 = 228, Subtract
    // 128 - 100 = 28, ReverseSubtract 100 - 128, clamped to 0.
    const Case cases[] = {
        {BlendEquation::Add, Color4B(228, 100, 100, 255)},
        // The alpha follows the equation too.
        {BlendEquation::Subtract, Color4B(28, 0, 0, 0)},           // picture - what is there
        {BlendEquation::ReverseSubtract, Color4B(0, 100, 100, 0)}, // what is there - picture
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        equationCommand(c.equation);
        addQuad(Rect(x, 0, 16, 16), red);
        x += 16.0f;
    }
    equationCommand(BlendEquation::Add);
    addQuad(Rect(48, 0, 16, 16), red);
    m_renderer->render();
    x = 0.0f;
    for (const Case& c : cases) {
        EXPECT_TRUE(regionIs(Rect(x + 2, 2, 12, 12), c.expected, 3))
            << static_cast<int>(c.equation);
        x += 16.0f;
    }
    EXPECT_TRUE(regionIs(Rect(50, 2, 12, 12), cases[0].expected, 3));
}

// A command that switches the state and never puts it back spoils nothing past its frame.
TEST_F(RendererDrawState, ARenderEndsWithTheNormalState)
{
    Renderer* renderer = m_renderer.get();
    renderer->addCustomCommand(0.0f, [renderer] {
        renderer->setBlendEquation(BlendEquation::Subtract);
        renderer->setDepthTest(true);
        renderer->setDepthWrite(false);
    });
    renderer->render();
    EXPECT_EQ(renderer->getBlendEquation(), BlendEquation::Add);
    EXPECT_FALSE(renderer->isDepthTestEnabled());
    EXPECT_TRUE(renderer->isDepthWriteEnabled());
    // GL is asked as well, since the getters alone would not show a context that differs. Both
    // variables start at a value that fails the check.
    GLint equation = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_TRUE);

    // A Subtract left over from the first frame would give (28, 0, 0) here.
    addQuad(Rect(0, 0, 64, 64), halfRed());
    renderer->render();
    EXPECT_TRUE(regionIs(Rect(2, 2, 60, 60), Color4B(228, 100, 100, 255), 3));
}

} // namespace
