// Picture variant names, circling and positions across node spaces.
#include "game/MUtils.h"

#include <cmath>

#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "bridge/KTUtils.h"
#include "framework/touch/KTBase.h"

namespace {

constexpr const char* kJpgExtension = ".jpg";
constexpr const char* kPngExtension = ".png";
// Any extension but ".jpg" is cut as though it were this long.
constexpr size_t kExtensionLength = 4;

} // namespace

// ---------------------------------------------------------------------------------------
std::string MUtils::newImageFilePath(const std::string& path, const std::string& key)
{
    const char* extension = KTUtils::endWith(path, kJpgExtension) ? kJpgExtension : kPngExtension;
    // Nothing to replace in a path shorter than the key and the extension.
    if (path.size() < key.size() + kExtensionLength) {
        engine::logDebug("MUtils::newImageFilePath", "path too short for key " + key + ": " + path);
        return path;
    }
    // "hair/07.jpg" with key "12" loses its last 2 + 4 characters, leaving "hair/", and becomes
    // "hair/12.jpg". The sizes are unsigned, so without the length test above a short path would
    // make the subtraction wrap round. A path of exactly that length passes: "01.png" with "02"
    // gives "02.png".
    return path.substr(0, path.size() - key.size() - kExtensionLength) + key + extension;
}

// ---------------------------------------------------------------------------------------
engine::Vec2 MUtils::circleTo(const engine::Vec2& centre, float radius, float angle)
{
    return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

void MUtils::runActionCircle(engine::Node* node, float stepSec, float radius, float radiansPerSec,
                             const engine::Vec2& centreOffset)
{
    // The centre and angle are stored in KTBase members, so a node without that base can't circle.
    KTBase* base = convertToKTBase(node);
    if (!base) return;

    // The node carries the whole state: the centre as saved position, the angle as user tag.
    base->setSavedPosition(node->getPosition() + centreOffset);
    base->setUserTag(0.0f);
    node->setPosition(circleTo(base->getSavedPosition(), radius, 0.0f));

    // A fixed angle for each step: 2 radians a second with steps of 0.05 s gives 0.1 radian.
    const float stepAngle = radiansPerSec * stepSec;
    auto* step = engine::Sequence::create({
        engine::DelayTime::create(stepSec),
        engine::CallFuncN::create([radius, stepAngle](engine::Node* target) {
            // The node is taken from the running action and converted again, so the lambda holds
            // no pointer to it.
            KTBase* circling = convertToKTBase(target);
            if (!circling) return;
            const float angle = circling->getUserTag() + stepAngle;
            circling->setUserTag(angle);
            // The place is worked out from the centre each time, not from the last place, so
            // rounding doesn't make the circle drift. A saved position changed meanwhile moves the
            // circle at the next step.
            target->setPosition(circleTo(circling->getSavedPosition(), radius, angle));
        }),
    });
    auto* circling = engine::RepeatForever::create(step);
    if (!circling) return;
    // stopActionCircle finds the action by this tag alone.
    circling->setTag(kCircleActionTag);
    node->runAction(circling);
}

void MUtils::stopActionCircle(engine::Node* node)
{
    if (!node) return;
    // The saved position and user tag keep their last values; the next runActionCircle sets both
    // again.
    node->stopActionByTag(kCircleActionTag);
}

// ---------------------------------------------------------------------------------------
engine::Vec2 MUtils::getWorldPosition(engine::Node* node)
{
    if (!node) return engine::Vec2::ZERO;
    // A node out of the tree stands where its own position says.
    engine::Node* parent = node->getParent();
    // A node's position is given in its parent's space, so the parent does the conversion, not the
    // node.
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

engine::Vec2 MUtils::getNodePosition(engine::Node* node, engine::Node* target)
{
    if (!node) return engine::Vec2::ZERO;
    if (!target) target = node->getParent();
    if (!target) return node->getPosition();
    // Going through world space lets the two nodes sit in unrelated branches of the tree.
    return target->convertToNodeSpace(getWorldPosition(node));
}

engine::Vec2 MUtils::getPositionFromTo(const engine::Vec2& point, engine::Node* target,
                                       engine::Node* source)
{
    const engine::Vec2 world = source ? source->convertToWorldSpace(point) : point;
    return target ? target->convertToNodeSpace(world) : world;
}

engine::Vec2 MUtils::shiftInto(const engine::Rect& box, const engine::Rect& area)
{
    engine::Vec2 shift;
    if (box.getMaxX() > area.getMaxX()) shift.x = area.getMaxX() - box.getMaxX();
    // Tested with the first shift already applied, so the left edge wins when both can't fit. In
    // an area from 0 to 100, a box from 90 to 120 gets -20 and passes this test; a box from 10 to
    // 150 first gets -50, which would put its left edge at -40, and so ends with -10.
    if (box.getMinX() + shift.x < area.getMinX()) shift.x = area.getMinX() - box.getMinX();
    if (box.getMaxY() > area.getMaxY()) shift.y = area.getMaxY() - box.getMaxY();
    if (box.getMinY() + shift.y < area.getMinY()) shift.y = area.getMinY() - box.getMinY();
    return shift;
}

void MUtils::moveInWorld(engine::Node* node, const engine::Vec2& shift)
{
    engine::Node* parent = node ? node->getParent() : nullptr;
    if (!parent || shift == engine::Vec2::ZERO) return;
    // The shift is added in world space and the sum converted back, so the parent's scale and
    // rotation don't alter the distance seen. Under a parent scaled by 2, a shift of 10 changes
    // the node's own position by 5.
    const engine::Vec2 world = parent->convertToWorldSpace(node->getPosition()) + shift;
    node->setPosition(parent->convertToNodeSpace(world));
}
