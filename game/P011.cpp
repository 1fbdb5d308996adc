/*
 * Builds the entry buttons from a loaded layout and carries a tap through to a page change. The
 * layout has to be loaded first, since each button takes its picture and place from a sprite in
 * it. A click locks the layout and leaves the rest to a delayed step, which maps the button's name
 * to a page number and asks the base class for that page. A refusal comes back through
 * onSceneChangeFailed, which undoes the lock.
 */
#include "game/P011.h"

#include "app/Loading.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/GameFlags.h"

static PLoader s_loader(GameNumber::Menu, P011::createScene, P011::asyncLoadSceneResource);

namespace {

constexpr const char* kGoKey = "P011::goByEntry";
// Bob times: 1.0 to 2.0 s each way, in tenths.
constexpr int kBobSteps = 11;
constexpr float kBobMinSec = 1.0f;
constexpr float kBobStepSec = 0.1f;

bool beginsWith(const std::string& text, const char* prefix)
{
    // A backward search from position 0 can match at index 0 only, so "story01" with "story" gives
    // 0 and the rest of the text is not scanned.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
void P011::asyncLoadSceneResource()
{
    KTLayerJsonPreload::getInstance()->asyncPreload(kLayoutFile, nullptr, nullptr);
}

bool P011::init()
{
    // The base goes first because it reads the window size that initSceneJson needs to centre the
    // layout.
    if (!PBase::init()) return false;
    forgetChosenFriend();
    if (!initSceneJson(kLayoutFile)) return false; // the loader has logged which file
    m_sceneLayout->playAnimation(kFloatAnimation, false, true, nullptr, nullptr);
    initEntries();
    Common::sound().play("Common:underwater");
    return true;
}

void P011::initEntries()
{
    // Slot i belongs to name i, which getEntry relies on. A failed entry leaves null in its slot
    // and the others are still made.
    for (size_t i = 0; i < kEntryNames.size(); ++i)
        m_entries[i] = createEntry(kEntryNames[i]);
}

// A button in place of the layout's sprite, bobbing above its place for ever.
KTButton* P011::createEntry(const char* name)
{
    KTSprite* sprite = m_sceneLayout->getSubSprite(name);
    if (!sprite) {
        engine::logDebug("P011::createEntry", std::string("the layout has no sprite ") + name);
        return nullptr;
    }
    sprite->setVisible(false);
    KTButton* button = KTButton::create(sprite->getSpriteFileName());
    if (!button) return nullptr; // the button has logged which file
    button->setName(name);
    const engine::Vec2 place = sprite->getPosition();
    button->setPosition(place);
    // The saved position is the resting place of the bob. startBobbing reads it back, so a restart
    // from mid-air does not shift the button.
    button->setSavedPosition(place);
    m_sceneLayout->addChild(button, kZEntry);
    startBobbing(button);
    button->setClickAniType(KTButton::ClickAniPress);
    button->noClickMoveEffect();
    button->setOnClick([this](engine::Node* node, KTTouchEvent*) { onEntryClick(node); });
    return button;
}

// Up and down above its place for ever, from its place.
void P011::startBobbing(KTButton* button)
{
    const engine::Vec2 place = button->getSavedPosition();
    button->setPosition(place);
    // Height grows with time, so the speed stays the same: a draw of 5 gives 1.5 s and a rise of
    // 7.5.
    const float bobSec =
        kBobMinSec + static_cast<float>(KTUtils::randomInt(kBobSteps)) * kBobStepSec;
    auto* bob = engine::Sequence::create({
        engine::MoveTo::create(bobSec, engine::Vec2(place.x, place.y + kBobHeightPerSec * bobSec)),
        engine::MoveTo::create(bobSec, place),
    });
    if (auto* forever = bob ? engine::RepeatForever::create(bob) : nullptr) {
        button->runAction(forever);
    }
}

KTButton* P011::getEntry(const std::string& name) const
{
    for (size_t i = 0; i < kEntryNames.size(); ++i) {
        if (name == kEntryNames[i]) return m_entries[i];
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The touched entry stops and no entry takes touches any more: a second touch, on this entry
// or another, would ask for a second page change while the first one runs.
void P011::onEntryClick(engine::Node* node)
{
    auto* button = dynamic_cast<KTButton*>(node);
    if (!button) return;
    button->setEnabled(false, false);
    button->stopAllActions();
    m_sceneLayout->setEnabled(false, true);
    Common::sound().play("Common:title_button2");
    // The name is copied into the delayed step, which therefore needs nothing from the button.
    const std::string name = button->getName();
    scheduleOnce([this, name](float) { goByEntry(name); }, kGoDelaySec, kGoKey);
}

int P011::targetOfEntry(const std::string& name)
{
    if (beginsWith(name, "story")) return toInt(GameNumber::Story);
    if (beginsWith(name, "spa")) return toInt(GameNumber::Spa);
    if (beginsWith(name, "makeup")) return toInt(GameNumber::Makeup);
    if (beginsWith(name, "dressup")) {
        const bool choiceStoryPlayed =
            engine::UserDefault::getInstance()->getBoolForKey(kChoiceStoryKey, false);
        return toInt(choiceStoryPlayed ? GameNumber::Choise : GameNumber::DressMermaid);
    }
    if (beginsWith(name, "show")) return toInt(GameNumber::ShowMermaid);
    return 0;
}

void P011::goByEntry(const std::string& name)
{
    const int target = targetOfEntry(name);
    // A name without a page takes the failure path too, because the click has already locked the
    // entries.
    if (target == 0) {
        onSceneChangeFailed(GameNumber::Menu);
        return;
    }
    (void)changeScene(static_cast<GameNumber>(target), nullptr);
}

void P011::onSceneChangeFailed(GameNumber number)
{
    PBase::onSceneChangeFailed(number);
    m_sceneLayout->setEnabled(true, true);
    for (KTButton* entry : m_entries) {
        if (!entry) continue;
        entry->setEnabled(true, false);
        // Only the touched entry was stopped. The others still bob, and a second bob on them would
        // fight the first over the position.
        if (entry->getNumberOfRunningActions() == 0) startBobbing(entry);
    }
}
