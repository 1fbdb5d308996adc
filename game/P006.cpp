/*
 * Dresses the mermaid model from global item records and keeps the rules of what can be worn
 * together. A category table ties each thumbnail strip to its g_flag string; for the clothes and
 * the tail, an empty string means nothing is worn. initDressScene redraws the whole outfit from
 * these strings, while applyItem changes one category and takes off whatever it excludes. Static
 * flags remember, across page objects, which first openings are still to come.
 */
#include "game/P006.h"

#include "app/AppGlobals.h"
#include "app/PLoader.h"
#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/layout/KTLayerJsonPreload.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTSprite.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/dressup/Outfit.h"

static PLoader s_loader(GameNumber::DressMermaid, P006::createScene, P006::asyncLoadSceneResource);

bool P006::s_isFirstRun = true;
// A value-initialised array holds false, so the lambda fills it with true; otherwise each strip
// would count as already opened.
std::array<bool, P006::ScrollCount> P006::s_isScrollFirstRun = [] {
    std::array<bool, P006::ScrollCount> flags{};
    flags.fill(true);
    return flags;
}();

namespace {

constexpr const char* kStarsSmall = "particles/dressup_star_01.plist";
constexpr const char* kStarsLarge = "particles/dressup_star_02.plist";
constexpr float kSmallStarsSec = 0.5f;
const engine::Vec2 kFaceOffset(5.0f, 7.0f);

// Rows follow the order of ScrollType. Each ends with the address of its g_flag record, not a
// copy, so the table and the methods below work on the same strings.
std::vector<DressupFrame::Category> makeCategories()
{
    using C = DressupFrame::Category;
    const engine::Vec2 none;
    return {
        C{P006::ScrollHair, "hair", 1, "hair", "04_makeUp/15_hair/thumb/", "hair", kStarsSmall,
          kSmallStarsSec, none, false, &g_flagHair},
        C{P006::ScrollTiara, "tiara", 1, "tiara", "05_dressUp/10_tiara/tiaraThumb/0", "tiara",
          kStarsSmall, kSmallStarsSec, none, true, &g_flagTiara},
        C{P006::ScrollWaist, "waist", 2, "fishWaist", "05_dressUp/03_fishWaist/thumb/0",
          "fishWaist", kStarsLarge, 0.0f, none, false, &g_flagFishWaist},
        C{P006::ScrollDress, "dress", 2, "fishShortDress", "05_dressUp/04_fishShortDress/thumb/0",
          "fishShortDress", kStarsLarge, 0.0f, none, true, &g_flagFishDress},
        C{P006::ScrollSeries, "series", 2, "fishDress", "05_dressUp/06_fishDress/thumb/0",
          "fishDress", kStarsLarge, 0.0f, none, false, &g_flagFishSeries},
        C{P006::ScrollTail, "tail", 2, "fishTail", "05_dressUp/02_fishTail/thumb/0", "fishTail",
          kStarsLarge, 0.0f, engine::Vec2(50.0f, 0.0f), false, &g_flagFishTail},
        C{P006::ScrollNecklace, "necklace", 3, "necklace", "05_dressUp/11_necklace/necklaceThumb/0",
          "necklace", kStarsSmall, kSmallStarsSec, engine::Vec2(0.0f, 20.0f), true, &g_flagNecklace},
        C{P006::ScrollEarings, "earings", 3, "earings", "05_dressUp/12_earring/earringThumb/0",
          "earring", kStarsSmall, kSmallStarsSec, none, true, &g_flagEarings},
        C{P006::ScrollBracelet, "bracelet", 3, "bracelet", "05_dressUp/13_bracelet/braceletThumb/0",
          "bracelet", kStarsSmall, kSmallStarsSec, none, true, &g_flagBracelet},
        C{P006::ScrollProp, "prop", 3, "prop", "05_dressUp/14_prop/propThumb/0", "prop", kStarsSmall,
          kSmallStarsSec, none, true, &g_flagProp},
    };
}

} // namespace

void P006::resetRunFlags()
{
    s_isFirstRun = true;
    s_isScrollFirstRun.fill(true);
}

engine::Scene* P006::createScene(void* data)
{
    return createPageScene<P006>(data);
}

void P006::asyncLoadSceneResource()
{
    KTLayerJsonPreload::getInstance()->asyncPreload(kModelLayout, nullptr, PreloadCallback());
}

const std::vector<DressupFrame::Category>& P006::getCategories() const
{
    static const std::vector<Category> kCategories = makeCategories();
    return kCategories;
}

bool P006::init()
{
    if (!PBase::init()) return false;
    if (!initFrame(kModelLayout, kFaceTarget, kFaceOffset)) return false;
    // Sets the start of the opening glide, which onEnterTransitionDidFinish runs. The flag is only
    // read here; clearing it already would cancel that glide.
    if (s_isFirstRun && m_menuScroll) m_menuScroll->setPositionX(m_menuScroll->getMinPosition());
    if (m_nextButton) m_nextButton->setVisible(true);
    if (m_backButton) m_backButton->setVisible(true);
    return true;
}

void P006::onEnterTransitionDidFinish()
{
    PBase::onEnterTransitionDidFinish();
    if (s_isFirstRun && m_menuScroll) {
        // The first visit: the menu glides from its last page to its first, untouchable.
        s_isFirstRun = false;
        KTHScrollLayer* scroll = m_menuScroll;
        scroll->setEnabled(false, false);
        // Touch returns and the model moves only in the callback, once the 1 s glide is over.
        scroll->runAction(engine::Sequence::create(
            {engine::MoveTo::create(kFirstSlideSec, scroll->getFirstPagePosition()),
             engine::CallFunc::create([this, scroll] {
                 scroll->setEnabled(true, false);
                 moveModelToPage(0);
             })}));
    } else {
        s_isFirstRun = false;
        moveModelToPage(0);
    }
    if (!IS_CHINA_AUDIT)
        Common::sound().play(KTUtils::createFileName("Dressup:dressup_common_", KTUtils::randomInt(2) + 1, 2, ""));
}

// ---------------------------------------------------------------------------------------------
void P006::initDressScene()
{
    Outfit::putDefault(g_flagHair);
    Outfit::dressHair(m_model, g_flagHair);
    // Both body sprites are shown before the tail step below, which hides girl_02 again if a tail
    // is recorded; the reverse order would show both tails.
    for (const char* body : {"girl_01", "girl_02"}) {
        if (KTSprite* sprite = getModelSprite(body)) sprite->setVisible(true);
    }
    // Defaults are set only if all three records are empty. With the one-piece at "04", the waist
    // and short dress records stay empty.
    if (g_flagFishWaist.empty() && g_flagFishDress.empty() && g_flagFishSeries.empty()) {
        g_flagFishWaist = Outfit::kFirstItem;
        g_flagFishDress = Outfit::kFirstItem;
    }
    KTSprite* waist = getModelSprite("fishWaist");
    KTSprite* shortDress = getModelSprite("fishShortDress");
    KTSprite* series = getModelSprite("fishDress");
    if (!g_flagFishSeries.empty()) {
        if (waist) waist->setVisible(false);
        if (shortDress) shortDress->setVisible(false);
        Outfit::showItem(series, g_flagFishSeries);
    } else {
        Outfit::showItem(waist, g_flagFishWaist);
        Outfit::showItem(shortDress, g_flagFishDress);
        if (series) series->setVisible(false);
    }
    KTSprite* tail = getModelSprite("fishTail");
    // No default is put here: an empty record leaves the body's own tail in girl_02 in view.
    if (!g_flagFishTail.empty()) {
        Outfit::showItem(tail, g_flagFishTail);
        if (KTSprite* own = getModelSprite("girl_02")) own->setVisible(false);
    } else if (tail) {
        tail->setVisible(false);
    }
    const std::pair<const char*, std::string*> kAccessories[] = {
        {"tiara", &g_flagTiara}, {"necklace", &g_flagNecklace}, {"earring", &g_flagEarings},
        {"bracelet", &g_flagBracelet}, {"prop", &g_flagProp}};
    for (const auto& [name, record] : kAccessories) {
        Outfit::putDefault(*record);
        Outfit::showItem(getModelSprite(name), *record);
    }
}

void P006::clearOutfit()
{
    Outfit::clearMermaid();
}

// The caller then puts on the partner of the piece just chosen, as waist and short dress are worn
// together.
void P006::takeOffSeries()
{
    g_flagFishSeries.clear();
    if (KTSprite* series = getModelSprite("fishDress")) series->setVisible(false);
}

// Updates the sprites and the records of displaced or added pieces. The chosen category's own
// record is not written here, and the tests below look only at the other records.
void P006::applyItem(const Category& category, const std::string& number)
{
    switch (category.type) {
    case ScrollHair:
        Outfit::dressHair(m_model, number);
        return;
    case ScrollWaist:
        Outfit::showItem(getModelSprite("fishWaist"), number);
        // With one-piece "04" worn and waist "03" chosen, the one-piece record is emptied and the
        // short dress becomes kFirstItem. With no one-piece worn, the current short dress stays.
        if (!g_flagFishSeries.empty()) {
            takeOffSeries();
            g_flagFishDress = Outfit::kFirstItem;
            Outfit::showItem(getModelSprite("fishShortDress"), g_flagFishDress);
        }
        return;
    case ScrollDress:
        Outfit::showItem(getModelSprite("fishShortDress"), number);
        if (!g_flagFishSeries.empty()) {
            takeOffSeries();
            g_flagFishWaist = Outfit::kFirstItem;
            Outfit::showItem(getModelSprite("fishWaist"), g_flagFishWaist);
        }
        return;
    case ScrollSeries:
        Outfit::showItem(getModelSprite("fishDress"), number);
        // Emptying both records keeps the rule that the one-piece and the two pieces are not
        // recorded together.
        if (!g_flagFishWaist.empty() || !g_flagFishDress.empty()) {
            g_flagFishWaist.clear();
            g_flagFishDress.clear();
            if (KTSprite* waist = getModelSprite("fishWaist")) waist->setVisible(false);
            if (KTSprite* shortDress = getModelSprite("fishShortDress")) shortDress->setVisible(false);
        }
        return;
    case ScrollTail:
        Outfit::showItem(getModelSprite("fishTail"), number);
        // Nothing in this method shows girl_02 again; initDressScene does, and keeps it shown if
        // the tail record is empty.
        if (KTSprite* own = getModelSprite("girl_02")) own->setVisible(false);
        return;
    default:
        // The remaining categories exclude nothing, so only the sprite named in the table row
        // changes.
        Outfit::showItem(getModelSprite(category.sprite), number);
        return;
    }
}

bool P006::isFirstOpening(int type) const
{
    // The range test comes before the index: valid types run from 0 to 9, so -1 or 10 gives false
    // instead of a read outside the array.
    return type >= 0 && type < ScrollCount && s_isScrollFirstRun[static_cast<size_t>(type)];
}

void P006::clearFirstOpening(int type)
{
    if (type >= 0 && type < ScrollCount) s_isScrollFirstRun[static_cast<size_t>(type)] = false;
}
