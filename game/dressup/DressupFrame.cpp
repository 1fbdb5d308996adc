// The dress-up frame's construction, the character layer, the category menu with its paging
// and zoom, the reset and the photo hooks. The strips and the choosing are in
// DressupStrips.cpp.
#include "game/dressup/DressupFrame.h"

#include "app/SoundTemplate.h"
#include "bridge/KTUtils.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Log.h"
#include "engine/scene/ParticleSystem.h"
#include "framework/layout/KTLayerJson.h"
#include "framework/touch/KTHScrollLayer.h"
#include "framework/touch/KTScrollItem.h"
#include "framework/touch/KTSprite.h"
#include "framework/touch/KTTrackBar.h"
#include "game/Common.h"
#include "game/dressup/FaceOverlay.h"
#include "widgets/QNPopupMenu.h"
#include "widgets/QNSnapshotLayer.h"

namespace {

constexpr float kTrackBarScale = 0.6f;
constexpr float kTrackBarSpacing = 10.0f;
constexpr float kTrackBarY = 10.0f;
constexpr uint8_t kMenuEffectOpacity = 180;
constexpr uint8_t kSelectedOpacity = 200;
// A camera press passes two guards: kButtonGuardKey in the touch filter that all menu buttons
// share, then kCameraGuardKey in onCategoryPress before the photo starts.
constexpr const char* kButtonGuardKey = "bottombtn";
constexpr const char* kCameraGuardKey = "mcamera";
// The character's zoom on menu pages 0 to 3.
constexpr float kZoomFactors[DressupFrame::kMenuPageCount] = {0.4f, -0.05f, 0.2f, 0.0f};

} // namespace

// Both maps hold counted references to their entries, so these must be given back here; destroying
// the maps alone would not release them.
DressupFrame::~DressupFrame()
{
    for (auto& entry : m_categoryButtons)
        entry.second->release();
    for (auto& entry : m_thumbStrips)
        entry.second->release();
}

// Sets the frame up from back to front: sounds, background, character, menu, strips. Only a
// missing character makes it fail; a missing background is logged and the frame goes on without
// one. The menu comes after the character because its page changes move m_model.
bool DressupFrame::initFrame(const char* layoutFile, const char* faceTarget,
                             const engine::Vec2& faceOffset)
{
    Common::loadCommonEffect();
    // Copied first: the section list is the table's shared buffer.
    std::vector<std::string> keys;
    for (const SoundTemplate* record : SoundTemplate::Lis(kSoundSection)) {
        if (record) keys.push_back(record->key);
    }
    // Works on the copied keys, since preloading may go back to the sound table and change the
    // buffer that the records were listed in.
    for (const std::string& key : keys)
        Common::sound().preloadOne(key);
    // Leftovers of an earlier call are dropped as in the destructor: release first, then clear,
    // because clearing would lose the only pointers through which the references can be released.
    for (auto& entry : m_categoryButtons)
        entry.second->release();
    m_categoryButtons.clear();
    for (auto& entry : m_thumbStrips)
        entry.second->release();
    m_thumbStrips.clear();
    m_menuScroll = nullptr;
    m_currentStrip = nullptr;
    setChooseCount(0);

    initBackground();
    if (!initModel(layoutFile, faceTarget, faceOffset)) return false;
    initScrollMenu();
    initScrollThumb();
    return true;
}

// ---------------------------------------------------------------------------------------------
void DressupFrame::initBackground()
{
    const std::string png = getBackgroundFile();
    KTSprite* background = KTSprite::create(png);
    // Falls back to a picture of the same name with another ending: "room.png" is tried again as
    // "room.jpg". The length check keeps size() - 4 from wrapping round on a name shorter than the
    // ending.
    if (!background && png.size() > 4) background = KTSprite::create(png.substr(0, png.size() - 4) + ".jpg");
    if (!background) {
        engine::logDebug("DressupFrame::initBackground", "no background " + png);
        return;
    }
    background->setPosition(m_winSize.width / 2.0f, m_winSize.height / 2.0f);
    const float width = background->getContentSize().width;
    // One factor for both directions, taken from the width: a picture 768 wide on a visible width
    // of 1024 is scaled by about 1.33, and its height follows. The check avoids dividing by zero
    // for a picture without width.
    if (width > 0.0f) background->setScale(m_visibleSize.width / width);
    addChild(background, kZBackground);
}

bool DressupFrame::initModel(const char* layoutFile, const char* faceTarget,
                             const engine::Vec2& faceOffset)
{
    m_model = KTLayerJson::create(layoutFile);
    if (!m_model) {
        engine::logDebug("DressupFrame::initModel", std::string("no character from ") + layoutFile);
        return false;
    }
    m_model->setIgnoreAnchorPointForPosition(false);
    m_model->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_model->setPosition(m_winSize.width / 2.0f, m_winSize.height / 2.0f);
    addChild(m_model, kZModel);
    // Must follow the placing above: moveModelToPage reads the saved position and scale as the
    // character's resting state, so saving earlier would make each zoom start from the wrong
    // place.
    saveBaseNodeStatus(m_model);
    // Every part starts hidden, and initDressScene then sets up the starting look. It has to run
    // after this loop, or the parts it shows would be hidden again.
    for (int i = 0; i < m_model->getSubNodeCount(); ++i) {
        if (engine::Node* node = m_model->getSubNodeByIndex(i)) node->setVisible(false);
    }
    initDressScene();
    initMakeupToModel(faceTarget, faceOffset);
    return true;
}

KTSprite* DressupFrame::getModelSprite(const std::string& name) const
{
    return m_model ? m_model->getSubSprite(name) : nullptr;
}

void DressupFrame::initMakeupToModel(const char* target, const engine::Vec2& offset)
{
    // A missing face sprite only costs the makeup overlay; the character and the rest of the frame
    // still work.
    engine::Node* sprite = m_model ? m_model->getSubNode(target) : nullptr;
    if (!sprite) {
        engine::logDebug("DressupFrame::initMakeupToModel", std::string("no sprite ") + target);
        return;
    }
    FaceOverlay::addTo(sprite, offset);
}

// ---------------------------------------------------------------------------------------------
void DressupFrame::initScrollMenu()
{
    m_menuLayer = KTLayer::create();
    if (!m_menuLayer) return;
    m_menuLayer->setName(kMenuLayerName);
    m_menuLayer->setIgnoreAnchorPointForPosition(false);
    m_menuLayer->setAnchorPoint(engine::Vec2::ZERO);
    m_menuLayer->setContentSize(engine::Size(m_visibleSize.width, kMenuItemHeight));
    m_menuLayer->setPosition(m_visibleOrigin + engine::Vec2(0.0f, -1.0f));
    addChild(m_menuLayer, kZMenu);
    if (KTSprite* bar = KTSprite::create(kMenuBarFile)) {
        bar->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        bar->setPosition(m_visibleSize.width * 0.5f, -2.0f);
        m_menuLayer->addChild(bar);
    }

    std::vector<KTScrollItem*> items;
    for (int page = 1; page <= kMenuPageCount; ++page) {
        const std::string file = ToolMenu::pageFile(getMenuPrefix(), page);
        KTLayerJson* layout = KTLayerJson::create(file);
        if (!layout) engine::logDebug("DressupFrame::initScrollMenu", "no menu page " + file);
        // Each page lies centred in a slot of the visible width, so its buttons keep their
        // design places on every screen shape; a page that cannot be read leaves its slot
        // empty, so the pages keep their numbers.
        KTLayer* slot = KTLayer::create();
        if (!slot) continue;
        slot->setAnchorPoint(engine::Vec2::ZERO);
        slot->setContentSize(engine::Size(m_visibleSize.width, kMenuItemHeight));
        if (layout) {
            // Hooked up only for a layout that loaded. The categories of an unreadable page
            // therefore get no entry in m_categoryButtons, and getCategoryButton returns null for
            // them.
            initBottomBtn(layout, page);
            layout->setAnchorPoint(engine::Vec2::ZERO);
            layout->setPosition((m_visibleSize.width - kMenuPageWidth) / 2.0f, 0.0f);
            slot->addChild(layout);
        }
        if (KTScrollItem* item = KTScrollItem::create(slot, m_visibleSize.width, kMenuItemHeight))
            items.push_back(item);
    }

    m_menuScroll = KTHScrollLayer::create();
    if (!m_menuScroll) return;
    m_menuScroll->setTouchSwallowsTouches(false);
    m_menuScroll->setGlobalZOrder(1.0f);
    m_menuScroll->setPageMode(true);
    // The items go in before the track bar and the page callback are attached, so neither is told
    // of changes made during this setup.
    m_menuScroll->initWithItems(items, engine::Rect(0.0f, 0.0f, m_visibleSize.width, kMenuScrollHeight),
                                nullptr, false, kMenuEffectOpacity, engine::Color3B::GRAY, false,
                                false, true, 0.0f, 0.0f);
    m_menuScroll->setFirstPageLoaded(true);
    m_menuLayer->addChild(m_menuScroll);

    m_trackBar = KTTrackBar::create();
    if (m_trackBar) {
        m_trackBar->setSpriteFile("dotGray.png", "dotWhite.png", kTrackBarScale, kTrackBarSpacing);
        // Counts the items really made, not kMenuPageCount, so there is no dot for a page whose
        // slot or item could not be created.
        m_trackBar->setCount(static_cast<int>(items.size()));
        m_trackBar->setPosition(m_visibleSize.width * 0.5f, kTrackBarY);
        m_menuLayer->addChild(m_trackBar, 1);
        m_menuScroll->setPageChangedTrackbar(m_trackBar);
        m_trackBar->setSelectIndex(0);
    }
    m_menuScroll->setOnPageChange(
        [this](engine::Node* node, int page, int oldPage) { onScrollPageChange(node, oldPage, page); });
    m_menuScroll->setOnTouchAble([](engine::Node*, KTTouchEvent*) { return true; });
}

// Collects the buttons that belong on this page, then hooks each one up. `page` counts from 1 like
// Category::menuPage, unlike the page numbers in onScrollPageChange, which count from 0.
void DressupFrame::initBottomBtn(KTLayerJson* layout, int page)
{
    if (!layout) return;
    if (engine::Node* bar = layout->getSubNode("bottomBar")) bar->setVisible(false);
    std::vector<std::pair<const char*, const char*>> buttons; // sprite name, category key
    for (const Category& category : getCategories()) {
        if (category.menuPage == page) buttons.emplace_back(category.button, category.key);
    }
    // The photo button is not in the category table. It joins the buttons of the last page under
    // kCameraKey, which onCategoryPress picks out before it looks for a category.
    if (page == kMenuPageCount) buttons.emplace_back(getPhotoButton(), kCameraKey);
    for (const auto& [name, key] : buttons) {
        KTSprite* button = layout->getSubSprite(name);
        if (!button) {
            engine::logDebug("DressupFrame::initBottomBtn", std::string("no button ") + name);
            continue;
        }
        // The user string is the only link from a touched sprite back to its category:
        // onCategoryPress reads the key from it.
        button->setUserString(key);
        // Retained before the old entry is released, so a key that turns up twice with the same
        // sprite cannot drop the last reference to it. The map's reference is given back in
        // initFrame or the destructor.
        button->retain();
        auto old = m_categoryButtons.find(key);
        if (old != m_categoryButtons.end()) {
            old->second->release();
            old->second = button;
        } else {
            m_categoryButtons[key] = button;
        }
        // Captures the bare pointer without retaining it: the callback belongs to the button
        // itself, and a counted reference would keep the button alive for ever.
        button->setOnSelected([button](engine::Node*, bool selected) {
            button->setOpacity(selected ? kSelectedOpacity : 255);
        });
        button->setOnTouchAble(
            [](engine::Node*, KTTouchEvent*) { return KTUtils::canClick(kButtonGuardKey, kButtonGuardMs); });
        button->setOnClick([this](engine::Node* node, KTTouchEvent*) { onCategoryPress(node); });
    }
}

KTSprite* DressupFrame::getCategoryButton(const std::string& key) const
{
    const auto found = m_categoryButtons.find(key);
    return found == m_categoryButtons.end() ? nullptr : found->second;
}

// A press on a closed category opens it and closes the one open before; a press on the open one
// closes it. m_openCategory holds the key of the open category, and at most one button is selected
// at a time. The photo key returns early and leaves that state as it is.
void DressupFrame::onCategoryPress(engine::Node* node)
{
    KTBase* base = convertToKTBase(node);
    if (!base) return;
    const std::string key = base->getUserString();
    if (key == kCameraKey) {
        if (KTUtils::canClick(kCameraGuardKey, kCameraGuardMs)) showSnapshot2(nullptr);
        return;
    }
    Common::sound().play(kPressSound);
    if (key == m_openCategory) {
        base->setIsSelected(false);
        // The strip is hidden while m_openCategory still holds its key; clearing first would pass
        // an empty key instead.
        hideScrollThumb(m_openCategory);
        m_openCategory.clear();
        return;
    }
    if (KTSprite* open = getCategoryButton(m_openCategory)) open->setIsSelected(false);
    base->setIsSelected(true);
    const Category* category = findCategory(key);
    // A copy, so that refreshScrollThumb is told which category was open before; m_openCategory
    // takes the new key only after that call.
    const std::string previous = m_openCategory;
    if (category) refreshScrollThumb(category->type, previous);
    m_openCategory = key;
}

// Does the same as pressing the open button again, but without the sound. With nothing open it
// returns at once, so page changes and resets may call it freely.
void DressupFrame::closeOpenCategory()
{
    if (m_openCategory.empty()) return;
    if (KTSprite* open = getCategoryButton(m_openCategory)) open->setIsSelected(false);
    hideScrollThumb(m_openCategory);
    m_openCategory.clear();
}

const DressupFrame::Category* DressupFrame::findCategory(int type) const
{
    for (const Category& category : getCategories()) {
        if (category.type == type) return &category;
    }
    return nullptr;
}

const DressupFrame::Category* DressupFrame::findCategory(const std::string& key) const
{
    for (const Category& category : getCategories()) {
        if (key == category.key) return &category;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
void DressupFrame::onScrollPageChange(engine::Node*, int, int page)
{
    // Pages count from 0 here, so with four pages the last is 3. Without a scroll layer the
    // constant gives the same answer.
    const int last = m_menuScroll ? m_menuScroll->getPageCount() - 1 : kMenuPageCount - 1;
    m_arrowHint.update(m_nextButton, kArrowNodeName, page == last);
    closeOpenCategory();
    moveModelToPage(page);
}

void DressupFrame::moveModelToPage(int page)
{
    if (!m_model || page < 0 || page >= kMenuPageCount) return;
    const float f = kZoomFactors[page];
    // Both targets come from the saved state, not from where the character is now, so paging back
    // and forth does not add up, even when a zoom is cut short.
    const engine::Vec2 saved = m_model->getSavedPosition();
    const float scale = m_model->getSavedScale();
    // Ends a zoom still under way before the new move and scale start; otherwise the old and new
    // actions would pull at the same properties. The two new ones run side by side.
    m_model->stopAllActions();
    m_model->runAction(engine::MoveTo::create(
        kZoomSec, saved - engine::Vec2(0.0f, m_visibleSize.height * 0.8f * f)));
    m_model->runAction(engine::ScaleTo::create(kZoomSec, scale * (1.0f + f)));
}

// ---------------------------------------------------------------------------------------------
void DressupFrame::resetGame()
{
    if (m_popupMenu && m_popupMenu->isOpened()) m_popupMenu->closeMenu(false);
    if (m_menuScroll) m_menuScroll->showPage(0, true, true);
    closeOpenCategory();
    // The outfit is cleared before the starting scene is set up again, so the clearing cannot undo
    // what initDressScene puts on.
    clearOutfit();
    initDressScene();
}

void DressupFrame::onSnapshotBefore()
{
    PBase::onSnapshotBefore();
    if (m_menuLayer) m_menuLayer->setVisible(false);
    // Noted before the strip is hidden, since afterwards the answer would be lost. m_openCategory
    // is not touched, so the category still counts as open when the photo closes.
    m_thumbWasVisible = isScrollThumbVisible();
    if (m_thumbWasVisible) hideScrollThumb("");
}

void DressupFrame::onSnapshotAfter()
{
    PBase::onSnapshotAfter();
    // A photo that could not be taken never closes: the menu comes back at once.
    const bool open = isFramedSnapshot() ? getPhotoFrame() != nullptr
                                         : (m_snapshotLayer && m_snapshotLayer->isVisible());
    if (!open) restoreAfterPhoto();
}

void DressupFrame::onSnapshotClosed()
{
    PBase::onSnapshotClosed();
    restoreAfterPhoto();
}

// Reached from onSnapshotAfter when no photo is open and from onSnapshotClosed when one closes.
// The flag is reset at the end, so a second call without a new photo does not bring the strip up
// again.
void DressupFrame::restoreAfterPhoto()
{
    if (m_menuLayer) m_menuLayer->setVisible(true);
    if (m_thumbWasVisible) showScrollThumb();
    m_thumbWasVisible = false;
}
