#pragma once

#include <cstdint>
#include <string>

#include "engine/render/QuadCommand.h"
#include "engine/scene/Sprite.h"

namespace engine {
class Mat4;
class Renderer;
class Texture2D;
} // namespace engine

// The sprite a pen stamps with. While the canvas runs in queued mode it draws as every
// sprite does (one render command, batched with its neighbours). In immediate mode
// (KTCanvas::isUseRenderQueueMode() false) it draws itself at once, straight into the bound
// render texture, through the renderer's drawNow(): no render command, and a run of stamps
// of one brush reaches GL as one draw call. Made in immediate mode, it takes the built-in
// position-texture-colour program that takes the transform as a uniform.
class KTPenSprite : public engine::Sprite {
public:
    // Null when the picture cannot be loaded.
    static KTPenSprite* create(const std::string& file);
    static KTPenSprite* createWithTexture(engine::Texture2D* texture);

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

protected:
    KTPenSprite() = default;
    ~KTPenSprite() override = default;

private:
    // Picks the program of the mode the canvas is in.
    void useProgramOfMode();
    void drawImmediately(engine::Renderer* renderer, const engine::Mat4& transform);

    engine::QuadCommand m_immediateCommand;
};
