/*
 * Turns touches into selection and activation of child items. Setup prepares the layer, adds the
 * items and registers one touch listener, whose callbacks drive the rest: a touch is claimed when
 * it begins on an item, may change the selection as it moves, and ends in an activation or a
 * cancel. The claimed touch's id is stored so that moves and ends of other touches are ignored.
 * Selection changes go through setSelectedItem, which keeps reference counts and the items'
 * selected state in step.
 */
#include "engine/scene/Menu.h"

#include <new>

#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/scene/MenuItem.h"

namespace engine {

Menu* Menu::create()
{
    return createWithArray({});
}

Menu* Menu::createWithItem(MenuItem* item)
{
    // A null item gives an empty menu, not a failure.
    if (!item) return createWithArray({});
    return createWithArray({item});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items)
{
    auto* menu = new (std::nothrow) Menu();
    if (menu && menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    if (menu) menu->release();
    return nullptr;
}

bool Menu::init()
{
    return initWithArray({});
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items)
{
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    // Items get z 0, 1, 2 and so on in array order, so a later item is drawn over an earlier one
    // and hit before it. Null entries use up no number: {a, null, b} gives a 0 and b 1.
    int z = 0;
    for (MenuItem* item : items) {
        if (item) addChild(item, z++);
    }

    if (m_listener) return true; // initialised twice: the listener is already there
    m_listener = EventListenerTouchOneByOne::create();
    if (!m_listener) return false;
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [this](Touch* touch, Event*) { return onTouchBegan(touch); };
    m_listener->onTouchMoved = [this](Touch* touch, Event*) { onTouchMoved(touch); };
    m_listener->onTouchEnded = [this](Touch* touch, Event*) { onTouchEnded(touch); };
    m_listener->onTouchCancelled = [this](Touch*, Event*) { onTouchCancelled(); };
    // The dispatcher retains the listener; the node's destructor removes it.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener, this);
    return true;
}

Menu::~Menu()
{
    if (m_selectedItem) m_selectedItem->release();
}

void Menu::removeChild(Node* child, bool cleanup)
{
    // Done before the detach, while this menu's own reference still holds the child. The touch
    // stays tracked, so moving it onto another item can still select that one.
    if (child && child == m_selectedItem) setSelectedItem(nullptr);
    Layer::removeChild(child, cleanup);
}

void Menu::onExit()
{
    // A touch held while the menu leaves the stage selects nothing any more.
    if (m_tracking) onTouchCancelled();
    Layer::onExit();
}

// ---------------------------------------------------------------------------------------
void Menu::alignItemsVertically()
{
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

void Menu::alignItemsVerticallyWithPadding(float padding)
{
    const std::vector<Node*>& children = getChildren();
    if (children.empty()) return;
    // Starts at -padding because the loop adds one padding per child, one more than there are
    // gaps. Heights 20 and 30 with padding 5 give -5 + 25 + 35 = 55, so y starts at 27.5 and the
    // children land at 17.5 and -12.5.
    float height = -padding;
    for (Node* child : children)
        height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height * 0.5f;
    for (Node* child : children) {
        const float h = child->getContentSize().height * child->getScaleY();
        // The position is the middle of the child's extent, which fits the (0.5, 0.5) anchor that
        // menu items set on themselves.
        child->setPosition(Vec2(0.0f, y - h * 0.5f));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void Menu::alignItemsHorizontallyWithPadding(float padding)
{
    const std::vector<Node*>& children = getChildren();
    if (children.empty()) return;
    // Widths 40 and 60 with padding 10 give 110, so x starts at the left edge, -55, and the
    // children land at -35 and 25.
    float width = -padding;
    for (Node* child : children)
        width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width * 0.5f;
    for (Node* child : children) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w * 0.5f, 0.0f));
        x += w + padding;
    }
}

// ---------------------------------------------------------------------------------------
bool Menu::isShownOnScreen() const
{
    // The whole parent chain is checked because hiding a node sets only its own flag, not those of
    // its descendants.
    for (const Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

MenuItem* Menu::itemForTouch(const Vec2& worldPoint)
{
    // Sorting is deferred after an add or a z change, so without this call the list might not yet
    // be in drawing order.
    sortAllChildren();
    const std::vector<Node*>& children = getChildren();
    // Front-most first: the last child in drawing order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // A skipped child does not block the point: the search goes on to the items behind it.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        if (item->containsWorldPoint(worldPoint)) return item;
    }
    return nullptr;
}

void Menu::setSelectedItem(MenuItem* item)
{
    if (item == m_selectedItem) return;
    MenuItem* previous = m_selectedItem;
    // Updated before the item hooks run, so selected() and unselected() already find the new
    // selection in place.
    m_selectedItem = item;
    if (item) {
        item->retain();
        item->selected();
    }
    if (previous) {
        previous->unselected();
        previous->release();
    }
}

bool Menu::onTouchBegan(Touch* touch)
{
    // One touch at a time: while one is tracked, a second finger is refused.
    if (m_tracking || !m_enabled || !isShownOnScreen()) return false;
    MenuItem* item = itemForTouch(touch->getLocation());
    if (!item) return false;
    m_tracking = true;
    m_trackedTouchId = touch->getId();
    setSelectedItem(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch)
{
    if (!m_tracking || touch->getId() != m_trackedTouchId) return;
    // Moving off the items passes null and clears the selection. Moving onto another item selects
    // that one, so the item finally activated need not be the one first touched.
    setSelectedItem(itemForTouch(touch->getLocation()));
}

void Menu::onTouchEnded(Touch* touch)
{
    if (!m_tracking || touch->getId() != m_trackedTouchId) return;
    // Tracking ends before the item's callback runs, so a callback that takes the menu off stage
    // leaves onExit no touch to cancel.
    m_tracking = false;
    m_trackedTouchId = -1;
    // The item under the finger at the end, if it is still ours.
    MenuItem* item = itemForTouch(touch->getLocation());
    // Lifting over an item that was not already selected activates nothing.
    if (item != m_selectedItem) item = nullptr;
    if (!item) {
        setSelectedItem(nullptr);
        return;
    }
    // The callback may remove the item or the menu: both stay alive until it returns.
    retain();
    item->retain();
    // Unselected first, so the callback finds the item in its resting state. This drops the
    // reference the selection held.
    setSelectedItem(nullptr);
    item->activate();
    item->release();
    release();
}

void Menu::onTouchCancelled()
{
    m_tracking = false;
    m_trackedTouchId = -1;
    setSelectedItem(nullptr);
}

} // namespace engine
