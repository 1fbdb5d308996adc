/*
 * Drives a page that works in two phases held in m_scenePhase: init sets up phase 1, and
 * showScene(2) switches to the dressed human, after which moveScrollMenuIn brings in the category
 * menu. What the character wears is kept in the g_flag records outside the page, and the sprites
 * are dressed from them, so a record and its sprite have to change together. The category table
 * ties a strip to its record, and applyItem puts a chosen item on the body. First-time behaviour
 * hangs on static flags that outlive the page object.
 */
#include "game/P008.h"

#include "app/AppGlobals.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/dressup/Outfit.h"
#include "widgets/QNPopupMenu.h"

static PLoader s_loader(GameNumber::DressHuman, P008::createScene, P008::asyncLoadSceneResource);

bool P008::s_isFirstRun = true;
// Filled through a lambda because plain value initialisation would leave the flags false, which
// means "already opened". The size follows ScrollCount, so a new ScrollType entry before it gets
// its flag here without further change.
std::array<bool, P008::ScrollCount> P008::s_isScrollFirstRun = [] {
    std::array<bool, P008::ScrollCount> flags{};
    flags.fill(true);
    return flags;
}();

namespace {

constexpr const char* kStarsSmall = "particles/dressup_star_01.plist";
constexpr const char* kStarsLarge = "particles/dressup_star_02.plist";
constexpr float kSmallStarsSec = 0.5f;
// The two bodies need different face offsets: this one goes with "girl02" in init and showScene,
// the other with "girl01". Swapping a body name without its offset misplaces the face.
const engine::Vec2 kMermaidFaceOffset(4.5f, 7.0f);
const engine::Vec2 kHumanFaceOffset(-43.0f, -59.0f);
constexpr float kMenuSlideSec = 0.3f;
constexpr float kMenuWaitSec = 0.3f;
constexpr float kMenuFirstSlideSec = 1.0f;

// The rows hold the addresses of the global records, so a choice or reset made through a category
// acts on the same strings that dressHuman reads. Sprite names such as "shoe" and "earring" must
// stay the same as those in dressHuman and in the character layout.
std::vector<DressupFrame::Category> makeCategories()
{
    using C = DressupFrame::Category;
    const engine::Vec2 none;
    return {
        C{P008::ScrollHair, "hair", 1, "hair", "04_makeUp/15_hair/thumb/", "hair", kStarsSmall,
          kSmallStarsSec, none, false, &g_flagHair},
        C{P008::ScrollTiara, "tiara", 1, "tiara", "05_dressUp/10_tiara/tiaraThumb/0", "tiara",
          kStarsSmall, kSmallStarsSec, none, true, &g_flagTiara},
        C{P008::ScrollShortDress, "shortdress", 2, "shortdress",
          "05_dressUp/07_shortDress/shortDressThumb/0", "shortDress", kStarsLarge, 0.0f, none,
          false, &g_flagShortDress},
        C{P008::ScrollLongDress, "longdress", 2, "longdress",
          "05_dressUp/08_longDress/longDressThumb/0", "longDress", kStarsLarge, 0.0f, none, false,
          &g_flagLongDress},
        C{P008::ScrollShoes, "shoes", 2, "shoe", "05_dressUp/09_shoe/shoeThumb/0", "shoe",
          kStarsSmall, kSmallStarsSec, engine::Vec2(0.0f, -80.0f), false, &g_flagShoes},
        C{P008::ScrollNecklace, "necklace", 3, "necklace", "05_dressUp/11_necklace/necklaceThumb/0",
          "necklace", kStarsSmall, kSmallStarsSec, engine::Vec2(0.0f, 20.0f), true,
          &g_flagNecklace},
        C{P008::ScrollEarings, "earings", 3, "earings", "05_dressUp/12_earring/earringThumb/0",
          "earring", kStarsSmall, kSmallStarsSec, none, true, &g_flagEarings},
        C{P008::ScrollBracelet, "bracelet", 3, "bracelet", "05_dressUp/13_bracelet/braceletThumb/0",
          "bracelet", kStarsSmall, kSmallStarsSec, none, true, &g_flagBracelet},
        C{P008::ScrollProp, "prop", 3, "prop", "05_dressUp/14_prop/propThumb/0", "prop",
          kStarsSmall, kSmallStarsSec, engine::Vec2(-120.0f, -80.0f), true, &g_flagProp},
    };
}

} // namespace

// The flags are static and survive the page, so leaving and re-entering does not bring the
// first-time behaviour back; it takes this call.
void P008::resetRunFlags()
{
    s_isFirstRun = true;
    s_isScrollFirstRun.fill(true);
}

engine::Scene* P008::createScene(void* data)
{
    return createPageScene<P008>(data);
}

void P008::asyncLoadSceneResource()
{
    KTLayerJsonPreload::getInstance()->asyncPreload(kModelLayout, nullptr, PreloadCallback());
}

const std::vector<DressupFrame::Category>& P008::getCategories() const
{
    // Built on the first call and kept for the rest of the process, so the returned reference
    // stays valid after the page is gone. The rows point at the records instead of copying them
    // and therefore never hold an outdated choice.
    static const std::vector<Category> kCategories = makeCategories();
    return kCategories;
}

bool P008::init()
{
    if (!PBase::init()) return false;
    // Every visit starts in short dress "01".
    g_flagShortDress.clear();
    // Two empty dress records are what dressHuman takes as "nothing chosen"; it then writes
    // Outfit::kFirstItem into the short dress record. Clearing just one would let a long dress
    // from an earlier visit come back.
    g_flagLongDress.clear();
    m_scenePhase = 1;
    if (!initFrame(kModelLayout, "girl02", kMermaidFaceOffset)) return false;
    // The menu waits below the screen until the transformation is over.
    if (m_menuLayer) {
        m_menuLayer->setVisible(false);
        // The resting place has to be saved before the layer is moved, since moveScrollMenuIn
        // slides back to the saved position. A layer resting at y = 0 waits at y = -200.
        m_menuLayer->saveCurrentPosition();
        m_menuLayer->setPosition(m_menuLayer->getSavedPosition() - engine::Vec2(0.0f, kMenuDrop));
    }
    // Only this menu loses its reset item. rebuildPopupMenu later replaces the whole menu, and the
    // new one is not stripped.
    if (m_popupMenu) m_popupMenu->removeItem(kTagReset);
    return true;
}

void P008::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    if (m_potion && !m_magicDone) {
        KTSprite* potion = m_potion;
        // The bob uses absolute targets taken from the saved position, so it cannot drift however
        // long it repeats. One round lasts 3.6 seconds: 3.0 waiting, 0.3 up by 20 and 0.3 down.
        const engine::Vec2 home = potion->getSavedPosition();
        engine::Action* bob =
            potion->runAction(engine::RepeatForever::create(engine::Sequence::create({
                engine::DelayTime::create(3.0f),
                engine::MoveTo::create(0.3f, home + engine::Vec2(0.0f, 20.0f)),
                engine::MoveTo::create(0.3f, home),
            })));
        // The tag lets a touch or playMagic stop just the bobbing and leave other actions of the
        // bottle running.
        if (bob) bob->setTag(kTagBob);
    }
    Common::sound().play("Show:show_other_01");
}

void P008::showScene(int phase)
{
    // The phase must be stored before initDressScene, which branches on it. The face follows last,
    // with the body name and offset that fit the phase.
    m_scenePhase = phase;
    initDressScene();
    if (phase == 1) {
        initMakeupToModel("girl02", kMermaidFaceOffset);
    } else {
        initMakeupToModel("girl01", kHumanFaceOffset);
    }
}

void P008::initDressScene()
{
    if (m_scenePhase == 1) {
        initMagicScene();
    } else {
        dressHuman();
    }
}

// ---------------------------------------------------------------------------------------------
void P008::dressHuman()
{
    // putDefault gets the record by reference and runs before the hair is dressed, so picture and
    // record agree.
    Outfit::putDefault(g_flagHair);
    Outfit::dressHair(m_model, g_flagHair);
    if (KTSprite* human = getModelSprite("girl01")) human->setVisible(true);
    // changeBody makes this sprite visible again right after showScene, because it still has to
    // fade out.
    if (KTSprite* mermaid = getModelSprite("girl02")) mermaid->setVisible(false);
    // From here on at least one of the two dress records is filled.
    if (g_flagShortDress.empty() && g_flagLongDress.empty()) g_flagShortDress = Outfit::kFirstItem;
    KTSprite* shortDress = getModelSprite("shortDress");
    KTSprite* longDress = getModelSprite("longDress");
    Outfit::showItem(shortDress, g_flagShortDress);
    // Exactly one filled record decides which dress is hidden: short "01" with an empty long
    // record hides the long dress, while an empty short record with long "03" shows the long one
    // and hides the short.
    if (!g_flagShortDress.empty() && g_flagLongDress.empty()) {
        if (longDress) longDress->setVisible(false);
    } else if (g_flagShortDress.empty() && !g_flagLongDress.empty()) {
        Outfit::showItem(longDress, g_flagLongDress);
        if (shortDress) shortDress->setVisible(false);
    }
    const std::pair<const char*, std::string*> kWorn[] = {
        {"shoe", &g_flagShoes},      {"tiara", &g_flagTiara},       {"necklace", &g_flagNecklace},
        {"earring", &g_flagEarings}, {"bracelet", &g_flagBracelet}, {"prop", &g_flagProp}};
    // The table holds pointers, so putDefault writes to the global record itself and not to a
    // copy. Unlike in the first phase, these items pass through putDefault before they are shown.
    for (const auto& [name, record] : kWorn) {
        Outfit::putDefault(*record);
        Outfit::showItem(getModelSprite(name), *record);
    }
}

void P008::clearOutfit()
{
    // Only the records of the human's outfit are emptied. The sprites stay as they are until
    // something dresses them again, and the mermaid's records and the magic water are left alone.
    for (std::string* record :
         {&g_flagHair, &g_flagTiara, &g_flagShortDress, &g_flagLongDress, &g_flagShoes,
          &g_flagNecklace, &g_flagEarings, &g_flagBracelet, &g_flagProp}) {
        record->clear();
    }
}

void P008::resetGame()
{
    // The reset belongs to the dress-up; the popup menu offers it only then.
    if (m_scenePhase != 2) return;
    DressupFrame::resetGame();
}

// Updates the sprites for a chosen item but does not write that item's own record. For the two
// dresses it also empties the opposite record: picking long "05" over short "01" shows the long
// dress, clears the short record and hides the short sprite, so a later dressHuman does not bring
// the short one back.
void P008::applyItem(const Category& category, const std::string& number)
{
    switch (category.type) {
    case ScrollHair:
        Outfit::dressHair(m_model, number);
        return;
    case ScrollShortDress:
        Outfit::showItem(getModelSprite("shortDress"), number);
        g_flagLongDress.clear();
        if (KTSprite* longDress = getModelSprite("longDress")) longDress->setVisible(false);
        return;
    case ScrollLongDress:
        Outfit::showItem(getModelSprite("longDress"), number);
        g_flagShortDress.clear();
        if (KTSprite* shortDress = getModelSprite("shortDress")) shortDress->setVisible(false);
        return;
    default:
        Outfit::showItem(getModelSprite(category.sprite), number);
        return;
    }
}

bool P008::isFirstOpening(int type) const
{
    // Types outside 0 to ScrollCount - 1 count as already opened: with nine strips, -1 and 9 both
    // give false without touching the array.
    return type >= 0 && type < ScrollCount && s_isScrollFirstRun[static_cast<size_t>(type)];
}

void P008::clearFirstOpening(int type)
{
    if (type >= 0 && type < ScrollCount) s_isScrollFirstRun[static_cast<size_t>(type)] = false;
}

// ---------------------------------------------------------------------------------------------
void P008::moveScrollMenuIn()
{
    if (m_menuLayer) {
        m_menuLayer->setVisible(true);
        // Slides back to the position init saved before lowering the layer.
        m_menuLayer->restoreSavedPosition(kMenuSlideSec);
    }
    if (m_menuScroll) {
        KTHScrollLayer* scroll = m_menuScroll;
        // The flag is copied before it is cleared below, because the copy is needed twice: to put
        // the strip at its minimum position and to add the long slide to the steps.
        const bool first = s_isFirstRun;
        if (first) scroll->setPositionX(scroll->getMinPosition());
        scroll->stopAllActions();
        // The strip takes no input while it moves; the callback at the end of the sequence enables
        // it again. Any action added to the strip that stops this sequence would leave it
        // disabled.
        scroll->setEnabled(false, false);
        s_isFirstRun = false;
        // The first entry in a run takes 0.3 + 1.0 = 1.3 seconds until the strip can be used,
        // later entries just 0.3.
        std::vector<engine::FiniteTimeAction*> steps = {engine::DelayTime::create(kMenuWaitSec)};
        if (first)
            steps.push_back(
                engine::MoveTo::create(kMenuFirstSlideSec, scroll->getFirstPagePosition()));
        steps.push_back(engine::CallFunc::create([this, scroll] {
            moveModelToPage(0);
            scroll->setEnabled(true, false);
        }));
        scroll->runAction(engine::Sequence::create(steps));
    }
    if (!IS_CHINA_AUDIT)
        Common::sound().play(
            KTUtils::createFileName("Dressup:dressup_common_", KTUtils::randomInt(2) + 1, 2, ""));
    if (m_nextButton) m_nextButton->setVisible(true);
    if (m_backButton) m_backButton->setVisible(true);
}

void P008::rebuildPopupMenu()
{
    if (m_popupMenu) {
        m_popupMenu->removeFromParent();
        // The pointer is cleared before initPopupMenu so that it does not refer to the removed
        // menu while the new one is built.
        m_popupMenu = nullptr;
    }
    initPopupMenu();
}

// ---------------------------------------------------------------------------------------------
void P008::setMagicControlsVisible(bool visible)
{
    // Either control may be null when the magic layout or one of its sprites could not be loaded.
    for (KTSprite* control : {m_magicButton, m_magicBar}) {
        if (control) control->setVisible(visible);
    }
}

void P008::onSnapshotBefore()
{
    if (m_scenePhase == 2) {
        DressupFrame::onSnapshotBefore();
        return;
    }
    // In the first phase the call goes straight to PBase and passes over the dress-up frame's own
    // handling, as the category menu is not in use yet.
    PBase::onSnapshotBefore();
    m_magicControlsHiddenForPhoto = true;
    setMagicControlsVisible(false);
}

void P008::onSnapshotAfter()
{
    // Decided by the recorded flag and not by the phase, so the controls hidden before the photo
    // are matched by the same branch afterwards, even if the transformation has moved on to phase
    // 2 in between.
    if (!m_magicControlsHiddenForPhoto) {
        DressupFrame::onSnapshotAfter();
        return;
    }
    PBase::onSnapshotAfter();
    m_magicControlsHiddenForPhoto = false;
    // Once finishMagic has sent the controls away, showing them again would bring them back into
    // the dress-up.
    if (!m_magicControlsGone) setMagicControlsVisible(true);
}

void P008::onSnapshotClosed()
{
    if (m_scenePhase == 2) {
        DressupFrame::onSnapshotClosed();
        return;
    }
    PBase::onSnapshotClosed();
}
