/*
 * Draws effect sprites into a small scene and compares the pixels read back with colours worked
 * out on the CPU. A test writes flat or two-tone pictures, creates sprites from them, sets their
 * effect values, positions them with place() and samples the result with pixel(). Expected HSL
 * colours come from toHsl() and fromHsl(), which convert a colour, let a test swap or scale single
 * components, and convert it back. When a value changes after drawing, redraw() has to run before
 * the next pixel is compared. The later tests cover the blend equation shared by the whole
 * renderer, and creation that must fail with null.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/director/Director.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLProgramCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "framework/effects/KTSpriteBlendEquation.h"
#include "framework/effects/KTSpriteShader.h"
#include "framework/effects/KTSpriteShaderBlur.h"
#include "framework/effects/KTSpriteShaderColorHSL.h"
#include "framework/effects/KTSpriteShaderGray.h"
#include "framework/effects/KTSpriteShaderMaskBlend.h"
#include "framework/effects/KTSpriteShaderMosaic.h"
#include "tests/framework/effects/EffectSpriteFixture.h"

namespace {

using effects_test::EffectDrawing;
using engine::Color4B;

const Color4B kWhite(255, 255, 255, 255);
const Color4B kBlack(0, 0, 0, 255);
const Color4B kRed(255, 0, 0, 255);
// One channel lies above half and two below, so the overlay case runs through both halves of its
// formula. The mask colour adds a zero, a middle and a full channel.
const Color4B kPicture(200, 100, 50, 255);
const Color4B kMask(0, 128, 255, 255);

// ---- an HSL reference for the expected colours --------------------------------------------
struct Hsl {
    float h, s, l;
};

// Gives hue, saturation and lightness, each in 0..1, and drops alpha. For kPicture (200, 100, 50),
// hi is 0.784 and lo 0.196, so l = 0.49, s = 0.588 / 0.98 = 0.6 and h = (50 / 150) / 6 = 0.056.
Hsl toHsl(const Color4B& c)
{
    const float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    const float hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const float l = (hi + lo) / 2.0f, d = hi - lo;
    // A grey has no hue, and dividing by d would be a division by zero for it, so hue and
    // saturation are both given as 0.
    if (d < 1e-5f) return {0.0f, 0.0f, l};
    // The divisor is the widest spread possible at this lightness, which shrinks towards both
    // black and white; that keeps s within 0..1.
    const float s = l > 0.5f ? d / (2.0f - hi - lo) : d / (hi + lo);
    // The largest channel picks the third of the colour wheel, counted in sixths. With red largest
    // and g < b the quotient is negative, and adding 6 brings it back into 0..6 before the
    // division by 6.
    float h = hi == r   ? (g - b) / d + (g < b ? 6.0f : 0.0f)
              : hi == g ? (b - r) / d + 2.0f
                        : (r - g) / d + 4.0f;
    return {h / 6.0f, s, l};
}

// Value of one channel at wheel position t: it climbs from p to q over the first sixth, holds q
// until one half, falls back to p by two thirds and stays there. The callers shift t by a third
// either way, so it can leave 0..1 by less than one turn and a single wrap is enough.
float hueChannel(float p, float q, float t)
{
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
    if (t < 0.5f) return q;
    if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

// Inverse of toHsl() with alpha fixed at 255. For kPicture's values q = 0.49 x 1.6 = 0.784 and p =
// 0.196; red falls on the q plateau (200), green a third of the way up the slope (100) and blue on
// p (50), which restores the colour.
Color4B fromHsl(const Hsl& c)
{
    // The clamp matters because tests scale lightness and saturation freely, and a value outside
    // 0..1 would not fit a byte. Rounding instead of truncating avoids a steady error of one
    // level.
    auto byte = [](float v) {
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    if (c.s <= 0.0f) return Color4B(byte(c.l), byte(c.l), byte(c.l), 255);
    const float q = c.l < 0.5f ? c.l * (1.0f + c.s) : c.l + c.s - c.l * c.s;
    const float p = 2.0f * c.l - q;
    return Color4B(byte(hueChannel(p, q, c.h + 1.0f / 3.0f)), byte(hueChannel(p, q, c.h)),
                   byte(hueChannel(p, q, c.h - 1.0f / 3.0f)), 255);
}

// ---------------------------------------------------------------------------------------------
using EffectSprites = EffectDrawing;

// White would stay white with any weights that sum to one, so the red picture is what pins the
// weight of a single channel.
TEST_F(EffectSprites, GreyKeepsWhiteWhiteAndTurnsRedInto0_299Grey)
{
    writePicture("white.png", kWhite);
    writePicture("red.png", kRed);
    KTSpriteShaderGray* white = KTSpriteShaderGray::create("white.png");
    KTSpriteShaderGray* red = KTSpriteShaderGray::create("red.png");
    ASSERT_TRUE(white && red);
    place(white, 0, 0);
    // The pictures are 8 texels wide, so an x of 10 leaves a gap, and x = 14 samples the middle of
    // the second one.
    place(red, 10, 0);
    EXPECT_TRUE(near(pixel(4, 4), kWhite, 1));
    EXPECT_TRUE(near(pixel(14, 4), Color4B(76, 76, 76, 255), 1)); // 0.299 x 255
    // The one grey program, the one setGrayEnabled uses.
    EXPECT_TRUE(white->isGrayEnabled());
    EXPECT_EQ(KTSpriteShaderGray::getShader(),
              engine::GLProgramCache::getInstance()->getGLProgram(engine::GLProgram::kShaderGray));
    EXPECT_EQ(red->getProgramState()->getGLProgram(), KTSpriteShaderGray::getShader());
}

// Each blend with the mask, on a picture of one colour and a mask of another.
TEST_F(EffectSprites, EveryMaskBlendCombinesPictureAndMask)
{
    writePicture("picture.png", kPicture);
    writePicture("mask.png", kMask);
    const Hsl t = toHsl(kPicture);
    const Hsl m = toHsl(kMask);
    struct Case {
        const char* name;
        std::function<KTSpriteShader*()> make;
        Color4B expected;
    };
    // Multiply gives 100 x 128 / 255 = 50 in green, and screen 100 + 128 - 50 = 178. Overlay
    // branches on the picture's channel: red is above half, so 255 - 2 x 55 x 255 / 255 = 145,
    // while green is below, so 2 x 100 x 128 / 255 = 100. The four HSL blends take the named
    // component from the mask and the rest from the picture; color takes both hue and saturation.
    const std::vector<Case> cases = {
        {"multiply", [] { return KTSpriteShaderMultiply::create("picture.png"); },
         Color4B(0, 50, 50, 255)},
        {"screen", [] { return KTSpriteShaderScreen::create("picture.png"); },
         Color4B(200, 178, 255, 255)},
        {"overlay", [] { return KTSpriteShaderOverlay::create("picture.png"); },
         Color4B(145, 100, 100, 255)},
        {"hue", [] { return KTSpriteShaderHue::create("picture.png"); }, fromHsl({m.h, t.s, t.l})},
        {"saturation", [] { return KTSpriteShaderSaturation::create("picture.png"); },
         fromHsl({t.h, m.s, t.l})},
        {"color", [] { return KTSpriteShaderColor::create("picture.png"); },
         fromHsl({m.h, m.s, t.l})},
        {"luminosity", [] { return KTSpriteShaderLuminosity::create("picture.png"); },
         fromHsl({t.h, t.s, m.l})},
    };
    engine::Texture2D* mask = engine::TextureCache::getInstance()->addImage("mask.png");
    ASSERT_NE(mask, nullptr);
    int column = 0;
    std::vector<KTSpriteShader*> sprites;
    for (const Case& c : cases) {
        KTSpriteShader* sprite = c.make();
        ASSERT_NE(sprite, nullptr) << c.name;
        // -1 is what GL reports for a uniform the program does not have, in which case the mask
        // could not reach the shader.
        EXPECT_NE(sprite->getMaskLocation(), -1) << c.name;
        sprite->setMaskTexture(mask);
        place(sprite, column, 0);
        sprites.push_back(sprite);
        column += 9; // 8 texels and a gap
    }
    // Pixels are read in a second pass, once all the sprites are in the scene, so each blend must
    // come out right with the other programs and their state drawn around it.
    column = 0;
    for (const Case& c : cases) {
        EXPECT_TRUE(near(pixel(column + 4, 4), c.expected)) << c.name;
        EXPECT_EQ(sprites.front()->getMaskTexture(), mask);
        column += 9;
    }
}

// Where the mask is transparent, the HSL blends show the plain picture.
TEST_F(EffectSprites, AHueSpriteShowsThePlainPictureWhereItsMaskIsTransparent)
{
    // Two 8 x 8 cells side by side make the mask 16 x 8, so the picture gets the same size and
    // mask and picture line up texel for texel. x = 3 then lies under the transparent cell and x =
    // 12 under the coloured one.
    writePicture("picture.png", kPicture, 16, 8);
    ASSERT_TRUE(m_content.writeCells("half.png", 8, 8, {Color4B(0, 0, 0, 0), kMask}));
    KTSpriteShaderHue* hue = KTSpriteShaderHue::create("picture.png");
    ASSERT_NE(hue, nullptr);
    hue->setMaskTexture(engine::TextureCache::getInstance()->addImage("half.png"));
    place(hue, 0, 0);
    EXPECT_TRUE(near(pixel(3, 4), kPicture));
    const Hsl t = toHsl(kPicture);
    EXPECT_TRUE(near(pixel(12, 4), fromHsl({toHsl(kMask).h, t.s, t.l})));
}

// The radius must belong to the sprite and not to the shared program; otherwise the value set last
// would apply to both sprites and their pixels would match.
TEST_F(EffectSprites, TwoBlurSpritesShareOneProgramAndKeepTheirOwnRadius)
{
    // White on the left 8 texels, black on the right 8.
    ASSERT_TRUE(m_content.writeCells("edge.png", 8, 8, {kWhite, kBlack}));
    KTSpriteShaderBlur* narrow = KTSpriteShaderBlur::create("edge.png");
    KTSpriteShaderBlur* wide = KTSpriteShaderBlur::create("edge.png");
    ASSERT_TRUE(narrow && wide);
    narrow->setBlurRadius(2.0f);
    wide->setBlurRadius(6.0f);
    place(narrow, 0, 0);
    place(wide, 0, 10);
    EXPECT_EQ(narrow->getProgramState()->getGLProgram(), wide->getProgramState()->getGLProgram());
    EXPECT_EQ(narrow->getProgramState()->getGLProgram(), KTSpriteShader::getShader("blur"));
    // Separate program states over one program are what let the two radii coexist.
    EXPECT_NE(narrow->getProgramState(), wide->getProgramState());

    // Two texels left of the edge: the narrow blur reaches no black, the wide one does.
    const Color4B narrowAt = pixel(5, 4);
    // The wide sprite sits 10 rows away, so row 14 is the same place in its picture as row 4 is in
    // the narrow one.
    const Color4B wideAt = pixel(5, 14);
    EXPECT_GT(narrowAt.r, 250);
    EXPECT_LT(wideAt.r, 235);
    // Far from the edge the wide blur is still plain white on the left.
    EXPECT_GT(pixel(0, 14).r, 200);

    // The same radius: the same picture.
    wide->setBlurRadius(2.0f);
    redraw();
    // Two sprites with equal radii must agree, which shows that the earlier difference came from
    // the radius alone.
    EXPECT_TRUE(near(pixel(5, 14), narrowAt, 1));
    EXPECT_FLOAT_EQ(narrow->getBlurRadius(), 2.0f);
}

// A sample count of 1 or less and a radius of 0 or less leave the previous values in place. The
// test checks this through the getters and also through a whole row of pixels, since a setter
// could leave its field alone and still pass the value on to the shader.
TEST_F(EffectSprites, SampleCountOneAndRadiusZeroAreIgnored)
{
    ASSERT_TRUE(m_content.writeCells("edge.png", 8, 8, {kWhite, kBlack}));
    KTSpriteShaderBlur* blur = KTSpriteShaderBlur::create("edge.png");
    ASSERT_NE(blur, nullptr);
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 5.0f);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 3.0f);
    place(blur, 0, 0);
    std::vector<Color4B> before;
    for (int x = 0; x < 16; ++x)
        before.push_back(pixel(x, 4));
    // Texel 7 is the last white one before the edge, so any drop below 255 here is black mixed in
    // by the blur. Without this check the later comparison would also pass on a blur that does
    // nothing.
    EXPECT_LT(before[7].r, 200); // blurred: the edge is soft

    blur->setBlurSampleNum(1.0f);
    blur->setBlurSampleNum(0.5f);
    blur->setBlurRadius(0.0f);
    blur->setBlurRadius(-3.0f);
    EXPECT_FLOAT_EQ(blur->getBlurRadius(), 5.0f);
    EXPECT_FLOAT_EQ(blur->getBlurSampleNum(), 3.0f);
    redraw();
    for (int x = 0; x < 16; ++x)
        EXPECT_TRUE(near(pixel(x, 4), before[static_cast<size_t>(x)], 1)) << x;

    // The quick blur softens the same edge with its fixed kernel.
    KTSpriteShaderBlurQuick* quick = KTSpriteShaderBlurQuick::create("edge.png");
    ASSERT_NE(quick, nullptr);
    place(quick, 0, 10);
    redraw();
    // Six texels from the edge the picture is still white, so the kernel's reach is short; texel
    // 7, right at the edge, has to be a real mix of both colours.
    EXPECT_GT(pixel(1, 14).r, 250);
    const Color4B soft = pixel(7, 14);
    EXPECT_GT(soft.r, 60);
    EXPECT_LT(soft.r, 230);
}

// Averaging blocks of a single colour returns that colour, so any change in the pixel would come
// from the node colour. Multiplied by blue, (200, 100, 50) would become (0, 0, 50).
TEST_F(EffectSprites, MosaicAveragesBlocksWithoutTheNodeColour)
{
    writePicture("picture.png", kPicture, 16, 16);
    KTSpriteShaderMosaic* mosaic = KTSpriteShaderMosaic::create("picture.png");
    ASSERT_NE(mosaic, nullptr);
    EXPECT_FLOAT_EQ(mosaic->getMosaic(), 12.0f);
    // Zero and negative sizes are refused and the default of 12 stays.
    mosaic->setMosaic(0.0f);
    mosaic->setMosaic(-2.0f);
    EXPECT_FLOAT_EQ(mosaic->getMosaic(), 12.0f);
    mosaic->setMosaic(4.0f);
    mosaic->setColor(engine::Color3B(0, 0, 255)); // not applied
    place(mosaic, 0, 0);
    EXPECT_TRUE(near(pixel(8, 8), kPicture));
}

// Hue comes from the mask colour alone, while saturation and lightness are products of mask,
// picture and scale. Pure blue has s = 1 and l = 0.5, so the tinted sprite gets s = 0.6 and l =
// 0.245, which is (25, 25, 100). The scaled one gets s = 0.3 and l = 0.49.
TEST_F(EffectSprites, ColorHslTintsWithTheMaskColourAndItsScales)
{
    writePicture("picture.png", kPicture);
    KTSpriteShaderColorHSL* tinted = KTSpriteShaderColorHSL::create("picture.png");
    KTSpriteShaderColorHSL* scaled = KTSpriteShaderColorHSL::create("picture.png");
    ASSERT_TRUE(tinted && scaled);
    EXPECT_EQ(tinted->getMaskLocation(), -1); // no mask picture
    tinted->setMaskColor(engine::Color3B(0, 0, 255));
    scaled->setMaskColor(engine::Color3B(0, 0, 255));
    scaled->setSaturationScale(0.5f);
    scaled->setLuminosityScale(2.0f);
    place(tinted, 0, 0);
    place(scaled, 10, 0);
    const Hsl t = toHsl(kPicture);
    const Hsl m = toHsl(Color4B(0, 0, 255, 255));
    EXPECT_TRUE(near(pixel(4, 4), fromHsl({m.h, m.s * t.s, t.l * m.l})));
    EXPECT_TRUE(near(pixel(14, 4), fromHsl({m.h, m.s * t.s * 0.5f, t.l * m.l * 2.0f})));
}

// ---------------------------------------------------------------------------------------------
using BlendEquationSprites = EffectDrawing;

// Half-transparent red (premultiplied 128, 0, 0, 128) over grey 200: subtract leaves
// 128 - 100 = 28 of red, reverse subtract 100 - 128 = 0 of red and 100 of the rest, and a
// normal sprite drawn after them adds again: 228, 100, 100.
TEST_F(BlendEquationSprites, SubtractModesRestoreTheAddEquationForTheNextNode)
{
    writePicture("half.png", Color4B(255, 0, 0, 128));
    // The z order of -1 puts the grey behind all the sprites, so there is a known colour for them
    // to subtract from.
    m_scene->addChild(engine::LayerColor::create(Color4B(200, 200, 200, 255)), -1);
    KTSpriteBlendEquation* subtract = KTSpriteBlendEquation::create("half.png");
    KTSpriteBlendEquation* reverse = KTSpriteBlendEquation::create("half.png");
    KTSpriteBlendEquation* normal = KTSpriteBlendEquation::create("half.png");
    KTSprite* after = KTSprite::create("half.png");
    ASSERT_TRUE(subtract && reverse && normal && after);
    subtract->setBlendGlFuncSubtract();
    reverse->setBlendGlFuncReverseSutract();
    EXPECT_EQ(subtract->getBlendMode(), KTSpriteBlendEquation::kModeSubtract);
    EXPECT_EQ(normal->getBlendMode(), KTSpriteBlendEquation::kModeAdd);
    place(subtract, 0, 0);
    place(reverse, 10, 0);
    // Comes after both subtracting sprites, so an equation left behind by either of them would
    // darken this sprite instead of giving 228.
    place(normal, 20, 0);
    place(after, 30, 0);
    EXPECT_TRUE(near(pixel(4, 4), Color4B(28, 0, 0, 255)));
    EXPECT_TRUE(near(pixel(14, 4), Color4B(0, 100, 100, 255)));
    EXPECT_TRUE(near(pixel(24, 4), Color4B(228, 100, 100, 255)));
    // A plain KTSprite does not set a blend equation of its own here, so it depends on the earlier
    // nodes having put Add back.
    EXPECT_TRUE(near(pixel(34, 4), Color4B(228, 100, 100, 255)));
    // No sprite covers x = 44, which shows the background itself is unchanged.
    EXPECT_TRUE(near(pixel(44, 4), Color4B(200, 200, 200, 255)));
    EXPECT_EQ(engine::Director::getInstance()->getRenderer()->getBlendEquation(),
              engine::BlendEquation::Add);

    // Back to add: the same as the normal one.
    subtract->setBlendGlFuncAdd();
    // The mode is taken up when the node is drawn, so the pixel shows the change after another
    // drawing.
    redraw();
    EXPECT_TRUE(near(pixel(4, 4), Color4B(228, 100, 100, 255)));
}

// An effect whose program does not compile.
class BrokenEffect : public KTSpriteShader {
public:
    // Goes through the same createEffect() path as a real effect, so the failure tested is the one
    // that real effects would meet.
    static BrokenEffect* create(const std::string& file)
    {
        return createEffect<BrokenEffect>(file);
    }

protected:
    // Gives the base class access to the protected overrides below when it works with this
    // concrete type.
    friend class KTSpriteShader;
    // The bare word is not a valid GLSL statement, so compilation fails on any driver.
    [[nodiscard]] const char* getShaderFrag() const override { return "void main() { oops }"; }
    // This is the name getShader() is asked for afterwards, and it must be unlike that of any real
    // effect so that no cached program is found under it.
    [[nodiscard]] const char* getShaderName() const override { return "broken-for-test"; }
};

// A failing program and an absent picture both have to end in a null sprite. The broken effect is
// given a picture that exists, so its null can come from the program only.
TEST_F(BlendEquationSprites, MissingPicturesAndBrokenProgramsMakeNoEffectSprite)
{
    writePicture("picture.png", kPicture);
    EXPECT_EQ(BrokenEffect::create("picture.png"), nullptr);
    EXPECT_TRUE(stage().logContains("KTSpriteShader::addShader"));
    EXPECT_EQ(KTSpriteShader::getShader("broken-for-test"), nullptr); // nothing cached
    EXPECT_EQ(KTSpriteBlendEquation::create("none/missing.png"), nullptr);
    EXPECT_EQ(KTSpriteShaderBlur::create("none/missing.png"), nullptr);
    EXPECT_EQ(KTSpriteShaderGray::create("none/missing.png"), nullptr);
}

} // namespace
