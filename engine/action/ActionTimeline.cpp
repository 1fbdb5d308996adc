/*
 * Plays keyframe ranges by moving a fractional playhead and telling the tracks which whole frame
 * to show. The play methods set up a range in startPlay, step() advances the playhead, and
 * reachEnd, finishPass and wrapToStart decide whether the pass ends or repeats. Frame changes go
 * through stepToFrame, which hands the frame to the tracks. Callbacks can run in the middle of
 * this, so m_playSerial is raised when the play changes, and code that called out compares it
 * before touching the state again. Tracks get their nodes in startWithTarget and lose them in
 * stop().
 */
#include "engine/action/ActionTimeline.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdint>
#include <new>

#include "engine/action/Timeline.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// Absorbs the rounding of summed frame deltas (60 steps of 1/60 s land on frame 60).
constexpr double kFrameEpsilon = 1e-4;

} // namespace

ActionTimeline* ActionTimeline::create()
{
    auto* timeline = new (std::nothrow) ActionTimeline();
    if (!timeline) return nullptr;
    timeline->autorelease();
    return timeline;
}

ActionTimeline::~ActionTimeline()
{
    // A track can outlive the timeline if someone else retains it, so its node is cleared before
    // the reference is given up.
    unbindTracks();
    for (Timeline* timeline : m_timelines)
        timeline->release();
}

ActionTimeline* ActionTimeline::clone() const
{
    ActionTimeline* copy = create();
    if (copy) copyInto(*copy);
    return copy;
}

void ActionTimeline::copyInto(ActionTimeline& other) const
{
    other.m_duration = m_duration;
    other.m_timeSpeed = m_timeSpeed;
    other.m_ranges = m_ranges;
    // A clone that comes back null is turned away by addTimeline. The playhead, the play flags and
    // the callbacks of the other timeline are not touched.
    for (const Timeline* timeline : m_timelines)
        other.addTimeline(timeline->clone());
}

// ---- tracks ----

bool ActionTimeline::addTimeline(Timeline* timeline)
{
    if (!timeline) return false;
    if (std::find(m_timelines.begin(), m_timelines.end(), timeline) != m_timelines.end()) return false;
    timeline->retain();
    m_timelines.push_back(timeline);
    return true;
}

bool ActionTimeline::removeTimeline(Timeline* timeline)
{
    const auto it = std::find(m_timelines.begin(), m_timelines.end(), timeline);
    if (it == m_timelines.end()) return false;
    m_timelines.erase(it);
    // The node is cleared before the release, because the release may destroy the track.
    timeline->setNode(nullptr);
    timeline->release();
    return true;
}

void ActionTimeline::removeAllTimelines()
{
    std::vector<Timeline*> timelines;
    // The member list is emptied first, so code reached from a release finds no tracks that are
    // about to go.
    timelines.swap(m_timelines);
    for (Timeline* timeline : timelines) {
        timeline->setNode(nullptr);
        timeline->release();
    }
}

std::vector<Timeline*> ActionTimeline::getTimelinesByTag(int tag) const
{
    std::vector<Timeline*> found;
    for (Timeline* timeline : m_timelines)
        if (timeline->getActionTag() == tag) found.push_back(timeline);
    return found;
}

// ---- named ranges ----

bool ActionTimeline::addAnimationInfo(const std::string& name, int start, int end)
{
    if (name.empty() || start < 0 || end < start) {
        logDebug("ActionTimeline::addAnimationInfo", "bad range " + name, start);
        return false;
    }
    m_ranges[name] = Range{start, end};
    return true;
}

void ActionTimeline::removeAnimationInfo(const std::string& name)
{
    m_ranges.erase(name);
}

bool ActionTimeline::hasAnimationInfo(const std::string& name) const
{
    return m_ranges.find(name) != m_ranges.end();
}

bool ActionTimeline::getAnimationInfo(const std::string& name, Range& out) const
{
    const auto it = m_ranges.find(name);
    if (it == m_ranges.end()) return false;
    out = it->second;
    return true;
}

// ---- timing ----

bool ActionTimeline::setTimeSpeed(float speed)
{
    if (!std::isfinite(speed) || speed <= 0.0f) {
        logDebug("ActionTimeline::setTimeSpeed", "speed must be above 0");
        return false;
    }
    m_timeSpeed = speed;
    return true;
}

float ActionTimeline::framesToSeconds(int frames) const
{
    // At speed 2, 30 frames take 30 / (60 * 2) = 0.25 s. The divisor cannot be 0 because
    // setTimeSpeed refuses such speeds.
    return static_cast<float>(frames) / (kFramesPerSecond * m_timeSpeed);
}

// ---- playing ----

void ActionTimeline::gotoFrameAndPlay(int start)
{
    gotoFrameAndPlay(start, m_duration, true);
}

void ActionTimeline::gotoFrameAndPlay(int start, bool loop)
{
    gotoFrameAndPlay(start, m_duration, loop);
}

void ActionTimeline::gotoFrameAndPlay(int start, int end, bool loop)
{
    startPlay(start, end, loop);
}

bool ActionTimeline::play(const std::string& name, bool loop)
{
    Range range;
    if (!getAnimationInfo(name, range)) {
        logDebug("ActionTimeline::play", "no range named " + name);
        return false;
    }
    startPlay(range.start, range.end, loop);
    return true;
}

void ActionTimeline::startPlay(int start, int end, bool loop)
{
    if (start < 0) start = 0;
    // A start beyond the end collapses to one frame: start 50 with a duration of 40 plays 50..50,
    // which ends at once below.
    if (end < start) end = start;
    // Raised before any track is stepped, so a step of the earlier play that is still on the stack
    // sees the change and gives up.
    ++m_playSerial;
    m_startFrame = start;
    m_endFrame = end;
    m_loop = loop;
    m_playing = true;
    m_finished = false;
    m_passEnded = false;
    m_firstStep = true;
    m_frameTime = start;
    m_currentFrame = start;
    const unsigned serial = m_playSerial;
    stepToFrame(start, false, start);
    // A frame event may have started another play, whose state must not be ended by the lines
    // below.
    if (serial != m_playSerial) return;
    // Nothing to play between start and end: the start is also the last frame.
    if (end == start) {
        m_passEnded = true;
        finishPass();
    }
}

void ActionTimeline::gotoFrameAndPause(int frame)
{
    if (frame < 0) frame = 0;
    ++m_playSerial;
    m_playing = false;
    // Makes isDone() false again and lets resume() take effect, which it does not after a finished
    // play.
    m_finished = false;
    m_frameTime = frame;
    m_currentFrame = frame;
    stepToFrame(frame, false, frame);
}

void ActionTimeline::resume()
{
    if (m_finished) return;
    m_playing = true;
}

void ActionTimeline::emitFrameEvent(const std::string& event, Node* node)
{
    if (m_frameEventCallback) {
        // A copy: the callback may replace itself.
        const FrameEventCallback callback = m_frameEventCallback;
        callback(event, node);
    }
}

bool ActionTimeline::finishPass()
{
    // The callback runs while the play still counts as playing. If it starts another play, the
    // flags belong to that play, so they are left alone and the caller is told to stop.
    const unsigned serial = m_playSerial;
    if (m_lastFrameCallback) {
        const LastFrameCallback callback = m_lastFrameCallback;
        callback();
        if (serial != m_playSerial) return false;
    }
    if (!m_loop || m_endFrame <= m_startFrame) {
        m_playing = false;
        m_finished = true;
        return false;
    }
    return true;
}

// ---- action ----

void ActionTimeline::startWithTarget(Node* target)
{
    Action::startWithTarget(target);
    ++m_playSerial;
    // Frames are sorted and nodes bound before anything is shown, since the calls further down
    // step the tracks at once.
    for (Timeline* timeline : m_timelines)
        timeline->sortFrames();
    bindTracks(target);
    // A play that ended runs again; a play set before the start shows its frame now.
    if (m_finished)
        startPlay(m_startFrame, m_endFrame, m_loop);
    else if (m_playing)
        stepToFrame(m_currentFrame, false, m_currentFrame);
}

void ActionTimeline::stop()
{
    // Ends a stepToFrame loop that is still running when a callback stops the action. m_playing is
    // kept, so a later start shows the current frame and goes on.
    ++m_playSerial;
    unbindTracks();
    Action::stop();
}

void ActionTimeline::step(float dt)
{
    if (!m_playing) return;
    if (m_firstStep) {
        m_firstStep = false;
        return;
    }
    // Written as a negated comparison so that NaN is rejected along with zero and negative steps.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;

    const unsigned serial = m_playSerial;
    const int previous = m_currentFrame;
    // A step of 1/60 s at speed 2 moves the playhead by 2 frames. The double keeps the fraction
    // between steps.
    m_frameTime += static_cast<double>(dt) * kFramesPerSecond * m_timeSpeed;

    // A looping pass shows its end frame for one frame, then starts again.
    if (m_loop && m_frameTime + kFrameEpsilon >= m_endFrame + 1.0) {
        // For a looping range 0..10 the pass is over at 11, so a playhead of 11.5 leaves 0.5. The
        // epsilon in the test can make this value slightly negative.
        const double over = m_frameTime - (m_endFrame + 1.0);
        // A long step can jump past the end frame before it was shown, so it is shown and the
        // callback is called before wrapping.
        if (!m_passEnded && !reachEnd(previous)) return;
        if (serial != m_playSerial) return;
        wrapToStart(over);
        return;
    }
    if (m_frameTime + kFrameEpsilon < m_endFrame) {
        // With the epsilon, 11.99995 counts as frame 12. Tracks are stepped only when the whole
        // frame changes, so several short steps may show nothing new.
        m_currentFrame = static_cast<int>(std::floor(m_frameTime + kFrameEpsilon));
        if (m_currentFrame != previous) stepToFrame(m_currentFrame, true, previous);
        return;
    }
    if (m_passEnded) return; // a loop waiting on its end frame
    reachEnd(previous);
}

bool ActionTimeline::reachEnd(int previousFrame)
{
    const unsigned serial = m_playSerial;
    m_currentFrame = m_endFrame;
    if (m_currentFrame != previousFrame) stepToFrame(m_currentFrame, true, previousFrame);
    if (serial != m_playSerial) return false;
    m_passEnded = true;
    // A play that ends drops its overshoot, so getPlayedFrames() gives the length of the range. A
    // loop keeps it, because step() needs it to find when to wrap.
    if (!m_loop) m_frameTime = m_endFrame;
    return finishPass();
}

void ActionTimeline::wrapToStart(double over)
{
    // What is left of the step carries into the new pass; a step longer than a whole pass
    // does not run the range again.
    const double period = static_cast<double>(m_endFrame - m_startFrame) + 1.0;
    // For 0..10 the period is 11, so 25 frames over leaves 3: the start is shown, then the tracks
    // move on to frame 3.
    double rest = std::fmod(over, period);
    // fmod keeps the sign of its first argument, so a slightly negative excess is brought back to
    // the start.
    if (!(rest >= 0.0)) rest = 0.0;
    m_frameTime = m_startFrame + rest;
    m_currentFrame = m_startFrame;
    m_passEnded = false;
    // The new pass gets its own serial, and the check after the start frame compares with that
    // one.
    const unsigned serial = ++m_playSerial;
    stepToFrame(m_startFrame, false, m_startFrame);
    if (serial != m_playSerial) return;
    const int now = std::min(m_endFrame, static_cast<int>(std::floor(m_frameTime + kFrameEpsilon)));
    if (now == m_startFrame) return;
    m_currentFrame = now;
    stepToFrame(now, true, m_startFrame);
}

bool ActionTimeline::isDone() const
{
    return m_finished;
}

void ActionTimeline::stepToFrame(int frame, bool continuous, int previousFrame)
{
    const unsigned serial = m_playSerial;
    // A copy: a callback may remove tracks.
    std::vector<Timeline*> timelines = m_timelines;
    // Each track is kept alive until the loop is over, even if a callback removes it from the
    // timeline.
    for (Timeline* timeline : timelines)
        timeline->retain();
    for (Timeline* timeline : timelines) {
        // Leaves with break rather than return, so that the releases below still balance the
        // retains.
        if (serial != m_playSerial) break;
        timeline->stepToFrame(frame, continuous, previousFrame, *this);
    }
    for (Timeline* timeline : timelines)
        timeline->release();
}

// ---- binding ----

int ActionTimeline::actionTagOf(const Node* node) const
{
    const std::any& data = node->getUserData();
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. Data of
    // other types ends up as tag 0, which binds nothing.
    if (const int* tag = std::any_cast<int>(&data)) return *tag;
    if (const int64_t* tag = std::any_cast<int64_t>(&data)) return static_cast<int>(*tag);
    return 0;
}

bool ActionTimeline::shouldSearchChildren(const Node* /*node*/) const
{
    return true;
}

void ActionTimeline::bindTracks(Node* root)
{
    // Old nodes are dropped first, so a track whose tag is not found under the new root does not
    // go on driving its former node. The root's own tag is not looked at.
    unbindTracks();
    if (!root) return;
    for (Node* child : root->getChildren())
        bindWalk(child);
}

void ActionTimeline::bindWalk(Node* node)
{
    const int tag = actionTagOf(node);
    if (tag != 0) {
        // Several tracks may share a tag and all get this node. If two nodes carry the same tag,
        // the one visited later is set last.
        for (Timeline* timeline : m_timelines)
            if (timeline->getActionTag() == tag) timeline->setNode(node);
    }
    // Returning false cuts off the whole subtree below the node, but the node itself has been
    // bound already.
    if (!shouldSearchChildren(node)) return;
    for (Node* child : node->getChildren())
        bindWalk(child);
}

void ActionTimeline::bindAllTracksTo(Node* node)
{
    for (Timeline* timeline : m_timelines)
        timeline->setNode(node);
}

void ActionTimeline::unbindTracks()
{
    for (Timeline* timeline : m_timelines)
        timeline->setNode(nullptr);
}

} // namespace engine
