#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "engine/render/GL.h"
#include "framework/effects/KTSpriteBlendEquation.h"

namespace engine {
class GLProgram;
class ProgramState;
class Renderer;
class Texture2D;
} // namespace engine

// A framework sprite drawn through a fragment program of its own (grey, blends with a mask
// picture, colour tints, blurs, mosaic). Each effect names its program; the program is
// compiled once under that name and shared by every sprite of the effect, while each sprite
// keeps its uniform values in a program state of its own, set from its fields at each draw.
//
// The fragment programs compile against the engine's standard sprite vertex program
// (world-space vertices; v_color, v_texCoord, u_texture).
class KTSpriteShader : public KTSpriteBlendEquation {
public:
    // The cached program of that name, or one compiled from `fragmentText` against the
    // standard vertex program and cached under `name` for the rest of the run. Null (with a
    // diagnostic line) when it does not compile.
    static engine::GLProgram* addShader(const std::string& name, const char* fragmentText);
    // The cached program or null.
    static engine::GLProgram* getShader(const std::string& name);

    // A mask picture sampled at the same texture coordinate ("u_mask"); retained, null
    // removes it.
    void setMaskTexture(engine::Texture2D* texture);
    [[nodiscard]] engine::Texture2D* getMaskTexture() const { return m_maskTexture; }
    // -1 when the effect's program reads no mask.
    [[nodiscard]] GLint getMaskLocation() const { return m_maskLocation; }

    using KTSprite::initWithTexture;
    // The sprite's picture, then the effect's program made the node's (own state).
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect,
                         bool rotated) override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

    // Makes an effect sprite of the whole picture of `file`; null when it cannot be loaded
    // or its program does not compile.
    template <typename Effect> static Effect* createEffect(const std::string& file)
    {
        auto* sprite = new (std::nothrow) Effect();
        if (sprite && sprite->initWithFile(file, true) && sprite->hasShaderProgram()) {
            sprite->onInit();
            sprite->autorelease();
            return sprite;
        }
        if (sprite) sprite->release();
        return nullptr;
    }

    [[nodiscard]] bool hasShaderProgram() const { return m_shaderState != nullptr; }

protected:
    KTSpriteShader() = default;
    ~KTSpriteShader() override;

    [[nodiscard]] virtual const char* getShaderFrag() const = 0;
    [[nodiscard]] virtual const char* getShaderName() const = 0;
    // After creation.
    virtual void onInit() {}
    // Sets the effect's own uniforms on `state` right before the sprite's quad is queued.
    virtual void onDrawBindParameters(engine::ProgramState* state) { (void)state; }
    // After the program is set up (uniform locations may be looked up here).
    virtual void onInitShaderEnded() {}
    // Binds the mask and the parameters; the draw calls it before queueing the quad.
    virtual void onDraw(const engine::Mat4& transform, uint32_t flags);

    [[nodiscard]] engine::ProgramState* getShaderState() const { return m_shaderState; }

private:
    engine::Texture2D* m_maskTexture = nullptr; // retained
    GLint m_maskLocation = -1;
    engine::ProgramState* m_shaderState = nullptr; // retained; also the node's program state
};
