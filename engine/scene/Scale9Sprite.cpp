/*
 * Cuts a picture into a grid of three by three and queues the pieces as one quad command stretched
 * over the content size. File, texture and frame initialisation end in initWithTexture(), which
 * stores texture, rectangle and insets and resets the blend state and content size. The inset,
 * slicing and blend setters just record values: draw() calls buildQuads(), which computes the
 * geometry afresh, so nothing needs rebuilding after a change. Grey drawing swaps the node's
 * program state and keeps the former one for the way back.
 */
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>
#include <new>

#include "engine/base/Log.h"
#include "engine/render/GLProgram.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/PremultiplyOnLoadScope.h"

namespace engine {

namespace {

// Takes a new object, possibly null, and returns it autoreleased when `init` succeeds; otherwise
// it is released and the result is null.
template <typename Init> Scale9Sprite* makeScale9(Scale9Sprite* sprite, Init init)
{
    if (sprite && init(sprite)) {
        sprite->autorelease();
        return sprite;
    }
    if (sprite) sprite->release();
    return nullptr;
}

// Three spans along one axis: cap, stretched middle, cap (edges at 0, a, b, length).
struct Spans {
    float edges[4];
};

// `first` and `last` are the cap sizes in the picture; `length` the size drawn.
Spans layoutAxis(float first, float last, float length)
{
    // Caps 20 and 30 in a length of 100 give edges 0, 20, 70, 100. In a length of 25 the first cap
    // becomes 20 * 25 / 50 = 10 and the edges are 0, 10, 10, 25. The test on zero guards the
    // division.
    const float caps = first + last;
    if (caps > length && caps > 0.0f) {
        // Too small for both caps: they shrink in proportion and the middle vanishes.
        const float a = first * length / caps;
        return {{0.0f, a, a, length}};
    }
    return {{0.0f, first, length - last, length}};
}

} // namespace

// ---------------------------------------------------------------------------------------------
Scale9Sprite* Scale9Sprite::create()
{
    return makeScale9(new (std::nothrow) Scale9Sprite(), [](Scale9Sprite* s) { return s->init(); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file)
{
    return makeScale9(new (std::nothrow) Scale9Sprite(),
                      [&file](Scale9Sprite* s) { return s->initWithFile(file); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, bool premultiply)
{
    return makeScale9(new (std::nothrow) Scale9Sprite(),
                      [&](Scale9Sprite* s) { return s->initWithFile(file, premultiply); });
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets)
{
    return makeScale9(new (std::nothrow) Scale9Sprite(), [&](Scale9Sprite* s) {
        if (!s->initWithFile(file)) return false;
        // After the init, which would overwrite the insets. They are stored unchecked;
        // buildQuads() clamps them to the picture.
        s->setCapInsets(capInsets);
        return true;
    });
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture)
{
    if (!texture) {
        logDebug("Scale9Sprite::createWithTexture", "null texture");
        return nullptr;
    }
    return createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), Rect::ZERO);
}

Scale9Sprite* Scale9Sprite::createWithTexture(Texture2D* texture, const Rect& rect,
                                              const Rect& capInsets)
{
    return makeScale9(new (std::nothrow) Scale9Sprite(), [&](Scale9Sprite* s) {
        return s->initWithTexture(texture, rect, capInsets);
    });
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    return makeScale9(new (std::nothrow) Scale9Sprite(),
                      [&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}

Scale9Sprite::Scale9Sprite()
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

Scale9Sprite::~Scale9Sprite()
{
    if (m_texture) m_texture->release();
    if (m_savedState) m_savedState->release();
}

// ---------------------------------------------------------------------------------------------
bool Scale9Sprite::init()
{
    return Node::init();
}

bool Scale9Sprite::initWithFile(const std::string& file)
{
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false; // the cache has logged which file
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), m_capInsets);
}

bool Scale9Sprite::initWithFile(const std::string& file, bool premultiply)
{
    PremultiplyOnLoadScope scope(premultiply);
    return initWithFile(file);
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets)
{
    if (!texture) {
        logDebug("Scale9Sprite::initWithTexture", "null texture");
        return false;
    }
    if (rect.size.width < 0.0f || rect.size.height < 0.0f) {
        logDebug("Scale9Sprite::initWithTexture", "negative rectangle size");
        return false;
    }
    if (texture != m_texture) assignRetained(m_texture, texture);
    // Blend function and vertex colours must agree: a premultiplied texture needs its tint
    // multiplied by opacity too. Both are set again here, so a blend function chosen earlier is
    // lost.
    const bool premultiplied = texture->hasPremultipliedAlpha();
    m_blend = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    m_opacityModifyRGB = premultiplied;
    m_rect = rect;
    m_capInsets = capInsets;
    // A preferred size set earlier is replaced, so set it after initialisation.
    setContentSize(rect.size);
    return true;
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets)
{
    if (!frame) {
        logDebug("Scale9Sprite::initWithSpriteFrame", "null frame");
        return false;
    }
    // buildQuads() maps columns to u and rows to v, which does not hold for a turned region.
    if (frame->isRotated()) {
        logDebug("Scale9Sprite::initWithSpriteFrame", "turned frames are not sliced");
        return false;
    }
    // The frame's rectangle alone is used: its offset and original size do not reach the content
    // size.
    return initWithTexture(frame->getTexture(), frame->getRect(), capInsets);
}

// ---------------------------------------------------------------------------------------------
void Scale9Sprite::setScale9Enabled(bool enabled)
{
    m_scale9Enabled = enabled;
}

void Scale9Sprite::setCapInsets(const Rect& insets)
{
    m_capInsets = insets;
}

void Scale9Sprite::setBlendFunc(const BlendFunc& blend)
{
    m_blend = blend;
}

void Scale9Sprite::setGrayEnabled(bool gray)
{
    // Without this return a second grey call would save the grey state as the one to go back to.
    if (gray == m_gray) return;
    if (gray) {
        ProgramState* grayState =
            ProgramState::getOrCreateWithGLProgramName(GLProgram::kShaderGray);
        if (!grayState) return; // no GL program: logged where it failed
        // Retained before setProgramState() replaces it; null means the node had no state of its
        // own.
        assignRetained(m_savedState, getProgramState());
        setProgramState(grayState);
    } else {
        // Handed back before our reference is dropped, which could otherwise destroy it.
        setProgramState(m_savedState);
        assignRetained(m_savedState, static_cast<ProgramState*>(nullptr));
    }
    m_gray = gray;
}

// ---------------------------------------------------------------------------------------------
size_t Scale9Sprite::buildQuads(V3F_C4B_T2F_Quad* quads) const
{
    const Size& content = getContentSize();
    const float width = m_rect.size.width;
    const float height = m_rect.size.height;
    if (!m_texture || width <= 0.0f || height <= 0.0f || content.width <= 0.0f ||
        content.height <= 0.0f)
        return 0;

    const uint8_t opacity = getDisplayedOpacity();
    Color4B color(getDisplayedColor(), opacity);
    // Opacity 128 turns a red of 200 into 200 * 128 / 255 = 100; the product is an int, so it does
    // not overflow.
    if (m_opacityModifyRGB) {
        color.r = static_cast<uint8_t>(color.r * opacity / 255);
        color.g = static_cast<uint8_t>(color.g * opacity / 255);
        color.b = static_cast<uint8_t>(color.b * opacity / 255);
    }
    const float atlasWidth = static_cast<float>(m_texture->getPixelsWide());
    const float atlasHeight = static_cast<float>(m_texture->getPixelsHigh());

    // Picture edges in texels: columns from the left, rows from the top.
    float left = m_capInsets.origin.x;
    float top = m_capInsets.origin.y;
    float centreWidth = m_capInsets.size.width;
    float centreHeight = m_capInsets.size.height;
    // Insets count as unset when the origin is zero and neither size is positive: a 90 x 60
    // picture then gets columns of 30 and rows of 20. With a non-zero origin a zero size is taken
    // as given, an empty centre.
    if (m_capInsets.size.width <= 0.0f && m_capInsets.size.height <= 0.0f &&
        m_capInsets.origin == Vec2::ZERO) {
        left = width / 3.0f;
        top = height / 3.0f;
        centreWidth = width / 3.0f;
        centreHeight = height / 3.0f;
    }
    // The origin is clamped first and the centre to what remains, so right and bottom cannot go
    // negative. Width 60 with x = 50 and a centre of 30 leaves a centre of 10 and a right cap of
    // 0.
    left = std::clamp(left, 0.0f, width);
    top = std::clamp(top, 0.0f, height);
    centreWidth = std::clamp(centreWidth, 0.0f, width - left);
    centreHeight = std::clamp(centreHeight, 0.0f, height - top);
    const float right = width - left - centreWidth;
    const float bottom = height - top - centreHeight;

    // Picture edges are not shrunk with the drawn ones: in a small box a cap is scaled down, not
    // cropped.
    const float texColumns[4] = {0.0f, left, left + centreWidth, width};
    const float texRows[4] = {0.0f, top, top + centreHeight, height}; // from the top
    float drawColumns[4] = {0.0f, 0.0f, content.width, content.width};
    float drawRows[4] = {0.0f, 0.0f, content.height, content.height}; // from the bottom
    int pieces = 1;
    if (m_scale9Enabled) {
        const Spans columns = layoutAxis(left, right, content.width);
        // Bottom cap first, as drawn rows count upwards while picture rows count downwards.
        const Spans rows = layoutAxis(bottom, top, content.height);
        std::copy(columns.edges, columns.edges + 4, drawColumns);
        std::copy(rows.edges, rows.edges + 4, drawRows);
        pieces = 3;
    }

    size_t count = 0;
    for (int row = 0; row < pieces; ++row) {
        for (int column = 0; column < pieces; ++column) {
            // Drawn row 0 is the bottom row: the picture's last rows.
            const int texRow = pieces == 1 ? 0 : 2 - row;
            const float x0 = drawColumns[pieces == 1 ? 0 : column];
            const float x1 = drawColumns[pieces == 1 ? 3 : column + 1];
            const float y0 = drawRows[pieces == 1 ? 0 : row];
            const float y1 = drawRows[pieces == 1 ? 3 : row + 1];
            // Empty pieces take no quad: absent caps and a vanished middle are skipped, so with
            // both middles gone at most four corners remain.
            if (x1 <= x0 || y1 <= y0) continue;
            // The rectangle's origin shifts the edges into the sheet: origin 64, a left cap of 16
            // and a sheet 256 wide give u from 0.25 to 0.3125.
            const float u0 = (m_rect.origin.x + texColumns[pieces == 1 ? 0 : column]) / atlasWidth;
            const float u1 =
                (m_rect.origin.x + texColumns[pieces == 1 ? 3 : column + 1]) / atlasWidth;
            const float vTop = (m_rect.origin.y + texRows[pieces == 1 ? 0 : texRow]) / atlasHeight;
            const float vBottom =
                (m_rect.origin.y + texRows[pieces == 1 ? 3 : texRow + 1]) / atlasHeight;
            V3F_C4B_T2F_Quad& quad = quads[count++];
            quad.bl = {{x0, y0, 0.0f}, color, {u0, vBottom}};
            quad.br = {{x1, y0, 0.0f}, color, {u1, vBottom}};
            quad.tl = {{x0, y1, 0.0f}, color, {u0, vTop}};
            quad.tr = {{x1, y1, 0.0f}, color, {u1, vTop}};
        }
    }
    return count;
}

void Scale9Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!renderer) return;
    // Nine is the full grid; buildQuads() does not check the room it is given.
    V3F_C4B_T2F_Quad quads[9];
    const size_t count = buildQuads(quads);
    if (count == 0) return;
    m_command.init(getGlobalZOrder(), m_texture, getProgramState(), m_blend, quads, count,
                   transform, flags);
    renderer->addCommand(m_command);
}

} // namespace engine
