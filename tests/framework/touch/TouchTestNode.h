/*
 * Provides a minimal node for the touch tests by joining an engine node with the touch behaviour
 * of KTBase. Its life-cycle overrides forward each engine event to the matching KTBase hook, its
 * geometry comes from the content size and the node transform, and requests for suffixed pictures
 * end up as text in a journal that tests read through pictures().
 */
#pragma once

#include <new>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "framework/touch/KTBase.h"

namespace touchtest {

// The smallest framework node: a plain engine node of a given size with the touch
// behaviour, wired to the stage the way the framework's node classes are. Picture changes
// are recorded instead of loaded.
class TouchTestNode : public engine::Node, public KTBase {
public:
    // Gives an autoreleased node, so the caller must add it to a parent or retain it to keep it.
    // Null means that allocation or init failed; in the latter case the half-built node is
    // released first.
    static TouchTestNode* create(const engine::Size& size = engine::Size(100.0f, 100.0f),
                                 KTInstanceType type = KTInstanceType::Sprite)
    {
        auto* node = new (std::nothrow) TouchTestNode();
        if (!node) return nullptr;
        if (!node->init()) {
            node->release();
            return nullptr;
        }
        node->setContentSize(size);
        node->m_type = type;
        node->autorelease();
        return node;
    }

    void onEnter() override
    {
        // The engine node enters before the touch part does; onExit runs the reverse order, so the
        // touch part leaves while the engine node is still entered.
        engine::Node::onEnter();
        doOnEnter();
    }
    void onExit() override
    {
        doOnExit();
        engine::Node::onExit();
    }
    void cleanup() override
    {
        doCleanup();
        engine::Node::cleanup();
    }

    [[nodiscard]] KTInstanceType getKTInstanceType() const override { return m_type; }

    void loadSpriteTexture(bool) override {}
    void unloadSpriteTexture() override {}
    engine::Size getContentScaleSize() override
    {
        // Only the node's own scale counts here, not that of its parents; getContentRectInWorld
        // covers the whole chain through the transform.
        return engine::Size(getContentSize().width * getScaleX(),
                            getContentSize().height * getScaleY());
    }
    engine::Rect getContentRectInWorld() override
    {
        return getNodeToWorldAffineTransform().applyRect(getContentRectInNode());
    }
    engine::Rect getContentRectInNode() override
    {
        return engine::Rect(0.0f, 0.0f, getContentSize().width, getContentSize().height);
    }
    engine::Node* clone(bool withTouch, bool withSubNodes) override
    {
        // Size and type go in through create; the rest is left to copyProperties, and children are
        // copied only when asked for.
        TouchTestNode* copy = create(getContentSize(), m_type);
        if (!copy) return nullptr;
        copyProperties(this, copy, withTouch);
        if (withSubNodes) cloneSubNodes(this, copy, withTouch, true);
        return copy;
    }
    void loadSpriteTextureAddSuffix(const char* suffix, const char* text, bool flag) override
    {
        // Both texts must be non-null, as they are appended to a string. The suffix "_a" with text
        // "1" and the flag set is recorded as "add _a 1 flag".
        m_pictures.push_back(std::string("add ") + suffix + " " + text + (flag ? " flag" : ""));
    }
    void loadSpriteTextureRemoveSuffix(const char* suffix, bool flag) override
    {
        m_pictures.push_back(std::string("remove ") + suffix + (flag ? " flag" : ""));
    }

    // The picture changes asked for, in order ("add <suffix> <text>", "remove <suffix>").
    [[nodiscard]] const std::vector<std::string>& pictures() const { return m_pictures; }

protected:
    TouchTestNode() = default;

private:
    KTInstanceType m_type = KTInstanceType::Sprite;
    std::vector<std::string> m_pictures;
};

} // namespace touchtest
