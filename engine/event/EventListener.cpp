#include "engine/event/EventListener.h"

namespace engine {

// ---------------------------------------------------------------------------------------
EventListener::EventListener(Type type, const std::string& listenerId)
    : m_type(type), m_listenerId(listenerId)
{}

} // namespace engine
