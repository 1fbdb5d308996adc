/*
 * Keeps the running actions grouped by target and steps them once per update. m_entries owns the
 * groups and m_byTarget finds them by node, so the two must change together. The manager holds one
 * reference on each listed action and one on each target, the latter until its last action goes.
 * Since stop() and step() can call back into the manager, removal takes records out of the tables
 * before stopping them, and update() finds each record again by serial number instead of holding
 * on to pointers or indexes.
 */
#include "engine/action/ActionManager.h"

#include <new>

#include "engine/action/Action.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// The largest size_t, which no index into the action list can reach.
constexpr size_t kNotFound = static_cast<size_t>(-1);

} // namespace

ActionManager* ActionManager::create()
{
    auto* manager = new (std::nothrow) ActionManager();
    if (manager) manager->autorelease();
    return manager;
}

ActionManager::~ActionManager()
{
    removeAllActions();
}

// ---------------------------------------------------------------------------------------------
ActionManager::TargetEntry* ActionManager::findEntry(const Node* target) const
{
    // A null target finds nothing, because addAction() never lists one.
    auto it = m_byTarget.find(target);
    return it == m_byTarget.end() ? nullptr : it->second;
}

// Takes the entry out of both tables and gives it to the caller. The entry's reference on the
// target is still held, so the caller must pass the target to finishDetached(). Returns null when
// the target has no entry.
std::unique_ptr<ActionManager::TargetEntry> ActionManager::detachEntry(const Node* target)
{
    auto found = m_byTarget.find(target);
    if (found == m_byTarget.end()) return nullptr;
    TargetEntry* entry = found->second;
    m_byTarget.erase(found);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->get() != entry) continue;
        // Ownership moves out first, otherwise erase() would destroy the entry.
        std::unique_ptr<TargetEntry> detached = std::move(*it);
        m_entries.erase(it);
        return detached;
    }
    return nullptr;
}

// Stops and releases records already taken out of the tables. A null target means that its entry
// lives on with other actions and keeps its reference.
void ActionManager::finishDetached(std::vector<Record>& records, Node* target)
{
    // The tables no longer hold these, so what stop() or a destructor does to the manager
    // cannot disturb this loop.
    for (Record& record : records) {
        record.action->stop();
        record.action->release();
    }
    records.clear();
    // Released last, since stop() may still use the node.
    if (target) target->release();
}

// Removing the last action also destroys the entry, so callers must not use the entry or go on
// with their loop afterwards.
void ActionManager::removeRecordAt(TargetEntry* entry, size_t index)
{
    // The copied record carries the manager's reference on the action, which finishDetached()
    // gives up.
    std::vector<Record> removed{entry->actions[index]};
    entry->actions.erase(entry->actions.begin() + static_cast<std::ptrdiff_t>(index));
    Node* releasedTarget = nullptr;
    if (entry->actions.empty()) {
        std::unique_ptr<TargetEntry> detached = detachEntry(entry->target);
        if (detached) releasedTarget = detached->target;
    }
    finishDetached(removed, releasedTarget);
}

// ---------------------------------------------------------------------------------------------
void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) {
        logDebug("ActionManager::addAction", "null action or target");
        return;
    }
    // Checks the new target and also the action's original one, where a running action is normally
    // listed, so that one action does not run on two nodes at once.
    const Node* owners[] = {target, action->getOriginalTarget()};
    for (const Node* owner : owners) {
        const TargetEntry* running = findEntry(owner);
        if (!running) continue;
        for (const Record& record : running->actions) {
            if (record.action != action) continue;
            logDebug("ActionManager::addAction", "action already running");
            return;
        }
    }

    TargetEntry* entry = findEntry(target);
    if (!entry) {
        auto created = std::make_unique<TargetEntry>();
        created->target = target;
        // The paused argument counts only when the entry is created. A target that already has
        // actions keeps its current state.
        created->paused = paused;
        target->retain();
        entry = created.get();
        m_entries.push_back(std::move(created));
        m_byTarget[target] = entry;
    }
    action->retain();
    // The serial names this run, not the action: removed and added again, the same action gets a
    // new number. It is listed before it starts, so code called from startWithTarget() already
    // finds it.
    entry->actions.push_back(Record{action, m_nextSerial++});
    action->startWithTarget(target);
}

void ActionManager::removeAllActions()
{
    // The loop works on a local list, so an action added by a stop() lands in the emptied tables
    // and is not touched here.
    std::vector<std::unique_ptr<TargetEntry>> entries = std::move(m_entries);
    m_entries.clear();
    m_byTarget.clear();
    for (auto& entry : entries)
        finishDetached(entry->actions, entry->target);
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    std::unique_ptr<TargetEntry> entry = detachEntry(target);
    if (entry) finishDetached(entry->actions, entry->target);
}

void ActionManager::removeAction(Action* action)
{
    if (!action) return;
    auto removeFrom = [this, action](TargetEntry* entry) {
        for (size_t i = 0; i < entry->actions.size(); ++i) {
            if (entry->actions[i].action != action) continue;
            // The entry may be gone after this, hence the immediate return.
            removeRecordAt(entry, i);
            return true;
        }
        return false;
    };
    if (TargetEntry* entry = findEntry(action->getOriginalTarget())) {
        if (removeFrom(entry)) return;
    }
    // The original target was changed by hand: look everywhere.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (removeFrom(m_entries[i].get())) return;
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    if (tag == Action::kInvalidTag) {
        logDebug("ActionManager::removeActionByTag", "invalid tag");
        return;
    }
    TargetEntry* entry = findEntry(target);
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i].action->getTag() != tag) continue;
        // Only the first match in adding order is removed.
        removeRecordAt(entry, i);
        return;
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    if (tag == Action::kInvalidTag) {
        logDebug("ActionManager::removeAllActionsByTag", "invalid tag");
        return;
    }
    // Take the matches out first, then stop them: stop() may add or remove actions.
    TargetEntry* entry = findEntry(target);
    if (!entry) return;
    std::vector<Record> removed;
    std::vector<Record> kept;
    for (const Record& record : entry->actions)
        (record.action->getTag() == tag ? removed : kept).push_back(record);
    if (removed.empty()) return;
    // Put back before anything is stopped, so a stop() that looks at this target sees just the
    // survivors, in their old order.
    entry->actions = std::move(kept);
    Node* releasedTarget = nullptr;
    if (entry->actions.empty()) {
        std::unique_ptr<TargetEntry> detached = detachEntry(target);
        if (detached) releasedTarget = detached->target;
    }
    finishDetached(removed, releasedTarget);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    if (tag == Action::kInvalidTag) {
        logDebug("ActionManager::getActionByTag", "invalid tag");
        return nullptr;
    }
    const TargetEntry* entry = findEntry(target);
    if (!entry) return nullptr;
    // The pointer returned is not retained for the caller.
    for (const Record& record : entry->actions)
        if (record.action->getTag() == tag) return record.action;
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    const TargetEntry* entry = findEntry(target);
    return entry ? entry->actions.size() : 0;
}

size_t ActionManager::getNumberOfRunningActions() const
{
    size_t count = 0;
    // Actions of paused targets count too.
    for (const auto& entry : m_entries)
        count += entry->actions.size();
    return count;
}

void ActionManager::pauseTarget(Node* target)
{
    // Without an entry nothing is remembered: pausing a target that has no actions does not affect
    // those added later.
    if (TargetEntry* entry = findEntry(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (TargetEntry* entry = findEntry(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const
{
    const TargetEntry* entry = findEntry(target);
    return entry && entry->paused;
}

// ---------------------------------------------------------------------------------------------
void ActionManager::update(float dt)
{
    // Actions added from here on (serial at or above this) wait for the next update.
    const uint64_t firstNewSerial = m_nextSerial;

    // The targets to step, retained: a node that an action removes from the tree (and whose
    // last reference that was) lives until the manager is done with it.
    std::vector<Node*> targets;
    targets.reserve(m_entries.size());
    for (const auto& entry : m_entries) {
        // A target resumed later in this update is not in the list and waits for the next one.
        if (entry->paused) continue;
        entry->target->retain();
        targets.push_back(entry->target);
    }

    auto indexOf = [](const TargetEntry* entry, uint64_t serial) {
        for (size_t i = 0; i < entry->actions.size(); ++i)
            if (entry->actions[i].serial == serial) return i;
        return kNotFound;
    };

    for (Node* target : targets) {
        // An action of an earlier target may have removed this one's entry.
        const TargetEntry* start = findEntry(target);
        if (!start) continue;
        std::vector<uint64_t> serials;
        serials.reserve(start->actions.size());
        // With firstNewSerial at 8, records 5 to 7 are stepped, and one added during this update
        // gets 8 or more and is left out.
        for (const Record& record : start->actions)
            if (record.serial < firstNewSerial) serials.push_back(record.serial);

        for (uint64_t serial : serials) {
            TargetEntry* entry = findEntry(target);
            // An action that pauses its own target also holds back the rest of that target's
            // actions.
            if (!entry || entry->paused) break;
            size_t index = indexOf(entry, serial);
            if (index == kNotFound) continue; // removed by an earlier action this frame

            Action* action = entry->actions[index].action;
            // Keeps the action alive for isDone() below, even if its step removes it from the
            // manager.
            action->retain();
            action->step(dt);

            // The step may have changed everything: look the record up again.
            entry = findEntry(target);
            index = entry ? indexOf(entry, serial) : kNotFound;
            // If the step removed the action and added it again, the old serial is gone and the
            // new run is left alone.
            if (index != kNotFound && action->isDone()) removeRecordAt(entry, index);
            action->release();
        }
    }

    // Balances the retains above. A node whose last reference this was is destroyed here, after
    // all stepping.
    for (Node* target : targets)
        target->release();
}

} // namespace engine
