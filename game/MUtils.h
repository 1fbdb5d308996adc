#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Action;
class FiniteTimeAction;
class Node;
class ParticleSystem;
} // namespace engine

// The game's own small tools that the story, face-care, dress-up, magic-room and show pages
// share: picture variant names, circling a node, positions across node spaces, a particle
// effect at a node's place, and curve paths read into movements.
//
// Stateless: a circling node keeps its angle in its user tag and its centre in its saved
// position; a particle effect belongs to the node tree it is put into. Main thread only.
class MUtils {
public:
    // The for-ever action of a circling node carries this tag.
    static constexpr int kCircleActionTag = 1000;
    // A particle holder put into a parent that is not its target's parent draws at this z.
    static constexpr int kParticleForeignZOrder = 1000;

    using MovementList = std::vector<engine::FiniteTimeAction*>;

    // ---- picture names ----
    // `key` replaces as many characters as it has just before the extension, which is kept
    // when it is ".jpg" and becomes ".png" otherwise (any other extension counts as four
    // characters): "spa/conditioner01.png", "02" gives "spa/conditioner02.png". A path too
    // short for the key and extension comes back unchanged.
    [[nodiscard]] static std::string newImageFilePath(const std::string& path,
                                                      const std::string& key);

    // ---- circling ----
    // centre + radius (cos angle, sin angle); angle in radians, anticlockwise from +x.
    [[nodiscard]] static engine::Vec2 circleTo(const engine::Vec2& centre, float radius,
                                               float angle);
    // Framework nodes only (others and null: nothing). The centre is the node's position plus
    // `centreOffset`, kept as its saved position; the angle starts at 0 in its user tag. The
    // node jumps onto the circle at once, then every `stepSec` the angle grows by
    // `radiansPerSec` x `stepSec` and the node jumps to its new place on the circle, for ever
    // (action tag kCircleActionTag).
    static void runActionCircle(engine::Node* node, float stepSec, float radius,
                                float radiansPerSec, const engine::Vec2& centreOffset);
    // Stops the circling; the node stays where it is.
    static void stopActionCircle(engine::Node* node);

    // ---- positions across spaces ----
    // (0, 0) for null; the node's own position when it has no parent.
    [[nodiscard]] static engine::Vec2 getWorldPosition(engine::Node* node);
    // The node's world position in `target`'s space, or in its own parent's when `target` is
    // null. (0, 0) for a null node; its own position when it has neither parent nor target.
    [[nodiscard]] static engine::Vec2 getNodePosition(engine::Node* node, engine::Node* target);
    // `point` of `source`'s space in `target`'s space. A null source takes the point as a
    // world point; a null target gives the world point.
    [[nodiscard]] static engine::Vec2 getPositionFromTo(const engine::Vec2& point,
                                                        engine::Node* target, engine::Node* source);
    // The least move that brings `box` inside `area` (a box wider or higher than the area
    // ends with its left or bottom edge on the area's).
    [[nodiscard]] static engine::Vec2 shiftInto(const engine::Rect& box, const engine::Rect& area);
    // Moves `node` by `shift` in world coordinates (null or parentless: nothing).
    static void moveInWorld(engine::Node* node, const engine::Vec2& shift);

    // ---- particles ----
    // A particle effect from `file` at `offset` inside a new holder layer placed at the
    // target's place in `parent`; the holder goes into `parent` at the target's z when
    // `parent` is the target's parent, else at kParticleForeignZOrder. With `follow` the
    // holder follows the target (with its scale, not its rotation). With `delaySec` above 0
    // the effect is silent until then and starts afresh. Returns the effect (not the holder),
    // owned by the tree; null, adding nothing, for a null parent or target or an unreadable
    // file.
    static engine::ParticleSystem* createParticle(engine::Node* parent, engine::Node* target,
                                                  const std::string& file, bool follow,
                                                  const engine::Vec2& offset, float delaySec);
    // The same with the target's parent as parent; null when the target has none.
    static engine::ParticleSystem* createParticle(engine::Node* target, const std::string& file,
                                                  bool follow, const engine::Vec2& offset,
                                                  float delaySec);

    // ---- curve paths ----
    // One movement list per curve of the file (see bridge/KTCurvePath.h): a placing action,
    // then one Bézier movement per further index, each lasting `timeSec` / (indices of the
    // curve, the first one counted). Empty when the file cannot be read. The actions are
    // autoreleased: run them this frame or retain them.
    [[nodiscard]] static std::vector<MovementList>
    readBezierActionPlist(const std::string& file, float timeSec, bool closed);
    // The curve at `index`, or null when the file had fewer curves.
    [[nodiscard]] static const MovementList* curveAt(const std::vector<MovementList>& curves,
                                                     size_t index);
    // Runs the movements on `node` as one sequence, for ever when asked and the sequence
    // takes time (a path of placing alone runs once). Returns the action run, or null for a
    // null node or an empty list.
    static engine::Action* runCurve(engine::Node* node, const MovementList& movements,
                                    bool forever);
};
