#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/action/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace actiontest {

// A running scene on the director, nodes on it, and frames stepped through the director's
// main loop (so the action manager runs inside the scheduler and the pool drains each frame).
class ActionStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogToStandardError(false);
        engine::Director::getInstance()->reset();
        m_scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(m_scene);
        engine::Director::getInstance()->mainLoop(0.0f); // the scene enters
        ASSERT_TRUE(m_scene->isRunning());
    }

    void TearDown() override
    {
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
        engine::setLogToStandardError(true);
    }

    // A node on the running scene.
    engine::Node* addNode(const engine::Vec2& position = engine::Vec2::ZERO)
    {
        engine::Node* node = engine::Node::create();
        node->setPosition(position);
        m_scene->addChild(node);
        return node;
    }

    // One frame of `dt` seconds.
    void step(float dt) { engine::Director::getInstance()->mainLoop(dt); }
    void steps(int count, float dt)
    {
        for (int i = 0; i < count; ++i)
            step(dt);
    }

    engine::ActionManager* manager() { return engine::Director::getInstance()->getActionManager(); }

    engine::Scene* m_scene = nullptr; // owned by the director
    // Outlives TearDown, where the director stops whatever still runs (and probes log that).
    std::vector<std::string> m_log;
};

// An interval action that records its calls as "<name>:start", "<name>:end" (update(1)) and
// "<name>:stop" into a shared list; "<name>:<t>" for other updates when `logProgress`.
class ProbeAction : public engine::ActionInterval {
public:
    static ProbeAction* create(float seconds, const std::string& name,
                               std::vector<std::string>* log, bool logProgress = false)
    {
        auto* probe = new (std::nothrow) ProbeAction();
        if (!probe) return nullptr;
        if (!probe->initWithDuration(seconds)) {
            probe->release();
            return nullptr;
        }
        probe->m_name = name;
        probe->m_log = log;
        probe->m_logProgress = logProgress;
        probe->autorelease();
        return probe;
    }

    void startWithTarget(engine::Node* target) override
    {
        ActionInterval::startWithTarget(target);
        m_log->push_back(m_name + ":start");
    }
    void stop() override
    {
        ActionInterval::stop();
        m_log->push_back(m_name + ":stop");
    }
    void update(float t) override
    {
        m_lastProgress = t;
        if (t == 1.0f)
            m_log->push_back(m_name + ":end");
        else if (m_logProgress)
            m_log->push_back(m_name + ":" + std::to_string(t));
    }
    float lastProgress() const { return m_lastProgress; }

protected:
    ProbeAction() = default;

private:
    std::string m_name;
    std::vector<std::string>* m_log = nullptr;
    bool m_logProgress = false;
    float m_lastProgress = -1.0f;
};

// Keeps an action alive across frames for the test (re-running it, reading it afterwards).
template <typename T> class Kept {
public:
    explicit Kept(T* object) : m_object(object)
    {
        if (m_object) m_object->retain();
    }
    ~Kept()
    {
        if (m_object) m_object->release();
    }
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }

private:
    T* m_object;
};

} // namespace actiontest
