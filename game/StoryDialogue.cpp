/*
 * Holds no state: the box, the lines and the keys all come from the calling page. A talk is a
 * chain of keys. showLine hands the line's nextKey to the box, the box gives that key back when it
 * is touched, and findLine uses it to pick the following line. The voice of the touched line is
 * stopped by a name built from the same key.
 */
#include "game/StoryDialogue.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "framework/touch/KTSprite.h"
#include "app/SoundTemplate.h"
#include "game/Common.h"

// ---------------------------------------------------------------------------------------------
void StoryDialogue::preloadVoices(const char* section)
{
    Common::loadCommonEffect();
    // Copied first: the section list is the table's shared buffer.
    std::vector<std::string> keys;
    for (const SoundTemplate* record : SoundTemplate::Lis(section)) {
        if (record) keys.push_back(record->key);
    }
    for (const std::string& key : keys)
        Common::sound().preloadOne(key);
}

// ---------------------------------------------------------------------------------------------
TextBoxDialog* StoryDialogue::createBox(engine::Node* page, int z,
                                        const engine::Vec2& visibleOrigin, float belowOrigin,
                                        const TextBoxDialog::TextClickCallback& onTextClick)
{
    // Checked before the box is made, so nothing is created that has no page to hold it.
    if (!page) return nullptr;
    TextBoxDialog* box = TextBoxDialog::create(kFrameFile);
    if (!box) return nullptr; // the engine has logged which file
    box->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    box->setPosition(engine::Vec2(visibleOrigin.x, visibleOrigin.y - belowOrigin));
    // On a screen narrower than 16:9 (a taller phone) the box would run past the right edge
    // with its text: it is scaled down to the visible width, from its bottom-left corner.
    const float boxWidth = box->getContentSize().width;
    const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
    // The box only ever shrinks, and its height shrinks with it: a frame 1280 wide on a visible
    // width of 960 gets scale 0.75.
    if (boxWidth > 0.0f && visibleWidth < boxWidth) box->setScale(visibleWidth / boxWidth);
    page->addChild(box, z);
    // The margin has to be in place before the first text, because the box reads it when it
    // positions each line.
    box->setMarginHeight(kTextMargin);
    box->setOnTextClick(onTextClick);
    return box;
}

void StoryDialogue::placeSkipButton(engine::Node* button, engine::Node* parent,
                                    const engine::Vec2& visibleOrigin,
                                    const engine::Size& visibleSize)
{
    if (!button || !parent) return;
    const engine::Size size = button->getContentSize();
    // Half the button's size comes off because its anchor is its middle. With a visible area of
    // 1024 x 768 at the origin and a button of 100 x 60, the middle lands at (954, 728) and the
    // right edge at 1004.
    const engine::Vec2 world(
        visibleOrigin.x + visibleSize.width - kSkipInsetRight - size.width / 2.0f,
        visibleOrigin.y + visibleSize.height - kSkipInsetTop - size.height / 2.0f);
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // A position is relative to the parent, so the parent must already stand in its final place
    // when this runs.
    button->setPosition(parent->convertToNodeSpace(world));
}

// ---------------------------------------------------------------------------------------------
void StoryDialogue::stopVoice(const std::string& voicePrefix, const std::string& touchedKey)
{
    // The name comes from the key and not from Line::voice, so a voice is silenced only if its
    // table name is the prefix plus that line's key.
    Common::sound().stop(voicePrefix + touchedKey);
}

// The result points into `lines` and is valid only while that vector lives unchanged. With
// duplicate keys the first one wins.
const StoryDialogue::Line* StoryDialogue::findLine(const std::vector<Line>& lines,
                                                   const std::string& touchedKey)
{
    for (const Line& candidate : lines) {
        // The null test comes first because comparing a string with a null pointer is undefined.
        // It also means the opening line of a talk is not found here, so the page has to show it
        // directly.
        if (candidate.touchedKey && touchedKey == candidate.touchedKey) return &candidate;
    }
    engine::logDebug("StoryDialogue::findLine", "no line after " + touchedKey);
    return nullptr;
}

const char* StoryDialogue::showLine(TextBoxDialog* box, const Line& line)
{
    // Picture and key become strings in updateText, which a null pointer cannot do.
    if (!box || !line.picture || !line.nextKey) return nullptr;
    KTSprite* speaker = nullptr;
    if (line.speaker == TextBoxDialog::kSpeakerLeft) speaker = box->getLeftPeople();
    if (line.speaker == TextBoxDialog::kSpeakerRight) speaker = box->getRightPeople();
    int position = line.speaker;
    if (speaker) {
        speaker->loadSpriteTextureAddSuffix(kSpeakingSuffix, kSpeakingVariant, false);
    } else if (position != TextBoxDialog::kSpeakerNone) {
        // Without the speaker's picture the line is still told, as the narrator's: the box
        // would refuse it, and the talk could never go on.
        engine::logDebug("StoryDialogue::showLine",
                         std::string("no portrait for ") + line.nextKey + "; shown without it");
        position = TextBoxDialog::kSpeakerNone;
    }
    // Comes before the hint, because updateText cancels a pending hint and hides the current one.
    // A refused line gets neither hint nor voice.
    if (!box->updateText(line.picture, line.nextKey, position)) return nullptr;
    if (line.tipSec >= 0.0f) box->showTipLayer(line.tipSec);
    if (!line.voice) return nullptr;
    Common::sound().play(line.voice);
    return line.voice;
}
