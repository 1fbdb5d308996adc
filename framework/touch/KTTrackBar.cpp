/*
 * Lays out a row of marks and moves one highlight sprite over the selected one. Changing the
 * pictures or the count rebuilds all children, and the tags given there are how setSelectIndex
 * finds a mark again. A rebuild leaves the highlight hidden, so a selection has to follow it, as
 * setCount and clone do.
 */
#include "framework/touch/KTTrackBar.h"

#include <new>

#include "engine/base/Log.h"
#include "framework/touch/KTSprite.h"

namespace {

constexpr int kSelectedTag = -1;
constexpr int kSelectedZ = 1;
constexpr int kMarkZ = 0;

} // namespace

KTTrackBar* KTTrackBar::create()
{
    auto* bar = new (std::nothrow) KTTrackBar();
    // The new object already holds one reference: autorelease hands it to the pool, and a failed
    // init gives it back with release.
    if (bar && bar->init()) {
        bar->autorelease();
        return bar;
    }
    if (bar) bar->release();
    return nullptr;
}

bool KTTrackBar::init()
{
    if (!KTLayer::init()) return false;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(false);
    return true;
}

void KTTrackBar::setSpriteFile(const std::string& normalFile, const std::string& selectedFile,
                               float scale, float spacing)
{
    m_normalFile = normalFile;
    m_selectedFile = selectedFile;
    m_scale = scale;
    m_spacing = spacing;
    recreateSprites();
}

void KTTrackBar::setCount(int n)
{
    if (n <= 0) return;
    m_count = n;
    recreateSprites();
    setSelectIndex(1);
}

void KTTrackBar::setSelectIndex(int index)
{
    if (index < 0 || index >= m_count) return;
    // Tag -1 is the highlight, so only a real previous index names a mark.
    if (m_selectedIndex >= 0) {
        // Showing the old mark before hiding the new one makes selecting the same index twice
        // harmless.
        if (engine::Node* previous = getChildByTag(m_selectedIndex)) previous->setVisible(true);
    }
    engine::Node* mark = getChildByTag(index);
    if (m_selectedSprite) {
        m_selectedSprite->setVisible(true);
        // Both sprites are anchored at their lower left corner, so copying the position lines them
        // up. If the mark failed to load, the highlight shows where it last stood.
        if (mark) m_selectedSprite->setPosition(mark->getPosition());
    }
    m_selectedIndex = index;
    if (mark) mark->setVisible(false);
}

void KTTrackBar::recreateSprites()
{
    removeAllChildrenWithCleanup(true);
    // The child was just removed, so the pointer must not outlive it.
    m_selectedSprite = nullptr;
    if (m_count < 1 || m_normalFile.empty()) return;

    float w = 0.0f;
    float h = 0.0f;
    if (KTSprite* selected = KTSprite::create(m_selectedFile)) {
        selected->setScale(m_scale);
        selected->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        selected->setVisible(false);
        addChild(selected, kSelectedZ, kSelectedTag);
        m_selectedSprite = selected;
        // Taken after setScale, so the width and height are the scaled ones.
        const engine::Size size = selected->getBoundingBox().size;
        w = size.width;
        h = size.height;
    } else {
        // The marks still show; they are laid out as if the highlight had no size.
        engine::logDebug("KTTrackBar::recreateSprites", "highlight picture failed to load");
    }

    const float count = static_cast<float>(m_count);
    // For 3 marks, spacing 10 and highlight width 20 the row is 2 * 10 + 3 * 20 = 80 wide, with
    // marks at x = 0, 30 and 60.
    setContentSize(engine::Size((count - 1.0f) * m_spacing + count * w, h));
    for (int i = 0; i < m_count; ++i) {
        KTSprite* mark = KTSprite::create(m_normalFile);
        if (!mark) {
            engine::logDebug("KTTrackBar::recreateSprites", "mark picture failed to load", i);
            continue;
        }
        mark->setScale(m_scale);
        mark->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        mark->setPosition(engine::Vec2(static_cast<float>(i) * (w + m_spacing), 0.0f));
        addChild(mark, kMarkZ, i);
    }
}

engine::Node* KTTrackBar::clone(bool withTouch, bool /*cloneEngineNodes*/)
{
    KTTrackBar* copy = create();
    if (!copy) return nullptr;
    copyProperties(this, copy, withTouch);
    copy->m_normalFile = m_normalFile;
    copy->m_selectedFile = m_selectedFile;
    copy->m_scale = m_scale;
    copy->m_spacing = m_spacing;
    copy->m_count = m_count;
    copy->recreateSprites();
    // Refused when the source has no selection (-1), which leaves the copy without a highlight
    // too.
    copy->setSelectIndex(m_selectedIndex);
    return copy;
}
