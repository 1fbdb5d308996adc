#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "framework/touch/KTLayer.h"

namespace engine {
class Node;
} // namespace engine

class KTSprite;

// The speech box of the story pages: a framed background, the picture of the line being
// said, the portraits of the two speakers beside the box, and a pulsing hint to touch.
// The player advances the story by touching the box; the page decides what comes next.
//
// The box's origin is the bottom-left corner of its background and its content size is the
// background's size; its anchor counts for its position. Children:
//   z 0   background, centred on the box
//   z 1   portraits: the left one stands 0.3 of its width out to the left, the right one
//         0.1 of its width out to the right, both on the box's bottom edge
//   z 2   the line's picture, its top `marginHeight` below the box's top
//   z 3   the touch hint (light and arrow), hidden until showTipLayer
//
//   TextBoxDialog* box = TextBoxDialog::create("08_ui/07_story/frame01.png");
//   box->setPeople("01_character/portraiture/girl.png", "01_character/portraiture/003.png");
//   box->setOnTextClick([this](engine::Node*, const std::string& key) { advance(key); });
//   box->updateText("08_ui/07_story/story_002.png", "story_002", TextBoxDialog::kSpeakerLeft);
//   box->showTipLayer(6.0f);
//
// Main thread only.
class TextBoxDialog : public KTLayer {
public:
    // Who says the line shown.
    static constexpr int kSpeakerNone = 0;  // the narrator: the line is centred
    static constexpr int kSpeakerRight = 1; // the right portrait shows; the line keeps left
    static constexpr int kSpeakerLeft = 2;  // the left portrait shows; the line moves right

    static constexpr float kDefaultMarginHeight = 50.0f;
    // Touches of the text closer together than this are one touch.
    static constexpr long kTextClickThrottleMs = 500;
    static constexpr const char* kTextClickKey = "textclick";
    static constexpr float kRemoveAfterHideSec = 0.5f;
    static constexpr const char* kTipShowKey = "TextBoxDialog::showTip";

    // Receives the box and the key of the line that was touched.
    using TextClickCallback = std::function<void(engine::Node* box, const std::string& key)>;

    // Null when the background picture cannot be loaded (the engine has logged which file).
    static TextBoxDialog* create(const std::string& background);

    // ---- content ----
    // Replaces both portraits; an empty name (or a picture that does not load) leaves that
    // side without a portrait.
    void setPeople(const std::string& leftFile, const std::string& rightFile);
    // Shows the line's picture for `key`, said by `speaker` (kSpeaker...): both portraits
    // and the hint are hidden, then the speaker's portrait shown. False, changing nothing,
    // when the speaker has no portrait or the speaker is unknown.
    bool updateText(const std::string& textFile, const std::string& key, int speaker);
    void setMarginHeight(float margin) { m_marginHeight = margin; }
    [[nodiscard]] float getMarginHeight() const { return m_marginHeight; }
    // Null while that side has no portrait.
    [[nodiscard]] KTSprite* getLeftPeople() const { return m_leftPeople; }
    [[nodiscard]] KTSprite* getRightPeople() const { return m_rightPeople; }
    // Called when the box is touched, at most once per kTextClickThrottleMs; may be empty.
    void setOnTextClick(const TextClickCallback& callback) { m_onTextClick = callback; }

    // ---- hint ----
    // Shows the hint after `seconds` (a pending showing is replaced).
    void showTipLayer(float seconds);
    // Drops a pending showing and hides the hint.
    void hideTipLayer();

    // ---- visibility ----
    void show();
    // Not animated: invisible. Animated: invisible, then removed from its parent 0.5 s later.
    void hide(bool animated);

    // ---- state ----
    [[nodiscard]] const std::string& getCurrentKey() const { return m_currentKey; }
    [[nodiscard]] int getSpeaker() const { return m_speaker; }
    [[nodiscard]] KTSprite* getTextSprite() const { return m_textSprite; }
    [[nodiscard]] KTLayer* getTipLayer() const { return m_tipLayer; }
    [[nodiscard]] const engine::Size& getBoxSize() const { return m_size; }

    // The box's touch: the text callback, throttled.
    void doEventClick(engine::Node* node, KTTouchEvent* event) override;

protected:
    TextBoxDialog() = default;
    ~TextBoxDialog() override = default;

    [[nodiscard]] bool initWithBackground(const std::string& background);

private:
    [[nodiscard]] bool addTextSprite();
    [[nodiscard]] bool addTipLayer();
    // A portrait of `file` at z 1, or null.
    KTSprite* addPortrait(const std::string& file, const engine::Vec2& anchor, bool left);
    void removePortrait(KTSprite*& portrait);
    // Where the text's centre and the hint go for the speaker.
    void placeForSpeaker(int speaker);

    TextClickCallback m_onTextClick;
    std::string m_currentKey;
    int m_speaker = kSpeakerNone;
    KTSprite* m_leftPeople = nullptr;            // child at z 1, or null
    KTSprite* m_rightPeople = nullptr;           // child at z 1, or null
    KTSprite* m_textSprite = nullptr;            // child at z 2
    KTLayer* m_tipLayer = nullptr;               // child at z 3
    engine::Size m_size;                         // the background's size
    float m_marginHeight = kDefaultMarginHeight; // box top to text top, design units
};
