// Frame time of the drawing path: a full frame of the headless 1080 x 1920 screen with a
// background and a number of sprites, batched (one texture) or not (a texture each), beside
// the floor of that work: BM_RawQuads* draws the same background and quads (same textures,
// sizes, places, blending) with plain GLES 2 calls, one draw call per texture run, the
// vertices uploaded every frame as the renderer does. Each frame ends with glFinish, so the
// time is the rasteriser's too. Counters: drawCalls per frame, and stateChanges, the texture
// switches along the drawing order, which no batching can go below.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/render/GL.h"
#include "engine/render/GLView.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

namespace {

// One byte value fills all four channels, alpha included, so a shade also sets the opacity: 200
// gives a partly see-through grey and 0 a wholly transparent texture. The buffer holds 64 * 64 * 4
// = 16384 bytes.
engine::Texture2D* solidTexture(uint8_t shade)
{
    std::vector<uint8_t> pixels(64 * 64 * 4, shade);
    return engine::Texture2D::createWithData(pixels.data(), 64, 64);
}

// Builds the whole scene once, outside the timed loop, then times main loop passes over it. The
// sprite count comes from the benchmark argument; shareTexture only decides whether the sprites
// use one texture object or one each.
void runFrames(benchmark::State& state, bool shareTexture)
{
    // With manual time the loop itself moves the clock by exactly 1/60 s per iteration, so what a
    // frame has to do does not depend on how long the previous one took.
    engine::Clock::useManualTime(true);
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setFrameSize(1080, 1920);
    director->setDesignResolutionSize(768, 1363, engine::ResolutionPolicy::NoBorder);
    director->setDrawingEnabled(true);
    if (!director->getOpenGLView()) {
        state.SkipWithError("no OpenGL ES 2");
        return;
    }
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(engine::Color4B(40, 80, 160, 255)));
    engine::Texture2D* shared = solidTexture(200);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        // Every call to solidTexture makes a separate texture object, so sprites do not share one
        // even when i % 255 gives the same shade again, as for i = 0 and i = 255.
        auto* sprite = engine::Sprite::createWithTexture(shareTexture ? shared : solidTexture(i % 255));
        // The multipliers scatter the sprites over the 768 x 1363 design area in a repeatable way:
        // i = 30 gives x = 1110 % 768 = 342 and y = 1590 % 1363 = 227. runRawQuads uses the same
        // formula and must change with it.
        sprite->setPosition(static_cast<float>(i * 37 % 768), static_cast<float>(i * 53 % 1363));
        scene->addChild(sprite);
    }
    director->runWithScene(scene);
    const float dt = 1.0f / 60.0f;
    engine::Renderer* renderer = director->getRenderer();
    // One untimed frame takes the scene's first-frame work out of the measurement. The statistics
    // are cleared after it, so the batches divided by the iteration count below belong to timed
    // frames only.
    director->mainLoop(dt);
    renderer->clearDrawStats();
    for (auto _ : state) {
        engine::Clock::advanceSeconds(dt);
        director->mainLoop(dt);
        glFinish();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["drawCalls"] = static_cast<double>(renderer->getDrawnBatches()) / frames;
    // Worked out from the setup rather than measured: one for the background, then one for a
    // shared texture or one per sprite. For 200 sprites that is 2 or 201.
    state.counters["stateChanges"] = 1.0 + (shareTexture ? 1.0 : count);
    director->reset();
    engine::AutoreleasePool::getInstance()->clear();
}

// ---- the same picture with plain GLES 2 ----
const char* const kRawVertex =
    "attribute vec4 a_position; attribute vec4 a_color; attribute vec2 a_texCoord;\n"
    "uniform mat4 u_projection; varying vec4 v_color; varying vec2 v_texCoord;\n"
    "void main() { gl_Position = u_projection * a_position; v_color = a_color;"
    " v_texCoord = a_texCoord; }\n";
const char* const kRawFragment =
    "precision mediump float; varying vec4 v_color; varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }\n";

// The background: colour only, as a colour layer draws.
const char* const kRawColorVertex =
    "attribute vec4 a_position; attribute vec4 a_color;\n"
    "uniform mat4 u_projection; varying vec4 v_color;\n"
    "void main() { gl_Position = u_projection * a_position; v_color = a_color; }\n";
const char* const kRawColorFragment = "precision mediump float; varying vec4 v_color;\n"
                                      "void main() { gl_FragColor = v_color; }\n";

// The null length array tells GL that the source is a null-terminated string.
GLuint compile(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// The vertex layout the attribute pointers below describe: 12 bytes of position, 4 of colour and 8
// of texture coordinates, 24 in all, with r at offset 12 and u at offset 16. A changed field type
// or count must be matched in those calls.
struct RawVertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

void addQuad(std::vector<RawVertex>& out, float x, float y, float w, float h, uint8_t shade)
{
    // The corner order is (x, y), (x + w, y), (x, y + h), (x + w, y + h), and the index pattern in
    // runRawQuads depends on it. The v coordinate runs against y: 1 at y and 0 at y + h.
    const RawVertex corners[4] = {{x, y, 0, shade, shade, shade, 255, 0, 1},
                                  {x + w, y, 0, shade, shade, shade, 255, 1, 1},
                                  {x, y + h, 0, shade, shade, shade, 255, 0, 0},
                                  {x + w, y + h, 0, shade, shade, shade, 255, 1, 0}};
    out.insert(out.end(), corners, corners + 4);
}

// Prepares vertices, indices, textures and programs once, then uploads and draws them in each
// timed iteration. Quad 0 is the background and quad i + 1 is sprite i, an offset that the index
// and draw code both rely on. The director supplies only the view, projection, viewport and
// visible area, set up with the same sizes as in runFrames.
void runRawQuads(benchmark::State& state, bool shareTexture)
{
    engine::Clock::useManualTime(true);
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setFrameSize(1080, 1920);
    director->setDesignResolutionSize(768, 1363, engine::ResolutionPolicy::NoBorder);
    director->setDrawingEnabled(true);
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        state.SkipWithError("no OpenGL ES 2");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    std::vector<GLuint> textures;
    auto makeTexture = [&](uint8_t shade) {
        std::vector<uint8_t> pixels(64 * 64 * 4, shade);
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        // The textures have no mipmaps, and GL's default minifying filter needs them; without this
        // setting the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        // Each name is recorded once here for the final delete, while quadTextures may hold the
        // shared name many times.
        textures.push_back(id);
        return id;
    };
    const GLuint shared = makeTexture(200);
    std::vector<GLuint> quadTextures;
    std::vector<RawVertex> vertices;
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    addQuad(vertices, origin.x, origin.y, visible.width, visible.height, 160);
    for (int i = 0; i < count; ++i) {
        quadTextures.push_back(shareTexture ? shared : makeTexture(static_cast<uint8_t>(i % 255)));
        // Subtracting half of 64 centres the quad on the computed point: for i = 30 the point
        // (342, 227) gives the corner (310, 195).
        addQuad(vertices, static_cast<float>(i * 37 % 768) - 32.0f,
                static_cast<float>(i * 53 % 1363) - 32.0f, 64.0f, 64.0f, 255);
    }
    std::vector<uint16_t> indices;
    // The bound is inclusive because the background adds a quad. Indices are 16 bits wide, so the
    // last one, (count + 1) * 4 - 1, must not pass 65535, which limits count to 16383; 200 sprites
    // reach 803.
    for (int q = 0; q <= count; ++q) {
        const auto base = static_cast<uint16_t>(q * 4);
        // Two triangles share the diagonal between corners 1 and 2 and have the same winding. Quad
        // 2 gives 8, 9, 10 and 11, 10, 9.
        const uint16_t quad[6] = {base,
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 3),
                                  static_cast<uint16_t>(base + 2),
                                  static_cast<uint16_t>(base + 1)};
        indices.insert(indices.end(), quad, quad + 6);
    }

    auto link = [](const char* vertex, const char* fragment) {
        const GLuint id = glCreateProgram();
        glAttachShader(id, compile(GL_VERTEX_SHADER, vertex));
        glAttachShader(id, compile(GL_FRAGMENT_SHADER, fragment));
        // Locations take effect only at linking, so they are bound before it. Fixing them to the
        // same numbers in both programs lets one set of attribute pointers serve both.
        glBindAttribLocation(id, 0, "a_position");
        glBindAttribLocation(id, 1, "a_color");
        glBindAttribLocation(id, 2, "a_texCoord");
        glLinkProgram(id);
        return id;
    };
    const GLuint program = link(kRawVertex, kRawFragment);
    const GLuint colorProgram = link(kRawColorVertex, kRawColorFragment);
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    const engine::Mat4 projection = director->getProjectionMatrix();
    const engine::Rect viewport = director->getViewportRect();

    int64_t drawCalls = 0;
    int64_t stateChanges = 0;
    for (auto _ : state) {
        glBindFramebuffer(GL_FRAMEBUFFER, view->getDefaultFramebuffer());
        glViewport(static_cast<GLint>(viewport.origin.x), static_cast<GLint>(viewport.origin.y),
                   static_cast<GLsizei>(viewport.size.width),
                   static_cast<GLsizei>(viewport.size.height));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glEnable(GL_BLEND);
        // Colours are not premultiplied by alpha. A texel of 200 in all channels over the
        // background's 160 gives 200 * 200/255 + 160 * 55/255, about 191.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        // For 200 sprites each frame uploads 201 * 4 * 24 = 19296 bytes of vertices and 201 * 6 *
        // 2 = 2412 bytes of indices.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(RawVertex)),
                     vertices.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                     GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        // While a vertex buffer is bound, the last argument is a byte offset into it, so null
        // means the start. GL_TRUE on the colour attribute maps bytes 0 to 255 onto 0.0 to 1.0.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RawVertex), nullptr);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawVertex),
                              reinterpret_cast<const void*>(offsetof(RawVertex, r)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex),
                              reinterpret_cast<const void*>(offsetof(RawVertex, u)));
        glUseProgram(colorProgram);
        glUniformMatrix4fv(glGetUniformLocation(colorProgram, "u_projection"), 1, GL_FALSE,
                           projection.m);
        // The colour program reads no texture coordinates, so the array is off for this draw. It
        // has to be on again before the textured quads, or all their vertices would get one
        // constant coordinate. The background goes first because the quads blend over it.
        glDisableVertexAttribArray(2);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        drawCalls += 1;
        stateChanges += 1;
        glEnableVertexAttribArray(2);
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "u_projection"), 1, GL_FALSE,
                           projection.m);
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
        // One draw call per run of quads on the same texture.
        int runStart = 0;
        // A run is drawn when q reaches a different texture or the end; q == count closes the last
        // run, and testing q < count first keeps the lookup in range. With textures A, A, B, q = 2
        // draws quads 0 and 1, and q = 3 draws quad 2.
        for (int q = 1; q <= count; ++q) {
            if (q < count &&
                quadTextures[static_cast<size_t>(q)] == quadTextures[static_cast<size_t>(runStart)])
                continue;
            glBindTexture(GL_TEXTURE_2D, quadTextures[static_cast<size_t>(runStart)]);
            // The + 1 skips the background's six indices, and the offset is in bytes: a run
            // starting at quad 2 begins at 3 * 6 * 2 = 36.
            glDrawElements(GL_TRIANGLES, (q - runStart) * 6, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(
                               static_cast<uintptr_t>((runStart + 1) * 6 * sizeof(uint16_t))));
            ++drawCalls;
            ++stateChanges;
            runStart = q;
        }
        view->swapBuffers();
        glFinish();
    }
    const double frames = static_cast<double>(state.iterations());
    // With 200 quads this comes to 2 calls per frame for a shared texture and 201 for a texture
    // each, a direct comparison for the renderer's figure in runFrames.
    state.counters["drawCalls"] = static_cast<double>(drawCalls) / frames;
    state.counters["stateChanges"] = static_cast<double>(stateChanges) / frames;
    // The GL objects are deleted before the director is reset, so the deletes do not depend on
    // what the reset does to the view.
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
    glDeleteProgram(colorProgram);
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    director->reset();
}

void BM_RawQuadsSharedTexture(benchmark::State& state)
{
    runRawQuads(state, true);
}
void BM_RawQuadsTextureEach(benchmark::State& state)
{
    runRawQuads(state, false);
}

void BM_FrameSharedTexture(benchmark::State& state) { runFrames(state, true); }
void BM_FrameTextureEach(benchmark::State& state) { runFrames(state, false); }

// Each Arg value arrives as state.range(0), the number of sprites. Timing by the wall clock also
// counts work that the GL implementation does on other threads, which the CPU time of the
// benchmark's thread would miss.
BENCHMARK(BM_FrameSharedTexture)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameTextureEach)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawQuadsSharedTexture)
    ->Arg(10)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RawQuadsTextureEach)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
