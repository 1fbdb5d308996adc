#pragma once

namespace engine {
class Scene;
}

// A small scene that shows what the engine draws: a gradient background, sprites placed
// with anchors, scale and rotation, a label, a sprite clipped by a round stencil and a
// particle fountain. Its pictures are made in code, so it needs no content files.
// Touching the screen moves the fountain to the finger.
engine::Scene* createDemoScene();
