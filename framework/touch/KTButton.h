#pragma once

#include <string>

#include "engine/base/Color.h"
#include "framework/touch/KTSpriteImageView.h"

namespace engine {
class Label;
} // namespace engine

// A framework image view that acts as a button: a click sound, a click animation, an idle
// animation and an optional text title (in the protected node, above the picture).
//
// Animations scale around the scale saved when the button finished entering the stage (s):
//   Scale click   1.2 s, s, 1.15 s, s, 1.1 s, s (0.1 s each), then the idle animation; a
//                 click while it runs is dropped (no sound, no callback)
//   Press click   squashed while the finger is down and inside, bounces when it leaves or
//                 lifts; the button never moves with the finger
//   Pulse idle    every 5 s the click bounce; Breathe 0.8 s and back over 2 s; Squash
//                 alternately narrower and lower over 2 s
// The button comes with the image view's keep-content-size on.
class KTButton : public KTSpriteImageView {
public:
    enum ClickAniType : int { ClickAniNone = 0, ClickAniScale = 1, ClickAniPress = 2 };
    enum NormalAniType : int {
        NormalAniNone = 0,
        NormalAniPulse = 1,
        NormalAniBreathe = 2,
        NormalAniSquash = 3,
    };

    // Action tags of the animations.
    static constexpr int kTagClickScale = 6387;
    static constexpr int kTagNormalAni = 6388;
    static constexpr int kTagJump = 6389;
    static constexpr int kTagPressIn = 6390;
    static constexpr int kTagReleaseBounce = 6391;

    static KTButton* create();
    // The picture decoded with premultiplied alpha; null when it does not load.
    static KTButton* create(const std::string& file);

    // Defaults for buttons made afterwards.
    static void setDefaultClickAniType(int type) { s_defaultClickAniType = type; }
    static void setDefaultNormalAniType(int type) { s_defaultNormalAniType = type; }
    static void setDefaultClickSoundName(const std::string& name)
    {
        s_defaultClickSoundName = name;
    }
    [[nodiscard]] static int getDefaultClickAniType() { return s_defaultClickAniType; }
    [[nodiscard]] static int getDefaultNormalAniType() { return s_defaultNormalAniType; }
    [[nodiscard]] static const std::string& getDefaultClickSoundName()
    {
        return s_defaultClickSoundName;
    }

    // Press while on stage also makes the button follow the finger's moves.
    void setClickAniType(int type);
    [[nodiscard]] int getClickAniType() const { return m_clickAniType; }
    // Restarts the idle animation while on stage.
    void setNormalAniType(int type);
    [[nodiscard]] int getNormalAniType() const { return m_normalAniType; }
    // A key of the sound registry (KTUtils::playEffect); empty: silent.
    void setClickSoundName(const std::string& name) { m_clickSoundName = name; }
    [[nodiscard]] const std::string& getClickSoundName() const { return m_clickSoundName; }

    void playNormalAni();
    // False (nothing happens) while the click animation still runs.
    bool playClickAniScale();
    void playJumpAni();

    // ---- title ----
    // Shown exactly when the text is not empty; null is empty.
    void setTitle(const char* text);
    // These two make the label only when there is none yet.
    void setTitle(const char* text, const std::string& fontFile, float size,
                  const engine::Color3B& color);
    void setTitleSystemFont(const char* text, const std::string& fontName, float size,
                            const engine::Color3B& color);
    void setTitleFont(const std::string& fontFile);
    void setTitleColor(const engine::Color3B& color);
    void setTitleFontSize(float size);
    // The label, or null before any title was set.
    [[nodiscard]] engine::Label* getTitleControl() const { return m_titleLabel; }

    // ---- touch ----
    void doEventClick(engine::Node* node, KTTouchEvent* event) override;
    bool doEventTouchAble(engine::Node* node, KTTouchEvent* event) override;
    bool doEventWillMoveTo(engine::Node* node, KTTouchEvent* event) override;
    void doEventTouchEnded(engine::Node* node, KTTouchEvent* event) override;

    void onEnterTransitionDidFinish() override;

protected:
    KTButton();
    ~KTButton() override = default;

private:
    // The label for a title: made empty and hidden on first need.
    engine::Label* ensureTitleLabel();
    // Centres the label on the button and puts it in the protected node.
    void placeTitleLabel(engine::Label* label);
    void playPressIn();
    void playLeaveBounce();

    static int s_defaultClickAniType;
    static int s_defaultNormalAniType;
    static std::string s_defaultClickSoundName;

    engine::Label* m_titleLabel = nullptr; // child of the protected node
    int m_clickAniType = ClickAniNone;
    int m_normalAniType = NormalAniNone;
    std::string m_clickSoundName;
    bool m_pressed = false; // Press type: the finger is down and inside
};
