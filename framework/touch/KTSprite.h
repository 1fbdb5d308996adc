#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"
#include "framework/touch/KTBase.h"
#include "framework/touch/KTProtectedNode.h"

namespace engine {
class Renderer;
class SpriteFrame;
class Texture2D;
} // namespace engine

// A sprite with the framework's touch behaviour.
//
// It remembers the file its picture came from (SpriteFileName) and whether that picture is
// shown (SpriteLoaded). A sprite that has not loaded its file shows the placeholder
// "base/none.png"; loadSpriteTexture brings the real picture, at once or in the background,
// and unloadSpriteTexture puts the placeholder back (pages free the textures of off-screen
// items that way). In frame mode the name is a sprite-frame cache entry instead of a file.
//
// The press and disabled looks swap the picture by a file-name suffix ("play.png" and
// "play_selected.png"), or by a whole file name when the suffix is "|".
//
// A protected node, made on first use, is drawn between the sprite's own picture and its
// children of z 0 and above, and follows the sprite's stage calls and displayed colour.
class KTSprite : public engine::Sprite, public KTBase {
public:
    static constexpr const char* kPlaceholderFile = "base/none.png";

    // ---- creation (null when the engine initialisation fails) ----
    static KTSprite* create();
    // `premultiplied` false decodes the file without premultiplied alpha.
    static KTSprite* create(const std::string& file, bool premultiplied = true);
    static KTSprite* spriteWithFile(const std::string& file);
    // Shows the placeholder; `file` comes with loadSpriteTexture.
    static KTSprite* spriteWithoutLoad(const std::string& file);
    static KTSprite* createWithSpriteFrame(engine::SpriteFrame* frame);
    // Empty, in frame mode: the frame name is set later and resolved when loading.
    static KTSprite* createWithSpriteFrame();
    static KTSprite* createWithSpriteFrameName(const std::string& name);
    static KTSprite* createWithTexture(engine::Texture2D* texture, const std::string& name = "");

    [[nodiscard]] KTInstanceType getKTInstanceType() const override
    {
        return KTInstanceType::Sprite;
    }

    // ---- picture ----
    // Puts the texture on the sprite keeping anchor, colour, opacity and flips; with
    // `release`, drops the reference an asynchronous load took.
    virtual void asyncLoadCallback(engine::Texture2D* texture, bool release);
    // A background load failed: the placeholder stays; drops the load's reference.
    virtual void asyncLoadFailCallback();
    // Shows the placeholder and marks the sprite unloaded.
    virtual void loadLazySpriteTexture();
    using engine::Sprite::initWithFile;
    virtual bool initWithFile(const std::string& file, bool premultiplied);
    virtual bool initWithFile(const std::string& file, const engine::Rect& rect,
                              bool premultiplied);
    bool initWithSpriteFrameName(const std::string& name) override;
    bool initWithSpriteFrame(engine::SpriteFrame* frame) override;
    // Loads SpriteFileName unless it is loaded. A background load keeps the sprite alive
    // until it finishes; its texture is dropped when the sprite was unloaded or given
    // another picture meanwhile.
    void loadSpriteTexture(bool async) override;
    // SpriteFileName = file, then loads it; synchronously without `premultiplied` the file
    // is decoded straight.
    virtual void loadSpriteTexture(const std::string& file, bool async, bool premultiplied);
    void loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool async) override;
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool async) override;
    void unloadSpriteTexture() override;

    [[nodiscard]] const std::string& getSpriteFileName() const { return m_spriteFileName; }
    void setSpriteFileName(const std::string& name) { m_spriteFileName = name; }
    [[nodiscard]] bool isSpriteLoaded() const { return m_spriteLoaded; }
    [[nodiscard]] bool isFrameMode() const { return m_frameMode; }

    // ---- touch area ----
    [[nodiscard]] engine::Size getContentScaleSize() override;
    [[nodiscard]] engine::Rect getContentRectInWorld() override;
    // (0, 0, content width, content height).
    [[nodiscard]] engine::Rect getContentRectInNode() override;

    // The disabled look follows (when a disabled suffix is set).
    void setEnabled(bool enabled, bool recursive) override;
    // Same picture, file name, frame mode and loaded flag, properties, look and (protected)
    // children; autoreleased.
    [[nodiscard]] engine::Node* clone(bool withTouch, bool cloneEngineNodes) override;

    // ---- protected node ----
    [[nodiscard]] bool hasProtectedNode() const { return m_protectedNode.get() != nullptr; }
    // Made on first use: an empty node cascading colour and opacity.
    engine::Node* getProtectedNode();

    // ---- engine node ----
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const engine::Color3B& parentColor) override;
    void setCameraMask(unsigned short mask, bool applyChildren = true) override;
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;


protected:
    KTSprite();
    ~KTSprite() override;

    void disableCascadeOpacity() override;
    void disableCascadeColor() override;
    // Frame mode is set by the frame-based creation functions.
    void setFrameMode(bool frameMode) { m_frameMode = frameMode; }
    void setSpriteLoaded(bool loaded) { m_spriteLoaded = loaded; }
    // Any picture change makes a background load still under way stale.
    void invalidatePendingLoad() { ++m_loadGeneration; }

private:
    // Loads a picture by name when it differs from the current one.
    void loadIfDifferent(const std::string& file, bool async);

    std::string m_spriteFileName;
    bool m_spriteLoaded = true;
    bool m_frameMode = false;
    KTProtectedNode m_protectedNode;
    uint64_t m_loadGeneration = 0;           // counts picture changes
};
