// The readers of the node types: each configures only a node of the class its type makes.
#include "framework/layout/KTLayerJson2x.h"

#include "engine/base/ClassCast.h"
#include "engine/base/Log.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TMXTiledMap.h"
#include "framework/effects/KTSkeletonAnimation.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTLayer.h"
#include "framework/touch/KTScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTSpriteImageView.h"

using engine::Node;
using engine::Vec2;

namespace {

// The colour background and the picture of a layer both carry this tag, and a layer can have both,
// so the tag alone does not tell them apart.
constexpr int kTagLayoutBackground = 32020;

// Checks an int taken straight from a file before it is cast to GLenum; a number outside the list,
// a negative one included, gives false.
bool isBlendFactor(int value)
{
    switch (value) {
    case GL_ZERO:
    case GL_ONE:
    case GL_SRC_COLOR:
    case GL_ONE_MINUS_SRC_COLOR:
    case GL_SRC_ALPHA:
    case GL_ONE_MINUS_SRC_ALPHA:
    case GL_DST_ALPHA:
    case GL_ONE_MINUS_DST_ALPHA:
    case GL_DST_COLOR:
    case GL_ONE_MINUS_DST_COLOR:
    case GL_SRC_ALPHA_SATURATE:
    case GL_CONSTANT_COLOR:
    case GL_ONE_MINUS_CONSTANT_COLOR:
    case GL_CONSTANT_ALPHA:
    case GL_ONE_MINUS_CONSTANT_ALPHA: return true;
    default: return false;
    }
}

// "BlendFunc" {"Src", "Dst"}; premultiplied-alpha blending when missing. A factor GL does
// not know takes its default.
engine::BlendFunc readBlendFunc(const rapidjson::Value* object)
{
    if (!object || !object->IsObject()) return engine::BlendFunc::ALPHA_PREMULTIPLIED;
    // The fallbacks are the same premultiplied pair as above, so an object holding only one of the
    // two keys is completed rather than rejected.
    int src = KTLayerJson::Json_getInt(*object, "Src", GL_ONE);
    int dst = KTLayerJson::Json_getInt(*object, "Dst", GL_ONE_MINUS_SRC_ALPHA);
    // Each factor is judged by itself: an unknown Src with Dst GL_ONE becomes GL_ONE, GL_ONE, and
    // the valid Dst stays in force.
    if (!isBlendFactor(src)) src = GL_ONE;
    if (!isBlendFactor(dst)) dst = GL_ONE_MINUS_SRC_ALPHA;
    engine::BlendFunc blend;
    blend.src = static_cast<GLenum>(src);
    blend.dst = static_cast<GLenum>(dst);
    return blend;
}

// For callers that hold the whole node object. The pointer overload serves readers that have
// already found the member, and it also handles the absent one here.
engine::BlendFunc readBlendFunc(const rapidjson::Value& json)
{
    return readBlendFunc(KTLayerJson::Json_getMember(json, "BlendFunc"));
}

// Sizes from a file: a negative or non-finite side counts as 0.
engine::Size sanitised(const Vec2& v)
{
    // Testing for "greater than zero" also turns NaN into 0, since every comparison with NaN is
    // false. (-5, 30) becomes (0, 30).
    return engine::Size(v.x > 0.0f ? v.x : 0.0f, v.y > 0.0f ? v.y : 0.0f);
}

// The node that takes the place of a "LayoutOnly" sprite or skeleton. Cascading is switched on so
// that opacity and colour set on it still reach its children. A failed creation gives null, which
// drops the object.
engine::Node* plainNode()
{
    Node* node = Node::create();
    if (node) {
        node->setCascadeOpacityEnabled(true);
        node->setCascadeColorEnabled(true);
    }
    return node;
}

} // namespace

// ---- 1: layers (also the base of the scroll layers) ----

Node* KTLayerJson2x::readJsonNodeOptionsLayer(const rapidjson::Value& json, Node* node)
{
    // A node of another class goes back untouched, so a mismatch costs the layer options but not
    // the node.
    auto* layer = engine::classCast<KTLayer>(node);
    if (!layer) return node;

    // The anchor is read only to decide whether it counts for positioning; it is not applied here.
    // A missing or (0, 0) anchor leaves the layer's own setting alone.
    const Vec2 anchor = readPair(json, "AnchorPoint", "ScaleX", "ScaleY", Vec2(0.0f, 0.0f));
    if (anchor.x != 0.0f || anchor.y != 0.0f) layer->setIgnoreAnchorPointForPosition(false);

    // The size has to be set first: the clip area, the centre, the colour background and the
    // nine-patch below are all measured from it. Without "Size" the layer keeps the size it has.
    if (Json_getObject(json, "Size"))
        layer->setContentSize(sanitised(readPair(json, "Size", "X", "Y", Vec2(0.0f, 0.0f))));
    const engine::Size size = layer->getContentSize();
    if (Json_getBool(json, "ClipAble", false))
        layer->setClipArea(engine::Rect(0.0f, 0.0f, size.width, size.height), false);

    // Both backgrounds are placed here by their middle: a 200 x 100 layer gives (100, 50).
    const Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    // Only the low byte is kept, so the value wraps instead of being clamped: 300 becomes 44 and
    // -1 becomes 255.
    const uint8_t alpha = static_cast<uint8_t>(Json_getInt(json, "BackColorAlpha", 255) & 0xFF);
    Node* background = nullptr;
    // 1 asks for a single colour and 2 for a gradient; with any other value, or none, background
    // stays null and no colour is added.
    const int combo = Json_getInt(json, "ComboBoxIndex", 0);
    if (combo == 1) {
        background = engine::LayerColor::create(engine::Color4B(readColor(json, "SingleColor"), alpha),
                                                size.width, size.height);
    } else if (combo == 2) {
        const Vec2 vector = readPair(json, "ColorVector", "ScaleX", "ScaleY", Vec2(1.0f, 1.0f));
        auto* gradient = engine::LayerGradient::create(engine::Color4B(readColor(json, "FirstColor"), alpha),
                                                       engine::Color4B(readColor(json, "EndColor"), alpha),
                                                       vector);
        // The gradient is created without a size, unlike the single colour, so it must be given
        // the layer's size here.
        if (gradient) gradient->setContentSize(size);
        background = gradient;
    }
    if (background) {
        // The anchor must count for the position. If it were ignored, the background's corner
        // would land on the layer's centre and only a quarter of the layer would be covered.
        background->setIgnoreAnchorPointForPosition(false);
        background->setAnchorPoint(Vec2(0.5f, 0.5f));
        background->setPosition(centre);
        // Backgrounds go under the protected node, apart from the layer's ordinary children. The
        // colour is added before the picture, both at order 0.
        if (Node* holder = layer->getProtectedNode()) holder->addChild(background, 0, kTagLayoutBackground);
    }

    const std::string picture = readFilePath(json, "FileData");
    if (!picture.empty()) {
        Node* sprite = nullptr;
        // A nine-patch is stretched to the layer's size; a plain picture keeps its own size and is
        // only centred.
        if (Json_getBool(json, "Scale9Enable", false)) {
            const engine::Rect insets(Json_getFloat(json, "Scale9OriginX", 0.0f),
                                      Json_getFloat(json, "Scale9OriginY", 0.0f),
                                      Json_getFloat(json, "Scale9Width", 0.0f),
                                      Json_getFloat(json, "Scale9Height", 0.0f));
            auto* nine = engine::Scale9Sprite::create(picture, insets);
            if (nine) nine->setPreferredSize(size);
            sprite = nine;
        } else {
            sprite = engine::Sprite::create(picture);
        }
        if (sprite) {
            sprite->setPosition(centre);
            if (Node* holder = layer->getProtectedNode()) holder->addChild(sprite, 0, kTagLayoutBackground);
        }
    }
    return node;
}

// ---- 2: sprites (also the base of image views and buttons) ----

Node* KTLayerJson2x::readJsonNodeOptionsSprite(const rapidjson::Value& json, Node* node)
{
    auto* sprite = engine::classCast<KTSprite>(node);
    if (!sprite) return node;
    // These values index both kKeys and found, so their order must match the key strings. A new
    // key needs an entry in both lists and a larger array size.
    enum { kEditorOnly, kLayoutOnly, kFileData, kFlipX, kFlipY, kBlendFunc };
    static constexpr std::array<std::string_view, 6> kKeys = {"EditorOnly", "LayoutOnly", "FileData",
                                                             "FlipX",      "FlipY",      "BlendFunc"};
    std::array<const rapidjson::Value*, 6> found;
    Json_findMembers(json, kKeys, found);
    // "EditorOnly" is tested first and wins when both flags are set. Either flag makes the result
    // differ from the node passed in, which is how the image-view and button readers know to stop.
    if (Json_toBool(found[kEditorOnly], false)) return nullptr;
    if (Json_toBool(found[kLayoutOnly], false)) return plainNode();

    const std::string picture = readFilePath(found[kFileData]);
    // Loading comes before the flips and the blend function so that it cannot overwrite them.
    // Without a picture those options are still applied.
    if (!picture.empty()) sprite->initWithFile(picture, true);
    sprite->setFlippedX(Json_toBool(found[kFlipX], false));
    sprite->setFlippedY(Json_toBool(found[kFlipY], false));
    sprite->setBlendFunc(readBlendFunc(found[kBlendFunc]));
    return node;
}

// ---- 10: image views ----

Node* KTLayerJson2x::readJsonNodeOptionsImageView(const rapidjson::Value& json, Node* node)
{
    auto* view = engine::classCast<KTSpriteImageView>(node);
    if (!view) return node;
    // The sprite reader does the shared part first and may decide that this view is not to be used
    // at all.
    Node* result = readJsonNodeOptionsSprite(json, node);
    if (result != node) return result; // left out, or a plain node in its place

    // Set after the picture is loaded, so the size in the file wins over one taken from the
    // picture.
    if (Json_getObject(json, "Size"))
        view->setContentSize(sanitised(readPair(json, "Size", "X", "Y", Vec2(0.0f, 0.0f))));
    if (Json_getBool(json, "Scale9Enable", false)) {
        view->setCapInsets(engine::Rect(Json_getFloat(json, "Scale9OriginX", 0.0f),
                                        Json_getFloat(json, "Scale9OriginY", 0.0f),
                                        Json_getFloat(json, "Scale9Width", 0.0f),
                                        Json_getFloat(json, "Scale9Height", 0.0f)));
        view->setScale9Enabled(true);
    }
    return node;
}

// ---- 3: buttons ----

Node* KTLayerJson2x::readJsonNodeOptionsButton(const rapidjson::Value& json, Node* node)
{
    auto* button = engine::classCast<KTButton>(node);
    if (!button) return node;
    // Runs the image-view reader, and through it the sprite reader, before anything specific to
    // buttons.
    Node* result = readJsonNodeOptionsImageView(json, node);
    if (result != node) return result;

    const std::string normal = readFilePath(json, "NormalFileData");
    // "FileData" may already have given the button a picture; a normal picture named here is
    // loaded over it.
    if (!normal.empty()) {
        button->initWithFile(normal, true);
        button->setNormalFileName(normal);
    }
    const std::string disabled = readFilePath(json, "DisabledFileData");
    if (!disabled.empty()) button->setDisabledFileName(disabled);
    const std::string pressed = readFilePath(json, "PressedFileData");
    if (!pressed.empty()) {
        button->setSelectedFileName(pressed);
        // A pressed picture of its own replaces the grey press look.
        if (!normal.empty() && pressed != normal) button->noClickMoveEffect();
    }

    const std::string text = Json_getString(json, "ButtonText");
    const std::string font = readFilePath(json, "FontResource");
    const engine::Color3B colour = readColor(json, "TextColor");
    const float fontSize = readFontSize(json, "FontSize", 14.0f);
    // With a font file, one call passes text, font, size and colour together. Without one, the
    // title is set first and its size and colour follow separately.
    if (!font.empty()) {
        button->setTitle(text.c_str(), font, fontSize, colour);
    } else {
        button->setTitle(text.c_str());
        button->setTitleFontSize(fontSize);
        button->setTitleColor(colour);
    }
    button->setEnabled(Json_getBool(json, "DisplayState", true), true);
    return node;
}

// ---- 4: texts ----

Node* KTLayerJson2x::readJsonNodeOptionsLabel(const rapidjson::Value& json, Node* node)
{
    auto* label = engine::classCast<engine::Label>(node);
    if (!label) return node;

    // Both the flag and a "Size" object are needed; otherwise the label's dimensions are left as
    // they are.
    if (Json_getBool(json, "IsCustomSize", false) && Json_getObject(json, "Size")) {
        const engine::Size size = sanitised(readPair(json, "Size", "X", "Y", Vec2(0.0f, 0.0f)));
        label->setDimensions(size.width, size.height);
    }
    // An absent key means left, "HT_Center" means centre, and any other value means right.
    if (json.IsObject() && json.HasMember("HorizontalAlignmentType")) {
        label->setHorizontalAlignment(Json_getString(json, "HorizontalAlignmentType") == "HT_Center"
                                          ? engine::TextHAlignment::Center
                                          : engine::TextHAlignment::Right);
    } else {
        label->setHorizontalAlignment(engine::TextHAlignment::Left);
    }
    // Same scheme: an absent key means top, "VT_Center" means centre, and any other value means
    // bottom.
    if (json.IsObject() && json.HasMember("VerticalAlignmentType")) {
        label->setVerticalAlignment(Json_getString(json, "VerticalAlignmentType") == "VT_Center"
                                        ? engine::TextVAlignment::Center
                                        : engine::TextVAlignment::Bottom);
    } else {
        label->setVerticalAlignment(engine::TextVAlignment::Top);
    }

    const float fontSize = readFontSize(json, "FontSize", 14.0f);
    const std::string font = readFilePath(json, "FontResource");
    if (!font.empty()) {
        label->setTTFConfig(engine::TTFConfig(font, fontSize));
        // Outlines are read only for labels with a font file; with a system font the outline keys
        // have no effect.
        if (Json_getBool(json, "OutlineEnabled", false)) {
            int outline = Json_getInt(json, "OutlineSize", 1);
            // Sizes 0 to 64 are kept and anything else becomes 1, so 65 and -3 both give 1.
            if (outline < 0 || outline > 64) outline = 1;
            label->enableOutline(engine::Color4B(readColor(json, "OutlineColor"), 255), outline);
        }
    } else {
        label->setSystemFontSize(fontSize);
    }
    // Unlike the outline, the shadow applies to both kinds of font. An offset missing from the
    // file falls back to 2 across and -2 down.
    if (Json_getBool(json, "ShadowEnabled", false)) {
        label->enableShadow(engine::Color4B(readColor(json, "ShadowColor"), 255),
                            engine::Size(Json_getFloat(json, "ShadowOffsetX", 2.0f),
                                         Json_getFloat(json, "ShadowOffsetY", -2.0f)),
                            0);
    }
    label->setTextColor(engine::Color4B(readColor(json, "CColor"), 255));
    // The text goes in last, once font, dimensions and alignment are settled.
    label->setString(Json_getString(json, "LabelText"));
    return node;
}

// ---- 6: bitmap-font texts ----

Node* KTLayerJson2x::readJsonNodeOptionsBMFont(const rapidjson::Value& json, Node* node)
{
    auto* label = engine::classCast<engine::Label>(node);
    if (!label) return node;
    const std::string font = readFilePath(json, "LabelBMFontFile_CNB");
    // The font is set before the text that uses it. Without a font file the label keeps the font
    // it has and still gets its text.
    if (!font.empty()) label->setBMFontFilePath(font);
    label->setString(Json_getString(json, "LabelText"));
    return node;
}

// ---- 5: skeletons ----

Node* KTLayerJson2x::readJsonNodeOptionsSpine(const rapidjson::Value& json, Node* node)
{
    // Null is allowed here, because a skeleton needs its files to be created and this reader can
    // do that itself. Only a non-null node of another class is handed back.
    if (node && !engine::classCast<KTSkeletonAnimation>(node)) return node;
    // Both flags are tested before any file is read, so an object left out never loads its
    // skeleton.
    if (Json_getBool(json, "EditorOnly", false)) return nullptr;
    if (Json_getBool(json, "LayoutOnly", false)) return plainNode();

    // The class check above leaves only null or a KTSkeletonAnimation, which is what this
    // static_cast relies on.
    auto* skeleton = static_cast<KTSkeletonAnimation*>(node);
    if (!skeleton) {
        const std::string file = readFilePath(json, "JsonFile");
        if (file.empty()) return nullptr;
        // "hero.json" gives "hero.atlas". A name without .json gives an empty atlas, which is
        // logged, and creation is still attempted with it.
        const std::string atlas = replaceExtension(file, ".json", ".atlas");
        if (atlas.empty()) engine::logDebug("KTLayerJson2x::readJsonNodeOptionsSpine", "no atlas for " + file);
        skeleton = engine::classCast<KTSkeletonAnimation>(createJsonNodeByType(
            Json_getString(json, "Name"), JsonNodeType::Skeleton, file.c_str(), atlas.c_str(), false));
        if (!skeleton) return nullptr;
    }
    const std::string skin = Json_getString(json, "Skin");
    if (!skin.empty()) skeleton->setSkin(skin);
    const std::string animation = Json_getString(json, "Animation");
    // "AutoPlay" and "Loop" both default to true, so a file that only names an animation starts it
    // at once and repeats it. The skin is already chosen by then.
    if (Json_getBool(json, "AutoPlay", true) && !animation.empty())
        skeleton->playAnimation(animation, Json_getBool(json, "Loop", true));
    return skeleton;
}

// ---- 7, 8, 9: scroll layers ----

Node* KTLayerJson2x::readJsonNodeOptionsScrollLayer(const rapidjson::Value& json, Node* node)
{
    // Three types share this reader, so the type is read again from the object: it decides the
    // direction key, the class to create and the page mode.
    const JsonNodeType type = typeOf(json);
    if (node && !engine::classCast<KTScrollLayer>(node)) return node;
    auto* scroll = static_cast<KTScrollLayer*>(node);
    if (!scroll) {
        const char* key = type == JsonNodeType::ScrollView ? "ScrollDirectionType" : "DirectionType";
        // Only the exact text "Vertical" scrolls vertically; a missing or unknown direction counts
        // as horizontal.
        const bool horizontal = Json_getString(json, key) != "Vertical";
        scroll = engine::classCast<KTScrollLayer>(
            createJsonNodeByType(Json_getString(json, "Name"), type, nullptr, nullptr, horizontal));
        if (!scroll) return nullptr;
    }
    // The result can be ignored because the layer reader returns the very node it was given on
    // every path.
    readJsonNodeOptionsLayer(json, scroll);
    // Must follow the layer reader, which is what puts the backgrounds under the protected node.
    if (scroll->hasProtectedNode()) scroll->lockLayerJsonBackground();
    if (type == JsonNodeType::PageView) scroll->setPageMode(true);
    return scroll;
}

// ---- 11: particles ----

Node* KTLayerJson2x::readJsonNodeOptionsParticle(const rapidjson::Value& json, Node* node)
{
    // As with skeletons, null means the node is still to be created from its file; without a file,
    // or when creation fails, the object is dropped.
    if (node && !engine::classCast<engine::ParticleSystemQuad>(node)) return node;
    auto* particle = static_cast<engine::ParticleSystemQuad*>(node);
    if (!particle) {
        const std::string file = readFilePath(json, "FileData");
        if (file.empty()) return nullptr;
        particle = engine::classCast<engine::ParticleSystemQuad>(createJsonNodeByType(
            Json_getString(json, "Name"), JsonNodeType::Particle, file.c_str(), nullptr, false));
        if (!particle) return nullptr;
    }
    // Read only when the file has it. Otherwise readBlendFunc would return its premultiplied
    // default and replace the blending the particle already has.
    if (Json_getObject(json, "BlendFunc")) particle->setBlendFunc(readBlendFunc(json));
    return particle;
}

// ---- 13: tile maps ----

Node* KTLayerJson2x::readJsonNodeOptionsTMXTiledMap(const rapidjson::Value& json, Node* node)
{
    // A map that already exists gets no options here; the reader only creates a missing one from
    // its file.
    if (node) return node;
    const std::string file = readFilePath(json, "FileData");
    if (file.empty()) return nullptr;
    return createJsonNodeByType(Json_getString(json, "Name"), JsonNodeType::GameMap, file.c_str(),
                                nullptr, false);
}

// ---- 12: nested layouts ----

Node* KTLayerJson2x::readJsonNodeOptionsLayerJson(const rapidjson::Value& json, Node* node)
{
    auto* nested = dynamic_cast<KTLayerJson2x*>(node);
    // A node that is not a version-2 loader, or is this loader itself, is returned without loading
    // anything into it.
    if (!nested || nested == this) return node;
    const std::string file = readFilePath(json, "FileData");
    if (file.empty()) return node;
    // Checked before loading, or the recursion would not end: if a.json includes b.json and b.json
    // includes a.json, the second a.json is found in this thread's chain and that object is
    // dropped.
    if (isInLoadChain(file)) {
        engine::logDebug("KTLayerJson2x::readJsonNodeOptionsLayerJson",
                         "skipped a layout that includes itself: " + file);
        return nullptr;
    }
    // A failed load is only logged. The nested node is kept, as it is when no file is named, so
    // only a self-including layout is removed.
    if (!nested->initFromJsonFile(file))
        engine::logDebug("KTLayerJson2x::readJsonNodeOptionsLayerJson", "cannot load " + file);
    return node;
}
