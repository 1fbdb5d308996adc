#pragma once

#include <cstdint>
#include <functional>

#include "framework/touch/KTLayer.h"

namespace engine {
class Event;
class LayerColor;
class Node;
class Touch;
} // namespace engine

class QNToolbar;

// Opening and closing animations of a modal dialog.
enum QNModalDialogAnimationType : int {
    QNModalDialogAnimationPop = 1,  // scale bounce 1.2, 0.8, 1 with a fade-in
    QNModalDialogAnimationBack = 2, // scale with a back ease and a fade-in
};

// Shows a touchable node (usually a loaded layout) as a dialog over a darkening mask and
// blocks every touch beneath it. The back key and a touch outside the content press the
// content's close button (tag 3103, else 3104), or close the dialog when it has none.
//
//   create      invisible; the content is disabled until shown
//   show(t)     visible; mask fades in; content animates in; then shown (callback)
//   close(t)    content disabled (so it closes once); mask fades out; close callback;
//               hidden after 0.6 s, removed from its parent after 0.7 s with removeOnClose
// A closed dialog can be shown again.
class QNModalDialog : public KTLayer {
public:
    static constexpr int kZMask = 1;
    static constexpr int kZContent = 100;
    static constexpr int kZBackKey = -1;

    using DialogCallback = std::function<void(QNModalDialog* dialog)>;

    // Null when `content` is null or has no node.
    static QNModalDialog* create(KTBase* content, bool removeOnClose);

    using KTLayer::init;
    [[nodiscard]] virtual bool init(KTBase* content, bool removeOnClose);

    // Nothing while visible.
    void show(QNModalDialogAnimationType type);
    virtual void show(int type);
    // Nothing without content or once closing; -1 closes with the showing's animation.
    virtual void close(int type = -1);
    // What the back key and a touch outside do.
    virtual void invokeOrClose();

    // Visible (opening, shown or closing).
    [[nodiscard]] bool isShowing() const;
    // Visible and the opening animation has finished.
    [[nodiscard]] bool isShown() const;
    [[nodiscard]] engine::Node* getContentNode() const;
    [[nodiscard]] KTBase* getContent() const { return m_content; }

    // The handler of touches outside the content.
    void setOnClickOutside(const KTTouchCallback& callback);
    // On: a touch outside is invokeOrClose(); off: it does nothing (but is still swallowed).
    void setClickOutsideClose(bool close);
    // On: a back-key catcher calls invokeOrClose(); off: the catcher is removed.
    void setKeyEscapeClose(bool escapeClose);
    void setMaskOpacity(uint8_t opacity) { m_maskOpacity = opacity; }
    void setMaskDuration(float seconds) { m_maskDuration = seconds; }
    void setOnDialogShown(const DialogCallback& callback) { m_onShown = callback; }
    void setOnDialogClose(const DialogCallback& callback) { m_onClose = callback; }

    // Taken only while visible, enabled, and outside the content.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;

protected:
    QNModalDialog();
    ~QNModalDialog() override;

    // Calls the close callback.
    virtual void doEventClosed();
    // Schedules the hiding (0.6 s) and, with removeOnClose, the removal (0.7 s).
    virtual void doCloseHide();
    virtual void doShowAnimation(int type);
    virtual void doCloseAnimation(int type);
    // Marks the dialog shown and calls the shown callback.
    virtual void onDialogShown();
    virtual void doShowMaskLayer();
    virtual void doHideMaskLayer();

private:
    KTBase* m_content = nullptr;          // its node is our child at z 100
    engine::LayerColor* m_mask = nullptr; // child at z 1
    QNToolbar* m_backKey = nullptr;       // child at z -1, or null
    uint8_t m_maskOpacity = 150;
    float m_maskDuration = 0.5f;
    bool m_removeOnClose = false;
    bool m_shown = false;
    int m_animationType = QNModalDialogAnimationPop;
    // The content's scale, opacity and enabled state at creation, restored by each showing.
    float m_contentScaleX = 1.0f;
    float m_contentScaleY = 1.0f;
    uint8_t m_contentOpacity = 255;
    bool m_contentEnabled = true;
    DialogCallback m_onShown;
    DialogCallback m_onClose;
};
