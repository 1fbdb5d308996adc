#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "framework/touch/KTSprite.h"

namespace engine {
class Scale9Sprite;
} // namespace engine

// A framework sprite whose picture is drawn by a nine-slice sprite in its protected node, so
// the picture can be stretched with cap insets and the node can keep a fixed content size
// while its picture changes.
//
// Content size: while keepContentSize is on, the first non-zero size set is kept and later
// pictures are stretched over it; otherwise the node takes each picture's size. With
// nine-slice off the picture is scaled to fill the node. Loading is always synchronous.
class KTSpriteImageView : public KTSprite {
public:
    static KTSpriteImageView* create();
    static KTSpriteImageView* create(const std::string& file, bool premultiplied = true);

    bool init() override;
    using KTSprite::initWithFile;
    bool initWithFile(const std::string& file, bool premultiplied) override;
    bool initWithFile(const std::string& file, const engine::Rect& rect,
                      bool premultiplied) override;
    void loadLazySpriteTexture() override;
    void loadSpriteTexture(bool async) override;
    void loadSpriteTexture(const std::string& file, bool async, bool premultiplied) override;
    // The picture of `file` is in the nine-slice sprite: marks it loaded and sizes the node.
    virtual void loadTextureAfter(const std::string& file);

    void setScale9Enabled(bool enabled);
    [[nodiscard]] bool isScale9Enabled() const { return m_scale9Enabled; }
    // Picture pixels from the top-left corner (see engine::Scale9Sprite).
    void setCapInsets(const engine::Rect& insets);
    [[nodiscard]] const engine::Rect& getCapInsets() const { return m_capInsets; }
    void keepContentSize(bool keep) { m_keepContentSize = keep; }
    [[nodiscard]] bool isKeepContentSize() const { return m_keepContentSize; }
    [[nodiscard]] const engine::Size& getKeptContentSize() const { return m_keptContentSize; }
    // Recorded as the kept size unless one is kept already; the picture follows either way.
    void setContentSize(const engine::Size& size) override;
    void setBlendFunc(const engine::BlendFunc& blend) override;
    // The grey look of the picture, then the framework's.
    void setGrayEnabled(bool gray, bool recursive) override;

    // A new nine-slice sprite (current insets and mode) in the protected node.
    void initScale9Sprite();
    // Fits the nine-slice sprite to the node's content size.
    void refreshScale9Sprite();
    [[nodiscard]] engine::Scale9Sprite* getScale9Sprite() const { return m_scale9Sprite; }

    [[nodiscard]] engine::Node* clone(bool withTouch, bool cloneEngineNodes) override;

protected:
    KTSpriteImageView() = default;
    ~KTSpriteImageView() override = default;

    // Loads `file` into a fresh nine-slice sprite; false when it does not load.
    bool loadScale9Picture(const std::string& file, bool premultiplied);

private:
    engine::Scale9Sprite* m_scale9Sprite = nullptr; // child of the protected node
    bool m_scale9Enabled = false;
    engine::Rect m_capInsets;
    bool m_keepContentSize = false;
    engine::Size m_keptContentSize;
};
