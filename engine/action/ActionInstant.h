#pragma once

#include <functional>

#include "engine/action/Action.h"
#include "engine/base/Geometry.h"

namespace engine {

// An action that does its work once, in update(1), and is done at once: run on its own it
// works on its first step; inside a sequence, when the sequence reaches it.
// Subclasses override update(t).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    [[nodiscard]] bool isDone() const override { return m_done; }

protected:
    ActionInstant() = default;

private:
    bool m_done = false;
};

// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;

protected:
    Show() = default;
};

// Makes the target invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;

protected:
    Hide() = default;
};

// Flips the target's visibility.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    void update(float t) override;

protected:
    ToggleVisibility() = default;
};

// Puts the target at an absolute position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;

protected:
    Place() = default;

private:
    Vec2 m_position;
};

// Calls a function. The function is kept for the action's life: capture only what outlives it.
class CallFunc : public ActionInstant {
public:
    // Null when the function is empty.
    static CallFunc* create(const std::function<void()>& function);
    void update(float t) override;

protected:
    CallFunc() = default;

private:
    std::function<void()> m_function;
};

// Calls a function with the node running the action.
class CallFuncN : public ActionInstant {
public:
    // Null when the function is empty.
    static CallFuncN* create(const std::function<void(Node*)>& function);
    void update(float t) override;

protected:
    CallFuncN() = default;

private:
    std::function<void(Node*)> m_function;
};

// Removes the target from its parent, with clean-up by default (which stops the target's
// actions, this one and the sequence holding it included: steps after it do not run).
// Safe from the target's own action list: the action manager keeps the node alive until the
// step returns.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

protected:
    RemoveSelf() = default;

private:
    bool m_cleanup = true;
};

} // namespace engine
