/*
 * Builds a sprite from a file and switches grey on in onInit, once the picture has loaded.
 */
#include "framework/effects/KTSpriteShaderGray.h"

#include <new>

#include "engine/render/GLProgram.h"
#include "engine/render/Shaders.h"
#include "framework/effects/KTSpriteShader.h"

KTSpriteShaderGray* KTSpriteShaderGray::create(const std::string& file)
{
    auto* sprite = new (std::nothrow) KTSpriteShaderGray();
    if (sprite && sprite->initWithFile(file, true)) {
        sprite->onInit();
        sprite->autorelease();
        return sprite;
    }
    // autorelease has not run on this path, so release gives up the reference that new made.
    if (sprite) sprite->release();
    return nullptr;
}

engine::GLProgram* KTSpriteShaderGray::getShader()
{
    return KTSpriteShader::addShader(engine::GLProgram::kShaderGray,
                                     engine::shaders::kGrayFragment);
}

void KTSpriteShaderGray::onInit()
{
    setGrayEnabled(true, true);
}
