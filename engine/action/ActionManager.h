#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

// Runs the actions of every node. The director steps it once per frame.
//
// Ownership: a running action is retained; so is its target node, for as long as it has at
// least one action (a node removed from the tree without clean-up keeps running its actions
// until they end). Finished actions are stopped, dropped and released.
//
// Re-entrancy: an action's step may remove itself, other actions, every action of its node,
// remove the node from the tree, or add actions. Actions added during update() first step on
// the next update(). Targets are stepped in the order they received their first action, and
// each target's actions in the order they were added.
//
// Pause: a paused target keeps its actions but they are not stepped. The flag lives with the
// target's action list; addAction's `paused` applies when the target has no actions yet
// (nodes pass "not on stage", and resume on entering).
class ActionManager : public Ref {
public:
    static ActionManager* create();

    // Starts `action` on `target` and retains both. Refused (with a log line) when either is
    // null or the action is already running here.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first running action of `target` with this tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // The first running action of `target` with this tag, or null.
    [[nodiscard]] Action* getActionByTag(int tag, const Node* target) const;
    [[nodiscard]] size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    [[nodiscard]] size_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    [[nodiscard]] bool isTargetPaused(const Node* target) const;

    // Steps every running action of every unpaused target by `dt` seconds.
    void update(float dt);

    ~ActionManager() override;

protected:
    ActionManager() = default;

private:
    struct Record {
        Action* action;  // retained
        uint64_t serial; // unique per addition, so a re-added action is new
    };
    struct TargetEntry {
        Node* target = nullptr; // retained while the entry exists
        std::vector<Record> actions;
        bool paused = false;
    };

    TargetEntry* findEntry(const Node* target) const;
    // Takes the entry out of the tables; the caller releases what it held.
    std::unique_ptr<TargetEntry> detachEntry(const Node* target);
    // Removes the record at `index`, stops its action and releases it (and the target when
    // it was the last one).
    void removeRecordAt(TargetEntry* entry, size_t index);
    // Stops and releases detached records and the target of a detached entry.
    static void finishDetached(std::vector<Record>& records, Node* target);

    std::vector<std::unique_ptr<TargetEntry>> m_entries; // in order of first action
    std::unordered_map<const Node*, TargetEntry*> m_byTarget;
    uint64_t m_nextSerial = 1;
};

} // namespace engine
