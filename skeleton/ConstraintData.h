#pragma once

#include <string>
#include <vector>

namespace skeleton {

// The kinds of constraint, in the order a file without "order" values applies them.
enum class ConstraintKind { Ik, Transform, Path };

// What every constraint has: a name, its place in the update order (lower first) and the
// bones it moves (indices, in the file's order).
struct ConstraintDataBase {
    int index = 0; // among the constraints of its kind
    std::string name;
    int order = 0;
    std::vector<int> boneIndices;
};

// Turns one bone, or a parent and child, so the (child's) bone points at or reaches the
// target bone. `bendDirection` is +1 or -1: the way the child turns from the parent.
struct IkConstraintData : ConstraintDataBase {
    int targetIndex = 0;
    float mix = 1.0f;
    int bendDirection = 1;
    bool compress = false; // one bone: shorten it when the target is nearer than its length
    bool stretch = false;  // lengthen the bone (or the parent) when the target is out of reach
    bool uniform = false;  // one bone: scale both axes when compressing or stretching
};

// Moves the bones towards the target bone's rotation, position, scale and shear (each plus
// an offset) by the four mixes; in world space or in local values, absolutely or added to
// the bones' own ("relative").
struct TransformConstraintData : ConstraintDataBase {
    int targetIndex = 0;
    float rotateMix = 1.0f;
    float translateMix = 1.0f;
    float scaleMix = 1.0f;
    float shearMix = 1.0f;
    float offsetRotation = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float offsetScaleX = 0.0f;
    float offsetScaleY = 0.0f;
    float offsetShearY = 0.0f;
    bool local = false;
    bool relative = false;
};

enum class PositionMode { Fixed, Percent };
enum class SpacingMode { Length, Fixed, Percent };
enum class RotateMode { Tangent, Chain, ChainScale };

// Places the bones one after another along the path attachment shown in the target slot:
// the first at `position` (a distance, or a fraction of the path for Percent), each next one
// `spacing` further (added to the bone's length for Length, a fraction of the path for
// Percent). Tangent turns each bone along the path; Chain turns it towards the next one;
// ChainScale also stretches it to reach there.
struct PathConstraintData : ConstraintDataBase {
    int targetSlotIndex = 0;
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0.0f;
    float position = 0.0f;
    float spacing = 0.0f;
    float rotateMix = 1.0f;
    float translateMix = 1.0f;
};

} // namespace skeleton
