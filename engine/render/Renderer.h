#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/Mat4.h"
#include "engine/render/BlendEquation.h"
#include "engine/render/BlendFunc.h"
#include "engine/render/GL.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Vertex.h"

namespace engine {

class CustomCommand;
class ProgramState;
class Texture2D;
class TrianglesCommand;

// Collects the commands of a visit and executes them. Commands are sorted by global z order,
// stably, so commands of one global z keep the order they were added in. Groups nest: the
// commands between pushGroup() and popGroup() form a queue of their own, sorted on its own
// and executed as a whole at the group's place; a group with a render target draws into that
// framebuffer with its viewport and projection (render textures, nested in any depth).
//
// render() may run in the middle of a visit: it executes what is pending, and commands added
// afterwards (even inside groups still open) draw correctly at the next render().
// popGroupAndRender() executes one group alone (a render texture ending inside a visit):
// everything else that is pending keeps its place, its global z order and the clipping of the
// custom commands around it.
//
// The execution-time helpers (targets, viewport, scissor) are for custom commands and for
// immediate drawing. Main thread only.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // ---- the screen ----
    // The target render() starts from: the view's framebuffer, the viewport the design
    // resolution maps onto (pixels; it may reach past the frame) and the design projection.
    void setScreenTarget(const RenderTarget& target);
    [[nodiscard]] const RenderTarget& getScreenTarget() const { return m_screenTarget; }
    // Clears colour, depth and stencil of the whole screen framebuffer now.
    void clearScreen(const Color4F& color);
    // Orthographic projection of (0, 0)..(width, height) onto the viewport.
    [[nodiscard]] static Mat4 makeProjection(const Size& size);

    // ---- collecting ----
    // The vertices are copied (moved to world space) now; the texture and program state are
    // kept alive until the command has run.
    void addCommand(const TrianglesCommand& command);
    void addCommand(const CustomCommand& command);
    void addCustomCommand(float globalZOrder, std::function<void()> func);
    // Commands added until the matching popGroup() run together at `globalZOrder`.
    void pushGroup(float globalZOrder);
    // The same, drawing into `target` (cleared first as it says).
    void pushGroup(float globalZOrder, const RenderTarget& target);
    void popGroup();
    // Closes the innermost group and executes it alone now, into its target (a group without
    // one draws into the target of the nearest enclosing group that has one, or the screen).
    // What was queued outside it stays pending, in place.
    void popGroupAndRender();
    // Executes what the innermost group holds so far, leaving it open (and its target
    // uncleared from now on): an immediate clear inside a bracket comes after it.
    void renderOpenGroup();
    [[nodiscard]] size_t getGroupDepth() const { return m_groupStack.size(); }
    [[nodiscard]] bool hasPendingCommands() const;
    // Queues of the pending frame (the root included); groups run alone give theirs back.
    [[nodiscard]] size_t getPendingQueueCount() const { return m_pending.queues.size(); }

    // ---- executing ----
    // Executes every pending command, starting on the screen target; the binding found
    // before is restored afterwards.
    void render();
    // Draws the triangles into whatever is bound now (immediate mode: a pen stamping into an
    // open render texture), with the current target's projection, ahead of anything that
    // comes after. Consecutive calls of one texture, blend function and program go to GL as
    // one draw call: the batch is sent when a call does not fit it, when a target is pushed
    // or popped, when the renderer renders, and by flushNow() (before pixels are read).
    void drawNow(const TrianglesCommand& command);
    // Sends what drawNow() holds.
    void flushNow();

    // ---- execution-time helpers ----
    // Binds `target` at once (clearing it as it says), keeping what was bound to restore.
    void pushRenderTarget(const RenderTarget& target);
    // Restores framebuffer, viewport, projection, scissor and stencil test of the push.
    void popRenderTarget();
    [[nodiscard]] const RenderTarget& getCurrentTarget() const;
    [[nodiscard]] const Mat4& getProjection() const;

    void setViewport(const Rect& pixels);
    // Back to the current target's viewport.
    void resetViewport();
    [[nodiscard]] Rect getViewport() const;

    [[nodiscard]] bool isScissorEnabled() const;
    // The scissor box in pixels of the bound framebuffer (meaningful while enabled).
    [[nodiscard]] Rect getScissorRect() const;
    // Enables the scissor test with the box.
    void setScissor(const Rect& pixels);
    void disableScissor();
    // Clips to the box intersected with the active box, if any (an empty box when they do
    // not meet); popScissor() restores what was active before.
    void pushScissor(const Rect& pixels);
    void popScissor();

    // Draw state a custom command sets for what follows it in the queue: every batch drawn
    // after it uses the blend equation and the depth test and write set here, until another
    // command sets them again. Each render() starts and ends with the normal state (add,
    // depth test off, depth write on), so a command that forgets to put it back spoils
    // nothing past its frame.
    void setBlendEquation(BlendEquation equation);
    [[nodiscard]] BlendEquation getBlendEquation() const { return m_blendEquation; }
    void setDepthTest(bool enabled);
    [[nodiscard]] bool isDepthTestEnabled() const { return m_depthTest; }
    void setDepthWrite(bool enabled);
    [[nodiscard]] bool isDepthWriteEnabled() const { return m_depthWrite; }

    // ---- statistics ----
    [[nodiscard]] size_t getDrawnBatches() const { return m_drawnBatches; }
    [[nodiscard]] size_t getDrawnVertices() const { return m_drawnVertices; }
    void addDrawnBatches(size_t count) { m_drawnBatches += count; }
    void addDrawnVertices(size_t count) { m_drawnVertices += count; }
    void clearDrawStats();

private:
    enum class Kind { Triangles, Custom, Group };
    struct Entry {
        Kind kind = Kind::Custom;
        float globalZOrder = 0.0f;
        // Triangles: ranges into the frame's arrays; texture and state retained.
        Texture2D* texture = nullptr;
        ProgramState* programState = nullptr;
        BlendFunc blend;
        size_t firstVertex = 0;
        size_t vertexCount = 0;
        size_t firstIndex = 0;
        size_t indexCount = 0;
        // Custom.
        std::function<void()> func;
        // Group: the queue it runs, and its target when it has one.
        size_t queue = 0;
        bool hasTarget = false;
        RenderTarget target;
    };
    // One queue of commands with the vertices its triangles use, so a group's queues can be
    // taken away and executed on their own.
    struct Queue {
        std::vector<Entry> entries;
        std::vector<V3F_C4B_T2F> vertices;
        std::vector<uint16_t> indices;
    };
    struct Frame {
        std::vector<Queue> queues; // queue 0 is the root
    };
    struct OpenGroup {
        size_t queue;
        float globalZOrder;
        bool hasTarget;
        RenderTarget target;
    };
    struct SavedTarget {
        RenderTarget target;   // the one pushed
        GLint framebuffer = 0; // what was bound before
        GLint viewport[4] = {};
        Mat4 projection;
        bool scissorEnabled = false;
        GLint scissorBox[4] = {};
        bool stencilEnabled = false;
        int stencilLevels = 0; // clip levels open outside
    };
    struct SavedScissor {
        bool enabled;
        Rect box;
    };

    Queue& currentQueue();
    // Copies the command's triangles (in world space) into `queue`; false when malformed.
    bool appendTriangles(Queue& queue, const TrianglesCommand& command, Entry& entry);
    void openGroup(float globalZOrder, bool hasTarget, const RenderTarget& target);
    void reopenGroups();
    // Moves queue `queue` and the queues of the groups inside it from m_pending into `into`
    // (same indexes), listing them in `taken`.
    void takeQueues(size_t queue, Frame& into, std::vector<size_t>& taken);
    // The target the innermost open group draws into.
    [[nodiscard]] RenderTarget targetOfOpenGroup(size_t depth) const;
    void executeQueue(Frame& frame, size_t queue);
    size_t drawBatch(const Queue& queue, const std::vector<size_t>& order, size_t first);
    void releaseFrame(Frame& frame);
    void bindTarget(const RenderTarget& target);
    bool ensureBuffers();
    void resetDrawState();

    RenderTarget m_screenTarget;
    Frame m_pending;                     // collected since the last render()
    std::vector<OpenGroup> m_groupStack; // groups pushed and not yet popped
    std::vector<SavedTarget> m_targetStack;
    std::vector<SavedScissor> m_scissorStack;
    ProgramState* m_defaultState = nullptr; // shared, not retained

    GLuint m_vertexBuffer = 0;
    GLuint m_indexBuffer = 0;
    std::vector<V3F_C4B_T2F> m_batchVertices; // staging of one draw call
    std::vector<uint16_t> m_batchIndices;
    Queue m_nowQueue; // drawNow()'s batch, sent by flushNow()
    std::vector<size_t> m_nowOrder;

    BlendEquation m_blendEquation = BlendEquation::Add;
    bool m_depthTest = false;
    bool m_depthWrite = true;

    size_t m_drawnBatches = 0;
    size_t m_drawnVertices = 0;
};

} // namespace engine
