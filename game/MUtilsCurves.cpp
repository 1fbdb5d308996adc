// Curve paths read into movements, and running them safely.
#include "game/MUtils.h"

#include "bridge/KTCurvePath.h"
#include "engine/action/Repeat.h"
#include "engine/action/Sequence.h"
#include "engine/scene/Node.h"

// ---------------------------------------------------------------------------------------
std::vector<MUtils::MovementList> MUtils::readBezierActionPlist(const std::string& file,
                                                                float timeSec, bool closed)
{
    // The curve's time is shared among all its indices, the placing one included.
    return KTCurvePath::readActions(
        file, closed,
        [timeSec](int indexCount) { return indexCount > 0 ? timeSec / indexCount : 0.0f; },
        "MUtils::readBezierActionPlist");
}

const MUtils::MovementList* MUtils::curveAt(const std::vector<MovementList>& curves, size_t index)
{
    return index < curves.size() ? &curves[index] : nullptr;
}

engine::Action* MUtils::runCurve(engine::Node* node, const MovementList& movements, bool forever)
{
    if (!node || movements.empty()) return nullptr;
    engine::Sequence* path = engine::Sequence::create(movements);
    if (!path) return nullptr; // the sequence has logged the null step
    // A path without duration repeated for ever would only replay its placing every frame.
    if (forever && path->getDuration() > 0.0f) {
        return node->runAction(engine::RepeatForever::create(path));
    }
    return node->runAction(path);
}
