#pragma once

#include <string>

namespace skeleton {

// How a bone takes its parent's world transform.
enum class TransformMode {
    Normal,                 // rotation, scale, shear and reflection
    OnlyTranslation,        // position only
    NoRotationOrReflection, // position and scale
    NoScale,                // position and rotation (reflection kept)
    NoScaleOrReflection,    // position and rotation, no reflection
};

// The setup pose of one bone. Bones are listed parents first; `parentIndex` is -1 for a root.
struct BoneData {
    int index = 0;
    std::string name;
    int parentIndex = -1;
    float length = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f; // degrees, counter-clockwise
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float shearX = 0.0f; // degrees
    float shearY = 0.0f;
    TransformMode transformMode = TransformMode::Normal;
};

} // namespace skeleton
