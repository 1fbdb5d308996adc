/*
 * Builds a scene from textures painted in memory and wires touches to its particle fountain.
 * createDemoScene makes the scene, then lets one helper after another add its nodes, placed as
 * fractions of the director's visible rectangle so that they follow the screen's size. The
 * fountain's pointer is handed back because the touch listener moves it later. A missing fountain
 * or title does not stop the rest from being built.
 */
#include "desktop/DemoScene.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr int kPictureSize = 128;
constexpr float kSpinSec = 4.0f;

// A square picture: a disc of `color` when `round`, else a square with a darker border.
Texture2D* makePicture(const Color4B& color, bool round)
{
    // All zero at first, so whatever the loop skips outside the disc stays transparent.
    std::vector<uint8_t> pixels(kPictureSize * kPictureSize * 4, 0);
    // 63.5 lies between the two middle pixels, which keeps the disc symmetrical; the corner pixel
    // is about 89.8 away and falls outside.
    const float centre = (kPictureSize - 1) * 0.5f;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            const bool border = x < 8 || y < 8 || x >= kPictureSize - 8 || y >= kPictureSize - 8;
            const bool inside = !round || std::hypot(x - centre, y - centre) <= centre;
            if (!inside) continue;
            uint8_t* p = &pixels[(y * kPictureSize + x) * 4];
            // The border keeps the hue at 60 percent brightness: a red of 240 becomes 144.
            const float shade = (!round && border) ? 0.6f : 1.0f;
            p[0] = static_cast<uint8_t>(color.r * shade);
            p[1] = static_cast<uint8_t>(color.g * shade);
            p[2] = static_cast<uint8_t>(color.b * shade);
            p[3] = 255;
        }
    }
    return Texture2D::createWithData(pixels.data(), kPictureSize, kPictureSize);
}

void addSprites(Scene* scene, const Rect& visible)
{
    Texture2D* square = makePicture(Color4B(240, 90, 120, 255), false);
    Texture2D* disc = makePicture(Color4B(90, 200, 240, 255), true);
    // Needs both textures; if one is missing, no sprite is added at all.
    if (!square || !disc) return;

    Sprite* upright = Sprite::createWithTexture(square);
    upright->setPosition(visible.origin + Vec2(visible.size.width * 0.25f, visible.size.height * 0.7f));
    scene->addChild(upright);

    Sprite* turning = Sprite::createWithTexture(square);
    // A corner anchor, an uneven scale and a rotation meet on this one sprite, so a wrong order in
    // applying them would show here.
    turning->setAnchorPoint(Vec2(0.0f, 0.0f));
    turning->setScale(1.5f, 0.75f);
    turning->setPosition(visible.origin + Vec2(visible.size.width * 0.55f, visible.size.height * 0.62f));
    // A full turn ends where it began, so the repeat has no visible jump; the speed is 90 degrees
    // a second.
    turning->runAction(RepeatForever::create(RotateBy::create(kSpinSec, 360.0f)));
    scene->addChild(turning);

    Sprite* faded = Sprite::createWithTexture(disc);
    faded->setOpacity(128);
    faded->setPosition(visible.origin + Vec2(visible.size.width * 0.75f, visible.size.height * 0.82f));
    scene->addChild(faded);
}

void addClippedSprite(Scene* scene, const Rect& visible)
{
    Sprite* stencil = Sprite::createWithTexture(makePicture(Color4B::WHITE, true));
    ClippingNode* clip = ClippingNode::create(stencil);
    if (!clip) return;
    // The stencil's alpha is either 0 or 255, so a threshold of one half separates the disc from
    // its corners.
    clip->setAlphaThreshold(0.5f);
    clip->setPosition(visible.origin + Vec2(visible.size.width * 0.3f, visible.size.height * 0.35f));
    clip->setScale(1.6f);

    // A square larger than the disc, sliding back and forth: only its round middle shows.
    Sprite* square = Sprite::createWithTexture(makePicture(Color4B(250, 210, 60, 255), false));
    // Counting a unit per pixel, the square is 179.2 wide, reaching 89.6 from its middle. After
    // sliding 40 to the right its left edge is at -49.6, inside the disc's radius of about 64, so
    // that border comes into view.
    square->setScale(1.4f);
    // The two moves cancel out, so the square is back at its start every two seconds and does not
    // drift.
    square->runAction(RepeatForever::create(Sequence::create({
        MoveBy::create(1.0f, Vec2(40.0f, 0.0f)),
        MoveBy::create(1.0f, Vec2(-40.0f, 0.0f)),
    })));
    clip->addChild(square);
    scene->addChild(clip);
}

ParticleSystemQuad* addFountain(Scene* scene, const Rect& visible)
{
    ParticleSettings settings;
    settings.totalParticles = 150;
    settings.life = 1.6f;
    settings.lifeVar = 0.4f;
    settings.angle = 90.0f;
    settings.angleVar = 18.0f;
    settings.speed = 380.0f;
    settings.speedVar = 60.0f;
    // At the mean speed a drop going straight up peaks after 380 / 420 = 0.9 s, about 172 units
    // up, and ends its 1.6 s life on the way down, still some 70 above the source.
    settings.gravity = Vec2(0.0f, -420.0f);
    settings.startSize = 28.0f;
    settings.endSize = 6.0f;
    settings.startColor = Color4F(0.6f, 0.9f, 1.0f, 1.0f);
    // Alpha runs down to zero, so drops fade out instead of vanishing at once.
    settings.endColor = Color4F(0.2f, 0.4f, 1.0f, 0.0f);
    settings.startColorVar = Color4F::TRANSPARENT;   // no variance: every drop the same blue
    settings.endColorVar = Color4F::TRANSPARENT;
    ParticleSystemQuad* fountain = ParticleSystemQuad::createWithSettings(settings);
    if (!fountain) return nullptr;
    fountain->setPosition(visible.origin + Vec2(visible.size.width * 0.7f, visible.size.height * 0.2f));
    scene->addChild(fountain, 5);
    return fountain;
}

void addTitle(Scene* scene, const Rect& visible)
{
    Label* title = Label::createWithSystemFont("Mermaid engine demo", "sans-serif", 56.0f);
    if (!title) return;
    title->setTextColor(Color4B::WHITE);
    title->enableOutline(Color4B(20, 30, 80, 255), 3);
    title->setPosition(visible.origin + Vec2(visible.size.width * 0.5f, visible.size.height * 0.93f));
    scene->addChild(title, 10);
}

} // namespace

Scene* createDemoScene()
{
    Scene* scene = Scene::create();
    const Rect visible = Director::getInstance()->getVisibleRect();
    // The gradient's order of -1 puts it behind the sprites; the fountain at 5 and the title at 10
    // go in front, whichever helper runs first.
    scene->addChild(LayerGradient::create(Color4B(30, 60, 130, 255), Color4B(120, 200, 220, 255)), -1);
    addSprites(scene, visible);
    addClippedSprite(scene, visible);
    ParticleSystemQuad* fountain = addFountain(scene, visible);
    addTitle(scene, visible);

    auto* touch = EventListenerTouchOneByOne::create();
    // Captures a plain pointer, which holds only while the fountain lives. The scene has it as a
    // child and the listener is registered with that same scene. The touch is accepted even when
    // there is no fountain.
    touch->onTouchBegan = [fountain](Touch* t, Event*) {
        if (fountain) fountain->setPosition(t->getLocation());
        return true;
    };
    touch->onTouchMoved = [fountain](Touch* t, Event*) {
        if (fountain) fountain->setPosition(t->getLocation());
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, scene);
    return scene;
}
