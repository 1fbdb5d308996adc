/*
 * Plays a script's commands one after another by queueing touches and keys and stepping frames
 * through a hook. A touch point is first resolved to design units, then snapped to a screen pixel,
 * and only then queued. Commands that need time share one frame step, which remembers when the
 * program has ended, so a false result travels from there up through the command to the whole
 * round. Plain touch commands only queue their event, which waits until something later runs a
 * frame.
 */
#include "desktop/RoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/GameNumber.h"
#include "app/Loading.h"
#include "app/PLoader.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/director/Director.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/InputQueue.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

using engine::Director;
using engine::InputQueue;
using engine::Vec2;

namespace {

std::string pointText(const Vec2& p)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "(%g, %g)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buffer;
}

} // namespace

RoundPlayer::RoundPlayer(Hooks hooks, std::string outFolder)
    : m_hooks(std::move(hooks)), m_outFolder(std::move(outFolder))
{
}

bool RoundPlayer::play(const RoundScript& script)
{
    const std::vector<RoundScript::Command>& commands = script.getCommands();
    // With three commands, an end during the second compares 2 with 3 and gives false; an end
    // during the third gives true.
    for (size_t i = 0; i < commands.size(); ++i) {
        // The game may end itself on the last command (the back key on the first page).
        if (!playCommand(commands[i])) return i + 1 == commands.size();
    }
    // Touch events of the last lines still wait for a frame to be delivered.
    if (InputQueue::getInstance()->hasPending()) runFrame();
    return true;
}

std::function<float()> RoundPlayer::bannerInset(const JavaSideStandIn& javaSide)
{
    // The page base moves its controls down by the strip's height and this gap.
    constexpr float kGapUnderStrip = 10.0f;
    const JavaSideStandIn* side = &javaSide;
    return [side] { return side->isBannerShown() ? side->getBannerHeight() + kGapUnderStrip : 0.0f; };
}

engine::Rect RoundPlayer::roundArea() const
{
    engine::Rect area = Director::getInstance()->getVisibleRect();
    const float inset = m_hooks.topInset ? m_hooks.topInset() : 0.0f;
    // Only the height shrinks, so the top edge comes down while the bottom and the sides stay: a
    // height of 1000 with an inset of 110 leaves 890. An inset that would use up the whole height
    // is ignored.
    if (inset > 0.0f && inset < area.size.height) area.size.height -= inset;
    return area;
}

bool RoundPlayer::toTouchLocation(const Vec2& design, Vec2& out)
{
    const Director* director = Director::getInstance();
    const Vec2 pixel = director->convertDesignToScreen(design);
    const engine::Size frame = director->getFrameSize();
    // The far edges are exclusive: in a frame 640 wide, pixel 639.9 passes and 640 is refused.
    // Written as a negated test, it also refuses coordinates that are not numbers. On refusal the
    // output is left untouched.
    if (!(pixel.x >= 0.0f && pixel.y >= 0.0f && pixel.x < frame.width && pixel.y < frame.height)) return false;
    // The centre of the pixel the point falls on, as the screen reports a finger there.
    const Vec2 centre(std::floor(pixel.x) + 0.5f, std::floor(pixel.y) + 0.5f);
    out = director->convertScreenToDesign(centre);
    return true;
}

// The centre of the frame's pixel nearest to `design`.
Vec2 RoundPlayer::edgeLocation(const Vec2& design)
{
    const Director* director = Director::getInstance();
    const Vec2 pixel = director->convertDesignToScreen(design);
    const engine::Size frame = director->getFrameSize();
    // In a frame 640 wide, pixel 700.3 becomes 639.5 and pixel -3.2 becomes 0.5. The inner maximum
    // keeps the upper bound from falling below the lower one when the frame has no size, which
    // std::clamp requires.
    const Vec2 inside(std::clamp(std::floor(pixel.x), 0.0f, std::max(0.0f, frame.width - 1.0f)) + 0.5f,
                      std::clamp(std::floor(pixel.y), 0.0f, std::max(0.0f, frame.height - 1.0f)) + 0.5f);
    return director->convertScreenToDesign(inside);
}

// ---------------------------------------------------------------------------------------
bool RoundPlayer::playCommand(const RoundScript::Command& command)
{
    using Kind = RoundScript::Kind;
    InputQueue* input = InputQueue::getInstance();
    Vec2 from;
    Vec2 to;
    const bool usesFrom = command.kind == Kind::Tap || command.kind == Kind::Drag ||
                          command.kind == Kind::Down || command.kind == Kind::Move || command.kind == Kind::Up;
    const engine::Rect visible = roundArea();
    const Vec2 fromAt = usesFrom ? locate(command.from, command.fromX, command.fromY, visible, command.line)
                                 : command.from;
    const Vec2 toAt = command.kind == Kind::Drag
                          ? locate(command.to, command.toX, command.toY, visible, 0)
                          : command.to;
    if (usesFrom && !toTouchLocation(fromAt, from)) {
        if (command.kind != Kind::Up) {
            report(command.line, pointText(fromAt) + " is off the screen; skipped");
            return true;
        }
        // Skipping the lift would leave the finger down for the rest of the round.
        from = edgeLocation(fromAt);
        report(command.line, pointText(fromAt) + " is off the screen; the finger lifts at its edge");
    }
    // The end point is checked before anything is queued, so a skipped drag leaves no finger down.
    if (command.kind == Kind::Drag && !toTouchLocation(toAt, to)) {
        report(command.line, pointText(toAt) + " is off the screen; skipped");
        return true;
    }

    switch (command.kind) {
    case Kind::Wait: return runFor(command.seconds);
    case Kind::WaitScene: return waitForScene(command.seconds, command.line);
    case Kind::Tap: return tap(from);
    case Kind::Drag: return drag(from, to, command.seconds);
    case Kind::Down: input->pushTouchesBegan({{kFingerId, from}}); return true;
    case Kind::Move: input->pushTouchesMoved({{kFingerId, from}}); return true;
    case Kind::Up: input->pushTouchesEnded({{kFingerId, from}}); return true;
    case Kind::Back: return pressKey(true);
    case Kind::Menu: return pressKey(false);
    case Kind::Answer:
        if (m_hooks.queueAnswer) m_hooks.queueAnswer(command.yes);
        return true;
    // No frame runs first, so a touch queued just before the shot has not yet affected the
    // picture.
    case Kind::Shot: shoot(command.name); return true;
    case Kind::Within: m_within = command.name; return true;
    case Kind::Page:
        if (!PLoader::getLoader(command.page)) {
            report(command.line, "no page " + std::to_string(command.page) + " is registered; skipped");
            return true;
        }
        // No frame is run here; the commands that follow supply the frames in which the new scene
        // appears.
        Loading::gotoScene(static_cast<GameNumber>(command.page), nullptr);
        return true;
    }
    return true;
}

Vec2 RoundPlayer::locate(const Vec2& value, RoundScript::Edge x, RoundScript::Edge y,
                         const engine::Rect& visible, int line)
{
    // Both axes are resolved as edge distances or design units first; this is also the result when
    // no node is set or found.
    const Vec2 edges = RoundScript::resolve(value, x, y, visible);
    if (m_within.empty()) return edges;
    engine::Node* node = findShownNode(Director::getInstance()->getRunningScene(), m_within);
    if (!node) {
        if (line > 0) report(line, "no node named " + m_within + " is shown; the point is in design units");
        return edges;
    }
    // The whole point is converted because a turned or scaled node can mix the axes. Then each
    // axis is chosen by itself: one written as a plain number takes the node's result, and one
    // written as an edge distance keeps its place on the screen.
    const Vec2 inNode = node->convertToWorldSpace(value);
    return Vec2(x == RoundScript::Edge::Design ? inNode.x : edges.x,
                y == RoundScript::Edge::Design ? inNode.y : edges.y);
}

engine::Node* RoundPlayer::findShownNode(engine::Node* node, const std::string& name)
{
    // A hidden node ends the search of its whole branch, so a visible child under a hidden parent
    // is not found. Null is accepted, which covers having no running scene.
    if (!node || !node->isVisible()) return nullptr;
    if (node->getName() == name) return node;
    for (engine::Node* child : node->getChildren()) {
        if (engine::Node* found = findShownNode(child, name)) return found;
    }
    return nullptr;
}

float RoundPlayer::nextFrame()
{
    // Once the program is over the hook is not called again, and every later step fails at once. A
    // missing hook counts as over too.
    if (m_over) return -1.0f;
    const float dt = m_hooks.stepFrame ? m_hooks.stepFrame() : -1.0f;
    if (dt < 0.0f) {
        m_over = true;
        return -1.0f;
    }
    // A frame that reports no time is counted as a nominal one; otherwise the loops that add up
    // elapsed time might never finish.
    return dt > 0.0f ? dt : kFrameSec;
}

bool RoundPlayer::runFrame()
{
    return nextFrame() >= 0.0f;
}

// Whole frames until `seconds` have passed, to the nearest frame; "wait 0" runs none.
bool RoundPlayer::runFor(float seconds)
{
    double elapsed = 0.0;
    // The half frame rounds to the nearest count: at 1/60 s a frame, 0.02 s runs one frame and
    // 0.05 s runs three.
    while (elapsed + 0.5 * kFrameSec < seconds) {
        const float dt = nextFrame();
        if (dt < 0.0f) return false;
        elapsed += dt;
    }
    return true;
}

bool RoundPlayer::waitForScene(float seconds, int line)
{
    Director* director = Director::getInstance();
    // Held so that a new scene made at the freed old one's address is still told apart.
    engine::Scene* start = director->getRunningScene();
    if (start) start->retain();
    double elapsed = 0.0;
    bool changed = false;
    bool alive = true;
    while (elapsed + 0.5 * kFrameSec < seconds) {
        const float dt = nextFrame();
        if (dt < 0.0f) {
            alive = false;
            break;
        }
        elapsed += dt;
        // A different running scene is not enough: the wait goes on until the transition has
        // finished as well.
        if (director->getRunningScene() != start && !director->isInTransition()) {
            changed = true;
            break;
        }
    }
    // The loop leaves by break and not by return, so this release matches the retain above on
    // every path.
    if (start) start->release();
    // Running out of time is only reported; the result stays true and the round goes on.
    if (alive && !changed) {
        char text[64];
        std::snprintf(text, sizeof(text), "the scene did not change within %g s", static_cast<double>(seconds));
        report(line, text);
    }
    return alive;
}

bool RoundPlayer::tap(const Vec2& at)
{
    // Press and lift get a frame each, so the game sees the finger down for one frame before it
    // goes up.
    InputQueue::getInstance()->pushTouchesBegan({{kFingerId, at}});
    if (!runFrame()) return false;
    InputQueue::getInstance()->pushTouchesEnded({{kFingerId, at}});
    return runFrame();
}

// Down at `from`, a frame; a move on every frame along the line, the last one on `to`; up.
bool RoundPlayer::drag(const Vec2& from, const Vec2& to, float seconds)
{
    InputQueue* input = InputQueue::getInstance();
    input->pushTouchesBegan({{kFingerId, from}});
    if (!runFrame()) return false;
    // A drag of 0.05 s gives three moves, at one third, two thirds and the full way. The minimum
    // of one makes a drag of 0 s still reach its end point.
    const int frames = std::max(1, static_cast<int>(std::lround(seconds / kFrameSec)));
    for (int i = 1; i <= frames; ++i) {
        input->pushTouchesMoved({{kFingerId, from.lerp(to, static_cast<float>(i) / frames)}});
        if (!runFrame()) return false;
    }
    input->pushTouchesEnded({{kFingerId, to}});
    return runFrame();
}

bool RoundPlayer::pressKey(bool back)
{
    const engine::KeyCode key = back ? engine::KeyCode::Back : engine::KeyCode::Menu;
    // Unlike a tap, press and release are queued together and share a single frame.
    InputQueue::getInstance()->pushKeyPressed(key);
    InputQueue::getInstance()->pushKeyReleased(key);
    return runFrame();
}

void RoundPlayer::shoot(const std::string& name)
{
    std::error_code ec;
    // The error code keeps a failure here from throwing; if the folder is unusable, that shows
    // when the picture cannot be written.
    std::filesystem::create_directories(m_outFolder, ec);
    const std::string path = (std::filesystem::path(m_outFolder) / (name + ".png")).string();
    if (!m_hooks.saveFrame || !m_hooks.saveFrame(path)) {
        // Said once: a folder that takes no pictures refuses every later shot the same way.
        if (m_shotsOk && m_hooks.report)
            m_hooks.report("could not write " + path + "; later shots that fail are only counted");
        m_shotsOk = false;
        ++m_failedShots;
        return;
    }
    // A repeated name keeps its first place in the list, though its file has just been written
    // again.
    for (const std::string& known : m_shotPaths) {
        if (known == path) return;
    }
    m_shotPaths.push_back(path);
}

void RoundPlayer::report(int line, const std::string& message)
{
    if (m_hooks.report) m_hooks.report("line " + std::to_string(line) + ": " + message);
}
