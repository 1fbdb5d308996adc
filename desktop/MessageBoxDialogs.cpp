#include "desktop/MessageBoxDialogs.h"

#include <SDL2/SDL.h>

#include "bridge/JavaTransportCodes.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/base/Log.h"

namespace {

constexpr int kYesButton = 1;
constexpr int kNoButton = 0;
constexpr size_t kMostButtons = 3;

// Empty pieces are kept, so "a||b" gives "a", "" and "b", and an empty text gives one empty piece.
// The result therefore has at least one element.
std::vector<std::string> splitBars(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return parts;
        start = bar + 1;
    }
}

} // namespace

MessageBoxDialogs::MessageBoxDialogs(SDL_Window* window) : m_window(window)
{
}

void MessageBoxDialogs::install(JavaSideStandIn& javaSide)
{
    javaSide.setDialogAnswerer([this](int code, const std::string& text) { return answer(code, text); });
}

void MessageBoxDialogs::queueAnswer(bool yes)
{
    m_queued.push_back(yes);
}

std::string MessageBoxDialogs::answer(int code, const std::string& text)
{
    // Each question uses up one queued answer, whatever its code or text, and the player's
    // callback is not told.
    if (!m_queued.empty()) {
        const bool yes = m_queued.front();
        m_queued.pop_front();
        return yes ? "Y" : "N";
    }
    const Question question = readQuestion(code, text);
    bool yes = true;
    if (m_window && askPlayer(code, question, yes)) {
        if (m_onPlayerAnswer) m_onPlayerAnswer(yes);
        return yes ? "Y" : "N";
    }
    engine::logDebug("MessageBoxDialogs::answer",
                     std::string(m_window ? "no box could be shown; answered " : "nobody to ask; answered ") +
                         kUnansweredAnswer + ": " + question.message);
    return kUnansweredAnswer;
}

MessageBoxDialogs::Question MessageBoxDialogs::readQuestion(int code, const std::string& text)
{
    Question question;
    const std::vector<std::string> parts = splitBars(text);
    if (parts.size() == 1) {
        question.message = text;
    } else if (code == JavaAction::kMessage3Button) {
        question.title = parts[0];
        question.message = parts[1];
        // Empty pieces are skipped and do not count towards the limit: "T|M|A||B" gives the
        // buttons "A" and "B".
        for (size_t i = 2; i < parts.size() && question.buttons.size() < kMostButtons; ++i) {
            if (!parts[i].empty()) question.buttons.push_back(parts[i]);
        }
    } else {
        // Only the first bar parts the title from the message; the message may hold more.
        const size_t bar = text.find('|');
        question.title = text.substr(0, bar);
        question.message = text.substr(bar + 1);
    }
    return question;
}

bool MessageBoxDialogs::askPlayer(int code, const Question& question, bool& yes) const
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    // A three-button request that names no buttons falls through to the plain Yes and No pair.
    if (code == JavaAction::kMessage3Button && !question.buttons.empty()) {
        for (size_t i = 0; i < question.buttons.size(); ++i) {
            const Uint32 flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
            // The labels point into the question's strings, which must stay unchanged until the
            // box closes. The second and third buttons share one id, so they give the same answer.
            buttons.push_back({flags, i == 0 ? kYesButton : kNoButton, question.buttons[i].c_str()});
        }
    } else {
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNoButton, "No"});
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYesButton, "Yes"});
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = m_window;
    box.title = question.title.empty() ? "Question" : question.title.c_str();
    box.message = question.message.c_str();
    box.numbuttons = static_cast<int>(buttons.size());
    box.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        engine::logDebug("MessageBoxDialogs::askPlayer", std::string("no message box: ") + SDL_GetError());
        return false;
    }
    // Closing the box without a button counts as "no".
    yes = pressed == kYesButton;
    return true;
}
