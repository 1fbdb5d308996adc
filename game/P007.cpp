/*
 * Sets up a potion-brewing room: draws a recipe, shows its three ingredients in a prompt column
 * and guides the player with a hopping arrow. Ingredient names such as "p4" link the parts:
 * initMagicCombo stores them on the column's slots, needPoint reads them back, and getIngredient
 * turns them into shelf sprites. The arrow must exist before needPoint or potPoint can give a real
 * target, so init creates it and the loop starts only after the entry transition.
 */
#include "game/P007.h"

#include "app/PLoader.h"
#include "app/SoundTemplate.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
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
#include "game/MUtils.h"
#include "game/StoryDialogue.h"

#include <algorithm>
#include <cstdlib>

static PLoader s_loader(GameNumber::MagicRoom, P007::createScene, P007::asyncLoadSceneResource);

// Matches no recipe index, so the first draw is accepted. Being static, it carries the last recipe
// over to the next visit.
int P007::s_prevMagicCombo = -1;

namespace {

constexpr const char* kSoundSection = "MgRoom";
constexpr float kPromptSlideSec = 1.0f;
constexpr float kPromptRise = 300.0f;
constexpr float kPromptTopMargin = 10.0f;
constexpr float kTipFirstWaitSec = 4.0f;
constexpr float kTipHopSec = 0.3f;
constexpr float kTipHop = 20.0f;
constexpr float kTipPauseSec = 0.5f;
constexpr float kTipArrowRotation = -145.0f;
const engine::Vec2 kNeedOffset(0.0f, 60.0f);
const engine::Vec2 kPotOffset(0.0f, 120.0f);
// Returned by needPoint and potPoint when there is no target; startTipLoop does not test for it
// and uses it as a position.
const engine::Vec2 kNoNeed(-100.0f, -100.0f);

} // namespace

// ---------------------------------------------------------------------------------------------
engine::Scene* P007::createScene(void* data)
{
    return createPageScene<P007>(data);
}

void P007::asyncLoadSceneResource()
{
    KTLayerJsonPreload::getInstance()->asyncPreload(kSceneLayout, nullptr, PreloadCallback());
}

P007::~P007()
{
    // A follower holds its target: the spoons and a dragged copy with its ingredient would
    // otherwise keep each other alive.
    if (m_spoon) m_spoon->setUserObject(nullptr);
    // Both kinds are tried up to kPotionCount; a name with no sprite in the layout gives null and
    // is skipped.
    for (const char kind : {'f', 'p'}) {
        for (int i = 1; i <= kPotionCount; ++i) {
            if (KTSprite* node = getIngredient(std::string(1, kind) + std::to_string(i)))
                node->setUserObject(nullptr);
        }
    }
}

// Each text is the mixture, a colon, then three ingredients separated by commas. The draw uses
// kRecipeCount as its bound, so that constant must not exceed the number of entries.
const std::vector<std::string>& P007::recipeTexts()
{
    static const std::vector<std::string> kRecipes = {
        "m1:f1,p1,p4", "m2:f2,p6,p2", "m3:f2,p2,p3", "m4:f3,p6,p1", "m5:f1,p5,p4", "m6:f3,p3,p5",
    };
    return kRecipes;
}

// Swaps the kind letter for a zero: "p4" gives "04". This yields two digits only for one-digit
// names; "p12" would give "012".
std::string P007::numberOfName(const std::string& name)
{
    if (name.empty()) return name;
    return "0" + name.substr(1);
}

engine::Node* P007::getLayoutNode(const std::string& name) const
{
    return m_sceneLayout ? m_sceneLayout->getSubNode(name) : nullptr;
}

KTSprite* P007::getLayoutSprite(const std::string& name) const
{
    return m_sceneLayout ? m_sceneLayout->getSubSprite(name) : nullptr;
}

// The first letter picks the sprite family and the rest is its number, so "p4" is potion number 4.
// A short name or another letter gives null, which callers must test.
KTSprite* P007::getIngredient(const std::string& name) const
{
    if (name.size() < 2) return nullptr;
    const std::string number = KTUtils::createFileName("", std::atoi(name.c_str() + 1), 3, "");
    if (name[0] == 'f') return getLayoutSprite("flowe" + number);
    if (name[0] == 'p') return getLayoutSprite("potion" + number);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
bool P007::init()
{
    if (!PBase::init()) return false;
    Common::loadCommonEffect();
    // Copied first: the section list is the table's shared buffer.
    std::vector<std::string> keys;
    for (const SoundTemplate* record : SoundTemplate::Lis(kSoundSection)) {
        if (record) keys.push_back(record->key);
    }
    for (const std::string& key : keys)
        Common::sound().preloadOne(key);
    if (!initSceneJson(kSceneLayout)) {
        // Without the room the player can still leave: the next button leads on.
        if (m_nextButton) m_nextButton->setVisible(true);
        // Still true, so the page is created, but the steps below are skipped; later methods
        // therefore test their nodes for null.
        return true;
    }
    initMagicCombo();
    initMagicMeterial();
    initTipArrow();
    initSpoon();
    initDish();
    initSkipButton();
    return true;
}

void P007::initMagicCombo()
{
    m_recipes = recipeTexts();
    int drawn = KTUtils::randomInt(kRecipeCount);
    // Draws again until the recipe differs from the last one. This ends only if kRecipeCount is at
    // least 2.
    while (drawn == s_prevMagicCombo)
        drawn = KTUtils::randomInt(kRecipeCount);
    s_prevMagicCombo = drawn;
    m_recipeIndex = drawn;
    const std::string& recipe = m_recipes[static_cast<size_t>(drawn)];
    // For "m2:f2,p6,p2" the mixture is "m2" and the ingredients are "f2,p6,p2".
    const size_t colon = recipe.find(':');
    m_mixture = recipe.substr(0, colon);
    m_ingredients = recipe.substr(colon + 1);

    m_promptColumn = getLayoutSprite("promptColumn");
    if (m_promptColumn) {
        // Highest allowed y for the column, which for a centred anchor leaves its upper edge 10
        // above the visible area. With origin 0, visible height 768 and column height 200, the
        // limit is 678: a column at 700 comes down to 678, one at 600 stays.
        const float top = m_visibleOrigin.y + m_visibleSize.height -
                          m_promptColumn->getContentSize().height / 2.0f + kPromptTopMargin;
        m_promptColumn->setPositionY(std::min(m_promptColumn->getPositionY(), top));
        m_promptColumn->saveCurrentPosition();
        m_promptColumn->setVisible(false);
    }
    std::vector<std::string> names;
    Common::sound().split(m_ingredients, ",", names);
    for (size_t i = 0; i < names.size() && i < 3; ++i) {
        KTSprite* slot = getLayoutSprite("pos" + std::to_string(i + 1));
        if (!slot) continue;
        // The slot keeps the full name, kind letter included, because needPoint passes it to
        // getIngredient; the picture needs only the number.
        slot->setUserString(names[i]);
        slot->loadSpriteTexture(
            MUtils::newImageFilePath(slot->getSpriteFileName(), numberOfName(names[i])), false,
            true);
    }
}

void P007::initTipArrow()
{
    m_tipArrow = KTSprite::create(kArrowFile);
    if (!m_tipArrow) return;
    m_tipArrow->setRotation(kTipArrowRotation);
    // Positions given to tipAt apply to the arrow's upper left corner, which is also the pivot of
    // its rotation.
    m_tipArrow->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    m_tipArrow->setVisible(false);
    addChild(m_tipArrow, kZArrow);
}

void P007::initDish()
{
    g_flagMagicWater.clear();
    m_dish = getLayoutSprite("dish");
    m_resultBottle = getLayoutSprite("mgPotion001");
    if (m_resultBottle) m_resultBottle->setVisible(false);
    for (const char* name : {"bottle003", "bottle004"}) {
        if (engine::Node* node = getLayoutNode(name)) node->setVisible(false);
    }
}

void P007::initSkipButton()
{
    m_skipButton = KTButton::create(StoryDialogue::kSkipFile);
    if (!m_skipButton || !m_uiLayer) return;
    StoryDialogue::placeSkipButton(m_skipButton, m_uiLayer, m_visibleOrigin, m_visibleSize);
    m_uiLayer->addChild(m_skipButton, kZSkip);
    m_skipButton->setNormalAniType(KTButton::NormalAniBreathe);
    // A key never stored reads as true, so the button stays hidden until a first brew has been
    // recorded.
    const bool firstBrew = engine::UserDefault::getInstance()->getBoolForKey(kFirstBrewKey, true);
    m_skipButton->setVisible(!firstBrew);
    m_skipButton->setOnClick([this](engine::Node*, KTTouchEvent*) { onSkip(); });
}

void P007::onSkip()
{
    if (!m_skipButton || !m_skipButton->isVisible()) return;
    Common::sound().play("Common:button2");
    // initDish emptied this record, so it is filled before leaving for the next scene.
    g_flagMagicWater = getMagicWaterNumber();
    gotoNextScene();
}

// ---------------------------------------------------------------------------------------------
void P007::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    if (m_promptColumn) {
        // The saved position is the end of the slide: a home y of 678 starts at 978 and comes down
        // in 1 s.
        const engine::Vec2 home = m_promptColumn->getSavedPosition();
        m_promptColumn->stopAllActions();
        m_promptColumn->setPosition(home + engine::Vec2(0.0f, kPromptRise));
        m_promptColumn->setVisible(true);
        m_promptColumn->runAction(engine::MoveTo::create(kPromptSlideSec, home));
    }
    startTipLoop();
}

void P007::onSnapshotBefore()
{
    if (m_tipArrow && m_tipArrow->isVisible()) m_tipArrow->setVisible(false);
    PBase::onSnapshotBefore();
}

// ---------------------------------------------------------------------------------------------
engine::Vec2 P007::needPoint() const
{
    if (!m_tipArrow) return kNoNeed;
    // The first slot that still has a name decides the target. If its ingredient has no sprite,
    // the search ends there and later slots are not tried.
    for (int i = 1; i <= 3; ++i) {
        KTSprite* slot = getLayoutSprite("pos" + std::to_string(i));
        if (!slot || slot->getUserString().empty()) continue;
        KTSprite* node = getIngredient(slot->getUserString());
        if (!node) return kNoNeed;
        return MUtils::getNodePosition(node, m_tipArrow->getParent()) + kNeedOffset;
    }
    return kNoNeed;
}

engine::Vec2 P007::potPoint() const
{
    engine::Node* pot = getLayoutNode("pot001");
    if (!pot || !m_tipArrow) return kNoNeed;
    return MUtils::getNodePosition(pot, m_tipArrow->getParent()) + kPotOffset;
}

// Placed at `point`, shown, four hops, then a pause.
engine::FiniteTimeAction* P007::tipAt(const engine::Vec2& point, float waitAfterSec)
{
    // The two rises and two falls cancel out, so the arrow ends at `point` after 1.2 s, plus the
    // wait.
    const engine::Vec2 up(0.0f, kTipHop);
    return engine::Sequence::create({
        engine::Place::create(point),
        engine::Show::create(),
        engine::MoveBy::create(kTipHopSec, up),
        engine::MoveBy::create(kTipHopSec, -up),
        engine::MoveBy::create(kTipHopSec, up),
        engine::MoveBy::create(kTipHopSec, -up),
        engine::DelayTime::create(waitAfterSec),
    });
}

void P007::startTipLoop()
{
    if (!m_tipArrow) return;
    hideTipArrow();
    // Both targets are worked out once, here, and repeated unchanged; pointing at another
    // ingredient takes a new call. One round lasts 7.4 s: 4 s hidden, then 1.7 s at each target.
    m_tipArrow->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::DelayTime::create(kTipFirstWaitSec),
        tipAt(needPoint(), kTipPauseSec),
        tipAt(potPoint(), kTipPauseSec),
        engine::Hide::create(),
    })));
}

void P007::hideTipArrow()
{
    if (!m_tipArrow) return;
    // The loop must stop first, or its next Show would bring the arrow back.
    m_tipArrow->stopAllActions();
    m_tipArrow->setVisible(false);
}

void P007::onRestoreBaseNodeComplete(engine::Node* node)
{
    KTSprite* sprite = dynamic_cast<KTSprite*>(node);
    if (!sprite || !isIngredient(node)) return;
    // An ingredient back on its shelf: its dragged copy goes, the ingredient shows again.
    if (auto* copy = dynamic_cast<engine::Node*>(sprite->getUserObject())) {
        // The copy leaves the page while the ingredient still holds it; `copy` must not be used
        // after the user object is cleared.
        copy->removeFromParent();
        sprite->setUserObject(nullptr);
    }
    sprite->setVisible(true);
}
