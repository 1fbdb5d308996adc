#pragma once

#include "engine/action/ActionInstant.h"

namespace engine {
class Node;
}

// Makes the node given at creation invisible when reached; the node running the action is
// left alone. The node is retained for the action's life, so it may leave the tree first.
class KTActionHide : public engine::ActionInstant {
public:
    // Null (with a log line) for a null node.
    static KTActionHide* create(engine::Node* node);
    void update(float t) override;

    [[nodiscard]] engine::Node* getNode() const { return m_node; }

protected:
    KTActionHide() = default;
    ~KTActionHide() override;

private:
    engine::Node* m_node = nullptr; // retained
};
