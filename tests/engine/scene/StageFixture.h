#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <new>
#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace stage_test {

constexpr float kFrameSec = 1.0f / 60.0f;

// Resets the engine singletons around every test; frames are stepped by hand.
class StageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setLogToStandardError(false);
        resetEngine();
    }
    void TearDown() override
    {
        resetEngine();   // recording nodes still on stage write their exit lines here
        m_logs.clear();
        engine::setLogToStandardError(true);
    }
    // A log that outlives the test body, so the nodes the reset takes off the stage can
    // still write to it.
    std::vector<std::string>& makeLog()
    {
        m_logs.emplace_back();
        return m_logs.back();
    }
    static void resetEngine()
    {
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
    }
    static void stepFrames(int count, float dt = kFrameSec)
    {
        for (int i = 0; i < count; ++i) engine::Director::getInstance()->mainLoop(dt);
    }

private:
    std::list<std::vector<std::string>> m_logs;
};

// A node kind that writes "<name> <callback>" to a shared log for every stage callback,
// and "<name> freed" when it dies.
template <typename Base>
class Recording : public Base {
public:
    static Recording* create(const std::string& name, std::vector<std::string>* log)
    {
        auto* node = new (std::nothrow) Recording();
        if (node && node->init()) {
            node->m_label = name;
            node->m_log = log;
            node->autorelease();
            return node;
        }
        if (node) node->release();
        return nullptr;
    }

    void onEnter() override
    {
        write("enter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override
    {
        write("enter-finished");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override
    {
        write("exit-starting");
        Base::onExitTransitionDidStart();
    }
    void onExit() override
    {
        write("exit");
        Base::onExit();
    }
    void cleanup() override
    {
        write("cleanup");
        Base::cleanup();
    }

    // Runs after a callback's line is written, before the base class handles it.
    std::function<void(const std::string& callback)> onCallback;

protected:
    Recording() = default;
    ~Recording() override
    {
        onCallback = nullptr;
        write("freed");
    }

private:
    void write(const char* what)
    {
        if (m_log) m_log->push_back(m_label + " " + what);
        if (onCallback) onCallback(what);
    }

    std::string m_label;
    std::vector<std::string>* m_log = nullptr;   // owned by the test
};

using RecordingNode = Recording<engine::Node>;
using RecordingScene = Recording<engine::Scene>;

} // namespace stage_test
