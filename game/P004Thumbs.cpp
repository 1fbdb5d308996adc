// The makeup page's side list of thumbnails: seven lists (eyes, brow, eyeliner, eye shadow
// and mascara colours, stickers, hair), one shown at a time for the tool that asked for it,
// and what choosing a thumbnail changes.
#include "game/P004.h"

#include <algorithm>

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/action/Sequence.h"
#include "engine/event/Touch.h"
#include "engine/platform/FileUtils.h"
#include "framework/touch/KTButton.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTVScrollLayer.h"
#include "game/Common.h"
#include "game/GameFlags.h"
#include "game/MUtils.h"
#include "game/face/FaceModel.h"

namespace {

// The side list's measures, in the thumb layer's own units before fitThumbLayer scales it. An item
// is 80 by 100 inside a strip of 100 by 550, so about five fit at once: five items with four gaps
// of 10 take 540.
constexpr float kSideWidth = 100.0f;
constexpr float kSideHeight = 550.0f;
constexpr float kSideMargin = 10.0f; // between the side list and the menu or the buttons
constexpr float kItemWidth = 80.0f;
constexpr float kItemHeight = 100.0f;
constexpr float kItemX = 50.0f;
constexpr float kSpacing = 10.0f;
constexpr float kHairSpacing = 20.0f;
constexpr float kFirstShowSec = 1.0f;
constexpr long kThumbThrottleMs = 1000;
constexpr const char* kThumbSound = "Common:choose_02";

// Indexed by ScrollThumbType, so the order must be that of the enum. The number is added in two
// digits, so a stem that ends in 0 gives three: item 1 of the brow list is
// "04_makeUp/05_eyeBrow/06_thumb/001.png", while the first hair picture is
// "04_makeUp/15_hair/thumb/01.png".
const char* const kThumbStems[P004::ThumbCount] = {
    "04_makeUp/04_eye/03_thumb/03_thumb_", "04_makeUp/05_eyeBrow/06_thumb/0",
    "04_makeUp/06_eyeLiner/05_thumb/0",    "04_makeUp/07_eyeShadow/05_thumb/0",
    "04_makeUp/08_mascara/06_thumbBox/0",  "04_makeUp/14_paste/thumb/0",
    "04_makeUp/15_hair/thumb/",
};

// The two moves are relative and cancel out (+20, then -20), so the node ends where it started
// after 0.6 seconds. Null is ignored.
void jumpNode(engine::Node* node)
{
    if (node) node->runAction(engine::Sequence::create(
        {engine::MoveBy::create(0.3f, engine::Vec2(0.0f, 20.0f)), engine::MoveBy::create(0.3f, engine::Vec2(0.0f, -20.0f))}));
}

} // namespace

// ---------------------------------------------------------------------------------------------
void P004::initThumbLayer()
{
    // Needs m_uiLayer to exist already, because fitThumbLayer at the end reads its position
    // without a check.
    m_thumbLayer = KTLayer::create();
    if (!m_thumbLayer) return;
    m_thumbLayer->setName("scroll_thumb_layer");
    m_thumbLayer->setContentSize(engine::Size(kSideWidth, kSideHeight));
    // With the anchor in use and set to the right middle, the position below is that of the middle
    // of the layer's right edge, which touches the right edge of the visible area.
    m_thumbLayer->setIgnoreAnchorPointForPosition(false);
    m_thumbLayer->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    m_thumbLayer->setPosition(m_visibleOrigin.x + m_visibleSize.width,
                              m_visibleOrigin.y + m_visibleSize.height / 2.0f);
    addChild(m_thumbLayer, kZThumbs);
    if (KTSprite* bar = KTSprite::create(kSideBarFile)) {
        bar->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        bar->setPosition(kSideWidth, kSideHeight / 2.0f);
        m_thumbLayer->addChild(bar);
    }
    for (int type = 0; type < ThumbCount; ++type) {
        // A list that can't be built is left out of the map; getThumbList then gives null for its
        // type and the other lists still work.
        if (KTVScrollLayer* list = buildThumbList(static_cast<ScrollThumbType>(type))) {
            list->setVisible(false);
            m_thumbLists[static_cast<ScrollThumbType>(type)] = list;
        }
    }
    m_thumbLayer->setVisible(false);
    m_shownThumbs = nullptr;
    fitThumbLayer();
}

// The side list stands in the middle of the visible height. On a screen as low as the
// tablet's, its top reaches under the next and back buttons once the banner's strip has moved
// them down, and they would take the touches of its first thumbnails. There it stands in the
// middle of the room between the tool menu and the buttons (as low as they go), scaled down
// when that room is lower than the list.
void P004::fitThumbLayer()
{
    // All the edges here are compared in world coordinates; top starts at the upper edge of the
    // visible area and is only ever lowered.
    float top = m_visibleOrigin.y + m_visibleSize.height;
    // How far the buttons' layer stands from its saved place at this moment. Taking it off the
    // measured edge gives the edge the buttons have at rest, even when the layer is shifted during
    // the call.
    const float away = m_uiLayer->getPositionY() - m_uiLayer->getSavedPosition().y;
    for (KTButton* button : {m_nextButton, m_backButton}) {
        if (button) top = std::min(top, KTUtils::calculateAABBInWorld(button).getMinY() - away);
    }
    top -= getControlsDropUnderBanner() + kSideMargin;
    const float bottom = m_visibleOrigin.y + ToolMenu::kMenuHeight + kSideMargin;
    const engine::Rect side = KTUtils::calculateAABBInWorld(m_thumbLayer);
    const float room = top - bottom;
    // A list that fits keeps its place and scale. With no room at all the scale would come out
    // zero or negative, so nothing is changed then either.
    if ((side.getMaxY() <= top && side.getMinY() >= bottom) || room <= 0.0f) return;
    // Only shrinks, never enlarges: a room of 440 gives 440 / 550 = 0.8, a room of 600 gives 1.
    // Because the anchor is at half height, placing it halfway between top and bottom centres the
    // list in the room.
    m_thumbLayer->setScale(std::min(1.0f, room / kSideHeight));
    m_thumbLayer->setPositionY(convertToNodeSpace(engine::Vec2(0.0f, (top + bottom) / 2.0f)).y);
}

// Item i shows stem + i (two digits) + ".png", up to the first picture that is missing.
KTVScrollLayer* P004::buildThumbList(ScrollThumbType type)
{
    std::vector<KTScrollItem*> items;
    // The numbers must run without a gap: if picture 05 is missing, 06 is not looked for.
    for (int i = 1; i <= kMaxThumbs; ++i) {
        const std::string file = KTUtils::createFileName(kThumbStems[type], i, 2, ".png");
        if (!engine::FileUtils::getInstance()->isFileExist(file)) break;
        KTSprite* thumb = KTSprite::create(file);
        if (!thumb) break;
        // The name, such as "03", is the key that onThumbClick passes on and that ends up in file
        // names and flags, so it must keep its two digits.
        thumb->setName(KTUtils::createFileName("", i, 2, ""));
        thumb->setUserString("item");
        thumb->setPosition(kItemX, kItemHeight / 2.0f);
        if (KTScrollItem* item = KTScrollItem::create(thumb, kItemWidth, kItemHeight)) items.push_back(item);
    }
    KTVScrollLayer* list = KTVScrollLayer::create();
    if (!list) return nullptr;
    list->setPageMode(true);
    list->initWithItems(items, engine::Rect(0.0f, 0.0f, kSideWidth, kSideHeight), nullptr, false, 255,
                        engine::Color3B::GRAY, true, false, true,
                        type == ThumbHair ? kHairSpacing : kSpacing, 0.0f);
    // One handler serves all seven lists; the captured type tells it which choice was made.
    list->setOnItemClick([this, type](engine::Node* item, KTTouchEvent*) { onThumbClick(type, item); });
    // Takes a touch only inside the list's touch rectangle, tested in the parent's space. The list
    // is captured as a plain pointer in its own callback, so it is not kept alive by it.
    list->setOnTouchAble([this, list](engine::Node*, KTTouchEvent* event) {
        if (!event || !event->touch || !list->getParent()) return false;
        const engine::Vec2 at = list->getParent()->convertToNodeSpace(event->touch->getLocation());
        if (!list->getTouchRect().containsPoint(at)) return false;
        commonCheck();
        return true;
    });
    // As a child of the thumb layer the list is hidden, moved and scaled together with the bar
    // behind it.
    m_thumbLayer->addChild(list);
    return list;
}

// Looks up with find, so asking for a type that was never built gives null and adds nothing to the
// map.
KTVScrollLayer* P004::getThumbList(ScrollThumbType type) const
{
    const auto found = m_thumbLists.find(type);
    return found == m_thumbLists.end() ? nullptr : found->second;
}

// Both the list and its layer must be visible, since hiding either one takes the thumbnails off
// the screen.
bool P004::isScrollThumbVisible() const
{
    return m_shownThumbs && m_shownThumbs->isVisible() && m_thumbLayer && m_thumbLayer->isVisible();
}

// Shows the list of this type on behalf of a tool. The tool is kept as the list's user object:
// onThumbClick reads it to know what to recolour, showToolList to tell whose list is open, and
// hideScrollThumb to close the right box.
void P004::refreshScrollThumb(ScrollThumbType type, engine::Node* tool)
{
    KTVScrollLayer* list = getThumbList(type);
    if (!list || !m_thumbLayer) return;
    // Going over to another list also closes the box of the tool that owned the last one. When the
    // same list passes from one tool to another, as between mascara brushes, it stays as it is and
    // only its owner changes.
    if (m_shownThumbs && m_shownThumbs != list) {
        m_shownThumbs->setVisible(false);
        refreshPrevBox(dynamic_cast<engine::Node*>(m_shownThumbs->getUserObject()));
    }
    // Read before m_shownThumbs is overwritten below; it decides whether the list goes back to its
    // first page.
    const bool wasShown = m_shownThumbs == list;
    list->setVisible(true);
    m_thumbLayer->setVisible(true);
    if (s_isThumbFirstRun[type]) {
        // The first time, the list runs down from its last page to its first.
        s_isThumbFirstRun[type] = false;
        list->showLast(false, false);
        // No touches while the list runs, so that a finger can't fight the movement; the last step
        // of the sequence turns them on again.
        list->setEnabled(false, false);
        list->runAction(engine::Sequence::create(
            {engine::MoveTo::create(kFirstShowSec, list->getFirstPagePosition()),
             engine::CallFunc::create([list] { list->setEnabled(true, false); })}));
    } else if (!wasShown) {
        list->showPage(0, false, false);
    }
    list->setUserObject(tool);
    m_shownThumbs = list;
}

// The layer is hidden even when no list is shown. The owner stays in the list's user object until
// the next refreshScrollThumb replaces it.
void P004::hideScrollThumb()
{
    if (m_thumbLayer) m_thumbLayer->setVisible(false);
    if (!m_shownThumbs) return;
    KTVScrollLayer* list = m_shownThumbs;
    m_shownThumbs = nullptr;
    list->setVisible(false);
    refreshPrevBox(dynamic_cast<engine::Node*>(list->getUserObject()));
}

// Pages count from 0 here. The sticker box on page 8 has the same name as the brow box on page 1,
// so the page number is what tells them apart. Modes without an entry, such as eyeliner, mascara
// and hair, have no box to close.
void P004::refreshPrevBox(engine::Node* tool)
{
    const Tool* entry = findTool(tool);
    if (!entry) return;
    const std::string& mode = entry->mode();
    if (mode == "eye") closeBox(1, "eyeBox");
    else if (mode == "eyebrow") closeBox(1, "eyeBrowBox");
    else if (mode == "eyeshadow") closeBox(2, "eyeShadowBox");
    else if (mode == "paste") closeBox(8, "eyeBrowBox");
}

// ---------------------------------------------------------------------------------------------
void P004::onThumbClick(ScrollThumbType type, engine::Node* item)
{
    // A click refused here changes nothing: no choice, no sound, no count.
    if (!item || !KTUtils::canClick(item->getName().c_str(), kThumbThrottleMs)) return;
    commonCheck();
    KTVScrollLayer* list = getThumbList(type);
    // The tool that opened the list, not one tied to the type: for mascara it decides which of the
    // brushes gets the colour.
    auto* tool = list ? dynamic_cast<engine::Node*>(list->getUserObject()) : nullptr;
    const std::string key = item->getName();
    switch (type) {
    case ThumbEye: doChangeEye(key); break;
    case ThumbEyebrow: doChangeEyebrow(key, tool); break;
    case ThumbEyeLiner: doChangeEyeLiner(key, tool); break;
    case ThumbEyeShadow: doChangeEyeShadow(key, tool); break;
    case ThumbMascara: doChangeMascara(key, tool); break;
    case ThumbPaste: doChangePaste(key, tool); break;
    case ThumbHair: doChangeHair(key); break;
    default: break;
    }
    Common::sound().play(kThumbSound);
    startTipAction(m_currentPage + 1, -1, 0.0f);
    countChoice();
}

// Eyes and hair change the face at once. The brow, liner, shadow and mascara choices only store a
// key and redraw the tool.
void P004::doChangeEye(const std::string& key)
{
    m_eyeKey = key;
    g_flagEye = key;
    m_faceModel->changeEyeTo(key);
}

// The tool and its shadow show the colour chosen.
static void recolourTool(engine::Node* tool, engine::Node* shadow, const std::string& key)
{
    // Each new file name is made from the sprite's current one and the key. A missing shadow, or a
    // node that is not a KTSprite, is skipped.
    for (engine::Node* node : {tool, shadow}) {
        if (auto* sprite = dynamic_cast<KTSprite*>(node))
            sprite->loadSpriteTexture(MUtils::newImageFilePath(sprite->getSpriteFileName(), key), false, true);
    }
    jumpNode(tool);
}

// The eyeliner and eye shadow versions below work the same way and differ only in the key they
// set.
void P004::doChangeEyebrow(const std::string& key, engine::Node* tool)
{
    m_eyebrowKey = key;
    recolourTool(tool, getToolShadow(tool), key);
}

void P004::doChangeEyeLiner(const std::string& key, engine::Node* tool)
{
    m_eyeLinerKey = key;
    recolourTool(tool, getToolShadow(tool), key);
}

void P004::doChangeEyeShadow(const std::string& key, engine::Node* tool)
{
    m_eyeShadowKey = key;
    recolourTool(tool, getToolShadow(tool), key);
}

// Each mascara brush has its own colour, stored by the brush's tag, which counts from 0. A tag
// outside m_mascaraKeys is rejected before it is used as an index.
void P004::doChangeMascara(const std::string& key, engine::Node* tool)
{
    auto* brush = dynamic_cast<KTSprite*>(tool);
    if (!brush) return;
    const int box = brush->getTag();
    if (box < 0 || box >= static_cast<int>(m_mascaraKeys.size())) return;
    m_mascaraKeys[box] = key;
    // Box numbers in the file names count from 1: tag 2 with key "05" gives "Box03Sign05".
    const std::string sign = "Box" + KTUtils::createFileName("", box + 1, 2, "") + "Sign" + key;
    brush->loadSpriteTexture(MUtils::newImageFilePath(brush->getSpriteFileName(), sign), false, true);
    jumpNode(brush);
}

// The tool's picture stays the same for a sticker; the hop alone shows that the choice was taken.
void P004::doChangePaste(const std::string& key, engine::Node* tool)
{
    m_pasteKey = key;
    jumpNode(tool);
}

// The key goes into g_flagHair only; unlike the eyes, no member of the page holds a copy here.
void P004::doChangeHair(const std::string& key)
{
    g_flagHair = key;
    m_faceModel->changeHairTo(key);
}
