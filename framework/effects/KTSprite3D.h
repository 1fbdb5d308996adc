#pragma once

#include <string>

#include "engine/3d/AABB.h"
#include "engine/3d/Sprite3D.h"
#include "framework/touch/KTBase.h"

namespace engine {
class Action;
class Camera;
class Touch;
} // namespace engine

class DrawNode3D;

// A 3D model on a page that takes part in touches like any framework node: the touch is a
// ray through the camera (the node's own, else the running scene's default one) tested
// against the touch box (the visible meshes' box, or a customised one) carried by the node's
// world transform. Without any camera it is never hit. It plays the model's skeletal
// animations and, while debugging, outlines its touch box in green.
class KTSprite3D : public engine::Sprite3D, public KTBase {
public:
    // Null when the model cannot be read. The content size becomes the bounding box size.
    static KTSprite3D* create(const std::string& file, engine::Camera* camera = nullptr);
    // The same, the model drawn with the picture of `textureFile`.
    static KTSprite3D* create(const std::string& file, const std::string& textureFile,
                              engine::Camera* camera);

    [[nodiscard]] KTInstanceType getKTInstanceType() const override
    {
        return KTInstanceType::Sprite3D;
    }

    virtual bool initWithFile(const std::string& file, engine::Camera* camera);
    [[nodiscard]] virtual engine::Camera* getCamera3d() const { return m_camera; }
    // Retained; also the camera the model is drawn through.
    virtual void setCamera3d(engine::Camera* camera);

    // Plays the animation `animationName` ("" the first) of `file` ("" the model's own file)
    // from `fromTime` for `duration` seconds (0 or less: to its end), `repeatCount` times
    // (below 1: for ever), stopping the node's other actions first when asked. The action
    // run, or null when there is no such animation.
    virtual engine::Action* playAnimation(float fromTime, float duration, int repeatCount,
                                          bool stopOthers);
    virtual engine::Action* playAnimation(const std::string& file, const std::string& animationName,
                                          float fromTime, float duration, int repeatCount,
                                          bool stopOthers);

    bool containsTouchLocation(engine::Touch* touch) override;

    // ---- touch box ----
    // Used instead of the meshes' box (node space), whatever is visible.
    void setCustomizeTouchAABB(const engine::AABB& box);
    void cancelCustomizeTouchAABB() { m_customizeTouchAABBEnabled = false; }
    [[nodiscard]] bool isCustomizeTouchAABBEnabled() const { return m_customizeTouchAABBEnabled; }
    // The customised box when set, else the union of the visible meshes' boxes now.
    [[nodiscard]] engine::AABB getTouchAABB();

    // ---- debugging ----
    // Outlines the touch box every frame with a DrawNode3D child.
    void setDebugDrawEnabled(bool enabled);
    [[nodiscard]] bool isDebugDrawEnabled() const { return m_debugDraw; }
    [[nodiscard]] DrawNode3D* getDebugDrawNode() const { return m_debugNode; }

    [[nodiscard]] const std::string& getModelFileName() const { return m_modelFileName; }
    [[nodiscard]] const std::string& getModelTextureFileName() const { return m_textureFileName; }

    // ---- KTBase ----
    // Pictures are the model's: these four do nothing.
    void loadSpriteTexture(bool /*async*/) override {}
    void unloadSpriteTexture() override {}
    void loadSpriteTextureAddSuffix(const char*, const char*, bool) override {}
    void loadSpriteTextureRemoveSuffix(const char*, bool) override {}
    [[nodiscard]] engine::Size getContentScaleSize() override;
    [[nodiscard]] engine::Rect getContentRectInWorld() override;
    [[nodiscard]] engine::Rect getContentRectInNode() override;
    // The same model (and picture file), no camera, properties, opacity, colour and framework
    // children; autoreleased.
    [[nodiscard]] engine::Node* clone(bool withTouch, bool withSubNodes) override;

    // ---- engine node ----
    [[nodiscard]] engine::Camera* getDrawCamera() const override { return m_camera; }
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

protected:
    KTSprite3D() = default;
    ~KTSprite3D() override;

private:
    void drawDebugBox();

    std::string m_modelFileName;
    std::string m_textureFileName;
    bool m_debugDraw = false;
    DrawNode3D* m_debugNode = nullptr; // a child while debugging
    engine::AABB m_customizeTouchAABB;
    bool m_customizeTouchAABBEnabled = false;
    engine::Camera* m_camera = nullptr; // retained
};
