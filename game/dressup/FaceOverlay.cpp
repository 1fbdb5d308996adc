/*
 * Builds a face out of separate sprites stacked on one target node. addTo walks the painted
 * layers, which pictureOfLayer turns from render textures into sprites, then adds the fixed face
 * parts from files. Each piece goes through place, which skips a null sprite, so a picture that
 * fails to load costs one child and not the whole face. Each call adds a new set and removes no
 * earlier children. The painted layers must be filled and the eye chosen beforehand, since both
 * are read at the time of the call.
 */
#include "game/dressup/FaceOverlay.h"

#include <iterator>
#include <string>

#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "framework/touch/KTSprite.h"
#include "game/GameFlags.h"
#include "game/MUtils.h"

namespace FaceOverlay {
namespace {

const engine::Vec2 kMakeupAt(277.5f, 820.0f);
// Draw order of the painted layers 1 to 7: eye shadow, eyebrow, eyeliner, mascara, blusher,
// lip, paste (the foundation, layer 0, is not shown).
const int kMakeupZ[] = {0, 1, 5, 5, 8, 2, 5, 3};

// Returns whether the child was attached; addTo adds this to its count as 0 or 1.
bool place(engine::Node* target, engine::Node* child, const char* name, const engine::Vec2& at,
           const engine::Vec2& offset, int z)
{
    if (!child) return false;
    child->setName(name);
    child->setScale(kScale);
    child->setPosition(at + offset);
    target->addChild(child, z);
    return true;
}

// The painted layer as a picture of its own, cached under its fixed key.
engine::Sprite* pictureOfLayer(engine::Ref* entry, int index)
{
    // A null entry or one of another type gives no picture, and place then skips it.
    auto* texture = dynamic_cast<engine::RenderTexture*>(entry);
    if (!texture) return nullptr;
    engine::Image* image = texture->newImage(true);
    if (!image) return nullptr;
    const std::string key = kTextureKey + std::to_string(index);
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // The key is the same on each visit, so the old picture must go first; otherwise the cache
    // would hand it back and the face would show earlier makeup.
    cache->removeTextureForKey(key);
    engine::Texture2D* picture = cache->addImage(image, key);
    image->release();
    if (!picture) return nullptr;
    picture->setAntiAliasTexParameters();
    KTSprite* sprite = KTSprite::createWithTexture(picture, key);
    // The render texture's colours are already multiplied by alpha; ordinary blending would do it
    // again and darken soft edges.
    if (sprite) sprite->setBlendFunc(engine::BlendFunc::ALPHA_PREMULTIPLIED);
    return sprite;
}

void blinkForEver(engine::Node* eyes)
{
    // Hidden up front because the sequence begins with the wait; Hide as its last step lets each
    // round start the same way.
    eyes->setVisible(false);
    auto* blink = engine::Sequence::create({engine::DelayTime::create(kBlinkWaitSec),
                                            engine::Show::create(),
                                            engine::DelayTime::create(kBlinkSec),
                                            engine::Hide::create()});
    if (blink) eyes->runAction(engine::RepeatForever::create(blink));
}

} // namespace

int addTo(engine::Node* target, const engine::Vec2& offset)
{
    if (!target) return 0;
    int added = 0;
    const int layers = static_cast<int>(g_makeUpVector.size());
    // Bounded by both sizes: a vector of 3 entries gives layers 1 and 2, and entries past the z
    // table are ignored.
    for (int i = 1; i < layers && i < static_cast<int>(std::size(kMakeupZ)); ++i) {
        const std::string name = "makeup" + std::to_string(i);
        if (place(target, pictureOfLayer(g_makeUpVector[static_cast<size_t>(i)], i), name.c_str(),
                  kMakeupAt, offset, kMakeupZ[i]))
            ++added;
    }
    // The fixed parts use z 2, 3, 4, 6 and 9, in between the painted layers' values: mascara at 8
    // lies over the upper lash line at 6 and under the closed eyes at 9.
    added += place(target, KTSprite::create(kFaceFile), kFaceName, engine::Vec2(278.45f, 804.45f),
                   offset, 2);
    if (!g_flagEye.empty()) {
        const std::string eyes = MUtils::newImageFilePath(kEyeFile, g_flagEye);
        added += place(target, KTSprite::create(eyes), kEyeName, engine::Vec2(277.8f, 815.2f),
                       offset, 3);
    }
    added += place(target, KTSprite::create(kEyeUpFile), kEyeUpName, engine::Vec2(277.3f, 816.6f),
                   offset, 6);
    added += place(target, KTSprite::create(kEyeDownFile), kEyeDownName,
                   engine::Vec2(277.5f, 813.8f), offset, 4);
    KTSprite* closed = KTSprite::create(kEyeCloseFile);
    // Blinking starts only once the closed eyes are attached, which also rules out a null sprite.
    if (place(target, closed, kEyeCloseName, engine::Vec2(278.8f, 817.0f), offset, 9)) {
        blinkForEver(closed);
        ++added;
    }
    return added;
}

} // namespace FaceOverlay
