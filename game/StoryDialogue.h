#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "game/TextBoxDialog.h"

namespace engine {
class Node;
} // namespace engine

// What the story page and the choice page share in telling a talk through the speech box:
// the box itself (frame, margin, the mermaid's portrait on the left), the record of one line,
// and the step that shows a line. The tables of lines, what the view does with a line and
// how a talk ends stay with each page.
//
//   // A touch of the line `key`:
//   StoryDialogue::stopVoice(kVoicePrefix, key);
//   if (key == kLastLineKey) { finish(); return; }
//   if (const StoryDialogue::Line* line = StoryDialogue::findLine(kLines, key))
//       (void)StoryDialogue::showLine(box, *line);
//
// Main thread only.
class StoryDialogue {
public:
    // One line of a talk: what touching the line with `touchedKey` shows next.
    struct Line {
        const char* touchedKey; // null for the first line of a talk
        const char* picture;
        const char* nextKey;
        int speaker;       // TextBoxDialog::kSpeaker...; a speaker's portrait takes its variant
        float tipSec;      // below 0: no hint
        const char* voice; // null: silent
    };

    // The speech box of every talk
    static constexpr const char* kFrameFile = "08_ui/07_story/frame01.png";
    static constexpr const char* kLeftPortrait = "01_character/portraiture/girl.png";
    static constexpr float kTextMargin = 70.0f;
    // A speaking portrait shows its variant: "girl.png" becomes "girl_01.png".
    static constexpr const char* kSpeakingSuffix = "_";
    static constexpr const char* kSpeakingVariant = "01";

    // The skip button of both pages, in the top right corner of the visible area
    static constexpr const char* kSkipFile = "08_ui/07_story/skip.png";
    static constexpr float kSkipInsetRight = 20.0f;
    static constexpr float kSkipInsetTop = 10.0f;

    // Preloads the common effects and every sound of the table's `section`.
    static void preloadVoices(const char* section);

    // The speech box: the frame, its bottom-left corner `belowOrigin` under the visible
    // origin, added to `page` at `z`, the text margin set and touches sent to `onTextClick`;
    // scaled down to the visible width when that is narrower than the frame. Null when the frame cannot be loaded (the engine has logged which file).
    static TextBoxDialog* createBox(engine::Node* page, int z, const engine::Vec2& visibleOrigin,
                                    float belowOrigin,
                                    const TextBoxDialog::TextClickCallback& onTextClick);

    // Puts `button` (anchored at its middle) inside the top right corner of the visible area,
    // in the coordinates of `parent`.
    static void placeSkipButton(engine::Node* button, engine::Node* parent,
                                const engine::Vec2& visibleOrigin, const engine::Size& visibleSize);

    // Stops the voice of the line touched: `voicePrefix` + its key.
    static void stopVoice(const std::string& voicePrefix, const std::string& touchedKey);

    // The line shown after touching `touchedKey`, or null (logged) when the table has none.
    static const Line* findLine(const std::vector<Line>& lines, const std::string& touchedKey);

    // Shows `line` in `box`: the speaker's portrait takes its variant, the text changes, the
    // hint follows after the line's delay and its voice starts. Returns the voice started, or
    // null when the line is silent or could not be shown (the box has logged why).
    static const char* showLine(TextBoxDialog* box, const Line& line);

private:
    StoryDialogue() = delete;
};
