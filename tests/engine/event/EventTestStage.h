#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchAllAtOnce.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/InputQueue.h"
#include "engine/event/Touch.h"
#include "engine/scene/Node.h"

namespace eventtest {

// A running root node on the director's dispatcher, input pushed through the input queue
// and drained straight into that dispatcher, and a log of the callbacks in call order.
class EventStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::getInstance()->reset();
        engine::InputQueue::getInstance()->reset();
        m_dispatcher = engine::Director::getInstance()->getEventDispatcher();
        m_root = engine::Node::create();
        m_root->retain();
        m_root->onEnter();
    }

    void TearDown() override
    {
        m_root->onExit();
        m_root->cleanup();
        m_root->release();
        engine::InputQueue::getInstance()->reset();
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
    }

    // A child of `parent` (the root when null) at local z `z`, named for the log.
    engine::Node* addNode(const std::string& name, engine::Node* parent = nullptr, int z = 0)
    {
        engine::Node* node = engine::Node::create();
        node->setName(name);
        (parent ? parent : m_root)->addChild(node, z);
        return node;
    }

    // A single-touch listener that logs "<name>:<phase>"; began claims when `claims`.
    engine::EventListenerTouchOneByOne* makeListener(const std::string& name, bool claims,
                                                     bool swallows)
    {
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        listener->onTouchBegan = [this, name, claims](engine::Touch*, engine::Event*) {
            m_log.push_back(name + ":began");
            return claims;
        };
        listener->onTouchMoved = [this, name](engine::Touch*, engine::Event*) {
            m_log.push_back(name + ":moved");
        };
        listener->onTouchEnded = [this, name](engine::Touch*, engine::Event*) {
            m_log.push_back(name + ":ended");
        };
        listener->onTouchCancelled = [this, name](engine::Touch*, engine::Event*) {
            m_log.push_back(name + ":cancelled");
        };
        return listener;
    }

    engine::EventListenerTouchOneByOne* listenOnNode(engine::Node* node, bool claims = false,
                                                     bool swallows = false)
    {
        auto* listener = makeListener(node->getName(), claims, swallows);
        m_dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    engine::EventListenerTouchOneByOne* listenFixed(const std::string& name, int priority,
                                                    bool claims = false, bool swallows = false)
    {
        auto* listener = makeListener(name, claims, swallows);
        m_dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // One finger through the queue, delivered at once.
    void down(int id, engine::Vec2 at = engine::Vec2(10.0f, 10.0f))
    {
        engine::InputQueue::getInstance()->pushTouchesBegan({{id, at}});
        deliver();
    }
    void move(int id, engine::Vec2 to = engine::Vec2(12.0f, 12.0f))
    {
        engine::InputQueue::getInstance()->pushTouchesMoved({{id, to}});
        deliver();
    }
    void up(int id, engine::Vec2 at = engine::Vec2(12.0f, 12.0f))
    {
        engine::InputQueue::getInstance()->pushTouchesEnded({{id, at}});
        deliver();
    }
    void deliver() { engine::InputQueue::getInstance()->dispatchPending(m_dispatcher); }

    // The log so far, emptied.
    std::vector<std::string> takeLog()
    {
        std::vector<std::string> log;
        log.swap(m_log);
        return log;
    }

    engine::EventDispatcher* m_dispatcher = nullptr;
    engine::Node* m_root = nullptr; // retained; entered by hand, so it is running
    std::vector<std::string> m_log;
};

using Log = std::vector<std::string>;

} // namespace eventtest
