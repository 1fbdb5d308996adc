#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Geometry.h"
#include "framework/touch/KTSprite.h"

namespace engine {
class Node;
class ParticleSystem;
class Touch;
} // namespace engine

class KTButton;
class KTHScrollLayer;
class KTLayer;
class KTLayerJson;
class KTSprite;
class KTTrackBar;

// The paged tool menu of the face-care pages (spa and makeup): a layer at the bottom of the
// screen with the bottom bar, a horizontal scroll layer whose items are the numbered tool
// page layouts (one page each in a slot the visible width wide and 158 high, the layout
// centred in it) and a track bar that shows the page. The page that owns it hooks the scroll
// layer's callbacks.
//
// The scroll layer itself is not clipped: a tool dragged out of the menu goes on showing over
// the face. Each slot clips its page to its own width instead (over the whole height of the
// screen), since the pages are drawn for the design's width and on a screen narrower than that
// they reach into their neighbours' slots. The pages refuse touches of their tools where the
// slot cuts them away (isTouchShown), so the tools of a page not shown are neither seen nor
// touched.
class ToolMenu {
public:
    static constexpr float kMenuHeight = 158.0f;
    static constexpr float kPageWidth = 768.0f; // the width the tool pages are drawn in
    static constexpr const char* kBottomBarFile = "base/bottomBar001.png";
    static constexpr const char* kLayerName = "scroll_menu_layer";
    static constexpr const char* kSlotName = "tool_page_slot";

    // Whether the world point `world` lies where the slot holding `node` shows its page (true
    // for a node outside the menu's slots).
    [[nodiscard]] static bool isShownAt(const engine::Node* node, const engine::Vec2& world);
    // The same for the touch of `event` (true without one): the tools' touch filters ask it.
    [[nodiscard]] static bool isTouchShown(const engine::Node* node, const KTTouchEvent* event);

    // The layout file of tool page `page` (from 1): `prefix`, three digits, ".json".
    [[nodiscard]] static std::string pageFile(const char* prefix, int page);

    // Builds the menu in `owner` at `zOrder`, at the visible origin, with `pageCount` pages
    // read from `prefix`. A page that cannot be read keeps its slot empty (null in
    // getPages()), so the pages keep their numbers. With `startAtMin` the scroll layer
    // starts at its minimum position (the first visit's slide-in begins there).
    bool build(engine::Node* owner, int zOrder, const char* prefix, int pageCount,
               const engine::Vec2& visibleOrigin, const engine::Size& visibleSize,
               bool startAtMin);

    [[nodiscard]] KTLayer* getLayer() const { return m_layer; }
    [[nodiscard]] KTHScrollLayer* getScrollLayer() const { return m_scrollLayer; }
    [[nodiscard]] KTTrackBar* getTrackBar() const { return m_trackBar; }
    [[nodiscard]] const std::vector<KTLayerJson*>& getPages() const { return m_pages; }
    // The layout of page `page` (from 0), or null.
    [[nodiscard]] KTLayerJson* getPage(int page) const;

private:
    KTLayer* m_layer = nullptr;          // child of the owner
    KTHScrollLayer* m_scrollLayer = nullptr;
    KTTrackBar* m_trackBar = nullptr;
    std::vector<KTLayerJson*> m_pages;   // owned by the scroll layer's items
};

// The hint on the next button while the menu shows its last page: a child node of the button
// with a star particle, moving for ever along the first curve of "bezier/arrow.plist".
// Without a usable curve there is no hint (the page still works).
class ArrowHint {
public:
    static constexpr const char* kCurveFile = "bezier/arrow.plist";
    static constexpr const char* kParticleFile = "particles/show_star2.plist";

    // Runs the hint when `shown`, else stops it; the node is made on the first call.
    void update(KTButton* nextButton, const char* nodeName, bool shown);
    [[nodiscard]] engine::Node* getNode() const { return m_node; }

private:
    engine::Node* m_node = nullptr; // child of the next button
    engine::ParticleSystem* m_particle = nullptr;
};

// The small pieces every tool of a tool page gets.
namespace ToolParts {

// What a tool page keeps about each tool of its menu; the pages add how they read its modes.
struct ToolRecord {
    KTSprite* node = nullptr;
    engine::Node* shadow = nullptr;
    engine::Node* draw = nullptr;
    engine::ParticleSystem* particle = nullptr;
    int page = 0;     // 0 to 8
    bool pot = false; // hands its touches to another tool (the node's user object)
};

// The record of `node` in `tools`, or null.
template <class Tool>
[[nodiscard]] Tool* findTool(std::vector<Tool>& tools, const engine::Node* node)
{
    if (!node) return nullptr;
    for (Tool& tool : tools) {
        if (tool.node == node) return &tool;
    }
    return nullptr;
}

// Keeps `touch` retained in `held` and releases the touch held before; null only releases.
void holdTouch(engine::Touch*& held, engine::Touch* touch);

// Runs `fire` on `node` after `delaySec`, as an action tagged `tag` (stopping the node's
// actions cancels it).
void runDragTimer(KTSprite* node, float delaySec, int tag, const std::function<void()>& fire);

// Hands the touches of `node` to the page's handlers, without swallowing them: `began`
// decides whether the node takes the touch, `moved` whether it moves (a handler that returns
// nothing never moves it), `ended` closes the touch.
template <class Page, class Moved>
void hookTouches(KTSprite* node, Page* page, bool (Page::*began)(engine::Node*, KTTouchEvent*),
                 Moved moved, void (Page::*ended)(engine::Node*, KTTouchEvent*))
{
    node->setTouchSwallowsTouches(false);
    node->setOnTouchAble(
        [page, began](engine::Node* n, KTTouchEvent* e) { return (page->*began)(n, e); });
    node->setOnWillMoveTo([page, moved](engine::Node* n, KTTouchEvent* e) {
        if constexpr (std::is_same_v<decltype((page->*moved)(n, e)), void>) {
            (page->*moved)(n, e);
            return false;
        } else {
            return static_cast<bool>((page->*moved)(n, e));
        }
    });
    node->setOnTouchEnded([page, ended](engine::Node* n, KTTouchEvent* e) { (page->*ended)(n, e); });
}

// The mode of a tool's user string ("mode:sub:sub") and its sub-modes, in order.
struct UserModes {
    std::string mode;
    std::vector<std::string> subModes;
    [[nodiscard]] const std::string& subMode(size_t index) const;
    [[nodiscard]] bool hasSubMode(const std::string& name) const;
};
[[nodiscard]] UserModes splitUserString(const std::string& userString);

// An invisible child "draw" of `tool` at `at` (node space): where the tool paints.
engine::Node* addDrawPoint(KTSprite* tool, const engine::Vec2& at);

// A stopped particle of `file` in `layout`, following `target` (or a new child of `tool`
// at `at` when there is no target or `at` is not zero).
engine::ParticleSystem* addParticle(KTLayerJson* layout, KTSprite* tool, engine::Node* target,
                                    const char* file, const engine::Vec2& at);

// Up `height` and back, `seconds` each way.
void jump(engine::Node* node, float height = 20.0f, float seconds = 0.3f);

} // namespace ToolParts
