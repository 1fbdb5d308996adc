/*
 * Builds a single scene that lays out a table of sprites as a captioned grid, with an animated 3D
 * figure below it. createScene makes the background, the title and the way back, then hands the
 * scene to addEffects and addFigure, which share addCaption for their labels. The grid is driven
 * by the table from tiles(), where each entry carries a name and a function that makes its sprite,
 * so a new effect needs only a new entry. The page holds no state: all it makes goes into the
 * scene tree, and a piece that can't be made is left out without stopping the rest.
 */
#include "game/EffectsTestPage.h"

#include <functional>
#include <vector>

#include "app/Loading.h"
#include "app/PLoader.h"
#include "engine/3d/Camera.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemFont.h"
#include "engine/scene/Scene.h"
#include "framework/effects/KTSprite3D.h"
#include "framework/effects/KTSpriteBlendEquation.h"
#include "framework/effects/KTSpriteShaderBlur.h"
#include "framework/effects/KTSpriteShaderColorHSL.h"
#include "framework/effects/KTSpriteShaderGray.h"
#include "framework/effects/KTSpriteShaderMaskBlend.h"
#include "framework/effects/KTSpriteShaderMosaic.h"
#include "framework/touch/KTSprite.h"

// The page number is a plain int outside the named pages, hence the cast to GameNumber.
static PLoader s_loader(static_cast<GameNumber>(EffectsTestPage::kPageNumber),
                        EffectsTestPage::createScene, nullptr);

namespace {

constexpr float kCaptionSize = 22.0f;
constexpr float kTitleSize = 30.0f;
// Four columns of 192 span 768 units, so the figure's x of 384 is the middle of the grid.
constexpr int kColumns = 4;
constexpr float kColumnWidth = 192.0f;
// Rows go downwards from here: the sixteen tiles fill four rows, at y 1150, 950, 750 and 550. A
// fifth row would stand at 350, closer to the figure at 150.
constexpr float kFirstRowY = 1150.0f;
constexpr float kRowHeight = 200.0f;
constexpr float kCaptionBelow = 82.0f;
constexpr float kPictureScale = 1.3f;
constexpr float kFigureScale = 2.2f;
const engine::Vec2 kFigurePlace(384.0f, 150.0f);

// One tile of the grid: a name and the sprite made for it (null when it cannot be made).
struct Tile {
    const char* name;
    // Runs only when the grid is filled, once for each tile.
    std::function<KTSprite*()> make;
};

// A template, so that setMaskTexture is called on the concrete effect class before the pointer is
// turned into a plain KTSprite. Null passes straight through, which leaves the reporting of a
// failed sprite to addEffects.
template <typename Effect> KTSprite* withMask(Effect* sprite)
{
    if (sprite)
        sprite->setMaskTexture(
            engine::TextureCache::getInstance()->addImage(EffectsTestPage::kMask));
    return sprite;
}

std::vector<Tile> tiles()
{
    using Page = EffectsTestPage;
    // The order here is the order on screen, left to right and then down. The functions capture
    // nothing and use only the page's constants, so they stay valid after this function returns.
    return {
        {"Plain", [] { return KTSprite::create(Page::kPicture); }},
        {"Gray", [] { return KTSpriteShaderGray::create(Page::kPicture); }},
        {"Multiply", [] { return withMask(KTSpriteShaderMultiply::create(Page::kPicture)); }},
        {"Screen", [] { return withMask(KTSpriteShaderScreen::create(Page::kPicture)); }},
        {"Overlay", [] { return withMask(KTSpriteShaderOverlay::create(Page::kPicture)); }},
        {"Hue", [] { return withMask(KTSpriteShaderHue::create(Page::kPicture)); }},
        {"Saturation", [] { return withMask(KTSpriteShaderSaturation::create(Page::kPicture)); }},
        {"Color", [] { return withMask(KTSpriteShaderColor::create(Page::kPicture)); }},
        {"Luminosity", [] { return withMask(KTSpriteShaderLuminosity::create(Page::kPicture)); }},
        {"ColorHSL",
         [] {
             KTSpriteShaderColorHSL* sprite = KTSpriteShaderColorHSL::create(Page::kPicture);
             // This effect is given a mask colour where the tiles before it get a mask texture.
             if (sprite) sprite->setMaskColor(engine::Color3B(40, 200, 90));
             return sprite;
         }},
        {"Blur",
         [] {
             KTSpriteShaderBlur* sprite = KTSpriteShaderBlur::create(Page::kPicture);
             if (sprite) {
                 sprite->setBlurRadius(6.0f);
                 sprite->setBlurSampleNum(4.0f);
             }
             return sprite;
         }},
        {"BlurQuick", [] { return KTSpriteShaderBlurQuick::create(Page::kPicture); }},
        {"Mosaic",
         [] {
             KTSpriteShaderMosaic* sprite = KTSpriteShaderMosaic::create(Page::kPicture);
             if (sprite) sprite->setMosaic(8.0f);
             return sprite;
         }},
        {"Add", [] { return KTSpriteBlendEquation::create(Page::kSoftPicture); }},
        {"Subtract",
         [] {
             // The three blend tiles share the soft picture. "Add" sets no equation and so shows
             // what the sprite starts with, while this one and the next switch it.
             KTSpriteBlendEquation* sprite = KTSpriteBlendEquation::create(Page::kSoftPicture);
             if (sprite) sprite->setBlendGlFuncSubtract();
             return sprite;
         }},
        {"RevSubtract",
         [] {
             KTSpriteBlendEquation* sprite = KTSpriteBlendEquation::create(Page::kSoftPicture);
             if (sprite) sprite->setBlendGlFuncReverseSutract();
             return sprite;
         }},
    };
}

} // namespace

engine::Scene* EffectsTestPage::createScene(void* /*data*/)
{
    engine::Scene* page = engine::Scene::create();
    if (!page) return nullptr;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The z of -1 keeps the background behind the title, menu and tiles, which are added without a
    // z of their own.
    if (engine::LayerColor* background =
            engine::LayerColor::create(engine::Color4B(150, 160, 180, 255)))
        page->addChild(background, -1);
    if (engine::Label* title = engine::Label::createWithSystemFont("Effect sprites and 3D sprite",
                                                                   "sans-serif", kTitleSize)) {
        // Set 60 left of the middle, away from the Back item in the right corner.
        title->setPosition(engine::Vec2(win.width / 2.0f - 60.0f, win.height - 70.0f));
        page->addChild(title);
    }
    // The way out: back to the welcome page.
    auto* back = engine::MenuItemFont::create(
        "Back", [](engine::Ref*) { Loading::gotoScene(GameNumber::Home, nullptr); });
    if (engine::Menu* menu = back ? engine::Menu::createWithItem(back) : nullptr) {
        // With the menu at the origin, the item's position below can be given in page coordinates.
        menu->setPosition(engine::Vec2::ZERO);
        back->setPosition(engine::Vec2(win.width - 70.0f, win.height - 70.0f));
        page->addChild(menu);
    }
    addEffects(page);
    addFigure(page);
    return page;
}

void EffectsTestPage::addEffects(engine::Node* page)
{
    const std::vector<Tile> all = tiles();
    for (size_t i = 0; i < all.size(); ++i) {
        // Tile 5, for example, is in column 5 % 4 = 1 and row 5 / 4 = 1: x = 96 + 192 = 288 and y
        // = 1150 - 200 = 950, with its caption at 868.
        const float x = kColumnWidth / 2.0f + static_cast<float>(i % kColumns) * kColumnWidth;
        const float y = kFirstRowY - static_cast<float>(i / kColumns) * kRowHeight;
        // The caption comes before the sprite is tried, so a tile that fails still shows its name
        // over the empty place.
        addCaption(page, all[i].name, x, y - kCaptionBelow);
        KTSprite* sprite = all[i].make();
        if (!sprite) {
            engine::logDebug("EffectsTestPage::addEffects",
                             std::string("no sprite for ") + all[i].name);
            continue;
        }
        sprite->setScale(kPictureScale);
        sprite->setPosition(engine::Vec2(x, y));
        page->addChild(sprite);
    }
}

void EffectsTestPage::addFigure(engine::Scene* page)
{
    // Set on the scene itself, so it applies to the whole page and stays in place even when the
    // model can't be loaded.
    page->setDefaultCamera(
        engine::Camera::createDefault(engine::Director::getInstance()->getWinSize()));
    KTSprite3D* figure = KTSprite3D::create(kModel, nullptr);
    // Leaving here skips the caption too, unlike a failed tile in the grid.
    if (!figure) return; // logged by the reader
    figure->setPosition(kFigurePlace);
    figure->setScale(kFigureScale);
    figure->setDebugDrawEnabled(true);
    figure->playAnimation(0.0f, 0.0f, 0, true);
    // The handler is kept by the figure it captures, so a plain pointer is enough; a retained one
    // would let the figure keep itself alive.
    figure->setOnClick([figure](engine::Node*, KTTouchEvent*) {
        figure->setDebugDrawEnabled(!figure->isDebugDrawEnabled());
    });
    page->addChild(figure);
    addCaption(page, "KTSprite3D (tap: outline)", kFigurePlace.x, kFigurePlace.y - 40.0f);
}

void EffectsTestPage::addCaption(engine::Node* page, const std::string& text, float x, float y)
{
    engine::Label* caption = engine::Label::createWithSystemFont(text, "sans-serif", kCaptionSize);
    // A label that can't be made is dropped silently, as the page works without it.
    if (!caption) return;
    caption->setPosition(engine::Vec2(x, y));
    caption->setColor(engine::Color3B(20, 20, 40));
    page->addChild(caption);
}
