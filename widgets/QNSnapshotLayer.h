#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "framework/touch/KTLayer.h"

namespace engine {
class Node;
class Sprite;
class Texture2D;
} // namespace engine

class KTButton;

// Shows a captured picture of the page in a frame ("snapshotBg.png") with a close button
// (tag 3104) and a row of share buttons under the picture, after a camera flash.
// Created once per page, hidden; each show replaces the picture, hide keeps the layer.
// While shown it swallows every touch; the back key acts as the close button.
//
//   show(t, flash)  picture laid out in the frame; flash: white flash fades in 0.25 s, the
//                   controls appear 0.3 s later; no flash: controls at once
//   close (3104)    hidden, then the handler; hide(true) from the back key reports the
//                   close button to the handler
class QNSnapshotLayer : public KTLayer {
public:
    static constexpr const char* kBackgroundFile = "snapshotBg.png";
    static constexpr const char* kFlashFile = "snapshotEffect.png";
    static constexpr int kZBackground = 0;
    static constexpr int kZPicture = 1;
    static constexpr int kZButtons = 2;
    static constexpr int kZFlash = 10010;

    // `handler` (may be empty) receives every button click.
    static QNSnapshotLayer* create(const KTTouchCallback& handler);

    [[nodiscard]] bool initWithHandler(const KTTouchCallback& handler);

    // A disabled button; tag 3104 is the close button, others join the row in order.
    // Placed at (x, y) unless both are 0 (show lays them out). Null when the picture does
    // not load.
    KTButton* addButton(const std::string& file, int tag, float scale = 1.0f, float x = 0.0f,
                        float y = 0.0f, const char* suffix = nullptr,
                        const char* selectedName = nullptr, int priority = 0);

    // Captures `area` of `node` (the whole visible screen when empty) and shows it.
    void snapShow(engine::Node* node, const engine::Rect& area, bool flash, bool frameSize);
    void snapShow(engine::Node* node, bool flash, bool frameSize);
    // Shows a picture file through the capture tools.
    void snapShow(const char* file, bool flash);
    // Nothing (one log line) without a texture or with a texture or frame of size 0.
    virtual void show(engine::Texture2D* texture, bool flash);
    // Invisible, controls hidden and disabled; `notify` reports the close button.
    virtual void hide(bool notify);

    // 3104 hides the layer first; every click goes to the handler.
    virtual void onButtonClick(engine::Node* node, KTTouchEvent* event);
    // Touch, close button, the row (as it was on entering the stage), frame and picture.
    void setControlVisibleEnabled(bool on);
    void playCameraEffect();
    void onCameraEffectEnded();

    void setScaleToHeight(float scale) { m_scaleToHeight = scale; }
    void setScaleToWidth(float scale) { m_scaleToWidth = scale; }
    [[nodiscard]] engine::Sprite* getSnapshotSprite() const { return m_snapshotSprite; }
    [[nodiscard]] engine::Sprite* getBackground() const { return m_background; }
    [[nodiscard]] KTButton* getCloseButton() const { return m_closeButton; }
    [[nodiscard]] const std::vector<KTButton*>& getButtons() const { return m_buttons; }
    void setOnButtonClick(const KTTouchCallback& handler) { m_clickHandler = handler; }

    void onEnter() override;

protected:
    QNSnapshotLayer();
    ~QNSnapshotLayer() override = default;

private:
    // Frame, close button, picture, row and layer scale for a texture of `textureSize`.
    void layOut(const engine::Size& textureSize);

    float m_scaleToWidth = 1.0f;
    float m_scaleToHeight = 1.0f;
    engine::Sprite* m_snapshotSprite = nullptr; // child at z 1, or null
    engine::Sprite* m_cameraEffect = nullptr;   // child at z 10010, made on the first flash
    engine::Sprite* m_background = nullptr;     // child at z 0
    KTButton* m_closeButton = nullptr;          // child, or null
    std::vector<KTButton*> m_buttons;           // children, in order of addition
    std::vector<bool> m_buttonsVisible;         // saved on the first entering of the stage
    KTTouchCallback m_clickHandler;
    bool m_firstEnter = true;
};
