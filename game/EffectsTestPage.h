#pragma once

#include <string>

namespace engine {
class Node;
class Scene;
} // namespace engine

// A debug page (reached from the debug page menu, or the round's page command) that shows
// every effect sprite on one picture, each under its name, and the 3D figure waving with its
// touch box outlined. A touch on the figure switches the outline; "Back" goes to the welcome
// page.
class EffectsTestPage {
public:
    // Above the game's page numbers, out of the way of numbers that mean "no page".
    static constexpr int kPageNumber = 80;
    static constexpr const char* kPicture = "debug/effects_picture.png";
    static constexpr const char* kMask = "debug/effects_mask.png";
    static constexpr const char* kSoftPicture = "debug/effects_soft.png";
    static constexpr const char* kModel = "3d/figure.gltf";

    // The page in a new scene (autoreleased); null when the scene cannot be made. A picture
    // or the model that cannot be loaded leaves its place empty.
    static engine::Scene* createScene(void* data);

private:
    static void addEffects(engine::Node* page);
    static void addFigure(engine::Scene* page);
    static void addCaption(engine::Node* page, const std::string& text, float x, float y);
};
