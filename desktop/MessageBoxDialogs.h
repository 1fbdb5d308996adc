#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;
class JavaSideStandIn;

// Answers the questions the game asks through the Java side (yes/no and three-button
// dialogs). The answers a round script gave come first, oldest first; after them, in a window
// the player answers in an SDL message box over it. A question nobody can answer (headless,
// or a window that cannot show the box) is answered "N", one line naming it: "no" keeps the
// player where she is and her progress as it is ("start over?", "reset?"), where a "yes" on
// her behalf would wipe it.
//
//   MessageBoxDialogs dialogs(window);    // null: headless
//   dialogs.install(javaSide);
//   dialogs.queueAnswer(false);           // the script's "answer N"
//
// The three-button dialog answers "Y" for its first button and "N" for the others.
// Main thread only.
class MessageBoxDialogs {
public:
    // A dialog's request text taken apart.
    struct Question {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;   // the three-button dialog's, in order
    };

    explicit MessageBoxDialogs(SDL_Window* window = nullptr);

    // Makes this the stand-in's answerer; the stand-in must not outlive this object's use.
    void install(JavaSideStandIn& javaSide);
    void queueAnswer(bool yes);
    [[nodiscard]] size_t getQueuedAnswerCount() const { return m_queued.size(); }
    // Told every answer the player gave in a message box (the recorder keeps them).
    void setPlayerAnswerCallback(std::function<void(bool yes)> callback) { m_onPlayerAnswer = std::move(callback); }

    // The answer to one request: "Y" or "N". Given when no player can answer.
    static constexpr const char* kUnansweredAnswer = "N";
    // The answer to one request: "Y" or "N".
    [[nodiscard]] std::string answer(int code, const std::string& text);

    // "[title|]message" (yes/no) or "title|message|b1[|b2][|b3]" (three buttons; a text
    // without "|" is the message alone).
    [[nodiscard]] static Question readQuestion(int code, const std::string& text);

private:
    // The player's choice in a message box; false when the box could not be shown.
    bool askPlayer(int code, const Question& question, bool& yes) const;

    SDL_Window* m_window = nullptr;          // not owned; null when headless
    std::deque<bool> m_queued;               // the script's answers, oldest first
    std::function<void(bool)> m_onPlayerAnswer;
};
