#pragma once

#include <functional>
#include <string>

#include "engine/base/Geometry.h"
#include "framework/touch/KTLayer.h"

namespace engine {
class Node;
} // namespace engine

class KTSprite;
class QNModalDialog;
class QNToolbar;

// A question asked with pictures: a question picture and two answer pictures (yes and no)
// in a modal dialog. The prompt takes every touch over the window while it is up; the
// answer goes to the button callback as "Y" or "N", and the prompt closes itself.
//
// The content is a window-sized layer (design units from its bottom-left corner):
//   frame and question pictures   (384, 700)
//   yes / no                      (294, 540) / (484, 540); (290, 500) / (490, 500) while the
//                                 question is one of the story's pictures ("07_story")
//
//   PromptDialog* prompt = PromptDialog::create();
//   prompt->setShowText("08_ui/06_show/frame/frame01.png");
//   prompt->setOnButtonClick([this](const std::string& answer) { ... });
//   page->addChild(prompt, 1000);
//   prompt->show();
//
// Main thread only.
class PromptDialog : public KTLayer {
public:
    static constexpr const char* kAnswerYes = "Y";
    static constexpr const char* kAnswerNo = "N";
    static constexpr float kRemoveAfterCloseSec = 0.5f;
    static constexpr const char* kYesFile = "08_ui/06_show/frame/yes.png";
    static constexpr const char* kNoFile = "08_ui/06_show/frame/no.png";

    // Receives kAnswerYes or kAnswerNo.
    using ButtonCallback = std::function<void(const std::string& answer)>;

    // Null when a part of it cannot be made (one log line names it).
    static PromptDialog* create();

    // ---- content ----
    // The question picture; a story picture moves the answers up (see above).
    void setShowText(const std::string& file);
    // The answer picture, then the button moved by `offset` from where it stands.
    void setYesButton(const std::string& file, const engine::Vec2& offset);
    void setNoButton(const std::string& file, const engine::Vec2& offset);
    // May be empty: the prompt then only closes.
    void setOnButtonClick(const ButtonCallback& callback) { m_onButtonClick = callback; }
    // On (the default): the back key closes the prompt without an answer.
    void setAndroidBackEnabled(bool enabled) { m_androidBackEnabled = enabled; }
    [[nodiscard]] bool isAndroidBackEnabled() const { return m_androidBackEnabled; }

    // ---- showing ----
    // The "popup" sound, then the dialog opens with its back-ease animation.
    void show();
    // The "close" sound; the dialog closes with its own animation and the prompt is removed
    // from its parent 0.5 s later.
    void close();
    // An answer button was touched: the callback with its answer, then close().
    void doButtonClick(engine::Node* node);

    // ---- parts ----
    [[nodiscard]] QNModalDialog* getDialog() const { return m_dialog; }
    [[nodiscard]] KTSprite* getFrameSprite() const { return m_frameSprite; }
    [[nodiscard]] KTSprite* getTextSprite() const { return m_textSprite; }
    [[nodiscard]] KTSprite* getYesButton() const { return m_yesButton; }
    [[nodiscard]] KTSprite* getNoButton() const { return m_noButton; }

protected:
    PromptDialog() = default;
    ~PromptDialog() override = default;

    bool init() override;

private:
    [[nodiscard]] KTLayer* createContent();
    KTSprite* addPicture(KTLayer* content, const char* file, const engine::Vec2& position);
    void placeButtons(bool storyQuestion);
    static void loadButtonPicture(KTSprite* button, const std::string& file,
                                  const engine::Vec2& offset);

    ButtonCallback m_onButtonClick;
    bool m_androidBackEnabled = true;
    QNModalDialog* m_dialog = nullptr; // child of the prompt
    QNToolbar* m_backKey = nullptr;    // child of the prompt
    KTSprite* m_frameSprite = nullptr; // in the dialog's content
    KTSprite* m_textSprite = nullptr;  // in the dialog's content
    KTSprite* m_yesButton = nullptr;   // in the dialog's content
    KTSprite* m_noButton = nullptr;    // in the dialog's content
};
