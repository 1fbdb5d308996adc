#pragma once

#include "engine/action/ActionInstant.h"

// When reached, setEnabled(enabled, recursive) on the framework node running it; a plain
// engine node is left alone.
class KTActionSetEnabled : public engine::ActionInstant {
public:
    static KTActionSetEnabled* create(bool enabled, bool recursive);
    void update(float t) override;

protected:
    KTActionSetEnabled() = default;

private:
    bool m_enabled = true;
    bool m_recursive = false;
};
