#pragma once

#include <vector>

#include "engine/event/Event.h"

namespace engine {

class Touch;

// A touch event: one phase for a set of fingers (several when they change in the same
// platform event). The event retains its touches for its own life.
class EventTouch : public Event {
public:
    enum class EventCode { Began, Moved, Ended, Cancelled };

    EventTouch();
    EventTouch(EventCode code, const std::vector<Touch*>& touches);
    ~EventTouch() override;

    [[nodiscard]] EventCode getEventCode() const { return m_code; }
    void setEventCode(EventCode code) { m_code = code; }
    [[nodiscard]] const std::vector<Touch*>& getTouches() const { return m_touches; }
    void setTouches(const std::vector<Touch*>& touches);

private:
    EventCode m_code = EventCode::Began;
    std::vector<Touch*> m_touches; // retained
};

} // namespace engine
