#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/director/Director.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventDispatcher.h"
#include "tests/support/TestStage.h"

namespace bridgetest {

// A custom event as a listener saw it.
struct SeenEvent {
    std::string name;
    engine::EventCustom::ValueKind kind;
    std::string text;
    int number;
};

// The engine on a stage whose screen is exactly twice the design size (2 pixels a unit,
// no border), the bridge's state forgotten, and the desktop Java side installed.
class BridgeTest : public ::testing::Test {
protected:
    static constexpr int kFrameWidth = 1536;
    static constexpr int kFrameHeight = 2726;

    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(kFrameWidth, kFrameHeight);
        KTUtils::resetBridge();
        m_java = std::make_unique<JavaSideStandIn>();
        m_java->install();
    }
    void TearDown() override
    {
        KTUtils::releaseLastScreenShot();
        KTUtils::resetBridge();
        m_java.reset();
        m_stage.reset();
    }

    // Records every dispatch of the named event from now on.
    void listen(const std::string& name)
    {
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            name, [this](engine::EventCustom* event) {
                m_events.push_back({event->getEventName(), event->getValueKind(),
                                    event->getStringValue(), event->getIntValue()});
            });
    }
    [[nodiscard]] std::vector<std::string> eventNames() const
    {
        std::vector<std::string> names;
        for (const SeenEvent& event : m_events) names.push_back(event.name);
        return names;
    }
    // The text of the last request with the code; "<none>" when there was none.
    [[nodiscard]] std::string lastText(int code) const
    {
        const JavaSideStandIn::Request* request = m_java->findLastRequest(code);
        return request ? request->text : "<none>";
    }

    std::unique_ptr<test::TestStage> m_stage;
    std::unique_ptr<JavaSideStandIn> m_java;
    std::vector<SeenEvent> m_events;
};

} // namespace bridgetest
