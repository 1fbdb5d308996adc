// What the spa page's tools do on the face: the brush and erasers a tool paints with, its
// look while dragged, its effect on every move, its sound, and the cucumber slices.
#include "game/P003.h"

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/event/Touch.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/MUtils.h"
#include "game/face/FaceModel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kConditionerBrush = "03_spa/12_brush/conditinerBrush.png";
constexpr const char* kSpongeBrush = "03_spa/12_brush/spongeBrush.png";
constexpr const char* kTowelBrush = "03_spa/12_brush/towelBrush.png";
constexpr const char* kBowlBrush = "03_spa/12_brush/bowlBrush.png";
constexpr const char* kCreamBrush = "03_spa/12_brush/creamBrush.png";
constexpr const char* kTowelTake = "03_spa/04_towel/take.png";
constexpr const char* kTowelMess = "03_spa/04_towel/mess.png";
// The two name parts that tell a slice's menu picture from its taken picture. Swapping one for the
// other in the file name keeps the rest of the path.
constexpr const char* kCukeInMenu = "01_cuke";
constexpr const char* kCukeTaken = "02_cukeTake";
constexpr float kTurnSec = 0.2f;
// Equal to kBackSec, so the delayed look changes happen as the tool arrives back in the menu.
constexpr float kResetDelaySec = 0.3f;
constexpr float kSoundRadius = 150.0f;
constexpr float kCukeReach = 50.0f;
constexpr float kFallSpeed = 800.0f;
// A world height below the bottom edge, so a falling slice leaves the screen before it is removed.
constexpr float kFallTo = -100.0f;
constexpr int kZFalling = 1000;

// Allows one degree of difference and does not wrap: 359 and 0 are not near. A brush turning
// between -45 and -145 matches neither end, which dealMaskBrush relies on.
bool nearAngle(float a, float b)
{
    return std::fabs(a - b) < 1.0f;
}

// A circle and a rectangle meet.
bool meets(const engine::Rect& rect, const engine::Vec2& centre, float radius)
{
    // Clamping the centre into the rectangle gives its nearest point. For a rectangle from 0 to
    // 100 on both axes and a centre at (250, 50) that is (100, 50), 150 away, so a radius of 150
    // just meets it. A centre inside has distance 0.
    const float x = std::clamp(centre.x, rect.getMinX(), rect.getMaxX());
    const float y = std::clamp(centre.y, rect.getMinY(), rect.getMaxY());
    return std::hypot(centre.x - x, centre.y - y) <= radius;
}

engine::Vec2 rectCentre(const engine::Rect& rect)
{
    return engine::Vec2(rect.getMidX(), rect.getMidY());
}

// The wait is an action of the node itself, so stopAllActions on that node cancels the step too.
// Whatever the step captures by pointer must live until it runs.
void afterDelay(engine::Node* node, float seconds, const std::function<void()>& step)
{
    node->runAction(engine::Sequence::create(
        {engine::DelayTime::create(seconds), engine::CallFunc::create(step)}));
}

} // namespace

// ---------------------------------------------------------------------------------------------
void P003::setSpriteBrush(Tool& tool)
{
    // Tells the face what the picked tool paints and what it wipes off. The old settings are
    // cleared first, so a mode without a branch here leaves no brush of the previous tool behind.
    FaceModel* face = m_faceModel;
    face->clearRenderData();
    const std::string& mode = tool.mode;
    const std::string& sub = tool.subMode;
    const engine::Vec2 none = engine::Vec2::ZERO;
    if (mode == "kettle" && sub == "conditioner") {
        face->setCurRenderType(RenderConditioner);
        face->setCanvasPen(kConditionerBrush, none, 0.2f);
    } else if (mode == "sponge" || mode == "neat") {
        // Sponge and towel erase instead of painting. With sub-mode "mask" they take off the mask
        // and the soot; otherwise the soot alone.
        const bool mask = sub == "mask";
        face->setBeClearedRender(mask ? RenderFaceMask : RenderSoot,
                                 mask ? RenderSoot : RenderNone);
        face->setCanvasPen(mode == "sponge" ? kSpongeBrush : kTowelBrush, none, 1.0f);
    } else if (mode == "maskbrush") {
        engine::Node* empty = tool.node->getChildByName("empty");
        // A brush still showing "empty" carries no paste, so it gets no pen. The cleared colour
        // key is what lets dealMaskBrush load it at the bowl.
        if (empty && empty->isVisible()) {
            m_maskColorKey.clear();
            return;
        }
        // The clone takes the picture belonging to the brush's sub-mode, so the paint has the
        // colour of that bowl.
        if (KTSprite* mask = face->getSpriteCloneByRenderType(RenderFaceMask)) {
            mask->loadSpriteTexture(MUtils::newImageFilePath(mask->getSpriteFileName(), sub), false,
                                    true);
            face->setCurSpriteImage(mask);
        }
        face->setCurRenderType(RenderFaceMask);
        m_maskColorKey = sub;
        face->setCanvasPen(kBowlBrush, none, 1.0f);
    } else if (mode == "pouchbrush") {
        face->setBeClearedRender(RenderEyePouch, RenderNone);
        face->setCanvasPen(kCreamBrush, none, 1.0f);
    } else if (mode == "creambrush") {
        // This brush does both jobs in one stroke: it wipes soot and paints the cream layer.
        face->setBeClearedRender(RenderSoot, RenderNone);
        if (KTSprite* cream = face->getSpriteCloneByRenderType(RenderFacial)) {
            cream->loadSpriteTexture(MUtils::newImageFilePath(cream->getSpriteFileName(), sub),
                                     false, true);
            face->setCurSpriteImage(cream);
        }
        face->setCurRenderType(RenderFacial);
        face->setCanvasPen(kCreamBrush, none, 1.0f);
    }
}

// Gives a tool its look and sound for the time it is dragged; resetSpriteEffect undoes this on
// release. A new mode that changes something here usually needs its counterpart there.
void P003::setSpriteEffect(Tool& tool)
{
    // A drag starts as not effective; dealSpriteEvent switches this on when the tool first meets
    // the face.
    m_faceModel->setEffectiveDrawing(false, 0.0f);
    if (tool.particle) tool.particle->resetSystem();
    KTSprite* node = tool.node;
    const std::string& mode = tool.mode;
    KTLayerJson* layout = getPageLayout(tool.page);
    if (mode == "kettle") {
        Common::sound().play("Spa:spa_001");
        node->runAction(engine::RotateTo::create(kTurnSec, -45.0f));
        m_faceModel->setHairStatus(1);
        if (tool.subMode == "conditioner") m_faceModel->setHairFadeEnable(true);
    } else if (mode == "soap") {
        setSuffix(node, "03");
    } else if (mode == "sponge") {
        setSuffix(node, "02");
    } else if (mode == "neat") {
        node->loadSpriteTexture(kTowelTake, false, true);
    } else if (mode == "steamer" && layout) {
        Common::sound().play("Spa:spa_012");
        // The steamer's loose parts are lifted along with it, including the petals of the chosen
        // flower if there is one.
        std::vector<std::string> lifted = {"water", "steamer_02"};
        if (!m_flowerKey.empty()) lifted.push_back(flowerLayerName(m_flowerKey));
        for (const std::string& name : lifted) {
            engine::Node* part = layout->getSubNode(name);
            // Counts from the saved z order, not the current one, so picking the steamer again
            // before it was lowered does not add kZLifted twice. Parts keep their order among
            // themselves.
            if (KTBase* base = convertToKTBase(part))
                part->setLocalZOrder(base->getSavedZOrder() + kZLifted);
        }
    } else if (mode == "maskbrush") {
        node->runAction(engine::RotateTo::create(kTurnSec, -45.0f));
        engine::Node* empty = node->getChildByName("empty");
        // The marker has to stay above the brush, whose own z order may have been raised for the
        // drag.
        if (empty && empty->isVisible()) empty->setLocalZOrder(node->getLocalZOrder() + 1);
    } else if (mode == "cuke") {
        std::string file = node->getSpriteFileName();
        // The texture is reloaded just when the name part was found and replaced, so a slice
        // already showing the taken picture is left alone.
        if (KTUtils::replace(file, kCukeInMenu, kCukeTaken))
            node->loadSpriteTexture(file, false, true);
        // Forgets the result of the previous drag; checkCukeInFace sets it when this slice lands
        // on an eye.
        m_cukePlaced = false;
    } else if (mode == "tweezers") {
        node->runAction(engine::RotateTo::create(kTurnSec, -120.0f));
        // The dragged sprite is hidden and the open pair stands in for it. The hidden sprite still
        // counts as the tool, so hit tests and actions go on using it.
        node->setVisible(false);
        if (m_tweezersOpen) {
            m_tweezersOpen->setVisible(true);
            m_tweezersOpen->setLocalZOrder(node->getLocalZOrder() + 1);
        }
        if (m_tweezersClose) {
            m_tweezersClose->setVisible(false);
            m_tweezersClose->setLocalZOrder(node->getLocalZOrder() + 1);
        }
    } else if (mode == "pouchbrush") {
        node->runAction(engine::RotateTo::create(kTurnSec, 30.0f));
    } else if (mode == "creambrush") {
        node->runAction(engine::RotateTo::create(kTurnSec, 75.0f));
    }
}

// Undoes setSpriteEffect on release. Sounds and particles stop at once, while most changes of look
// wait 0.3 seconds so that they do not show during the flight home.
void P003::resetSpriteEffect(Tool& tool)
{
    if (tool.particle) tool.particle->stopSystem();
    m_faceModel->setEffectiveDrawing(false, kResetDelaySec);
    KTSprite* node = tool.node;
    const std::string& mode = tool.mode;
    KTLayerJson* layout = getPageLayout(tool.page);
    if (mode == "kettle") {
        Common::sound().stop("Spa:spa_001");
        if (tool.subMode == "conditioner") m_faceModel->setHairFadeEnable(false);
    } else if (mode == "soap") {
        // The suffix is chosen when the delay ends, not at the moment of release.
        afterDelay(node, kResetDelaySec, [this, node] {
            setSuffix(node, m_faceModel->isEffectiveDrawing() ? "02" : "01");
        });
    } else if (mode == "sponge") {
        afterDelay(node, kResetDelaySec, [this, node] { setSuffix(node, "01"); });
    } else if (mode == "neat") {
        afterDelay(node, kResetDelaySec,
                   [node] { node->loadSpriteTexture(kTowelMess, false, true); });
    } else if (mode == "steamer" && layout) {
        Common::sound().stop("Spa:spa_012");
        std::vector<std::string> lifted = {"water", "steamer_02"};
        // The list is built now and copied into the step, so the same layers are lowered that
        // belong to the flower chosen at release, even if the key changes during the delay.
        if (!m_flowerKey.empty()) lifted.push_back(flowerLayerName(m_flowerKey));
        afterDelay(node, kResetDelaySec, [layout, lifted] {
            for (const std::string& name : lifted) {
                engine::Node* part = layout->getSubNode(name);
                if (KTBase* base = convertToKTBase(part)) base->restoreSavedZOrder();
            }
        });
    } else if (mode == "maskbrush") {
        afterDelay(node, kResetDelaySec, [node] {
            KTBase* base = convertToKTBase(node);
            // Puts the marker back just above the brush's resting z order.
            if (engine::Node* empty = node->getChildByName("empty"); empty && base)
                empty->setLocalZOrder(base->getSavedZOrder() + 1);
        });
    } else if (mode == "cuke") {
        // Ends running actions first, so that none of them moves or scales the slice afterwards.
        node->stopAllActions();
        node->setVisible(false);
        // A placed slice stays hidden in the menu, since it now lies on the eye. One that missed
        // goes on to dropCukeTool, which shows it again.
        if (m_cukePlaced) {
            m_cukePlaced = false;
            return;
        }
        dropCukeTool(tool);
    } else if (mode == "tweezers") {
        // Swaps the resting sprite back in for the open and closed pair.
        afterDelay(node, kResetDelaySec, [this, node] {
            node->setVisible(true);
            if (m_tweezersOpen) m_tweezersOpen->setVisible(false);
            if (m_tweezersClose) m_tweezersClose->setVisible(false);
        });
    }
}

// ---------------------------------------------------------------------------------------------
bool P003::isOnFace(Tool& tool) const
{
    // Compares whole rectangles, so a tool counts as on the face as soon as its edge overlaps,
    // even if its draw point is still outside.
    return tool.node->getContentRectInWorld().intersectsRect(m_faceModel->getFaceRect());
}

void P003::dealSpriteEvent(Tool& tool, engine::Touch* touch)
{
    // Runs the tool's effect for one move of the drag. Drawing is switched on at the first contact
    // and nothing here switches it off, so a tool that leaves the face stays effective until
    // release.
    const bool onFace = isOnFace(tool);
    if (onFace && !m_faceModel->isEffectiveDrawing()) m_faceModel->setEffectiveDrawing(true, 0.0f);
    const std::string& mode = tool.mode;
    const std::string& sub = tool.subMode;
    if (mode == "kettle") {
        // The hair calls are made without the face test, so rinsing and conditioning also work
        // while the kettle is beside the face rectangle.
        if (sub == "shampoo") m_faceModel->removeHairBubble(touch);
        if (sub == "conditioner") m_faceModel->hairChange(touch);
    } else if (mode == "kelp") {
        KTSprite* hair = m_faceModel->getHair3();
        if (hair &&
            tool.node->getContentRectInWorld().containsPoint(MUtils::getWorldPosition(hair))) {
            // Reaching the hair's position completes the combing in one go: status 3, and the comb
            // disappears.
            Common::sound().play("Spa:spa_014");
            m_faceModel->setHairStatus(3);
            showComb(false);
            if (touch) {
                // The comb is gone, so the drag is ended by hand in both the tool and the scroll
                // layer. Otherwise they would go on handling a finger that holds nothing.
                tool.node->endThisTouch(touch);
                if (m_scrollLayer) m_scrollLayer->endThisTouch(touch);
            }
        }
    } else if (mode == "soap") {
        if (onFace) m_faceModel->addBubble(touch);
    } else if (mode == "sponge") {
        if (onFace) dealSponge(tool, touch);
    } else if (mode == "neat") {
        if (!onFace) return;
        m_faceModel->removeWater(touch);
        if (sub == "soap") m_faceModel->removeBubble(touch);
        if (sub == "mask") m_faceModel->removeCuke(touch);
    } else if (mode == "steamer") {
        // Steam comes from the centre of the tool, shifted by the face's drawing offset. That
        // point has to lie on the face; an overlapping edge is not enough.
        const engine::Vec2 centre =
            rectCentre(tool.node->getContentRectInWorld()) + m_faceModel->getDrawingOffset();
        if (m_faceModel->getFaceRect().containsPoint(centre)) {
            m_steamerUsed = true;
            m_faceModel->addWaterRandom(2);
        }
    } else if (mode == "maskbrush") {
        dealMaskBrush(tool);
    } else if (mode == "cuke") {
        if (onFace) {
            checkCukeInFace(tool, 1);
            // The second eye is tried just when the first did not take the slice, so one move
            // cannot cover both eyes.
            if (!m_cukePlaced) checkCukeInFace(tool, 2);
        }
    } else if (mode == "tweezers") {
        if (!onFace) return;
        bool removed = false;
        // The flag reports whether this move really pulled something out; without it there is no
        // sound and no pinch.
        m_faceModel->removeEyebrow(touch, &removed);
        if (!removed) return;
        Common::sound().play("Spa:spa_008");
        KTSprite* open = m_tweezersOpen;
        KTSprite* closed = m_tweezersClose;
        auto show = [open, closed](bool shut) {
            return engine::CallFunc::create([open, closed, shut] {
                if (open) open->setVisible(!shut);
                if (closed) closed->setVisible(shut);
            });
        };
        // Shows closed, open, closed, open, 0.15 seconds each, so one pinch lasts 0.6 seconds and
        // ends open, as it began.
        tool.node->runAction(engine::Sequence::create(
            {show(true), engine::DelayTime::create(0.15f), show(false),
             engine::DelayTime::create(0.15f), show(true), engine::DelayTime::create(0.15f),
             show(false), engine::DelayTime::create(0.15f)}));
    }
}

// Wets the face, then removes foam or, for the mask sponge, slices. The mask sponge also sets off
// a small bob when it covers the middle of the basin.
void P003::dealSponge(Tool& tool, engine::Touch* touch)
{
    m_faceModel->addWater(touch, 2.0f);
    if (tool.subMode == "soap") m_faceModel->removeBubble(touch);
    if (tool.subMode != "mask") return;
    m_faceModel->removeCuke(touch);
    // The user string "work" serves as a lock: moves come many times a second, and without it each
    // would start another bob.
    if (!m_basin || m_basin->getUserString() == "work") return;
    if (!tool.node->getContentRectInWorld().containsPoint(
            rectCentre(m_basin->getContentRectInWorld())))
        return;
    m_basin->setUserString("work");
    KTSprite* basin = m_basin;
    if (m_maskSponge) {
        // Up 20 and down 20 leaves the sponge where it was. The lock opens after 0.6 seconds, when
        // the last step sets "none".
        m_maskSponge->runAction(engine::Sequence::create(
            {engine::MoveBy::create(0.3f, engine::Vec2(0.0f, 20.0f)),
             engine::MoveBy::create(0.3f, engine::Vec2(0.0f, -20.0f)),
             engine::CallFunc::create([basin] { basin->setUserString("none"); })}));
    } else {
        // With no sponge to animate, no action would ever open the lock, so it is opened here.
        basin->setUserString("none");
    }
}

// Tips the brush when it is over the paste of its own bowl and straightens it when it leaves. The
// first tip with an empty brush also loads it, so painting can start without lifting the finger.
void P003::dealMaskBrush(Tool& tool)
{
    KTSprite* brush = tool.node;
    KTSprite* bowl = getPageSprite(
        tool.page, "bowl" + KTUtils::createFileName("", std::atoi(tool.subMode.c_str()), 2, ""));
    if (!bowl) return;
    // The test square is 20 wide and lies 50 to 70 below the draw point. For a draw point at (300,
    // 400) it spans 290 to 310 and 330 to 350.
    const engine::Vec2 tip = drawPointWorld(tool) - engine::Vec2(10.0f, 70.0f);
    const engine::Rect square(tip.x, tip.y, 20.0f, 20.0f);
    // The paste is 100 by 30, centred on the bowl and starting 25 above its position. A bowl at
    // (300, 300) gives 250 to 350 and 325 to 355, which the square of the example above meets.
    const engine::Vec2 bowlAt = MUtils::getWorldPosition(bowl) + engine::Vec2(-50.0f, 25.0f);
    const engine::Rect paste(bowlAt.x, bowlAt.y, 100.0f, 30.0f);
    if (!square.intersectsRect(paste)) {
        // Turns back from the dipped angle; a brush already at -45 or still turning is left alone.
        if (nearAngle(brush->getRotation(), -145.0f))
            brush->runAction(engine::RotateTo::create(0.1f, -45.0f));
        return;
    }
    // The brush must have finished turning to -45 before it can dip, so moves during the 0.1
    // second turn do not pile up further turns.
    if (!nearAngle(brush->getRotation(), -45.0f)) return;
    brush->runAction(engine::RotateTo::create(0.1f, -145.0f));
    if (!m_maskColorKey.empty()) return;
    // Set at once rather than in the delayed step, so that a second dip in the meantime does not
    // load the brush again.
    m_maskColorKey = tool.subMode;
    // Points at the tool's record, which must stay where it is until the step has run; m_tools may
    // not grow or shrink in that time.
    Tool* dipped = &tool;
    afterDelay(brush, 0.1f, [this, brush, dipped] {
        // The order matters. "empty" has to be hidden first, or setSpriteBrush would return
        // without a pen and clear the colour key. The old stroke ends before the brush changes,
        // and a new one starts from the held touch.
        if (engine::Node* empty = brush->getChildByName("empty")) empty->setVisible(false);
        m_faceModel->doCanvasTouchEnded(nullptr);
        setSpriteBrush(*dipped);
        m_faceModel->doCanvasTouchBegan(m_heldTouch);
    });
}

// Plays the tool's rubbing sound while it is near the middle of the face. Since this is asked
// during a drag, a sound still playing is not started again.
void P003::playSpriteSound(Tool& tool)
{
    const std::string& mode = tool.mode;
    const bool always = mode == "shampoo" || mode == "conditioner" || mode == "kettle";
    const engine::Rect face = m_faceModel->getFaceRect();
    // Near means that the tool's rectangle comes within 150 of the centre of the face.
    if (!always && !meets(tool.node->getContentRectInWorld(), rectCentre(face), kSoundRadius))
        return;
    const char* key = nullptr;
    if (mode == "soap")
        key = "Spa:spa_002";
    else if (mode == "sponge" || mode == "neat" || mode == "pouchbrush")
        key = "Spa:spa_004";
    else if (mode == "maskbrush")
        key = "Spa:spa_006";
    else if (mode == "creambrush")
        key = "Spa:spa_010";
    if (key && !Common::sound().isPlaying(key)) Common::sound().play(key);
}

// ---------------------------------------------------------------------------------------------
void P003::checkCukeInFace(Tool& tool, int eye)
{
    // Eye 1 is the first slice; other values mean the second.
    KTSprite* slice = eye == 1 ? m_faceModel->getCuke1() : m_faceModel->getCuke2();
    if (!slice) return;
    const engine::Vec2 centre = rectCentre(tool.node->getContentRectInWorld());
    // Measured from the centre of the dragged slice: at 49.9 it snaps onto the eye, at exactly 50
    // it does not.
    if (centre.distance(MUtils::getWorldPosition(slice)) >= kCukeReach) return;
    tool.node->setScale(0.0f);
    tool.node->setVisible(false);
    // A slice already on this eye has to fall first, while its picture and its menu item are still
    // recorded. The lines below overwrite both.
    if (slice->isVisible()) cukeFalling(eye);
    slice->loadSpriteTexture(tool.node->getSpriteFileName(), false, true);
    slice->setVisible(true);
    Common::sound().play("Spa:spa_013");
    m_cukePlaced = true;
    if (eye == 1) {
        // Remembers which menu item this slice came from, so that cukeFalling can hand that item
        // back later.
        m_faceModel->setCuke1Object(tool.node);
    } else {
        m_faceModel->setCuke2Object(tool.node);
    }
}

// Pairs the slice on the eye with the menu item it came from and leaves the rest to the face
// model.
void P003::cukeFalling(int eye)
{
    KTSprite* slice = eye == 1 ? m_faceModel->getCuke1() : m_faceModel->getCuke2();
    KTSprite* object = eye == 1 ? m_faceModel->getCuke1Object() : m_faceModel->getCuke2Object();
    m_faceModel->restoreCukeObject(slice, object, true);
}

// A slice dropped beside the eyes falls off the screen, and its menu item comes back.
void P003::dropCukeTool(Tool& tool)
{
    KTSprite* node = tool.node;
    engine::Node* parent = getParent() ? getParent() : this;
    // A copy does the falling, so the real item can return to the menu at the same time. If no
    // copy is made, the item still comes back.
    if (auto* falling = dynamic_cast<KTSprite*>(node->clone(false, false))) {
        // The caller has just hidden the item, so the copy is shown explicitly.
        falling->setVisible(true);
        // Taken from the item's world position before it is sent home below; afterwards the drop
        // point would be lost.
        falling->setPosition(parent->convertToNodeSpace(node->getPositionWorld()));
        falling->setRotation(node->getRotation());
        parent->addChild(falling, kZFalling);
        const float floorY = parent->convertToNodeSpace(engine::Vec2(0.0f, kFallTo)).y;
        // Time follows from distance, so slices fall at the same speed from any height: 800 units
        // down take 1 second, 400 take half a second.
        const float seconds = std::fabs(falling->getPositionY() - floorY) / kFallSpeed;
        falling->runAction(engine::Sequence::create(
            {engine::MoveTo::create(seconds, engine::Vec2(falling->getPositionX(), floorY)),
             engine::RemoveSelf::create()}));
    }
    std::string file = node->getSpriteFileName();
    if (KTUtils::replace(file, kCukeTaken, kCukeInMenu)) node->loadSpriteTexture(file, false, true);
    node->setVisible(true);
    // The zero times make the item jump home unseen. It starts there at scale 0 and grows to its
    // saved size in 0.3 seconds, so no flight back is visible.
    node->restoreSavedPosition(0.0f);
    node->restoreSavedRotation(0.0f);
    node->restoreSavedZOrder();
    node->setScale(0.0f);
    node->runAction(
        engine::ScaleTo::create(kBackSec, node->getSavedScaleX(), node->getSavedScaleY()));
}
