#pragma once

#include "engine/action/ActionInstant.h"

namespace engine {
class Node;
}

// Makes the node given at creation visible when reached; the node running the action is
// left alone. The node is retained for the action's life, so it may leave the tree first.
class KTActionShow : public engine::ActionInstant {
public:
    // Null (with a log line) for a null node.
    static KTActionShow* create(engine::Node* node);
    void update(float t) override;

    [[nodiscard]] engine::Node* getNode() const { return m_node; }

protected:
    KTActionShow() = default;
    ~KTActionShow() override;

private:
    engine::Node* m_node = nullptr; // retained
};
