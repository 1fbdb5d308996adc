// What the makeup page's tools do while in use: the pen, the picture and the layer each
// paints (or the layers the cotton wipes), the turns and open boxes while a tool is out, and
// the tool sounds near the face.
#include "game/P004.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/MUtils.h"
#include "game/face/FaceModel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTurnSec = 0.2f;
// Distances from the face centre, in world units: a tool within 150 of it can sound, and the lip
// tools must also come within 15 of a point 130 below it.
constexpr float kSoundRadius = 150.0f;
constexpr float kLipRadius = 15.0f;
constexpr float kLipBelowCentre = 130.0f;
constexpr float kCottonPenSize = 4.0f;

// What a painting tool lays on the face: its layer, pen size and pen offset.
struct Brush {
    const char* mode;
    RenderType type;
    float size;
    engine::Vec2 offset;
};
// Looked up by mode in paintBrush. "clean" and "powder" are absent because setSpriteBrush handles
// them itself. Keep each mode unique: the search doesn't stop at a match, so a later duplicate
// would win.
const Brush kBrushes[] = {
    {"foundation", RenderFoundation, 4.5f, engine::Vec2(0.0f, 0.0f)},
    {"eyebrow", RenderEyebrow, 1.2f, engine::Vec2(-97.0f, 49.0f)},
    {"eyeliner", RenderEyeLiner, 1.2f, engine::Vec2(-78.0f, 38.0f)},
    {"eyeshadow", RenderEyeShadow, 1.8f, engine::Vec2(-68.0f, 40.0f)},
    {"mascara", RenderMascara, 1.8f, engine::Vec2(-150.0f, 0.0f)},
    // The matte brushes paint the layer node "blusherBlink" and the shimmer brushes
    // "blusherMatte": both share one layer, and the pictures are drawn to match.
    {"blusherMatte", RenderBlusherBlink, 1.8f, engine::Vec2(-50.0f, 18.0f)},
    {"blusherBlink", RenderBlusherMatte, 1.5f, engine::Vec2(-58.0f, 34.0f)},
    {"lipMatte", RenderLipMatte, 1.2f, engine::Vec2(-85.0f, 54.0f)},
    {"lipBlink", RenderLipBlink, 1.2f, engine::Vec2(-85.0f, 54.0f)},
    {"paste", RenderPaste, 1.8f, engine::Vec2(0.0f, 0.0f)},
};

// The layer the cotton wipes for each of its sub-modes.
RenderType wipedBy(const std::string& subMode)
{
    if (subMode == "foundation") return RenderFoundation;
    if (subMode == "eyebrow") return RenderEyebrow;
    if (subMode == "eyeliner") return RenderEyeLiner;
    if (subMode == "eyeshadow") return RenderEyeShadow;
    if (subMode == "mascara") return RenderMascara;
    if (subMode == "blusherMatte") return RenderBlusherMatte;
    if (subMode == "blusherBlink") return RenderBlusherBlink;
    if (subMode == "lipMatte") return RenderLipMatte;
    if (subMode == "lipBlink") return RenderLipBlink;
    if (subMode == "paste") return RenderPaste;
    return RenderNone; // the powder leaves nothing to wipe
}

// Tells whether a circle touches a rectangle. Clamping the centre gives the rectangle's nearest
// point: for x 0 to 100, y 0 to 50 and centre (130, 90) that is (100, 50), a distance of 50. A
// centre inside gives 0, and an exact touch counts.
bool meets(const engine::Rect& rect, const engine::Vec2& centre, float radius)
{
    const float x = std::clamp(centre.x, rect.getMinX(), rect.getMaxX());
    const float y = std::clamp(centre.y, rect.getMinY(), rect.getMaxY());
    return std::hypot(centre.x - x, centre.y - y) <= radius;
}

void turnTo(engine::Node* node, float degrees)
{
    // RotateTo ends at an absolute angle, so picking a tool repeatedly doesn't add up turns.
    node->runAction(engine::RotateTo::create(kTurnSec, degrees));
}

} // namespace

// ---------------------------------------------------------------------------------------------
engine::Vec2 P004::dragOffset(const Tool& tool) const
{
    // These offsets are separate from the pen offsets in kBrushes, so changing one doesn't move
    // the other. Modes not listed, such as "foundation" and "clean", get no offset.
    const std::string& mode = tool.mode();
    if (mode == "powder") return {-50.0f, 20.0f};
    if (mode == "eyebrow") return {-60.0f, 20.0f};
    if (mode == "eyeliner") return {-60.0f, 40.0f};
    if (mode == "eyeshadow") return {-60.0f, 30.0f};
    if (mode == "mascara") return {-70.0f, 0.0f};
    if (mode == "blusherMatte") return {-40.0f, 15.0f};
    if (mode == "blusherBlink") return {-50.0f, 15.0f};
    if (mode == "lipMatte") return {-50.0f, 25.0f};
    if (mode == "lipBlink") return {-60.0f, 30.0f};
    if (mode == "paste") return {-60.0f, 30.0f};
    return {0.0f, 0.0f};
}

// The key that turns the layer node's picture into the tool's colour; empty keeps the
// node's own picture.
std::string P004::brushKey(const Tool& tool) const
{
    const std::string& mode = tool.mode();
    // Tags count from 0 while picture numbers count from 1, hence the index + 1 below.
    const int index = static_cast<int>(tool.node->getTag());
    if (mode == "eyebrow") return m_eyebrowKey;
    if (mode == "eyeliner") return m_eyeLinerKey;
    if (mode == "eyeshadow") return m_eyeShadowKey;
    if (mode == "paste") return m_pasteKey;
    if (mode == "mascara") {
        const std::string box = KTUtils::createFileName("", index + 1, 2, "");
        // The spelling depends on the box and is part of the picture's key. With the choice "01",
        // tag 1 ends in "facial_001" and the other tags in "facail_001".
        return box + (index + 1 == 2 ? "facial_0" : "facail_0") + getMascaraKey(index);
    }
    // These tools have no list to choose from: the brush's own number is its colour.
    if (mode == "blusherMatte" || mode == "blusherBlink" || mode == "lipMatte" || mode == "lipBlink")
        return KTUtils::createFileName("", index + 1, 2, "");
    return std::string();
}

// Gathers up to two different layers from the cotton's sub-modes. For example, "eyebrow",
// "eyebrow", "paste" gives the eyebrow and paste layers; a slot left over stays RenderNone.
void P004::cleanBrush(const Tool& tool)
{
    RenderType wiped[2] = {RenderNone, RenderNone};
    int count = 0;
    for (const std::string& sub : tool.modes.subModes) {
        const RenderType type = wipedBy(sub);
        // Sub-modes with no layer are skipped, as are a repeat of the first layer and anything
        // after the second, which keeps count within the array.
        if (type == RenderNone || count == 2 || (count == 1 && wiped[0] == type)) continue;
        wiped[count++] = type;
    }
    m_faceModel->setBeClearedRender(wiped[0], wiped[1]);
    m_faceModel->setCanvasPen(kPen, engine::Vec2::ZERO, kCottonPenSize);
}

void P004::paintBrush(const Tool& tool)
{
    const Brush* brush = nullptr;
    for (const Brush& entry : kBrushes) {
        if (tool.mode() == entry.mode) brush = &entry;
    }
    // A mode without a table entry sets neither layer nor pen.
    if (!brush) return;
    // Without a picture the layer and pen are still set below; only the picture step is left out.
    if (KTSprite* picture = m_faceModel->getSpriteCloneByRenderType(brush->type)) {
        picture->setVisible(true);
        const std::string key = brushKey(tool);
        // An empty key, as for "foundation", leaves the picture's own texture in place.
        if (!key.empty())
            picture->loadSpriteTexture(MUtils::newImageFilePath(picture->getSpriteFileName(), key), false, true);
        m_faceModel->setCurSpriteImage(picture);
    }
    m_faceModel->setCurRenderType(brush->type);
    m_faceModel->setCanvasPen(kPen, brush->offset, brush->size);
}

// Prepares the face model for the tool about to be used. The old render data is cleared first,
// because each branch sets only part of it and would otherwise mix with the previous tool's
// settings.
void P004::setSpriteBrush(Tool& tool)
{
    m_faceModel->clearRenderData();
    if (tool.mode() == "clean") {
        cleanBrush(tool);
    } else if (tool.mode() == "powder") {
        // Powder sets only a drawing offset, with no layer, picture or pen.
        m_faceModel->setDrawingOffset(engine::Vec2(-66.0f, 13.0f));
    } else {
        paintBrush(tool);
    }
}

void P004::setSpriteEffect(Tool& tool)
{
    // Forgets the previous tool's sound, so that resetSpriteEffect stops only one started during
    // this use.
    m_toolSound.clear();
    if (tool.particle) tool.particle->resetSystem();
    const std::string& mode = tool.mode();
    KTSprite* node = tool.node;
    if (mode == "foundation") {
        openBox(0, "foundationBox");
    } else if (mode == "powder") {
        openBox(0, "powderBox");
    } else if (mode == "eyebrow") {
        turnTo(node, 30.0f);
        openBox(tool.page, "eyeBrowBox");
        refreshScrollThumb(ThumbEyebrow, node);
    } else if (mode == "eyeliner") {
        turnTo(node, 20.0f);
        refreshScrollThumb(ThumbEyeLiner, node);
    } else if (mode == "eyeshadow") {
        turnTo(node, 20.0f);
        openBox(tool.page, "eyeShadowBox");
        refreshScrollThumb(ThumbEyeShadow, node);
    } else if (mode == "mascara" || mode == "blusherMatte" || mode == "blusherBlink") {
        turnTo(node, mode == "mascara" ? -90.0f : 20.0f);
        if (mode == "mascara") refreshScrollThumb(ThumbMascara, node);
        // Counted from the saved z order and not the current one, so repeated picks don't pile up:
        // a box saved at 5 goes to 1005 each time.
        if (tool.box) tool.box->setLocalZOrder(tool.box->getSavedZOrder() + kZLifted);
    } else if (mode == "lipMatte" || mode == "lipBlink") {
        turnTo(node, -60.0f);
    } else if (mode == "paste") {
        turnTo(node, 30.0f);
        openBox(8, "eyeBrowBox");
        refreshScrollThumb(ThumbPaste, node);
    }
}

// Ends the sound, the particles and the raised box of a tool being put back. The turn, the opened
// boxes and the list from setSpriteEffect are not undone here.
void P004::resetSpriteEffect(Tool& tool)
{
    if (!m_toolSound.empty()) Common::sound().stop(m_toolSound);
    if (tool.particle) tool.particle->stopSystem();
    const std::string& mode = tool.mode();
    if ((mode == "mascara" || mode == "blusherMatte" || mode == "blusherBlink") && tool.box) {
        KTSprite* box = tool.box;
        // The box stays raised for 0.3 s, the time of the tool's flight back, so its z order
        // doesn't drop while the tool is still on its way. The delay runs on the box itself, so
        // the callback's pointer belongs to the node that runs it.
        box->runAction(engine::Sequence::create(
            {engine::DelayTime::create(kBackSec),
             engine::CallFunc::create([box] { box->setLocalZOrder(box->getSavedZOrder()); })}));
    }
}

// Starts the tool's sound when its world rectangle comes near the face centre. A mode without a
// key, such as "eyebrow", stays silent.
void P004::playSpriteSound(Tool& tool)
{
    const engine::Rect face = m_faceModel->getFaceRect();
    const engine::Vec2 centre(face.getMidX(), face.getMidY());
    const engine::Rect rect = tool.node->getContentRectInWorld();
    // This early exit can't lose a lip sound: the lip circle reaches at most 130 + 15 = 145 from
    // the face centre, inside the 150 tested here.
    if (!meets(rect, centre, kSoundRadius)) return;
    const std::string& mode = tool.mode();
    const char* key = nullptr;
    // The cotton's key has no group in the sound table: it plays nothing.
    if (mode == "clean") key = "Makeup:makeup_01";
    else if (mode == "foundation" || mode == "blusherMatte" || mode == "blusherBlink") key = "Makeup:makeup_02";
    else if (mode == "powder") key = "Makeup:makeup_03";
    else if (mode == "eyeliner") key = "Makeup:makeup_05";
    else if (mode == "eyeshadow") key = "Makeup:makeup_06";
    else if (mode == "mascara") key = "Makeup:makeup_07";
    else if (mode == "paste") key = "Makeup:makeup_09";
    else if ((mode == "lipMatte" || mode == "lipBlink") &&
             meets(rect, engine::Vec2(centre.x, centre.y - kLipBelowCentre), kLipRadius))
        key = "Makeup:makeup_09";
    // A key that is already playing isn't started again, so repeated calls don't stack the sound.
    // m_toolSound then keeps its value, and only a sound started here is noted for
    // resetSpriteEffect to stop.
    if (!key || Common::sound().isPlaying(key)) return;
    Common::sound().play(key);
    m_toolSound = key;
}
