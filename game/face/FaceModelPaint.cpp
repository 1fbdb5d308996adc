// The face model's painting: strokes on the invisible canvases, the preview cut to the
// painted area, the merge when the finger lifts, the erasers, and the facial cream's fade
// with its sparkles.
#include "game/face/FaceModel.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/action/Spawn.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/Touch.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/paint/KTCanvas.h"
#include "framework/paint/KTPen.h"
#include "framework/touch/KTSprite.h"

namespace {

// Turns finger strokes into make-up by using a hidden canvas as a mask. During a stroke, visit
// calls refreshPreview at a limited rate, which cuts the stroke out of the textures to be erased
// and cuts m_curSpriteImage to the stroke in the preview. When the finger lifts,
// doCanvasTouchEnded merges the preview into the texture of m_curRenderType and clears preview and
// canvas. The facial type keeps its canvas a while longer, as the mask for a timed fade that can
// end in sparkles. m_curRenderType picks the canvas and preview throughout, so it must be set
// before the pen.
constexpr float kFadeStepSec = 0.04f;
// Fifty steps of 0.04 seconds make 2 seconds. At 5 a step the opacity drops by 250, so a picture
// that starts at 255 ends at 5.
constexpr int kFadeSteps = 50;
constexpr int kFadeOpacityStep = 5;

// What stays is the picture times the canvas's alpha: the picture cut to the painted area.
constexpr engine::BlendFunc kCutToPaint{GL_ZERO, GL_SRC_ALPHA};
// The painted area is cut out of what the texture holds.
constexpr engine::BlendFunc kCutOutPaint{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA};

// Carries out the queued drawing at once, so that what was drawn into a texture is done before the
// canvas or texture is changed again.
void renderNow()
{
    engine::Director::getInstance()->getRenderer()->render();
}

// Eyeliner to paste are painted over what the layer holds; the others replace it.
bool isPaintedOver(RenderType type)
{
    // Relies on the order of the RenderType values: a new value placed between these two is
    // painted over as well.
    return type >= RenderEyeLiner && type <= RenderPaste;
}

} // namespace

// ---------------------------------------------------------------------------------------------
KTCanvas* FaceModel::currentCanvas() const
{
    // Only the conditioner goes on the hair; every other type, RenderNone included, uses the face
    // canvas.
    return m_curRenderType == RenderConditioner ? m_hairCanvas : m_faceCanvas;
}

engine::RenderTexture* FaceModel::currentPreview() const
{
    return m_curRenderType == RenderConditioner ? m_hairPreview : m_facePreview;
}

// The place the canvas returns to after drawCanvasEffectToRender has moved it for drawing into a
// texture.
engine::Vec2 FaceModel::savedCanvasPosition(KTCanvas* canvas) const
{
    return canvas == m_hairCanvas ? m_hairCanvasPosition : m_faceCanvasPosition;
}

// Gives null for a type without a texture. clearTexture and drawCanvasEffectToRender both accept
// that.
engine::RenderTexture* FaceModel::getRenderTexture(RenderType type) const
{
    auto found = m_renders.find(type);
    return found == m_renders.end() ? nullptr : found->second;
}

// Holds one reference to the current picture. The new one is retained before the old one is
// released, and null just lets go.
void FaceModel::setCurSpriteImage(KTSprite* sprite)
{
    if (sprite == m_curSpriteImage) return;
    if (sprite) sprite->retain();
    if (m_curSpriteImage) m_curSpriteImage->release();
    m_curSpriteImage = sprite;
}

// Names up to two textures that lose paint wherever the stroke passes; RenderNone leaves a slot
// unused.
void FaceModel::setBeClearedRender(RenderType first, RenderType second)
{
    m_clearedRenders[0] = first;
    m_clearedRenders[1] = second;
}

RenderType FaceModel::getBeClearedRender(int index) const
{
    return index == 0 || index == 1 ? m_clearedRenders[index] : RenderNone;
}

// Resets the choice of type, picture and offset but leaves the textures and canvases as they are.
void FaceModel::clearRenderData()
{
    m_curRenderType = RenderNone;
    setBeClearedRender(RenderNone, RenderNone);
    m_drawingOffset = engine::Vec2::ZERO;
    setCurSpriteImage(nullptr);
}

// Returns a visible copy of the layout's picture for the type, or null if the type has none or the
// layout lacks it. The copy is neither added to a parent nor retained here, so a caller that keeps
// it must do so, as setCurSpriteImage does.
KTSprite* FaceModel::getSpriteCloneByRenderType(RenderType type)
{
    const char* name = nullptr;
    switch (type) {
    case RenderConditioner:
        name = "conditionerWater";
        break;
    case RenderSoot:
        name = "Soot";
        break;
    case RenderFaceMask:
        name = "faceMask";
        break;
    case RenderEyePouch:
        name = "eyePouch";
        break;
    // Both types share one picture, but each still merges into the texture of its own type.
    case RenderFacial:
    case RenderFoundation:
        name = "facial";
        break;
    case RenderEyebrow:
        name = "eyeBrow";
        break;
    case RenderEyeLiner:
        name = "eyeLiner";
        break;
    case RenderEyeShadow:
        name = "eyeShadow";
        break;
    case RenderMascara:
        name = "mascara";
        break;
    case RenderBlusherBlink:
        name = "blusherBlink";
        break;
    case RenderBlusherMatte:
        name = "blusherMatte";
        break;
    case RenderLipMatte:
        name = "lipMatte";
        break;
    case RenderLipBlink:
        // This string has to match the node's name in the layout letter for letter.
        name = "lipBlik";
        break;
    case RenderPaste:
        name = "paste";
        break;
    default:
        return nullptr;
    }
    KTSprite* node = m_layout->getSubSprite(name);
    if (!node) return nullptr;
    auto* clone = dynamic_cast<KTSprite*>(node->clone(false, false));
    if (clone) clone->setVisible(true);
    return clone;
}

// ---------------------------------------------------------------------------------------------
void FaceModel::setCanvasPen(const char* file, const engine::Vec2& offset, float size)
{
    KTCanvas* canvas = currentCanvas();
    KTPen* pen = file ? KTPen::create(file) : nullptr;
    // If the pen cannot be loaded the canvas keeps the one it had, while the offset and
    // m_penActive are still set below.
    if (canvas && pen) {
        pen->setPenSize(size);
        canvas->setPen(pen);
    } else if (!pen) {
        engine::logDebug("FaceModel::setCanvasPen", std::string("no pen ") + (file ? file : ""));
    }
    setDrawingOffset(offset);
    // Lets visit refresh the preview. doCanvasTouchEnded turns it off again.
    m_penActive = true;
}

// The foam, water, rinsing and brow methods add the same m_drawingOffset to their touch points, so
// a change here moves those tools too.
void FaceModel::setDrawingOffset(const engine::Vec2& offset)
{
    m_drawingOffset = offset;
    if (KTCanvas* canvas = currentCanvas()) canvas->setTouchDrawOffset(offset, true);
}

void FaceModel::doCanvasTouchBegan(engine::Touch* touch)
{
    KTCanvas* canvas = currentCanvas();
    if (touch && canvas) canvas->doTouchBegan(touch);
}

void FaceModel::doCanvasTouchMoved(engine::Touch* touch)
{
    KTCanvas* canvas = currentCanvas();
    if (!touch || !canvas) return;
    canvas->doTouchMoved(touch);
    // While rinsing is enabled the dot follows the finger, placed relative to the lower left
    // corner of the hair's box.
    if (m_hairFadeEnabled && m_rinseDot && m_hair01) {
        const engine::Vec2 point = touchIn(m_rinseDot->getParent(), touch) + m_drawingOffset;
        m_rinseDot->setPosition(point - m_hair01->getBoundingBox().origin);
    }
}

// The order matters: the canvas ends its stroke, the preview takes in the last moves, the preview
// is merged, and only then are preview and canvas cleared. Clearing earlier would lose paint.
void FaceModel::doCanvasTouchEnded(engine::Touch* touch)
{
    KTCanvas* canvas = currentCanvas();
    if (touch && canvas) canvas->doTouchEnded(touch);
    const bool wasActive = m_penActive;
    m_penActive = false;
    if (!canvas) return;
    // The moves since the preview was last drawn belong to the stroke too.
    if (wasActive && !m_fadingFacial) refreshPreview();
    engine::RenderTexture* target = getRenderTexture(m_curRenderType);
    // Without a picture or a target there is nothing to merge, as with a pure eraser.
    // refreshPreview has already cut the stroke out of the textures, so only the canvas is wiped.
    if (!m_curSpriteImage || !target) {
        canvas->clear(0.0f, 0.0f, 0.0f, 0.0f);
        renderNow();
        return;
    }
    engine::RenderTexture* preview = currentPreview();
    if (preview) {
        mergePreview(target, preview, canvas);
        clearTexture(preview);
    }
    // The canvas must survive here because each fade step cuts the picture with it again;
    // finishFacialFade clears it.
    if (m_curRenderType == RenderFacial) {
        startFacialFade();
    } else {
        canvas->clear(0.0f, 0.0f, 0.0f, 0.0f);
    }
    renderNow();
}

// Draws the preview node into the target texture on top of what is there, then puts its position
// and visibility back, since the same node also serves on screen.
void FaceModel::mergePreview(engine::RenderTexture* target, engine::RenderTexture* preview,
                             KTCanvas* canvas)
{
    const engine::Vec2 home = preview->getPosition();
    const engine::Size size = target->getContentSize();
    const bool visible = preview->isVisible();
    preview->setVisible(true);
    // Positions inside a texture count from its lower left corner, while the target's own position
    // is its middle. With the canvas at (300, 400) and a target of 200 by 300 at (280, 350), the
    // preview goes to (20 + 100, 50 + 150) = (120, 200).
    preview->setPosition(savedCanvasPosition(canvas) - target->getPosition() +
                         engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    target->begin();
    static_cast<engine::Node*>(preview)->visit();
    target->end();
    preview->setPosition(home);
    preview->setVisible(visible);
}

void FaceModel::clearTexture(engine::RenderTexture* texture)
{
    if (!texture) return;
    texture->clear(0.0f, 0.0f, 0.0f, 0.0f);
    renderNow();
}

void FaceModel::removeMask()
{
    clearTexture(getRenderTexture(RenderFaceMask));
}

// setHairStatus calls this when it switches to status 3.
void FaceModel::removeConditioner()
{
    clearTexture(getRenderTexture(RenderConditioner));
}

// ---------------------------------------------------------------------------------------------
void FaceModel::drawCanvasEffectToRender(engine::RenderTexture* texture, KTCanvas* canvas,
                                         bool replace, engine::Sprite* picture)
{
    if (!texture || !canvas) return;
    engine::Sprite* paint = canvas->getCanvasSprite();
    if (!paint) return; // a canvas without picture cuts nothing
    const engine::Size size = texture->getContentSize();
    // The same shift as in mergePreview, so that the strokes land on the matching spot of the
    // texture.
    canvas->setPosition(savedCanvasPosition(canvas) - texture->getPosition() +
                        engine::Vec2(size.width / 2.0f, size.height / 2.0f));
    const bool canvasVisible = canvas->isVisible();
    canvas->setVisible(true);
    if (replace) {
        texture->beginWithClear(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        texture->begin();
    }
    // The picture has to be drawn before the canvas, because the canvas adds no colour of its own
    // and only scales what the texture already holds.
    if (picture) {
        const bool pictureVisible = picture->isVisible();
        picture->setVisible(true);
        static_cast<engine::Node*>(picture)->visit();
        picture->setVisible(pictureVisible);
    }
    const engine::BlendFunc blend = paint->getBlendFunc();
    // Where the canvas has alpha 0.25 and the texture holds 0.8, cutting to the paint leaves 0.2
    // and cutting out leaves 0.6.
    paint->setBlendFunc(replace ? kCutToPaint : kCutOutPaint);
    static_cast<engine::Node*>(canvas)->visit();
    texture->end();
    // The canvas gets its blend, visibility and home position back, so later strokes are drawn as
    // before and in the same place.
    paint->setBlendFunc(blend);
    canvas->setVisible(canvasVisible);
    canvas->setPosition(savedCanvasPosition(canvas));
    renderNow();
}

void FaceModel::refreshPreview()
{
    KTCanvas* canvas = currentCanvas();
    engine::RenderTexture* preview = currentPreview();
    if (!canvas || !preview) return;
    canvas->setVisible(true);
    // Each refresh cuts with the whole stroke so far, so a pixel painted at half alpha keeps a
    // half, then a quarter, and so on. The preview does not build up like this, as it is redrawn
    // from empty.
    for (RenderType erased : m_clearedRenders) {
        if (erased == RenderNone) continue;
        drawCanvasEffectToRender(getRenderTexture(erased), canvas, false, nullptr);
    }
    if (engine::RenderTexture* current = getRenderTexture(m_curRenderType)) {
        if (!isPaintedOver(m_curRenderType))
            drawCanvasEffectToRender(current, canvas, false, nullptr);
        // The preview takes the target's depth, so the stroke appears in the same order among the
        // layers as after the merge.
        preview->setLocalZOrder(current->getLocalZOrder());
    }
    if (m_curSpriteImage) drawCanvasEffectToRender(preview, canvas, true, m_curSpriteImage);
    canvas->setPosition(savedCanvasPosition(canvas));
    canvas->setVisible(false);
}

void FaceModel::visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
                      uint32_t parentFlags)
{
    // Refreshing before the base class draws lets this frame show the new preview. During a facial
    // fade it stays off, because the fade is using the canvas as its mask.
    if (m_penActive && !m_fadingFacial && KTUtils::canClick("drawing", kDrawingThrottleMs))
        refreshPreview();
    KTLayer::visit(renderer, parentTransform, parentFlags);
}

// ---------------------------------------------------------------------------------------------
float FaceModel::getCanvasEffectiveRate(KTCanvas* canvas, std::vector<engine::Vec2>* points)
{
    if (!canvas) return 0.0f;
    engine::Image* image = canvas->getCanvasImageNew();
    if (!image) return 0.0f;
    const int width = image->getWidth();
    const int height = image->getHeight();
    float rate = 0.0f;
    if (width > 0 && height > 0) {
        const uint8_t* data = image->getData();
        long count = 0;
        // Points are gathered column by column from left to right, and addSparkles relies on that
        // order to spread its picks across the face.
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                // Four bytes a pixel with alpha last: in an image 100 wide, the pixel at x 5, y 2
                // has its alpha at (200 + 5) * 4 + 3 = 823.
                const uint8_t alpha = data[(static_cast<size_t>(y) * width + x) * 4 + 3];
                if (alpha <= kPaintedAlpha) continue;
                ++count;
                if (points) points->emplace_back(static_cast<float>(x), static_cast<float>(y));
            }
        }
        // A percentage from 0 to 100: 5000 painted pixels in a 200 by 100 image give 25.
        rate = static_cast<float>(count) / (static_cast<float>(width) * height) * 100.0f;
    }
    // The image belongs to this method once it is returned, so it must be released after the
    // pixels are read.
    image->release();
    return rate;
}

// ---------------------------------------------------------------------------------------------
void FaceModel::startFacialFade()
{
    // Only one fade runs at a time; ending the old one releases its copy before m_fadingFacial is
    // set again.
    if (m_fadingFacial) finishFacialFade();
    if (!m_curSpriteImage) return;
    // The fade lowers the opacity of a copy, so m_curSpriteImage keeps its own and may be swapped
    // meanwhile.
    auto* copy = dynamic_cast<KTSprite*>(m_curSpriteImage->clone(false, false));
    if (!copy) return;
    copy->setPosition(m_curSpriteImage->getPosition());
    copy->setVisible(true);
    // The copy has no parent to keep it alive, so this reference holds it until finishFacialFade.
    copy->retain();
    m_fadingFacial = copy;
    m_facialFadeSteps = 0;
    auto* step = engine::Sequence::create({engine::DelayTime::create(kFadeStepSec),
                                           engine::CallFunc::create([this] { facialFadeStep(); })});
    auto* fade =
        engine::Sequence::create({engine::Repeat::create(step, kFadeSteps),
                                  engine::CallFunc::create([this] { finishFacialFade(); })});
    if (!fade) return;
    fade->setTag(kTagFacialFade);
    runAction(fade);
}

void FaceModel::facialFadeStep()
{
    if (!m_fadingFacial || !m_faceCanvas) return;
    const int opacity = m_fadingFacial->getOpacity();
    // Stops at 0 before the cast: 3 minus 5 would wrap round to 254 and flash the picture back.
    m_fadingFacial->setOpacity(
        static_cast<uint8_t>(opacity <= kFadeOpacityStep ? 0 : opacity - kFadeOpacityStep));
    // The facial texture is wiped and redrawn at each step, so the lower opacity replaces the last
    // one instead of adding to it.
    drawCanvasEffectToRender(getRenderTexture(RenderFacial), m_faceCanvas, true, m_fadingFacial);
    m_faceCanvas->setVisible(false);
}

// Ends the fade either from its own sequence or early from startFacialFade. The painted pixels are
// read for the sparkles before the canvas is cleared.
void FaceModel::finishFacialFade()
{
    stopActionByTag(kTagFacialFade);
    if (m_faceCanvas) {
        std::vector<engine::Vec2> painted;
        if (getCanvasEffectiveRate(m_faceCanvas, &painted) > kSparkleShare)
            addSparkles(m_faceCanvas, painted);
        m_faceCanvas->clear(0.0f, 0.0f, 0.0f, 0.0f);
        renderNow();
    }
    if (m_fadingFacial) {
        m_fadingFacial->release();
        m_fadingFacial = nullptr;
    }
}

// Thirty sparkles on painted pixels, one from each thirtieth of the painted list.
void FaceModel::addSparkles(KTCanvas* canvas, const std::vector<engine::Vec2>& painted)
{
    // With 3000 painted pixels and 30 sparkles a slice is 100, so k = 2 picks from entries 200 to
    // 299. Fewer pixels than sparkles give a slice of 0 and no sparkles.
    const int slice = static_cast<int>(painted.size()) / kSparkleCount;
    if (slice <= 0) return;
    const float height = canvas->getCanvasSize().height;
    for (int k = 0; k < kSparkleCount; ++k) {
        const engine::Vec2& pixel =
            painted[static_cast<size_t>(k * slice + KTUtils::randomInt(slice))];
        // Image rows count from the top and node space from the bottom: at a height of 200, row 0
        // becomes y 199.
        const engine::Vec2 inCanvas(pixel.x, height - 1.0f - pixel.y);
        const engine::Vec2 at = m_layout->convertToNodeSpace(canvas->convertToWorldSpace(inCanvas));
        KTSprite* sparkle = KTSprite::create(kSparkle);
        if (!sparkle) return;
        sparkle->setPosition(at);
        sparkle->setOpacity(static_cast<uint8_t>(50 + KTUtils::randomInt(200)));
        sparkle->setRotation(static_cast<float>(KTUtils::randomInt(361)));
        sparkle->setScale(KTUtils::randomInt(8) / 10.0f);
        m_layout->addChild(sparkle, kZSparkle);
        std::vector<engine::FiniteTimeAction*> steps;
        // A wait of 0 to 0.4 seconds keeps the sparkles from twinkling in step.
        steps.push_back(engine::DelayTime::create(KTUtils::randomInt(5) / 10.0f));
        for (int twinkle = 0; twinkle < 3; ++twinkle) {
            // Each twinkle lasts as long as its longer part, the 0.5 second turn. Three of them
            // plus the fade make 2 seconds after the wait.
            steps.push_back(engine::Spawn::create(
                {engine::ScaleTo::create(0.2f, KTUtils::randomInt(8) / 10.0f),
                 engine::RotateTo::create(0.5f, static_cast<float>(KTUtils::randomInt(360)))}));
        }
        steps.push_back(engine::FadeOut::create(0.5f));
        steps.push_back(engine::RemoveSelf::create());
        sparkle->runAction(engine::Sequence::create(steps));
    }
}
