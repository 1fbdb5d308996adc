#pragma once

#include "engine/base/Geometry.h"

namespace engine {
class Node;
} // namespace engine

// The made-up face laid over a character sprite on the dress-up and show pages: the makeup
// page's painted layers (g_makeUpVector, all but the foundation), the bare face, the chosen
// eyes (g_flagEye), both lash lines and the blinking closed eyes, each a child of the target
// at scale 0.2223, placed at its own base position plus `offset` in the target's coordinates.
//
// The painted layers are read into pictures cached under "makeupRenderTexture1" ... "7",
// each replacing the picture cached under its key before. Main thread only.
namespace FaceOverlay {

inline constexpr float kScale = 0.2223f;
inline constexpr const char* kTextureKey = "makeupRenderTexture";
inline constexpr const char* kFaceFile = "01_character/faceModel/girl02.png";
inline constexpr const char* kEyeFile = "04_makeUp/04_eye/02_facial/001.png";
inline constexpr const char* kEyeUpFile = "04_makeUp/06_eyeLiner/04_facial/eyeUp.png";
inline constexpr const char* kEyeDownFile = "04_makeUp/06_eyeLiner/04_facial/eyeDown.png";
inline constexpr const char* kEyeCloseFile = "03_spa/13_eyeClose/001.png";
// The children's names: "makeup1" ... "makeup7", then these.
inline constexpr const char* kFaceName = "face";
inline constexpr const char* kEyeName = "eye";
inline constexpr const char* kEyeUpName = "eyeUp";
inline constexpr const char* kEyeDownName = "eyeDown";
inline constexpr const char* kEyeCloseName = "eyeClose";
// Closed eyes: hidden, then every 3 s shown for 0.2 s.
inline constexpr float kBlinkWaitSec = 3.0f;
inline constexpr float kBlinkSec = 0.2f;

// Adds the overlay to `target` (nothing for null). Returns the number of children added.
int addTo(engine::Node* target, const engine::Vec2& offset);

} // namespace FaceOverlay
