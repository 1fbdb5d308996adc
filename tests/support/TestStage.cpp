/*
 * Runs the engine without a real screen or real time: a manual clock, a private data folder,
 * captured log lines and a Director of the chosen frame size. Time moves only through stepFrame(),
 * which advances the clock and runs one main loop pass. The input helpers queue an event and step
 * a frame, so its effects can be checked as soon as they return. The constructor changes
 * process-wide singletons and the destructor resets them, so two stages should not overlap.
 */
#include "tests/support/TestStage.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventKeyboard.h"
#include "engine/event/InputQueue.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Capture.h"
#include "engine/render/GLView.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace test {

using engine::Director;
using engine::InputQueue;
using engine::Vec2;

namespace {

std::string makeDataFolder()
{
    static int s_count = 0;
    std::error_code ec;
    const auto folder = std::filesystem::temp_directory_path(ec) /
                        ("kt-stage-" + std::to_string(getpid()) + "-" + std::to_string(++s_count));
    std::filesystem::create_directories(folder, ec);
    // The closing slash matters, as file names are appended to this string directly.
    return folder.string() + "/";
}

} // namespace

TestStage::TestStage(int frameWidth, int frameHeight, Drawing drawing)
{
    engine::setLogToStandardError(false);
    // The hook captures this, so the destructor has to remove it before the object goes.
    engine::setLogHook([this](const std::string& text) { m_logLines.push_back(text); });
    engine::Clock::useManualTime(true);
    m_dataFolder = makeDataFolder();
    engine::FileUtils::getInstance()->setWritablePath(m_dataFolder);
    engine::UserDefault::getInstance()->setFilePath(m_dataFolder + "UserDefault.xml");
    Director* director = Director::getInstance();
    director->reset();
    director->setFrameSize(static_cast<float>(frameWidth), static_cast<float>(frameHeight));
    director->setDesignResolutionSize(768.0f, 1363.0f, engine::ResolutionPolicy::NoBorder);
    // GL current from the start, so pictures load into textures before the first frame.
    (void)director->getOpenGLView();
    director->setDrawingEnabled(drawing == Drawing::On);
}

TestStage::~TestStage()
{
    Director::getInstance()->reset();
    InputQueue::getInstance()->reset();
    engine::AutoreleasePool::getInstance()->clear();
    engine::UserDefault::getInstance()->reset();
    engine::FileUtils::getInstance()->setWritablePath("");
    // Unhooked after the resets above, so what they log still lands in m_logLines while that
    // member exists.
    engine::setLogHook(nullptr);
    engine::setLogToStandardError(true);
    std::error_code ec;
    std::filesystem::remove_all(m_dataFolder, ec);
}

void TestStage::closeWithTextures(std::unique_ptr<TestStage>& stage)
{
    if (!stage) return;
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    (void)cache->waitForLoader(2000);
    // Runs on whatever the wait returned. Work the loader hands to the main thread is taken in
    // while the stage still stands; the cache is destroyed only after the stage has let go of its
    // scenes.
    cache->pumpMainThread();
    stage.reset();
    engine::TextureCache::destroyInstance();
}

engine::Scene* TestStage::runScene(engine::Scene* scene)
{
    // A null scene means an empty one is made, for tests that need just a running Director.
    if (!scene) scene = engine::Scene::create();
    Director* director = Director::getInstance();
    if (director->getRunningScene()) {
        director->replaceScene(scene);
    } else {
        director->runWithScene(scene);
    }
    // One frame is stepped so the main loop has had a pass with the new scene before the caller
    // goes on.
    stepFrame();
    return scene;
}

void TestStage::stepFrame(float dt)
{
    // The clock follows the summed frame times in microseconds, so 5400 frames of 1/60 s
    // (a float a little above the true value) land on 90 000 ms, not 90 002.
    m_elapsedSec += dt;
    const auto elapsedMicros = static_cast<int64_t>(std::llround(m_elapsedSec * 1e6));
    // Advancing by the difference of rounded totals keeps rounding from piling up. At 1/60 s the
    // totals are 16667, 33333 and 50000, so the steps are 16667, 16666 and 16667 microseconds.
    engine::Clock::advanceSeconds(static_cast<double>(elapsedMicros - m_clockMicros) / 1e6);
    m_clockMicros = elapsedMicros;
    Director::getInstance()->mainLoop(dt);
}

void TestStage::stepFrames(int count, float dt)
{
    for (int i = 0; i < count; ++i) stepFrame(dt);
}

void TestStage::stepSeconds(float seconds, float dt)
{
    // Count in whole frames so float sums do not add a stray frame at the end.
    const int whole = static_cast<int>(seconds / dt + 1e-4f);
    stepFrames(whole, dt);
    const float rest = seconds - static_cast<float>(whole) * dt;
    // For 0.25 s at a step of 0.1 s, two whole frames run and the remaining 0.05 s makes one short
    // frame. A rest under a microsecond, or a negative one, is float rounding and gets no frame.
    if (rest > 1e-6f) stepFrame(rest);
}

void TestStage::touchDown(const Vec2& location, int id)
{
    InputQueue::getInstance()->pushTouchesBegan({{id, location}});
    stepFrame();
}

void TestStage::touchMove(const Vec2& location, int id)
{
    InputQueue::getInstance()->pushTouchesMoved({{id, location}});
    stepFrame();
}

void TestStage::touchUp(const Vec2& location, int id)
{
    InputQueue::getInstance()->pushTouchesEnded({{id, location}});
    stepFrame();
}

void TestStage::touchCancel(const Vec2& location, int id)
{
    InputQueue::getInstance()->pushTouchesCancelled({{id, location}});
    stepFrame();
}

void TestStage::tap(const Vec2& location, int id)
{
    // Down and up fall in separate frames, so a tap takes two.
    touchDown(location, id);
    touchUp(location, id);
}

void TestStage::drag(const Vec2& from, const Vec2& to, int steps, int id)
{
    touchDown(from, id);
    // With four steps the moves land at 1/4, 1/2, 3/4 and the end point, so the finger is already
    // at its goal when it lifts. With zero steps the loop is skipped and nothing is divided.
    for (int i = 1; i <= steps; ++i) touchMove(from.lerp(to, static_cast<float>(i) / steps), id);
    touchUp(to, id);
}

void TestStage::pinch(const Vec2& a0, const Vec2& b0, const Vec2& a1, const Vec2& b1, int steps)
{
    InputQueue* input = InputQueue::getInstance();
    input->pushTouchesBegan({{0, a0}, {1, b0}});
    stepFrame();
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps;
        // Both fingers travel in one event, so a listener sees them move together and not one
        // after the other.
        input->pushTouchesMoved({{0, a0.lerp(a1, t)}, {1, b0.lerp(b1, t)}});
        stepFrame();
    }
    input->pushTouchesEnded({{0, a1}, {1, b1}});
    stepFrame();
}

void TestStage::pressBack()
{
    InputQueue::getInstance()->pushKeyPressed(engine::KeyCode::Back);
    // Press and release are queued together and handled in a single frame, unlike a tap.
    InputQueue::getInstance()->pushKeyReleased(engine::KeyCode::Back);
    stepFrame();
}

void TestStage::pressMenu()
{
    InputQueue::getInstance()->pushKeyPressed(engine::KeyCode::Menu);
    InputQueue::getInstance()->pushKeyReleased(engine::KeyCode::Menu);
    stepFrame();
}

engine::Image* TestStage::captureScreen() const
{
    Director* director = Director::getInstance();
    // With drawing switched off there are no pixels to read, so callers must expect null.
    if (!director->isDrawingEnabled()) return nullptr;
    engine::GLView* view = director->getOpenGLView();
    return view ? view->readFramePixels() : nullptr;
}

engine::Image* TestStage::captureNode(engine::Node* node, bool frameSize) const
{
    return engine::Capture::captureNode(node, frameSize);
}

bool TestStage::logContains(const std::string& text) const
{
    for (const std::string& line : m_logLines) {
        // Each line is searched on its own, so text that spans two log entries is not found.
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

} // namespace test
