#pragma once

#include <cstdint>
#include <string>

#include "engine/render/CustomCommand.h"
#include "framework/touch/KTSprite.h"

namespace engine {
class Renderer;
}

// A framework sprite drawn, with its children, under another blend equation: mode 0 adds
// (the normal blend), 1 subtracts the destination from the picture, 2 subtracts the picture
// from the destination (darkens what is below). A command queued before the visit switches
// the equation, one queued after switches it back to add, so the next node draws normally.
class KTSpriteBlendEquation : public KTSprite {
public:
    static constexpr int kModeAdd = 0;
    static constexpr int kModeSubtract = 1;
    static constexpr int kModeReverseSubtract = 2;

    // The whole picture of `file` (premultiplied); null when it cannot be loaded.
    static KTSpriteBlendEquation* create(const std::string& file);

    void setBlendGlFuncAdd() { m_blendMode = kModeAdd; }
    void setBlendGlFuncSubtract() { m_blendMode = kModeSubtract; }
    void setBlendGlFuncReverseSutract() { m_blendMode = kModeReverseSubtract; }
    [[nodiscard]] int getBlendMode() const { return m_blendMode; }

    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;

protected:
    KTSpriteBlendEquation() = default;
    ~KTSpriteBlendEquation() override = default;

    // Run when the renderer reaches the commands: before the sprite (switches to the mode's
    // equation; nothing for add) and after it (back to add unless the mode is add).
    virtual void onBeforeVisitScissor(engine::Renderer* renderer);
    virtual void onAfterVisitScissor(engine::Renderer* renderer);

private:
    int m_blendMode = kModeAdd;
    engine::CustomCommand m_beforeVisitCommand;
    engine::CustomCommand m_afterVisitCommand;
};
