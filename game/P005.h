#pragma once

#include <string>

#include "game/PBase.h"
#include "game/StoryDialogue.h"

namespace engine {
class Node;
class Scene;
} // namespace engine

class KTButton;
class PromptDialog;
class TextBoxDialog;

// The choice page (page 5): the mermaid meets the sea witch. The first time, their talk ends
// in the magic room (page 7); told again from the story path, it ends in the choice between
// the human form (magic room) and the mermaid dress-up (page 6). Entered from the select page
// (page data 0) after the talk has happened once, the choice comes at once.
//
//   entry         the page base's steps; portraits of the mermaid (left) and the witch (right)
//   talk          eight lines, each touch the next; the fifth moves on by itself after 7 s
//   skip          (once the talk has been told) hides the box and asks the choice
//   choice        a prompt without back-key closing: "Y" the magic room, "N" page 6
class P005 : public PBase {
public:
    static constexpr const char* kLayoutFile = "json/dressup_choise.json";
    static constexpr const char* kChoiseFirstEnterKey = "isMermaidChoiseFirstEnter";
    static constexpr const char* kChoiseStoryHappenedKey = "isChoiseStoryHappened";
    static constexpr int kZTextBox = 4;
    static constexpr int kZSkip = 1000;
    static constexpr int kZPrompt = 1000;
    static constexpr float kFirstTipSec = 11.0f;
    static constexpr float kAutoAdvanceSec = 7.0f;

    static engine::Scene* createScene(void* data);
    // Queues the choice layout on the preloader.
    static void asyncLoadSceneResource();

    [[nodiscard]] GameNumber getGameNumber() const override { return GameNumber::Choise; }

    // ---- engine hooks ----
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // ---- the talk and the choice ----
    // A touch of the line with `key` (or the fifth line's own timer): the next line.
    void onTextClick(engine::Node* box, const std::string& key);
    // Hides the skip button and asks human or mermaid.
    void showChooseDialog();

    // ---- snapshots: the speech box stays out of the picture ----
    void onSnapshotBefore() override;
    void onSnapshotClosed() override;
    // The page asked for cannot be shown: the menu (home) and the choice come back.
    void onSceneChangeFailed(GameNumber number) override;

    // ---- state ----
    [[nodiscard]] TextBoxDialog* getTextBox() const { return m_textBox; }
    [[nodiscard]] KTButton* getSkipButton() const { return m_skipButton; }
    // Null until the choice is asked; it stays known after it has gone from the page.
    [[nodiscard]] PromptDialog* getPrompt() const { return m_prompt; }
    [[nodiscard]] bool isFirstStory() const { return m_firstStory; }
    [[nodiscard]] const std::string& getCurrentVoice() const { return m_currentVoice; }

    // True until, in this run, the talk has ended or the choice has been asked.
    static bool s_isFirstRunInGame;

protected:
    friend class PBase;
    P005() = default;
    ~P005() override;

private:
    // init, in order
    [[nodiscard]] bool initTextBox();
    void initSkipButton();

    // the talk
    void startTalk();
    void showLine(const StoryDialogue::Line& line);
    void finishTalk();
    void onSkip();
    void onChoice(const std::string& answer);
    void setPrompt(PromptDialog* prompt);

    TextBoxDialog* m_textBox = nullptr; // child of the page at z 4
    KTButton* m_skipButton = nullptr;   // child of the control layer at z 1000, or null
    PromptDialog* m_prompt = nullptr;   // retained: it removes itself once answered
    bool m_firstStory = false;          // the talk is told for the first time
    std::string m_currentVoice;         // key of the voice last started
    bool m_textBoxWasVisible = false;   // hidden for a snapshot, to come back after it
};
