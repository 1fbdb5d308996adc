#pragma once

#include <functional>

namespace engine {

// A callback run when the renderer reaches it in global z order (not when it is added).
// It may call GL directly; the renderer forgets its cached GL state afterwards. A node that
// queues one captures in `func` what the callback needs (its transform, its flags) and must
// outlive the next render.
class CustomCommand {
public:
    void init(float globalZOrder) { m_globalZOrder = globalZOrder; }
    [[nodiscard]] float getGlobalZOrder() const { return m_globalZOrder; }

    std::function<void()> func;

private:
    float m_globalZOrder = 0.0f;
};

} // namespace engine
