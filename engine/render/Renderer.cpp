/*
 * Queues drawing commands during a visit and later turns them into GL calls. Triangles are copied,
 * in world space, into the queue of the innermost open group. render() takes the whole pending
 * frame away, sorts each queue by global z and walks it, merging neighbouring compatible triangles
 * into one draw call and recursing into groups. Immediate drawing goes through a separate queue
 * but ends in the same batching code. Target changes are bracketed by a push and a pop that save
 * and restore GL state, and both first send the immediate batch, so it lands in the target it was
 * meant for.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/base/Log.h"
#include "engine/render/CustomCommand.h"
#include "engine/render/GLProgram.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/ProgramState.h"
#include "engine/render/StencilClip.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrianglesCommand.h"

namespace engine {

namespace {

// 16-bit indices reach this many vertices in one draw call.
constexpr size_t kMaxBatchVertices = 65536;
// Half the depth of makeProjection(), which passes it as minus and plus, so z = 0 lies in the
// middle of the range.
constexpr float kProjectionDepth = 1024.0f;

struct PixelBox {
    GLint x, y;
    GLsizei width, height;
};

// Rounds the edges, not the size, so boxes that share an edge still meet after rounding. A box
// from 0.4 to 10.7 becomes x 0, width 11, and a neighbour starting at 10.7 starts at pixel 11;
// rounding its width of 10.3 would give 10 and leave a gap.
PixelBox toPixels(const Rect& rect)
{
    const auto x0 = static_cast<GLint>(std::lround(rect.getMinX()));
    const auto y0 = static_cast<GLint>(std::lround(rect.getMinY()));
    const auto x1 = static_cast<GLint>(std::lround(rect.getMaxX()));
    const auto y1 = static_cast<GLint>(std::lround(rect.getMaxY()));
    // GL rejects a negative width or height, so an inverted box becomes an empty one.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Rect toRect(const GLint box[4])
{
    return {static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2]),
            static_cast<float>(box[3])};
}

// A fault on a per-frame path is reported once.
void logOnce(bool& reported, const char* operation, const char* message, int number)
{
    if (reported) return;
    reported = true;
    logDebug(operation, message, number);
}

// Two triangle entries may share a draw call only if their keys are equal. A state with uniforms
// is its own key, because drawBatch() applies just the first entry's state and other uniform
// values would be lost. States without uniforms are interchangeable as long as they use the same
// GL program.
const void* batchKeyOfState(const ProgramState* state)
{
    if (state->hasUniforms()) return state;
    return state->getGLProgram();
}

// The caller has to bind the framebuffer and turn the scissor test off first, since glClear also
// obeys the scissor box. pushRenderTarget() does both before it calls this.
void clearTarget(const RenderTarget& target)
{
    if (target.clearMask == 0) return;
    // Clearing obeys the write masks; open them for the clear and put them back.
    GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLboolean depthMask = GL_TRUE;
    GLint stencilMask = 0xff;
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilMask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    // The clear values are not put back: each clear made here sets all three again first.
    glClearColor(target.clearColor.r, target.clearColor.g, target.clearColor.b,
                 target.clearColor.a);
    glClearDepthf(target.clearDepth);
    glClearStencil(target.clearStencil);
    glClear(target.clearMask);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glDepthMask(depthMask);
    glStencilMask(static_cast<GLuint>(stencilMask));
}

} // namespace

Renderer::Renderer()
{
    // Queue 0, the root, has to exist at all times: currentQueue() falls back to it without a
    // bounds check.
    m_pending.queues.resize(1);
}

Renderer::~Renderer()
{
    // Immediate triangles still held here are dropped without being drawn; only the references
    // taken in appendTriangles() are given back.
    for (Entry& entry : m_nowQueue.entries) {
        if (entry.texture) entry.texture->release();
        if (entry.programState) entry.programState->release();
    }
    releaseFrame(m_pending);
    GLStateCache::getInstance()->deleteBuffer(m_vertexBuffer);
    GLStateCache::getInstance()->deleteBuffer(m_indexBuffer);
}

// ---------------------------------------------------------------------------------------------
void Renderer::setScreenTarget(const RenderTarget& target)
{
    m_screenTarget = target;
    // render() pushes this target every frame, so a mask left in it would wipe the framebuffer
    // each time. clearScreen() sets a mask on its own copy instead.
    m_screenTarget.clearMask = 0;
}

void Renderer::clearScreen(const Color4F& color)
{
    RenderTarget target = m_screenTarget;
    target.clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    target.clearColor = color;
    // The push does the clearing and the pop puts the old binding back. As the push disables the
    // scissor test, the whole framebuffer is cleared whatever clip is active. Pending commands are
    // not touched.
    pushRenderTarget(target);
    popRenderTarget();
}

Mat4 Renderer::makeProjection(const Size& size)
{
    return Mat4::orthographic(0.0f, size.width, 0.0f, size.height, -kProjectionDepth,
                              kProjectionDepth);
}

// ---------------------------------------------------------------------------------------------
Renderer::Queue& Renderer::currentQueue()
{
    // The reference returned is valid only until m_pending.queues grows, so it must not be held
    // across openGroup().
    const size_t queue = m_groupStack.empty() ? 0 : m_groupStack.back().queue;
    return m_pending.queues[queue];
}

void Renderer::addCommand(const TrianglesCommand& command)
{
    Queue& queue = currentQueue();
    Entry entry;
    if (!appendTriangles(queue, command, entry)) return;
    queue.entries.push_back(std::move(entry));
}

void Renderer::drawNow(const TrianglesCommand& command)
{
    Queue& queue = m_nowQueue;
    // The waiting batch is sent before the new triangles are added, if the two can't share a draw
    // call. The test uses the same key and vertex limit as drawBatch(): with 65532 vertices
    // waiting, a quad of 4 still fits, and the next one forces a flush.
    if (!queue.entries.empty()) {
        const Entry& head = queue.entries.front();
        const TrianglesCommand::Triangles& triangles = command.getTriangles();
        ProgramState* state =
            command.getProgramState() ? command.getProgramState() : m_defaultState;
        const bool fits = command.getTexture() == head.texture &&
                          command.getBlendFunc() == head.blend && state &&
                          batchKeyOfState(state) == batchKeyOfState(head.programState) &&
                          queue.vertices.size() + triangles.vertexCount <= kMaxBatchVertices;
        if (!fits) flushNow();
    }
    Entry entry;
    if (!appendTriangles(queue, command, entry)) return;
    queue.entries.push_back(std::move(entry));
}

void Renderer::flushNow()
{
    Queue& queue = m_nowQueue;
    if (queue.entries.empty()) return;
    // The order is simply the order of the calls; global z plays no part in immediate drawing.
    m_nowOrder.resize(queue.entries.size());
    for (size_t i = 0; i < m_nowOrder.size(); ++i)
        m_nowOrder[i] = i;
    size_t i = 0;
    while (i < m_nowOrder.size())
        i = drawBatch(queue, m_nowOrder, i);
    // Released only after drawing, because drawBatch() reads the texture and program state through
    // these pointers.
    for (Entry& entry : queue.entries) {
        if (entry.texture) entry.texture->release();
        if (entry.programState) entry.programState->release();
    }
    // clear() keeps the capacity, so a steady stream of immediate drawing soon stops allocating.
    queue.entries.clear();
    queue.vertices.clear();
    queue.indices.clear();
}

// Checks everything before it changes anything: on false, neither the queue nor a reference count
// has been touched. On true, the entry holds references to its texture and program state, so the
// caller must store it in the queue, where they are released later.
bool Renderer::appendTriangles(Queue& queue, const TrianglesCommand& command, Entry& entry)
{
    // One flag per kind of fault, shared by addCommand() and drawNow(), which both come through
    // here.
    static bool s_reportedSize = false;
    static bool s_reportedIndex = false;
    const TrianglesCommand::Triangles& triangles = command.getTriangles();
    if (!triangles.vertices || !triangles.indices || triangles.vertexCount == 0 ||
        triangles.indexCount == 0)
        return false; // nothing to draw
    // A command has to fit one draw call by itself, because drawBatch() never splits an entry.
    // This also guarantees that each call of drawBatch() takes at least one entry, so the loops
    // around it end.
    if (triangles.vertexCount > kMaxBatchVertices || triangles.indexCount % 3 != 0) {
        logOnce(s_reportedSize, "Renderer::addCommand", "bad triangle count",
                static_cast<int>(triangles.vertexCount));
        return false;
    }
    // Vertices of several commands end up in one buffer, so an index past its own command's
    // vertices would pick up a neighbour's or run off the end.
    for (size_t i = 0; i < triangles.indexCount; ++i) {
        if (triangles.indices[i] >= triangles.vertexCount) {
            logOnce(s_reportedIndex, "Renderer::addCommand", "index past the vertices",
                    static_cast<int>(triangles.indices[i]));
            return false;
        }
    }
    ProgramState* state = command.getProgramState();
    // The default state is looked up at first need and then kept. If the lookup fails, the next
    // command without a state tries again.
    if (!state) {
        if (!m_defaultState)
            m_defaultState = ProgramState::getOrCreateWithGLProgramName(
                GLProgram::kShaderPositionTextureColorNoMvp);
        state = m_defaultState;
        if (!state) return false; // no GL program: logged where it failed
    }

    entry.kind = Kind::Triangles;
    entry.globalZOrder = command.getGlobalZOrder();
    entry.texture = command.getTexture();
    entry.programState = state;
    entry.blend = command.getBlendFunc();
    // The ranges are noted before the insertions below, while the array sizes still mark where
    // this command's data will start.
    entry.firstVertex = queue.vertices.size();
    entry.vertexCount = triangles.vertexCount;
    entry.firstIndex = queue.indices.size();
    entry.indexCount = triangles.indexCount;
    if (entry.texture) entry.texture->retain();
    entry.programState->retain();

    const Mat4& transform = command.getTransform();
    queue.vertices.insert(queue.vertices.end(), triangles.vertices,
                          triangles.vertices + triangles.vertexCount);
    // Only the copy in the queue is transformed; the command keeps its local vertices. With
    // positions already in world space, commands with different transforms can share one draw
    // call.
    if (!transform.isIdentity()) {
        for (size_t i = entry.firstVertex; i < queue.vertices.size(); ++i) {
            Vec3& p = queue.vertices[i].vertices;
            p = transform.transformPoint(p);
        }
    }
    // Indices stay relative to the command's own first vertex; drawBatch() shifts them once the
    // place in the batch is known.
    queue.indices.insert(queue.indices.end(), triangles.indices,
                         triangles.indices + triangles.indexCount);
    return true;
}

void Renderer::addCommand(const CustomCommand& command)
{
    addCustomCommand(command.getGlobalZOrder(), command.func);
}

void Renderer::addCustomCommand(float globalZOrder, std::function<void()> func)
{
    // Calling an empty std::function throws, so it is turned away here rather than in the middle
    // of a frame.
    if (!func) return;
    Entry entry;
    entry.kind = Kind::Custom;
    entry.globalZOrder = globalZOrder;
    entry.func = std::move(func);
    currentQueue().entries.push_back(std::move(entry));
}

void Renderer::pushGroup(float globalZOrder)
{
    openGroup(globalZOrder, false, RenderTarget());
}

void Renderer::pushGroup(float globalZOrder, const RenderTarget& target)
{
    openGroup(globalZOrder, true, target);
}

// The order of steps matters. The entry goes into the parent queue while the parent is still the
// current one, and before emplace_back() may move the queues in memory. Only then does the new
// group become current. Its queue index is the size before growth: with 3 queues, the new one is
// number 3.
void Renderer::openGroup(float globalZOrder, bool hasTarget, const RenderTarget& target)
{
    const size_t queue = m_pending.queues.size();
    Entry entry;
    entry.kind = Kind::Group;
    entry.globalZOrder = globalZOrder;
    entry.queue = queue;
    entry.hasTarget = hasTarget;
    entry.target = target;
    currentQueue().entries.push_back(std::move(entry));
    m_pending.queues.emplace_back();
    m_groupStack.push_back({queue, globalZOrder, hasTarget, target});
}

void Renderer::popGroup()
{
    static bool s_reported = false;
    if (m_groupStack.empty()) {
        logOnce(s_reported, "Renderer::popGroup", "no group is open", 0);
        return;
    }
    // Only collecting into the group ends. Its entry and queue stay in m_pending until render() or
    // an enclosing group runs them.
    m_groupStack.pop_back();
}

// Cuts the innermost group and the groups nested in it out of the pending frame and runs them at
// once. The target and the parent's index are read first, because both depend on the stack entry
// that is popped next.
void Renderer::popGroupAndRender()
{
    flushNow();
    static bool s_reported = false;
    if (m_groupStack.empty()) {
        logOnce(s_reported, "Renderer::popGroupAndRender", "no group is open", 0);
        return;
    }
    const RenderTarget target = targetOfOpenGroup(m_groupStack.size() - 1);
    const size_t queue = m_groupStack.back().queue;
    const size_t parent =
        m_groupStack.size() >= 2 ? m_groupStack[m_groupStack.size() - 2].queue : 0;
    m_groupStack.pop_back();

    // The group's entry leaves its parent: the group runs now and never again.
    std::vector<Entry>& siblings = m_pending.queues[parent].entries;
    // Searched from the back, where a group that has just been open is most likely to be.
    for (size_t i = siblings.size(); i-- > 0;) {
        if (siblings[i].kind == Kind::Group && siblings[i].queue == queue) {
            siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    Frame frame;
    std::vector<size_t> taken;
    takeQueues(queue, frame, taken);
    // The group's queues were its own: those at the end are given back, so a visit that
    // ends many render textures does not grow the pending frame.
    std::sort(taken.begin(), taken.end());
    // Only queues at the very end can go, because entries and open groups refer to queues by
    // index. With queues 0 to 3 pending and 2 and 3 taken, both are removed; if 3 belonged to
    // another group, 2 would stay as an empty slot. The root is never removed.
    while (!taken.empty() && taken.back() > 0 && taken.back() + 1 == m_pending.queues.size()) {
        m_pending.queues.pop_back();
        taken.pop_back();
    }
    pushRenderTarget(target);
    executeQueue(frame, queue);
    popRenderTarget();
    releaseFrame(frame);
}

// Unlike popGroupAndRender(), the group keeps its stack entry, its place in the parent and its
// queue index; the queue is merely emptied, so later commands collect in it as before.
void Renderer::renderOpenGroup()
{
    flushNow();
    if (m_groupStack.empty()) return;
    const RenderTarget target = targetOfOpenGroup(m_groupStack.size() - 1);
    OpenGroup& group = m_groupStack.back();
    const size_t queue = group.queue;
    // The target is cleared by what runs now; later parts of the group keep its content.
    group.target.clearMask = 0;
    const size_t parent =
        m_groupStack.size() >= 2 ? m_groupStack[m_groupStack.size() - 2].queue : 0;
    // The target exists twice: the stack's copy serves further early runs and reopenGroups(),
    // while this entry's copy is what executeQueue() pushes later. Both need the mask removed, or
    // the later run would erase what is drawn now.
    for (Entry& entry : m_pending.queues[parent].entries) {
        if (entry.kind == Kind::Group && entry.queue == queue) entry.target.clearMask = 0;
    }
    Frame frame;
    std::vector<size_t> taken;
    takeQueues(queue, frame, taken);
    pushRenderTarget(target);
    executeQueue(frame, queue);
    popRenderTarget();
    releaseFrame(frame);
}

// Walks outwards from the given stack position to the nearest group with its own target; `depth`
// must be a valid index. Returns a copy, so the result survives changes to the stack.
RenderTarget Renderer::targetOfOpenGroup(size_t depth) const
{
    for (size_t i = depth + 1; i-- > 0;) {
        if (m_groupStack[i].hasTarget) return m_groupStack[i].target;
    }
    return m_screenTarget;
}

void Renderer::takeQueues(size_t queue, Frame& into, std::vector<size_t>& taken)
{
    // Keeping the indexes equal means the queue numbers inside group entries remain valid in the
    // new frame. Only the outermost call can grow the vector; the nested calls find it large
    // enough, so the loop below may hold references into it while it recurses.
    if (into.queues.size() < m_pending.queues.size()) into.queues.resize(m_pending.queues.size());
    into.queues[queue] = std::move(m_pending.queues[queue]);
    // A moved-from queue has unspecified content, so a fresh one is put in its place for commands
    // still to come.
    m_pending.queues[queue] = Queue();
    taken.push_back(queue);
    for (const Entry& entry : into.queues[queue].entries) {
        if (entry.kind == Kind::Group) takeQueues(entry.queue, into, taken);
    }
}

bool Renderer::hasPendingCommands() const
{
    // Groups themselves don't count, as they may be empty. What they hold is found anyway, since
    // nested queues are in the same flat list.
    for (const auto& queue : m_pending.queues) {
        for (const Entry& entry : queue.entries) {
            if (entry.kind != Kind::Group) return true;
        }
    }
    return false;
}

// Groups still open when pending commands are taken away get a fresh queue each, placed as
// before, so what the visit adds next lands in the right target. A target is cleared only
// the first time.
void Renderer::reopenGroups()
{
    // Runs from the outermost group inwards, because each group's parent is the queue just given
    // to the one before it. With two groups open and only the root left, the outer gets queue 1,
    // entered in queue 0, and the inner gets queue 2, entered in queue 1.
    for (size_t i = 0; i < m_groupStack.size(); ++i) {
        OpenGroup& group = m_groupStack[i];
        const size_t parent = i == 0 ? 0 : m_groupStack[i - 1].queue;
        const size_t queue = m_pending.queues.size();
        Entry entry;
        entry.kind = Kind::Group;
        entry.globalZOrder = group.globalZOrder;
        entry.queue = queue;
        entry.hasTarget = group.hasTarget;
        group.target.clearMask = 0;
        entry.target = group.target;
        m_pending.queues[parent].entries.push_back(std::move(entry));
        m_pending.queues.emplace_back();
        group.queue = queue;
    }
}

// ---------------------------------------------------------------------------------------------
void Renderer::render()
{
    flushNow();
    // The frame is detached before anything runs, so a callback that adds commands fills the new
    // m_pending and can't disturb the vectors being walked. Those commands wait for the next
    // render().
    Frame frame = std::move(m_pending);
    m_pending = Frame();
    m_pending.queues.resize(1);
    reopenGroups();
    if (frame.queues.empty()) return;

    pushRenderTarget(m_screenTarget);
    resetDrawState();
    executeQueue(frame, 0);
    resetDrawState();
    popRenderTarget();
    // Comes last, as the entries own the references that keep textures and program states alive
    // while drawing.
    releaseFrame(frame);
}

void Renderer::resetDrawState()
{
    setBlendEquation(BlendEquation::Add);
    setDepthTest(false);
    setDepthWrite(true);
}

// Sorts indexes instead of the entries, which are large. Global z values 1, 0, 1 give the order 1,
// 0, 2: the two equal ones keep the order they were added in. A nested group is sorted by its own
// recursive call, so its global z values never mix with the parent's.
void Renderer::executeQueue(Frame& frame, size_t queue)
{
    // The entries are only read from here on; commands added meanwhile go to m_pending.
    const Queue& source = frame.queues[queue];
    const std::vector<Entry>& entries = source.entries;
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&entries](size_t a, size_t b) {
        return entries[a].globalZOrder < entries[b].globalZOrder;
    });

    size_t i = 0;
    while (i < order.size()) {
        const Entry& entry = entries[order[i]];
        switch (entry.kind) {
        case Kind::Triangles:
            // drawBatch() returns the position after the last entry it took, so the increment
            // below must be skipped.
            i = drawBatch(source, order, i);
            continue;
        case Kind::Custom:
            entry.func();
            // The callback may have called GL directly.
            GLStateCache::getInstance()->invalidate();
            break;
        case Kind::Group:
            // A group without a target draws into whatever is bound at this point. For one with a
            // target, the push also carries out its clear.
            if (entry.hasTarget) pushRenderTarget(entry.target);
            executeQueue(frame, entry.queue);
            if (entry.hasTarget) popRenderTarget();
            break;
        }
        ++i;
    }
}

// Gathers entries from position `first` on for as long as they can share a draw call, sends them,
// and returns the position of the first one not taken. Only neighbours in the sorted order are
// merged, since reaching past an entry that differs would change what covers what.
size_t Renderer::drawBatch(const Queue& queue, const std::vector<size_t>& order, size_t first)
{
    const std::vector<Entry>& entries = queue.entries;
    const Entry& head = entries[order[first]];
    const void* headKey = batchKeyOfState(head.programState);
    m_batchVertices.clear();
    m_batchIndices.clear();
    size_t last = first;
    while (last < order.size()) {
        const Entry& entry = entries[order[last]];
        if (entry.kind != Kind::Triangles) break;
        if (last != first && (entry.texture != head.texture || entry.blend != head.blend ||
                              batchKeyOfState(entry.programState) != headKey))
            break;
        if (m_batchVertices.size() + entry.vertexCount > kMaxBatchVertices) break;
        // Fits 16 bits: each entry has at least one vertex and the total is at most 65536, so the
        // base is at most 65535. For a second quad the base is 4, and its index 2 becomes 6.
        const auto base = static_cast<uint16_t>(m_batchVertices.size());
        const auto firstVertex =
            queue.vertices.begin() + static_cast<std::ptrdiff_t>(entry.firstVertex);
        m_batchVertices.insert(m_batchVertices.end(), firstVertex,
                               firstVertex + static_cast<std::ptrdiff_t>(entry.vertexCount));
        for (size_t k = 0; k < entry.indexCount; ++k)
            m_batchIndices.push_back(
                static_cast<uint16_t>(queue.indices[entry.firstIndex + k] + base));
        ++last;
    }
    // Without buffers the batch is skipped, yet the position still advances, so the caller's loop
    // doesn't get stuck on it.
    if (!ensureBuffers()) return last;

    GLStateCache* cache = GLStateCache::getInstance();
    // The vertices are in world space already, so no model transform is left to apply.
    head.programState->apply(Mat4::IDENTITY);
    cache->bindTexture2D(0, head.texture ? head.texture->getName() : 0);
    cache->blendFunc(head.blend);

    cache->bindArrayBuffer(m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m_batchVertices.size() * sizeof(V3F_C4B_T2F)),
                 m_batchVertices.data(), GL_STREAM_DRAW);
    cache->bindElementArrayBuffer(m_indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m_batchIndices.size() * sizeof(uint16_t)),
                 m_batchIndices.data(), GL_STREAM_DRAW);

    constexpr auto stride = static_cast<GLsizei>(sizeof(V3F_C4B_T2F));
    glEnableVertexAttribArray(GLProgram::kAttributePosition);
    glEnableVertexAttribArray(GLProgram::kAttributeColor);
    glEnableVertexAttribArray(GLProgram::kAttributeTexCoord);
    glVertexAttribPointer(GLProgram::kAttributePosition, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, vertices)));
    // Normalized: colour bytes from 0 to 255 reach the shader as 0.0 to 1.0.
    glVertexAttribPointer(GLProgram::kAttributeColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(GLProgram::kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(V3F_C4B_T2F, texCoords)));
    // The null pointer is an offset of 0 into the bound index buffer, not a client array.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_batchIndices.size()), GL_UNSIGNED_SHORT,
                   nullptr);
    ++m_drawnBatches;
    m_drawnVertices += m_batchVertices.size();
    return last;
}

bool Renderer::ensureBuffers()
{
    // Buffers are created at the first draw, so the constructor makes no GL calls. GL never hands
    // out 0 as a buffer name, so 0 means not created yet, and a failed creation is tried again
    // with the next batch.
    if (m_vertexBuffer == 0) glGenBuffers(1, &m_vertexBuffer);
    if (m_indexBuffer == 0) glGenBuffers(1, &m_indexBuffer);
    return m_vertexBuffer != 0 && m_indexBuffer != 0;
}

// Gives back the references taken in appendTriangles(). The frame must have finished running;
// afterwards it has no queues at all, not even a root.
void Renderer::releaseFrame(Frame& frame)
{
    for (auto& queue : frame.queues) {
        for (Entry& entry : queue.entries) {
            if (entry.texture) entry.texture->release();
            if (entry.programState) entry.programState->release();
            entry.texture = nullptr;
            entry.programState = nullptr;
        }
    }
    frame.queues.clear();
}

void Renderer::clearDrawStats()
{
    m_drawnBatches = 0;
    m_drawnVertices = 0;
}

// ---------------------------------------------------------------------------------------------
void Renderer::bindTarget(const RenderTarget& target)
{
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    const PixelBox box = toPixels(target.viewport);
    glViewport(box.x, box.y, box.width, box.height);
    // The projection goes with the framebuffer and viewport, so the programs applied afterwards
    // map world space to this target.
    GLStateCache::getInstance()->setProjection(target.projection);
}

// Must be matched by popRenderTarget(). The outer state is read from GL rather than from the
// stack, so a framebuffer or viewport bound directly by other code is restored too. Blend
// equation, depth test and depth write are not saved and carry over into the new target.
void Renderer::pushRenderTarget(const RenderTarget& target)
{
    flushNow(); // what was drawn at once belongs to the target bound until now
    SavedTarget saved;
    saved.target = target;
    // The clear happens once, below. Without the mask, pushing the result of getCurrentTarget()
    // again doesn't erase what has been drawn.
    saved.target.clearMask = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved.framebuffer);
    glGetIntegerv(GL_VIEWPORT, saved.viewport);
    saved.projection = GLStateCache::getInstance()->getProjection();
    saved.scissorEnabled = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, saved.scissorBox);
    saved.stencilEnabled = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    // The new target starts with no clip levels open; the outer count is kept here and handed back
    // by the matching pop.
    saved.stencilLevels = StencilClip::exchangeOpenLevels(0);
    m_targetStack.push_back(saved);

    // Scissor boxes and stencil clips of the outer target mean nothing in this one.
    bindTarget(target);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    clearTarget(target);
}

void Renderer::popRenderTarget()
{
    // Has to come before the old framebuffer is bound again, or the waiting triangles would land
    // in the outer target.
    flushNow();
    static bool s_reported = false;
    if (m_targetStack.empty()) {
        logOnce(s_reported, "Renderer::popRenderTarget", "no target was pushed", 0);
        return;
    }
    const SavedTarget saved = m_targetStack.back();
    m_targetStack.pop_back();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved.framebuffer));
    glViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    GLStateCache::getInstance()->setProjection(saved.projection);
    // The box is restored even if the test was off, so GL's scissor state is exactly as the push
    // found it.
    glScissor(saved.scissorBox[0], saved.scissorBox[1], saved.scissorBox[2], saved.scissorBox[3]);
    if (saved.scissorEnabled) {
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    if (saved.stencilEnabled) {
        glEnable(GL_STENCIL_TEST);
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    StencilClip::exchangeOpenLevels(saved.stencilLevels);
}

const RenderTarget& Renderer::getCurrentTarget() const
{
    // The reference points into the stack or to the screen target; copy it if a push or pop may
    // follow.
    return m_targetStack.empty() ? m_screenTarget : m_targetStack.back().target;
}

const Mat4& Renderer::getProjection() const
{
    return GLStateCache::getInstance()->getProjection();
}

void Renderer::setViewport(const Rect& pixels)
{
    const PixelBox box = toPixels(pixels);
    // Changes only the GL viewport; the projection and the current target stay, which is how
    // resetViewport() can find its way back.
    glViewport(box.x, box.y, box.width, box.height);
}

void Renderer::resetViewport()
{
    setViewport(getCurrentTarget().viewport);
}

Rect Renderer::getViewport() const
{
    // Asks GL itself, so a viewport set directly by a callback is reported too.
    GLint box[4] = {};
    glGetIntegerv(GL_VIEWPORT, box);
    return toRect(box);
}

// ---------------------------------------------------------------------------------------------
void Renderer::setBlendEquation(BlendEquation equation)
{
    glBlendEquation(toGLBlendEquation(equation));
    // The getters for blend equation, depth test and depth write return these members without
    // asking GL, so a change made by direct GL calls goes unnoticed by them.
    m_blendEquation = equation;
}

void Renderer::setDepthTest(bool enabled)
{
    if (enabled) {
        glEnable(GL_DEPTH_TEST);
        // Fragments at equal depth pass, so among things on the same plane the later one still
        // covers the earlier.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    m_depthTest = enabled;
}

void Renderer::setDepthWrite(bool enabled)
{
    // GL writes depth only while the depth test is enabled, so this has no effect on drawing
    // without it.
    glDepthMask(enabled ? GL_TRUE : GL_FALSE);
    m_depthWrite = enabled;
}

// ---------------------------------------------------------------------------------------------
bool Renderer::isScissorEnabled() const
{
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

Rect Renderer::getScissorRect() const
{
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    return toRect(box);
}

void Renderer::setScissor(const Rect& pixels)
{
    const PixelBox box = toPixels(pixels);
    glEnable(GL_SCISSOR_TEST);
    glScissor(box.x, box.y, box.width, box.height);
}

void Renderer::disableScissor()
{
    glDisable(GL_SCISSOR_TEST);
}

void Renderer::pushScissor(const Rect& pixels)
{
    // The old state is read before setScissor() overwrites it. If 0 to 100 is active and 50 to 150
    // is pushed, 50 to 100 remains, so a nested clip can shrink the area but not widen it.
    const bool enabled = isScissorEnabled();
    const Rect active = getScissorRect();
    // Render targets don't set this stack aside, so a push and its pop belong inside the same
    // target; otherwise the box would be restored on the wrong framebuffer.
    m_scissorStack.push_back({enabled, active});
    setScissor(enabled ? pixels.intersection(active) : pixels);
}

void Renderer::popScissor()
{
    static bool s_reported = false;
    if (m_scissorStack.empty()) {
        logOnce(s_reported, "Renderer::popScissor", "no scissor was pushed", 0);
        return;
    }
    const SavedScissor saved = m_scissorStack.back();
    m_scissorStack.pop_back();
    if (saved.enabled) {
        // The saved box is already the result of earlier intersections, so it is set as it is.
        setScissor(saved.box);
    } else {
        disableScissor();
    }
}

} // namespace engine
