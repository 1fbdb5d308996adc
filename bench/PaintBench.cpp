// A painted stroke at 1080 x 1920 through the canvas against the same stamps drawn by hand.
//
// The stroke is fed as a finger does: a touch down, then touch moves of 20 units (one
// bracket each, as every move of a dragged tool is), then the lift; the pen stamps every
// unit (the face model's step) with a 32 x 32 soft round brush, so a stroke of N stamps is a
// path N - 1 units long, a serpentine over the canvas. The raw loop draws the same N quads
// (same texture, same blend, same positions) with plain GLES 2 into a framebuffer of the same
// size, in as few draw calls as 16-bit indices allow (one for 10 000 stamps). Both end with
// glFinish, so the rasteriser's work is counted on both sides.
//
// Ratio = BM_PaintStroke*/N time / BM_RawStamps/N time. BM_RawStamps reports how many pixels
// of its picture differ from the canvas stroke's (0: the same stamps).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/event/Touch.h"
#include "engine/platform/Clock.h"
#include "engine/render/GL.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/RenderTexture.h"
#include "framework/paint/KTCanvas.h"
#include "framework/paint/KTPen.h"

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;
constexpr int kBrushSide = 32;
constexpr float kMove = 20.0f;   // units of one touch move; rows and turns are multiples
constexpr float kMargin = 40.0f; // the serpentine keeps off the edges
constexpr float kRowGap = 40.0f;

// The brush picture, written once per process: a soft white disc.
const std::string& brushFile()
{
    static const std::string path = [] {
        std::vector<uint8_t> pixels(kBrushSide * kBrushSide * 4, 255);
        const float c = (kBrushSide - 1) * 0.5f;
        for (int y = 0; y < kBrushSide; ++y) {
            for (int x = 0; x < kBrushSide; ++x) {
                const float d = std::hypot(x - c, y - c) / (kBrushSide * 0.5f);
                const float a = d >= 1.0f ? 0.0f : 1.0f - d * d;
                pixels[(y * kBrushSide + x) * 4 + 3] = static_cast<uint8_t>(a * 255.0f);
            }
        }
        const std::string file = "/tmp/kt_paint_bench_brush_" + std::to_string(getpid()) + ".png";
        engine::Image* image =
            engine::Image::createWithRawData(kBrushSide, kBrushSide, pixels.data());
        if (!image || !image->saveToFile(file)) return std::string();
        return file;
    }();
    return path;
}

// The point `length` units along the serpentine: rows left to right, then right to left,
// joined by vertical steps.
engine::Vec2 pathPoint(float length)
{
    const float row = kWidth - 2.0f * kMargin;
    const float period = row + kRowGap;
    const int turn = static_cast<int>(length / period);
    const float along = length - static_cast<float>(turn) * period;
    const float y = kMargin + static_cast<float>(turn) * kRowGap;
    const bool rightwards = turn % 2 == 0;
    if (along <= row) {
        const float x = rightwards ? kMargin + along : kWidth - kMargin - along;
        return {x, y};
    }
    const float x = rightwards ? kWidth - kMargin : kMargin;
    return {x, y + (along - row)};
}

// The touch points of a stroke of `stamps` stamps: every kMove units, and the end.
std::vector<engine::Vec2> strokePoints(int stamps)
{
    std::vector<engine::Vec2> points;
    const float length = static_cast<float>(stamps - 1);
    for (float at = 0.0f; at < length; at += kMove)
        points.push_back(pathPoint(at));
    points.push_back(pathPoint(length));
    return points;
}

bool bringUpGL(benchmark::State& state)
{
    engine::Clock::useManualTime(true);
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setFrameSize(kWidth, kHeight);
    director->setDesignResolutionSize(768, 1363, engine::ResolutionPolicy::NoBorder);
    if (!director->getOpenGLView()) {
        state.SkipWithError("no OpenGL ES 2");
        return false;
    }
    if (brushFile().empty()) {
        state.SkipWithError("cannot write the brush picture");
        return false;
    }
    return true;
}

void tearDown()
{
    engine::Director::getInstance()->reset();
    engine::AutoreleasePool::getInstance()->clear();
    KTCanvas::setUseRenderQueueMode(true);
}

// One stroke painted on a new canvas; its pixels, rows bottom-up.
std::vector<uint8_t> canvasPixels(int stamps)
{
    std::vector<uint8_t> pixels;
    KTCanvas* canvas = KTCanvas::create(kWidth, kHeight);
    KTPen* pen = KTPen::create(brushFile().c_str());
    if (!canvas || !pen) return pixels;
    canvas->setPen(pen);
    const std::vector<engine::Vec2> points = strokePoints(stamps);
    engine::Touch* touch = engine::Touch::create(0, points.front());
    canvas->doTouchBegan(touch);
    for (size_t i = 1; i < points.size(); ++i) {
        touch->setTouchInfo(0, points[i]);
        canvas->doTouchMoved(touch);
    }
    canvas->doTouchEnded(touch);
    engine::Image* image = canvas->getRender()->newImage(false);
    if (image) {
        pixels.assign(image->getData(), image->getData() + image->getDataLength());
        image->release();
    }
    engine::AutoreleasePool::getInstance()->clear();
    return pixels;
}

// Pixels of the raw drawing that differ from the canvas stroke's by more than 2 in a channel.
int differingPixels(const std::vector<uint8_t>& raw, int stamps)
{
    const std::vector<uint8_t> painted = canvasPixels(stamps);
    if (painted.size() != raw.size()) return -1;
    int count = 0;
    for (size_t i = 0; i < raw.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            if (std::abs(static_cast<int>(raw[i + c]) - painted[i + c]) > 2) {
                ++count;
                break;
            }
        }
    }
    return count;
}

void paintStroke(benchmark::State& state, bool queued)
{
    if (!bringUpGL(state)) return;
    KTCanvas::setUseRenderQueueMode(queued);
    KTCanvas* canvas = KTCanvas::create(kWidth, kHeight);
    KTPen* pen = KTPen::create(brushFile().c_str());
    if (!canvas || !pen) {
        state.SkipWithError("no canvas or pen");
        tearDown();
        return;
    }
    canvas->retain();
    canvas->setPen(pen);
    const int stamps = static_cast<int>(state.range(0));
    const std::vector<engine::Vec2> points = strokePoints(stamps);
    engine::Touch* touch = engine::Touch::create(0, points.front());
    touch->retain();
    for (auto _ : state) {
        touch->setTouchInfo(0, points.front());
        canvas->doTouchBegan(touch);
        for (size_t i = 1; i < points.size(); ++i) {
            touch->setTouchInfo(0, points[i]);
            canvas->doTouchMoved(touch);
        }
        canvas->doTouchEnded(touch);
        glFinish();
        state.PauseTiming();
        canvas->clear(0, 0, 0, 0);
        glFinish();
        engine::AutoreleasePool::getInstance()->clear();
        state.ResumeTiming();
    }
    state.counters["stamps"] = static_cast<double>(stamps);
    state.counters["moves"] = static_cast<double>(points.size() - 1);
    touch->release();
    canvas->release();
    tearDown();
}

// The stamp positions of the stroke: every unit along the path from its start.
std::vector<engine::Vec2> stampPositions(int stamps)
{
    std::vector<engine::Vec2> positions;
    positions.reserve(static_cast<size_t>(stamps));
    for (int i = 0; i < stamps; ++i)
        positions.push_back(pathPoint(static_cast<float>(i)));
    return positions;
}

const char* kVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_projection * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
})";
const char* kFragmentShader = R"(
precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
})";

GLuint compile(GLenum type, const char* source)
{
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

struct Vertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

void rawStamps(benchmark::State& state)
{
    if (!bringUpGL(state)) return;
    engine::Texture2D* brush = engine::TextureCache::getInstance()->addImage(brushFile());
    if (!brush) {
        state.SkipWithError("no brush texture");
        tearDown();
        return;
    }
    brush->retain();
    // The target: a texture of the canvas size behind a framebuffer.
    GLuint texture = 0;
    GLuint framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);

    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_texCoord");
    glLinkProgram(program);
    glUseProgram(program);
    const float projection[16] = {
        2.0f / kWidth, 0, 0, 0, 0, 2.0f / kHeight, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    glUniformMatrix4fv(glGetUniformLocation(program, "u_projection"), 1, GL_FALSE, projection);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

    const int stamps = static_cast<int>(state.range(0));
    const std::vector<engine::Vec2> positions = stampPositions(stamps);
    const float half = kBrushSide * 0.5f;
    GLuint buffers[2] = {};
    glGenBuffers(2, buffers);
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    auto drawStamps = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, brush->getName());
        glUseProgram(program);
        // The quads, as many per draw call as 16-bit indices reach.
        size_t first = 0;
        while (first < positions.size()) {
            const size_t count = std::min<size_t>(positions.size() - first, 65536 / 4);
            vertices.clear();
            indices.clear();
            for (size_t i = first; i < first + count; ++i) {
                const engine::Vec2& p = positions[i];
                const auto base = static_cast<uint16_t>(vertices.size());
                vertices.push_back({p.x - half, p.y + half, 0, 255, 255, 255, 255, 0, 0});
                vertices.push_back({p.x - half, p.y - half, 0, 255, 255, 255, 255, 0, 1});
                vertices.push_back({p.x + half, p.y + half, 0, 255, 255, 255, 255, 1, 0});
                vertices.push_back({p.x + half, p.y - half, 0, 255, 255, 255, 255, 1, 1});
                for (uint16_t k : {0, 1, 2, 3, 2, 1})
                    indices.push_back(static_cast<uint16_t>(base + k));
            }
            glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)),
                         vertices.data(), GL_STREAM_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                         GL_STREAM_DRAW);
            glEnableVertexAttribArray(0);
            glEnableVertexAttribArray(1);
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, x)));
            glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, r)));
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  reinterpret_cast<const void*>(offsetof(Vertex, u)));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                           nullptr);
            first += count;
        }
        glFinish();
    };
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    for (auto _ : state) {
        drawStamps();
        state.PauseTiming();
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        state.ResumeTiming();
    }
    // Once more, to compare with the canvas: both drew the same stamps when no pixel differs
    // by more than rounding.
    drawStamps();
    std::vector<uint8_t> raw(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    engine::GLStateCache::getInstance()->invalidate(); // the raw loop bound GL by hand
    state.counters["stamps"] = static_cast<double>(stamps);
    state.counters["differing_pixels"] = static_cast<double>(differingPixels(raw, stamps));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    // The engine's cached GL state no longer matches what is bound.
    engine::GLStateCache::getInstance()->invalidate();
    brush->release();
    tearDown();
}

void BM_PaintStrokeQueued(benchmark::State& state)
{
    paintStroke(state, true);
}
void BM_PaintStrokeImmediate(benchmark::State& state)
{
    paintStroke(state, false);
}
void BM_RawStamps(benchmark::State& state)
{
    rawStamps(state);
}

BENCHMARK(BM_PaintStrokeQueued)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintStrokeImmediate)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawStamps)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
