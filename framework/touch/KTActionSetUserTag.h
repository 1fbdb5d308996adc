#pragma once

#include "engine/action/ActionInstant.h"

// When reached, setUserTag(tag) on the framework node running it; a plain engine node is
// left alone.
class KTActionSetUserTag : public engine::ActionInstant {
public:
    static KTActionSetUserTag* create(float tag);
    void update(float t) override;

protected:
    KTActionSetUserTag() = default;

private:
    float m_tag = -1.0f;
};
