#pragma once

#include <string>
#include <vector>

#include "game/PBase.h"

namespace engine {
class FiniteTimeAction;
class Node;
class ParticleSystem;
class Scene;
} // namespace engine

class KTLayer;
class TextBoxDialog;

// The story page (page 2). A fish leaps out of the sea under the open sky, the view sinks
// into the water with rising bubbles, and the mermaid and her friend talk in the speech box
// until the page moves on to the spa. Once the story has been told to its end, the skip
// button (the page base's next button in another picture) appears 2 s after entry.
//
// The layout is two screens high and moves between two heights (its anchor is its bottom
// centre): at skyY the top of its "sky" meets the top of the screen; at seaY its bottom, the
// sea floor, meets the bottom of the screen.
//
// A round, from entry (first visit, no skip button):
//   0 s          the fish leaps ("ht_ani" plays "animation" once)
//   fish end     the fish hides; 1 s later the bubbles show, the layout sinks to seaY in
//                10 s and the speech box opens with the narrator's first line
//   + 13 s       the first line advances by itself, unless the player touched it already
//   touches      the lines in turn, each with its voice; after the last the spa follows
class P002 : public PBase {
public:
    static constexpr const char* kLayoutFile = "json/story.json";
    static constexpr const char* kFirstEnterKey = "isMermaidStoryFirstEnter";
    static constexpr const char* kSecondsKey = "UMENG";
    static constexpr float kSkipDelaySec = 2.0f;
    static constexpr float kAfterFishSec = 1.0f;
    static constexpr float kSinkSec = 10.0f;
    static constexpr float kRiseDelaySec = 5.0f;
    static constexpr float kBubbleStepSec = 2.0f;
    static constexpr float kFirstLineSec = 13.0f;
    static constexpr int kZTextBox = 1000;

    static engine::Scene* createScene(void* data);
    // Queues the story layout on the preloader.
    static void asyncLoadSceneResource();

    [[nodiscard]] GameNumber getGameNumber() const override { return GameNumber::Story; }

    // ---- engine hooks ----
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // The next page cannot be shown: the last line and the skip button stay to be touched.
    void onSceneChangeFailed(GameNumber number) override;

    // ---- the story ----
    // The leap; the speech box follows its end.
    void playFishAnimation();
    // Opens the speech box with the narrator's first line.
    void initTextDialog();
    // A touch of the line with `key` (or the first line's own timer): the next line.
    void onTextClick(engine::Node* box, const std::string& key);

    // ---- state ----
    [[nodiscard]] bool isFirstEnter() const { return m_firstEnter; }
    [[nodiscard]] float getSeaY() const { return m_seaY; }
    [[nodiscard]] float getSkyY() const { return m_skyY; }
    [[nodiscard]] KTLayer* getBubbles() const { return m_bubbles; }
    // Null until the fish has leapt.
    [[nodiscard]] TextBoxDialog* getTextBox() const { return m_textBox; }
    [[nodiscard]] float getSecondsOnPage() const { return m_secondsOnPage; }

protected:
    friend class PBase;
    P002() = default;
    ~P002() override = default;

private:
    // init, in order
    [[nodiscard]] bool initLayout();
    void initBubbles();
    // Starts effect `index` afresh and stops the others.
    void restartBubble(size_t index);
    void initCloud();
    void initSkipButton();

    // the fish and the view
    void onFishEnded();
    void showBubbles(bool visible);
    void placeLayout(float y);
    void moveLayout(engine::FiniteTimeAction* movement);
    void sinkLayout(float delaySec);

    // the end of the story
    void finishStory();

    bool m_firstEnter = true;     // the stored flag at entry: the story never ended
    float m_seaY = 0.0f;          // layout y with the sea floor in view
    float m_skyY = 0.0f;          // layout y with the sky in view
    KTLayer* m_bubbles = nullptr; // child of the page: three bubble effects
    // The effects, each inside its holder in m_bubbles.
    std::vector<engine::ParticleSystem*> m_bubbleEffects;
    TextBoxDialog* m_textBox = nullptr; // child of the page at z 1000, or null
    float m_secondsOnPage = 0.0f;       // since entry, for the analytics on leaving
    bool m_fishEnded = false;           // the leap's end is handled once
};
