#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/event/InputQueue.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Scene.h"
#include "framework/touch/KTBase.h"
#include "tests/framework/touch/TouchTestNode.h"
#include "tests/support/TestStage.h"

namespace touchtest {

// A small headless stage with a running scene, and a journal the callbacks write into.
class TouchFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KTBase::setGlobalMovingTouchId(-1);
        m_stage = std::make_unique<test::TestStage>(108, 192);
        m_scene = m_stage->runScene();
    }

    void TearDown() override
    {
        m_stage.reset();
        KTBase::setGlobalMovingTouchId(-1);
    }

    // A framework node of `size` at `position` (anchor at the bottom left), on the scene
    // or on `parent`.
    TouchTestNode* addNode(const engine::Vec2& position,
                           const engine::Size& size = engine::Size(100.0f, 100.0f),
                           engine::Node* parent = nullptr)
    {
        TouchTestNode* node = TouchTestNode::create(size);
        node->setPosition(position);
        (parent ? parent : m_scene)->addChild(node);
        return node;
    }

    // Callbacks that write "<name>" into the journal.
    KTTouchCallback note(const std::string& name)
    {
        return [this, name](engine::Node*, KTTouchEvent*) { m_journal.push_back(name); };
    }

    // Down and up in one frame that moves no time: taps land at exact clock times.
    void tapNow(const engine::Vec2& location, int id = 0)
    {
        engine::InputQueue::getInstance()->pushTouchesBegan({{id, location}});
        engine::InputQueue::getInstance()->pushTouchesEnded({{id, location}});
        m_stage->stepFrame(0.0f);
    }

    // Moves the program clock without running a frame.
    static void waitMs(int64_t ms) { engine::Clock::advanceMilliseconds(ms); }

    test::TestStage& stage() { return *m_stage; }

    std::unique_ptr<test::TestStage> m_stage;
    engine::Scene* m_scene = nullptr;
    std::vector<std::string> m_journal;
};

inline std::vector<std::string> names(std::initializer_list<const char*> list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

} // namespace touchtest
