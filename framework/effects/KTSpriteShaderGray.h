#pragma once

#include <string>

#include "framework/touch/KTSprite.h"

namespace engine {
class GLProgram;
}

// A framework sprite shown grey (0.299 r + 0.587 g + 0.114 b, alpha kept) through the shared
// grey program, with its sprite children greyed too.
class KTSpriteShaderGray : public KTSprite {
public:
    static KTSpriteShaderGray* create(const std::string& file);
    // The shared grey program (the one setGrayEnabled uses).
    static engine::GLProgram* getShader();

protected:
    KTSpriteShaderGray() = default;
    ~KTSpriteShaderGray() override = default;

    virtual void onInit();
};
