/*
 * Provides the stage on which skeleton nodes are tested: a headless GL view, a renderer, an
 * entered scene and a temporary folder with a small atlas and its picture. SetUp() builds these
 * for each test and TearDown() takes them down in an order that releases nodes before the caches
 * they draw from, while the GL view is shared by the whole program. makeNode() reads a JSON text
 * against the atlas on disk, step() advances the scheduler, render() draws the scene, and
 * regionIs() reads the pixels back. Log lines are gathered in m_log for logCount().
 */
#include "tests/skeleton/SkeletonNodeStage.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "skeleton/Atlas.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
#include "skeleton/SkeletonNode.h"
#include "skeleton/SkeletonTextureGlue.h"
#include "skeleton/SlotTextureRegistry.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/render/FrameBuffer.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/GLViewHeadless.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

namespace skeleton_test {

using namespace engine;

// The page is a row of five 8 x 8 cells. "stripe" is stored turned, so its 8 x 4 picture takes up
// 4 x 8 pixels of the fourth cell. Nearest filtering keeps neighbouring cells from bleeding into
// each other, so the tests can expect flat colours.
const char* const kSquaresAtlas = R"(
squares.png
size: 40, 8
format: RGBA8888
filter: Nearest,Nearest
repeat: none
red
  rotate: false
  xy: 0, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
green
  rotate: false
  xy: 8, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
tint
  rotate: false
  xy: 16, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
stripe
  rotate: true
  xy: 24, 0
  size: 8, 4
  orig: 8, 4
  offset: 0, 0
  index: -1
half
  rotate: false
  xy: 32, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
)";

// Two 12 x 12 squares centred on bones at (12, 12) and (36, 12). Translate keys are added to a
// bone's setup position, so "rise" ends with the right bone at y 12 + 24 = 36, and its "ping"
// fires half way. "still" has two equal keys, which gives an animation one second long that moves
// nothing.
const char* const kPairJson = R"({
"skeleton": { "width": 64, "height": 64 },
"bones": [
  { "name": "root" },
  { "name": "left", "parent": "root", "x": 12, "y": 12 },
  { "name": "right", "parent": "root", "x": 36, "y": 12 }
],
"slots": [
  { "name": "red", "bone": "left", "attachment": "red" },
  { "name": "green", "bone": "right", "attachment": "green" }
],
"skins": {
  "default": {
    "red": { "red": { "width": 12, "height": 12 } },
    "green": { "green": { "width": 12, "height": 12 } }
  }
},
"events": { "ping": {} },
"animations": {
  "rise": {
    "bones": {
      "right": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 1, "x": 0, "y": 24 } ] }
    },
    "events": [ { "time": 0.5, "name": "ping" } ]
  },
  "still": {
    "bones": {
      "left": { "translate": [ { "time": 0, "x": 0, "y": 0 }, { "time": 1, "x": 0, "y": 0 } ] }
    }
  }
}
})";

// Four slots show the same "tint" cell and differ only in their blend mode, so a difference in the
// pixels comes from blending. The bones stand 16 apart and the squares are 12 wide, which leaves 4
// pixels of background between them.
const char* const kBlendsJson = R"({
"skeleton": { "width": 64, "height": 64 },
"bones": [
  { "name": "root" },
  { "name": "b0", "parent": "root", "x": 8, "y": 32 },
  { "name": "b1", "parent": "root", "x": 24, "y": 32 },
  { "name": "b2", "parent": "root", "x": 40, "y": 32 },
  { "name": "b3", "parent": "root", "x": 56, "y": 32 },
  { "name": "b4", "parent": "root", "x": 8, "y": 52 },
  { "name": "b5", "parent": "root", "x": 32, "y": 52 }
],
"slots": [
  { "name": "normal", "bone": "b0", "attachment": "tint" },
  { "name": "additive", "bone": "b1", "attachment": "tint", "blend": "additive" },
  { "name": "multiply", "bone": "b2", "attachment": "tint", "blend": "multiply" },
  { "name": "screen", "bone": "b3", "attachment": "tint", "blend": "screen" },
  { "name": "ghost", "bone": "b4", "attachment": "half" },
  { "name": "stripe", "bone": "b5", "attachment": "stripe" }
],
"skins": {
  "default": {
    "normal": { "tint": { "width": 12, "height": 12 } },
    "additive": { "tint": { "width": 12, "height": 12 } },
    "multiply": { "tint": { "width": 12, "height": 12 } },
    "screen": { "tint": { "width": 12, "height": 12 } },
    "ghost": { "half": { "width": 12, "height": 12 } },
    "stripe": { "stripe": { "width": 16, "height": 8 } }
  }
}
})";

namespace {

GLViewHeadless* sharedView()
{
    // The lambda runs once, on the first call. If the view cannot be created, the null is kept
    // too, and each test that needs it stops in SetUp().
    static GLViewHeadless* s_view = [] {
        GLViewHeadless* view = GLViewHeadless::create(kScreenSide, kScreenSide);
        if (view) view->retain(); // kept for the whole test program
        return view;
    }();
    // Repeated on each call, because another test may have made a different context current since.
    if (s_view) (void)s_view->makeCurrent();
    return s_view;
}

// The squares page: five 8 x 8 cells, straight alpha.
const std::vector<Color4B> kSquaresCells = {{255, 0, 0, 255},
                                            {0, 255, 0, 255},
                                            {200, 100, 0, 255},
                                            {255, 255, 255, 255},
                                            {255, 255, 255, 128}};

} // namespace

void SkeletonNodeStage::SetUp()
{
    Director::getInstance()->reset();
    m_view = sharedView();
    ASSERT_NE(m_view, nullptr) << "no headless GL context";
    // The cache skips GL calls it believes to be redundant. Other code may have changed the GL
    // state meanwhile, so what it remembers cannot be relied on here.
    GLStateCache::getInstance()->invalidate();
    setLogHook([this](const std::string& text) { m_log.push_back(text); });
    setLogToStandardError(false);

    ASSERT_TRUE(m_files.make("skelnode"));
    m_folder = m_files.path().string() + "/";
    // Five cells of 8 x 8 make the 40 x 8 page that the atlas text describes. The atlas names this
    // picture, so both are written to the same folder.
    ASSERT_TRUE(m_files.writeCells("squares.png", 8, 8, kSquaresCells)) << pathOf("squares.png");
    writeFile("squares.atlas", kSquaresAtlas);

    // Another test may have replaced the default resolver.
    skeleton::SkeletonTextureGlue::install();

    m_renderer = std::make_unique<Renderer>();
    RenderTarget screen;
    screen.framebuffer = m_view->getDefaultFramebuffer();
    screen.viewport = Rect(0.0f, 0.0f, kScreenSide, kScreenSide);
    screen.projection = Renderer::makeProjection(Size(kScreenSide, kScreenSide));
    m_renderer->setScreenTarget(screen);

    m_scene = Scene::create();
    ASSERT_NE(m_scene, nullptr);
    // The fixture holds its own reference until TearDown() releases it, so the scene survives an
    // emptying of the autorelease pool.
    m_scene->retain();
    // The scene is not handed to the Director, so the fixture makes the entering calls itself.
    // TearDown() matches them with onExit() and cleanup().
    m_scene->onEnter();
    m_scene->onEnterTransitionDidFinish();
}

void SkeletonNodeStage::TearDown()
{
    // SetUp() may have stopped at a failed ASSERT before the scene existed, and TearDown() still
    // runs then.
    if (m_scene) {
        m_scene->onExit();
        m_scene->cleanup();
        m_scene->release();
        m_scene = nullptr;
    }
    m_renderer.reset();
    // Objects waiting in the pool may still hold textures, so they are let go before the texture
    // registry and cache are emptied.
    AutoreleasePool::getInstance()->clear();
    skeleton::SlotTextureRegistry::getInstance()->clearSlotAttachmentTextures();
    TextureCache::getInstance()->removeAllTextures();
    Director::getInstance()->reset();
    // The hook captured this fixture, so it must be gone before the fixture is destroyed.
    setLogHook({});
    setLogToStandardError(true);
    m_files.remove();
}

// Returns the path even if writing failed; the failure is recorded against the test and the test
// goes on.
std::string SkeletonNodeStage::writeFile(const std::string& name, const std::string& text) const
{
    const std::string path = pathOf(name);
    EXPECT_FALSE(m_files.writeFile(name, text).empty()) << "cannot write " << path;
    return path;
}

// Loads the atlas and the data anew for each call, so nodes do not share them through this helper.
// The loader and reader are needed only while reading, and the node is given both the data and the
// atlas. Failures use EXPECT and a null return, because ASSERT works only in functions returning
// void; callers therefore have to check the result.
skeleton::SkeletonNode* SkeletonNodeStage::makeNode(const char* json)
{
    std::string error;
    std::shared_ptr<const skeleton::Atlas> atlas =
        skeleton::Atlas::createFromFile(pathOf("squares.atlas"), &error);
    EXPECT_TRUE(atlas) << error;
    if (!atlas) return nullptr;
    skeleton::AtlasAttachmentLoader loader(atlas);
    skeleton::SkeletonJson reader(loader);
    std::shared_ptr<const skeleton::SkeletonData> data = reader.readSkeletonData(json);
    EXPECT_TRUE(data) << reader.getError();
    if (!data) return nullptr;
    skeleton::SkeletonNode* node = skeleton::SkeletonNode::createWithData(data, atlas);
    EXPECT_NE(node, nullptr);
    return node;
}

skeleton::SkeletonNode* SkeletonNodeStage::addNode(const char* json)
{
    skeleton::SkeletonNode* node = makeNode(json);
    if (node) m_scene->addChild(node);
    return node;
}

void SkeletonNodeStage::step(float seconds, float dt)
{
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Half a step of slack absorbs rounding in the running sum. With dt 0.1 and 0.5 seconds the
    // last update starts at 0.4, as 0.45 < 0.5, and a sum slightly below 0.5 does not cause a
    // sixth. The time is thus rounded to whole steps, and dt must be greater than zero or the loop
    // does not end.
    for (float passed = 0.0f; passed + dt * 0.5f < seconds; passed += dt)
        scheduler->update(dt);
}

void SkeletonNodeStage::render(const Color4F& background)
{
    m_renderer->clearScreen(background);
    m_scene->visit(m_renderer.get(), Mat4::IDENTITY, 0);
    m_renderer->render();
}

::testing::AssertionResult SkeletonNodeStage::regionIs(const Rect& rect, const Color3B& expected,
                                                       int tolerance) const
{
    // Fractions are cut off, so probes should be given in whole pixels.
    const int x0 = static_cast<int>(rect.getMinX());
    const int y0 = static_cast<int>(rect.getMinY());
    const int w = static_cast<int>(rect.size.width);
    const int h = static_cast<int>(rect.size.height);
    // Drawing may have left another framebuffer bound, and the pixels are read from the bound one.
    m_view->bindDefaultFramebuffer();
    Image* image = FrameBuffer::readPixels(x0, y0, w, h, false);
    if (!image) return ::testing::AssertionFailure() << "no pixels read";
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red is in the top byte, then green, then blue: 0x804000ff gives (128, 64, 0). The
            // lowest byte is not compared.
            const uint32_t p = image->getPixel(x, y);
            const int got[3] = {static_cast<int>((p >> 24) & 0xff),
                                static_cast<int>((p >> 16) & 0xff),
                                static_cast<int>((p >> 8) & 0xff)};
            const int want[3] = {expected.r, expected.g, expected.b};
            for (int c = 0; c < 3; ++c) {
                // The first channel that is off by more than the tolerance ends the check. The
                // message adds x0 and y0 to give screen coordinates, not positions within the
                // rectangle.
                if (std::abs(got[c] - want[c]) > tolerance) {
                    return ::testing::AssertionFailure()
                           << "at (" << x0 + x << "," << y0 + y << ") got (" << got[0] << ","
                           << got[1] << "," << got[2] << ") wanted (" << want[0] << ","
                           << want[1] << "," << want[2] << ") within " << tolerance;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Counts the lines logged since SetUp() that contain the text. A line with several matches counts
// once, and an empty text matches every line.
size_t SkeletonNodeStage::logCount(const std::string& text) const
{
    size_t count = 0;
    for (const std::string& line : m_log) {
        if (line.find(text) != std::string::npos) ++count;
    }
    return count;
}

} // namespace skeleton_test
