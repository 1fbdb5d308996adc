/*
 * Turns a curve-path property list into lists of actions, one list per curve. The points are
 * parsed first into a table, because the curves refer to them by index. Each curve's first index
 * then becomes a placing and its further indices become Bézier movements. Indices are checked
 * against the table before use, so a bad one costs an action and a log line, not the whole list.
 */
#include "bridge/KTCurvePath.h"

#include <cmath>
#include <cstdlib>

#include "bridge/KTUtils.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/IntervalActions.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"

namespace {

// One point of a curve-path file: anchor, incoming and outgoing control points.
struct CurvePoint {
    engine::Vec2 anchor;
    engine::Vec2 incoming;
    engine::Vec2 outgoing;
};

// "{x,y}"; (0, 0) without the braces or the comma, or when a number is not finite.
engine::Vec2 parsePosition(const std::string& text)
{
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') return {};
    engine::Vec2 position;
    KTUtils::parsePositionString(text, position.x, position.y);
    // One non-finite coordinate discards both, so no half-valid position reaches an action.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return {};
    return position;
}

// "{x,y}|{x,y}|{x,y}"; missing positions read as (0, 0).
CurvePoint parseCurvePoint(const std::string& entry)
{
    engine::Vec2 positions[3];
    size_t begin = 0;
    for (engine::Vec2& position : positions) {
        if (begin > entry.size()) break;
        size_t end = entry.find('|', begin);
        if (end == std::string::npos) end = entry.size();
        position = parsePosition(entry.substr(begin, end - begin));
        // After the last piece this lies one past the size, which ends the loop: "{1,2}" has size
        // 5, so begin becomes 6 and the other two positions keep their defaults.
        begin = end + 1;
    }
    return {positions[0], positions[1], positions[2]};
}

} // namespace

// ---------------------------------------------------------------------------------------
std::vector<KTCurvePath::MovementList> KTCurvePath::readActions(const std::string& file,
                                                                bool closed,
                                                                const MovementSeconds& seconds,
                                                                const char* operation)
{
    const std::string op = operation ? operation : "KTCurvePath::readActions";
    std::vector<MovementList> movements;
    const engine::ValueMap map = engine::FileUtils::getInstance()->getValueMapFromFile(file);
    const auto pointsEntry = map.find("points");
    const auto curvesEntry = map.find("curves");
    if (curvesEntry == map.end()) return movements;

    std::vector<CurvePoint> points;
    if (pointsEntry != map.end()) {
        for (const engine::Value& entry : pointsEntry->second.asValueVector()) {
            points.push_back(parseCurvePoint(entry.asString()));
        }
    }
    const auto count = static_cast<int>(points.size());
    const auto isPoint = [count](int index) { return index >= 0 && index < count; };

    int curveNumber = 0;
    for (const engine::Value& curve : curvesEntry->second.asValueVector()) {
        std::vector<int> indices;
        KTUtils::parseIntString(curve.asString(), indices);
        const auto n = static_cast<int>(indices.size());
        // An empty function gives 0 seconds; n also counts the first index and those left out
        // below.
        const float movementSec = seconds ? seconds(n) : 0.0f;
        MovementList list;
        bool leftOut = false;
        for (int k = 0; k < n; ++k) {
            const int i = indices[static_cast<size_t>(k)];
            if (k == 0) {
                if (isPoint(i)) {
                    list.push_back(engine::Place::create(points[static_cast<size_t>(i)].anchor));
                } else {
                    engine::logDebug(op, file + ": no start point in curve", curveNumber);
                }
                // Index 0 never makes a movement, even when its placing was left out.
                continue;
            }
            engine::BezierConfig config;
            // The last index's value is ignored here: with three points and "0,1,2,0", the fourth
            // index runs from entry 2 back to entry 0.
            if (k == n - 1 && closed && count > 0) {
                // The path closes: back to the first point of the file.
                config.endPosition = points[0].anchor;
                config.controlPoint1 = points[static_cast<size_t>(count - 1)].outgoing;
                config.controlPoint2 = points[0].incoming;
            } else if (!(k == n - 1 && closed) && isPoint(i) && isPoint(i - 1)) {
                config.endPosition = points[static_cast<size_t>(i)].anchor;
                // The neighbour is the previous entry in the file, not the previous index of the
                // curve: "0,2" takes entry 1's outgoing point.
                config.controlPoint1 = points[static_cast<size_t>(i - 1)].outgoing;
                config.controlPoint2 = points[static_cast<size_t>(i)].incoming;
            } else {
                leftOut = true;
                continue;
            }
            list.push_back(engine::BezierTo::create(movementSec, config));
        }
        if (leftOut) engine::logDebug(op, file + ": movement left out in curve", curveNumber);
        // Even an empty list is added, so a list's position always matches its curve's number.
        movements.push_back(std::move(list));
        ++curveNumber;
    }
    return movements;
}
