/*
 * Writes small particle files into a temporary folder, loads them as ParticleSystemQuad objects
 * and checks both how they behave and what they draw. Tests start from one set of base keys and
 * lay their own changes over it, so a case names just the keys it is about. One fixture puts
 * systems in a running scene and lets the stage advance time, then looks at counts, state and log
 * lines. The other advances a system by calling update by hand, draws it alone and measures the
 * pixels. Both seed the shared random generator during set-up, before a test creates its systems.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/PngCodec.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "engine/scene/Scene.h"
#include "tests/engine/platform/TempFolder.h"
#include "tests/engine/scene/InkProbe.h"
#include "tests/engine/scene/TestEncoding.h"
#include "tests/support/TestStage.h"

namespace {

using namespace engine;
using scene_test::Ink;

// ---- writing particle files ----------------------------------------------------------------

// Keys of a particle file; a value that is not a number is written as a string.
using Keys = std::map<std::string, std::string>;

// A still, white, 6-unit particle living 10 s, 100 at most (10 a second), emitting for ever.
Keys baseKeys()
{
    // The emission rate follows from maxParticles / particleLifespan, here 100 / 10 = 10 a second,
    // so changing either key in a test changes the rate too. Start and finish values are equal, so
    // size and colour stay constant unless a test overrides one end. There is no texture key: a
    // system made from these keys alone falls back to the default dot.
    return {
        {"emitterType", "0"},
        {"maxParticles", "100"},
        {"duration", "-1"},
        {"particleLifespan", "10"},
        {"particleLifespanVariance", "0"},
        {"angle", "90"},
        {"speed", "0"},
        {"startParticleSize", "6"},
        {"finishParticleSize", "6"},
        {"startColorRed", "1"},
        {"startColorGreen", "1"},
        {"startColorBlue", "1"},
        {"startColorAlpha", "1"},
        {"finishColorRed", "1"},
        {"finishColorGreen", "1"},
        {"finishColorBlue", "1"},
        {"finishColorAlpha", "1"},
        {"blendFuncSource", "1"},
        {"blendFuncDestination", "771"},
    };
}

// Decides how plistText writes a value. Text such as "1e40" and "nan" counts as a number, because
// strtod accepts both, and the out-of-range tests depend on that.
bool isNumber(const std::string& text)
{
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "10" ends at the terminator, while "pics/blue.png" stops at
    // its first letter. Empty text would also end at the terminator, so it is ruled out
    // separately.
    return !text.empty() && end && *end == '\0';
}

// Builds one flat dictionary, in the map's sorted key order. Keys and values go in unescaped, so
// they must not contain characters special to XML such as & or <; base64 text has none.
std::string plistText(const Keys& keys)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : keys) {
        xml += "  <key>" + key + "</key>";
        xml +=
            isNumber(value) ? "<real>" + value + "</real>\n" : "<string>" + value + "</string>\n";
    }
    return xml + "</dict>\n</plist>\n";
}

// PNG bytes of a small picture of one colour (written through a scratch file in `folder`).
std::vector<uint8_t> pngOf(const platform_test::TempFolder& folder, const Color4B& color)
{
    // 8 by 8 pixels with four bytes each, 256 bytes in all; the loop steps one pixel at a time.
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = color.r, rgba[i + 1] = color.g, rgba[i + 2] = color.b, rgba[i + 3] = color.a;
    }
    // Each call overwrites the same scratch file, which is why the bytes are read back into memory
    // before returning. It lies at the root of the folder, so no test should use this name for a
    // picture of its own.
    const std::string path = folder.at("scratch.png");
    std::string error;
    EXPECT_TRUE(PngCodec::encode(path, 8, 8, rgba.data(), true, error)) << error;
    const std::string bytes = platform_test::TempFolder::read(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Produces the compressed form of embedded picture data; the texture test embeds both this form
// and the plain PNG bytes.
std::vector<uint8_t> gzip(const std::vector<uint8_t>& data)
{
    return scene_test::deflateData(data, true);
}

using scene_test::base64;

// ---- running on a stage --------------------------------------------------------------------

class ParticleStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed seed before each test keeps values drawn with a variance the same from run to
        // run, whatever tests ran earlier.
        ParticleSystem::setRandomSeed(7);
        m_stage = std::make_unique<test::TestStage>(216, 384);
        m_scene = m_stage->runScene();
    }
    void TearDown() override { m_stage.reset(); }

    std::string write(const std::string& name, const Keys& keys)
    {
        // Returns the path of the written file, ready to be passed to create.
        return m_folder.write(name, plistText(keys));
    }
    // A system from the keys (the base ones with `changes` over them) on the stage.
    ParticleSystemQuad* start(const Keys& changes)
    {
        Keys keys = baseKeys();
        // Assignment replaces a base key or adds a new one. It cannot take a key away, so a test
        // that needs a key absent erases it from its own copy and calls write directly.
        for (const auto& [key, value] : changes)
            keys[key] = value;
        // The counter gives each call its own file, p1.plist, p2.plist and so on, so a later case
        // in the same test never loads an earlier case's file.
        ParticleSystemQuad* system =
            ParticleSystemQuad::create(write("p" + std::to_string(++m_files) + ".plist", keys));
        // A refused file gives null, which is handed back without touching the scene; callers
        // check for it before using the system.
        if (system) m_scene->addChild(system);
        return system;
    }

    platform_test::TempFolder m_folder;
    std::unique_ptr<test::TestStage> m_stage;
    // Taken from the stage in SetUp. Systems are added to it and tests compare it with getParent
    // to see whether a system is still attached.
    Scene* m_scene = nullptr;
    int m_files = 0;
};

// Each bad file must give null and also leave a log line that tells the reader which file or key
// was at fault. A count of zero is reported in the same way as a missing count.
TEST_F(ParticleStage, UnreadableFilesGiveNoSystem)
{
    struct Case {
        const char* name;
        std::string path;
        const char* logged;
    };
    Keys noCount = baseKeys();
    noCount.erase("maxParticles");
    Keys zeroCount = baseKeys();
    zeroCount["maxParticles"] = "0";
    const Case cases[] = {
        {"missing file", m_folder.at("none.plist"), "missing particle file"},
        {"not xml", m_folder.write("text.plist", "emitterType = 0"), "text.plist"},
        {"array at the root",
         m_folder.write("array.plist", "<plist><array><real>1</real></array></plist>"),
         "array.plist"},
        {"no maxParticles", write("nocount.plist", noCount), "no maxParticles"},
        {"zero maxParticles", write("zero.plist", zeroCount), "no maxParticles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing per case matters because the last two cases expect the same text; without it
        // the first one's line would satisfy the second.
        m_stage->clearLog();
        EXPECT_EQ(ParticleSystemQuad::create(c.path), nullptr);
        EXPECT_TRUE(m_stage->logContains(c.logged));
    }
}

// Expected counts are rate times emitting time, give or take one particle. For example 100 / 10
// gives 10 a second, so 2.5 s gives 25 and the range is 24 to 26; a duration of 0.5 s stops at
// about 5 however long the stage runs on. With 5 / 0.5 the rate is again 10 a second, but
// particles die after half a second and no more than 5 may live at once.
TEST_F(ParticleStage, EmitsMaxParticlesOverLifeEverySecondUntilItsDuration)
{
    struct Case {
        const char* name;
        const char* maxParticles;
        const char* life;
        const char* duration;
        float seconds;
        size_t atLeast, atMost;
        bool active;
    };
    const Case cases[] = {
        {"10 a second after 1 s", "100", "10", "-1", 1.0f, 9, 11, true},
        {"10 a second after 2.5 s", "100", "10", "-1", 2.5f, 24, 26, true},
        {"never more alive than the maximum", "5", "0.5", "-1", 3.0f, 4, 5, true},
        {"stops after its duration", "100", "10", "0.5", 2.0f, 4, 6, false},
        {"a zero duration emits one frame's worth", "600", "10", "0", 1.0f, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystemQuad* system = start({{"maxParticles", c.maxParticles},
                                            {"particleLifespan", c.life},
                                            {"duration", c.duration}});
        ASSERT_NE(system, nullptr);
        EXPECT_FLOAT_EQ(system->getEmissionRate(),
                        std::strtof(c.maxParticles, nullptr) / std::strtof(c.life, nullptr));
        m_stage->stepSeconds(c.seconds);
        EXPECT_GE(system->getParticleCount(), c.atLeast);
        EXPECT_LE(system->getParticleCount(), c.atMost);
        EXPECT_EQ(system->isActive(), c.active);
        // The stage is shared by all cases, so the system is taken off before the next one starts.
        system->removeFromParent();
    }
}

// Whole-number keys beyond an int (or no number) would be undefined to cut to an int: each
// gives its default with one line naming it.
TEST_F(ParticleStage, WholeNumberKeysBeyondAnIntGiveTheirDefaultsWithOneLogLine)
{
    // The values cover different failures: 1e40 is too large even for a float, 1e12 fits a float
    // but not an int, and nan compares false with any bound. The remaining fields are the settings
    // expected after loading, so a bad key is also shown to leave its neighbours alone. In the
    // blendFuncSource case the destination is set to 1 to show that it is still taken from the
    // file.
    struct Case {
        const char* name;
        Keys changes;
        const char* logged;
        int total;
        ParticleEmitterMode mode;
        ParticlePositionType position;
        GLenum destination;
    };
    const auto gravity = ParticleEmitterMode::Gravity;
    const auto free = ParticlePositionType::Free;
    const Case cases[] = {
        {"maxParticles 1e40", {{"maxParticles", "1e40"}}, "too many particles", 16000, gravity,
         free, 771},
        {"emitterType 1e12", {{"emitterType", "1e12"}}, "emitterType out of range", 100, gravity,
         free, 771},
        {"emitterType -1e12", {{"emitterType", "-1e12"}}, "emitterType out of range", 100,
         gravity, free, 771},
        {"emitterType nan", {{"emitterType", "nan"}}, "emitterType out of range", 100, gravity,
         free, 771},
        {"positionType 1e12", {{"positionType", "1e12"}}, "positionType out of range", 100,
         gravity, free, 771},
        {"blendFuncDestination 1e12", {{"blendFuncDestination", "1e12"}},
         "blendFuncDestination out of range", 100, gravity, free, 771},
        {"blendFuncSource -1e12", {{"blendFuncSource", "-1e12"}, {"blendFuncDestination", "1"}},
         "blendFuncSource out of range", 100, gravity, free, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_stage->clearLog();
        ParticleSystemQuad* system = start(c.changes);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTotalParticles(), c.total);
        EXPECT_EQ(system->getEmitterMode(), c.mode);
        EXPECT_EQ(system->getPositionType(), c.position);
        EXPECT_EQ(system->getBlendFunc().dst, c.destination);
        // Lines are counted rather than merely searched for, so a warning given twice for one key
        // fails as well.
        size_t lines = 0;
        for (const std::string& line : m_stage->logLines())
            lines += line.find(c.logged) != std::string::npos ? 1 : 0;
        EXPECT_EQ(lines, 1u);
        // The default put in place of a bad blend value must itself be a known factor, or a second
        // complaint would follow.
        EXPECT_FALSE(m_stage->logContains("unknown blend factor"));
        system->removeFromParent();
    }

    // A huge negative count is treated like a missing one: it gives no system, unlike the huge
    // positive count above, which is cut to 16000.
    m_stage->clearLog();
    EXPECT_EQ(start({{"maxParticles", "-1e40"}}), nullptr);
    EXPECT_TRUE(m_stage->logContains("no maxParticles"));
}

// The rate is 20 / 1 = 20 a second, so half a second gives about 10 particles; 9 allows for one
// frame of rounding. Stopping ends emission but leaves living particles to age out, while a reset
// drops them at once and starts emitting again.
TEST_F(ParticleStage, StoppedSystemLetsItsParticlesDieAndResetStartsAgain)
{
    ParticleSystemQuad* system = start({{"particleLifespan", "1"}, {"maxParticles", "20"}});
    ASSERT_NE(system, nullptr);
    m_stage->stepSeconds(0.5f);
    const size_t alive = system->getParticleCount();
    EXPECT_GE(alive, 9u);

    system->stopSystem();
    EXPECT_FALSE(system->isActive());
    m_stage->stepSeconds(0.5f);
    EXPECT_LE(system->getParticleCount(), alive) << "a stopped system still emits";
    // This brings the time since the stop to 1.1 s, longer than the 1 s life, so even a particle
    // born just before the stop is dead.
    m_stage->stepSeconds(0.6f);
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_EQ(system->getParent(), m_scene) << "removed without being asked to";

    system->resetSystem();
    EXPECT_TRUE(system->isActive());
    m_stage->stepSeconds(0.5f);
    EXPECT_GE(system->getParticleCount(), 9u);
    system->resetSystem();
    EXPECT_EQ(system->getParticleCount(), 0u) << "reset keeps the living particles";
}

TEST_F(ParticleStage, DurationSetterOverridesTheFile)
{
    ParticleSystemQuad* system = start({});
    ASSERT_NE(system, nullptr);
    // The file says -1, which emits for ever. With the setter the system stops after 0.5 s at 10 a
    // second, about 5 particles, and 6 leaves room for one more.
    system->setDuration(0.5f);
    m_stage->stepSeconds(1.0f);
    EXPECT_FALSE(system->isActive());
    EXPECT_LE(system->getParticleCount(), 6u);
}

// Removal needs three things together: it was asked for, emission has ended and the last particle
// has died. Particles are born until 0.2 s and live 0.3 s, so the last dies near 0.5 s. The checks
// at 0.4 s and 0.8 s fall on either side of that moment.
TEST_F(ParticleStage, AutoRemoveTakesTheSystemAwayAfterItsLastParticle)
{
    struct Case {
        const char* name;
        bool autoRemove;
        bool looping;
        bool removed;
    };
    const Case cases[] = {
        {"finished and asked to", true, false, true},
        {"finished, not asked", false, false, false},
        {"looping never finishes", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystemQuad* system = start({{"particleLifespan", "0.3"},
                                            {"maxParticles", "30"},
                                            {"duration", c.looping ? "-1" : "0.2"}});
        ASSERT_NE(system, nullptr);
        system->retain(); // to look at it after its removal
        system->setAutoRemoveOnFinish(c.autoRemove);
        m_stage->stepSeconds(0.4f);
        EXPECT_EQ(system->getParent(), m_scene) << "removed while particles live";
        m_stage->stepSeconds(0.4f);
        EXPECT_EQ(system->getParent() == nullptr, c.removed);
        EXPECT_EQ(system->isRunning(), !c.removed);
        // Cases that were not removed automatically are detached here so that they do not run on
        // into the next case. The release then gives back the reference taken by retain above.
        if (system->getParent()) system->removeFromParent();
        system->release();
    }
}

TEST_F(ParticleStage, SameSeedSameParticles)
{
    // Reseeding inside the run makes both runs draw the same random sequence, and removing the
    // system at the end keeps the first from drawing numbers during the second.
    auto run = [this] {
        ParticleSystem::setRandomSeed(42);
        ParticleSystemQuad* system = start({{"speed", "50"},
                                            {"speedVariance", "40"},
                                            {"angleVariance", "180"},
                                            {"particleLifespanVariance", "5"}});
        m_stage->stepSeconds(2.0f);
        // ASSERT macros return without a value and so cannot be used in a lambda that returns one.
        // A failed start counts as 0 instead, which the check on the first run then catches.
        const size_t count = system ? system->getParticleCount() : 0;
        if (system) system->removeFromParent();
        return count;
    };
    const size_t first = run();
    EXPECT_GT(first, 0u);
    EXPECT_EQ(run(), first);
}

// ---- drawing -------------------------------------------------------------------------------

class ParticleDrawing : public scene_test::InkFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so its drawing environment exists
        // for as long as this class needs it.
        InkFixture::SetUp();
        ParticleSystem::setRandomSeed(7);
    }
    void TearDown() override
    {
        // The texture cache is a shared instance that outlives the fixture, so entries made for
        // these temporary files are removed by key after each test.
        for (const std::string& key : m_textureKeys)
            TextureCache::getInstance()->removeTextureForKey(key);
        InkFixture::TearDown();
    }
    // Unlike the other fixture's start, this leaves the system out of any scene. The test has to
    // call update itself and pass the node to drawAlone.
    ParticleSystemQuad* load(const std::string& name, const Keys& changes)
    {
        Keys keys = baseKeys();
        for (const auto& [key, value] : changes)
            keys[key] = value;
        const std::string path = m_folder.write(name, plistText(keys));
        // The key is the particle file's path, a # and the texture name, for instance a path
        // ending in fade.plist#white2.png. Without a texture name it ends at the #.
        m_textureKeys.push_back(path + "#" +
                                (keys.count("textureFileName") ? keys["textureFileName"] : ""));
        return ParticleSystemQuad::create(path);
    }

    platform_test::TempFolder m_folder;
    std::vector<std::string> m_textureKeys;
};

TEST_F(ParticleDrawing, PositionTypeDecidesWhetherParticlesFollowTheEmitter)
{
    // One still particle is born at the emitter (holder at x 16); then the holder or the
    // emitter moves 32 units to the right.
    struct Case {
        const char* name;
        const char* positionType;
        bool moveHolder; // otherwise the emitter itself moves inside the holder
        float expectedX;
    };
    const Case cases[] = {
        {"free, holder moves: left behind", "0", true, 16.0f},
        {"relative, holder moves: follows", "1", true, 48.0f},
        {"grouped, holder moves: follows", "2", true, 48.0f},
        {"free, emitter moves: left behind", "0", false, 16.0f},
        {"relative, emitter moves: left behind", "1", false, 16.0f},
        {"grouped, emitter moves: follows", "2", false, 48.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two cases share each position type and therefore the same file name, which works because
        // they write the same contents. No picture named solid.png is in the folder, so the
        // embedded white one is used.
        ParticleSystemQuad* system =
            load(std::string("position") + c.positionType + ".plist",
                 {{"positionType", c.positionType},
                  {"maxParticles", "10"},
                  {"particleLifespan", "10"},
                  {"textureFileName", "solid.png"},
                  {"textureImageData", base64(pngOf(m_folder, Color4B::WHITE))}});
        ASSERT_NE(system, nullptr);
        Node* holder = Node::create();
        holder->setPosition(Vec2(16.0f, 32.0f));
        holder->addChild(system);
        system->setPosition(Vec2::ZERO);

        // The rate is 10 / 10 = 1 a second, so 1.05 s yields exactly one particle. Stopping the
        // system afterwards keeps a second one out of the measured ink.
        system->update(1.05f); // one particle is due after 1 s
        ASSERT_EQ(system->getParticleCount(), 1u);
        system->stopSystem();
        drawAlone(holder);
        EXPECT_NEAR(readInk().centroidX(), 16.0f, 0.5f) << "not born at the emitter";

        // Both moves would put a following particle at x 48: the holder goes from 16 to 48, or the
        // emitter goes 32 to the right inside a holder at 16. Relative is the type that tells them
        // apart, following the holder but not the emitter.
        if (c.moveHolder) {
            holder->setPosition(Vec2(48.0f, 32.0f));
        } else {
            system->setPosition(Vec2(32.0f, 0.0f));
        }
        // A short step after the move lets the system take the new position into account before it
        // is drawn; it is too short to matter to a 10 s life.
        system->update(0.01f);
        drawAlone(holder);
        const Ink ink = readInk();
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(ink.centroidX(), c.expectedX, 0.5f);
        EXPECT_NEAR(ink.width(), 6, 1) << "a particle is a square of its size";
    }
}

// Expected points come from half a second of motion. A speed of 20 covers 10 units, and gravity of
// 40 moves a particle 0.5 * 40 * 0.25 = 5. Stepping by frames instead of exactly shifts that by
// under 0.2, inside the tolerance of 1. In radius mode 180 degrees a second turns 90, and a radius
// going from 14 to 4 over 2 s has reached 11.5, so x is 20.5 against the expected 21.
TEST_F(ParticleDrawing, ParticlesMoveByTheirEmitterMode)
{
    // One particle born at (32, 32), then followed for half a second in frames of 1/60 s.
    struct Case {
        const char* name;
        Keys keys;
        Vec2 expected;
    };
    const Case cases[] = {
        {"gravity mode: speed along the angle", {{"angle", "90"}, {"speed", "20"}}, Vec2(32, 42)},
        {"gravity mode: angle 0 is to the right", {{"angle", "0"}, {"speed", "20"}}, Vec2(42, 32)},
        {"gravity mode: gravity pulls", {{"speed", "0"}, {"gravityy", "-40"}}, Vec2(32, 27)},
        {"gravity mode: gravity and speed add",
         {{"angle", "0"}, {"speed", "20"}, {"gravityy", "40"}},
         Vec2(42, 37)},
        {"radius mode: on the circle opposite the angle",
         {{"emitterType", "1"}, {"angle", "0"}, {"maxRadius", "10"}, {"minRadius", "10"}},
         Vec2(22, 32)},
        {"radius mode: turning a quarter in half a second",
         {{"emitterType", "1"},
          {"angle", "0"},
          {"maxRadius", "10"},
          {"minRadius", "10"},
          {"rotatePerSecond", "180"}},
         Vec2(32, 22)},
        {"radius mode: shrinking towards the end radius",
         {{"emitterType", "1"}, {"angle", "0"}, {"maxRadius", "14"}, {"minRadius", "4"}},
         Vec2(21, 32)},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keys keys = c.keys;
        keys["maxParticles"] = "2"; // one a second for its 2 s of life
        keys["particleLifespan"] = "2";
        keys["textureFileName"] = "solid.png";
        keys["textureImageData"] = base64(pngOf(m_folder, Color4B::WHITE));
        ParticleSystemQuad* system = load("motion" + std::to_string(++index) + ".plist", keys);
        ASSERT_NE(system, nullptr);
        system->setPosition(Vec2(32.0f, 32.0f));
        // Just past the one-second interval, so the particle is born but has hardly moved when the
        // counted frames begin. The next is not due until 2 s, and the loop ends at about 1.5 s,
        // so one particle makes all the ink.
        system->update(1.0f + 1e-4f);
        ASSERT_EQ(system->getParticleCount(), 1u);
        for (int frame = 0; frame < 30; ++frame)
            system->update(1.0f / 60.0f);
        drawAlone(system);
        const Ink ink = readInk();
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR(ink.centroidX(), c.expected.x, 1.0f);
        EXPECT_NEAR(ink.centroidY(), c.expected.y, 1.0f);
    }
}

// Checks the order in which a texture is looked for: a file relative to the particle file's own
// folder, then embedded data, then the default dot. Where both file and data are given they differ
// in colour, so the drawn colour shows which was used.
TEST_F(ParticleDrawing, TextureComesFromTheFileBesideItOrFromEmbeddedData)
{
    const std::vector<uint8_t> bluePng = pngOf(m_folder, Color4B(0, 0, 255, 255));
    const std::vector<uint8_t> greenPng = pngOf(m_folder, Color4B(0, 255, 0, 255));
    const std::string blueFile(bluePng.begin(), bluePng.end());
    // The particle files are written into effects as well, so pics/blue.png is found only if names
    // are resolved from that folder.
    m_folder.write("effects/pics/blue.png", blueFile);
    m_folder.write("effects/green.png", std::string(greenPng.begin(), greenPng.end()));

    struct Case {
        const char* name;
        Keys keys;
        Color4B expected; // at the particle's centre
        bool logsMissing;
    };
    const Case cases[] = {
        {"file beside the particle file",
         {{"textureFileName", "pics/blue.png"}},
         Color4B(0, 0, 255, 255),
         false},
        {"file wins over embedded data",
         {{"textureFileName", "green.png"}, {"textureImageData", base64(gzip(bluePng))}},
         Color4B(0, 255, 0, 255),
         false},
        {"embedded gzip data when the file is absent",
         {{"textureFileName", "gone.png"}, {"textureImageData", base64(gzip(greenPng))}},
         Color4B(0, 255, 0, 255),
         false},
        {"embedded uncompressed data",
         {{"textureFileName", "raw.png"}, {"textureImageData", base64(bluePng)}},
         Color4B(0, 0, 255, 255),
         false},
        {"broken embedded data: the default dot",
         {{"textureFileName", "bad.png"}, {"textureImageData", "not*base64"}},
         Color4B(255, 255, 255, 255),
         true},
        {"no texture at all: the default dot", {}, Color4B(255, 255, 255, 255), true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case and before the load, so it holds just the messages of that
        // load.
        rendertest::LogCapture log;
        Keys keys = c.keys;
        // A larger particle than the base one, so the small region checked around its centre lies
        // well inside it.
        keys["startParticleSize"] = keys["finishParticleSize"] = "12";
        ParticleSystemQuad* system = load("effects/t" + std::to_string(++index) + ".plist", keys);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(log.countContaining("no texture") > 0, c.logsMissing);
        system->setPosition(Vec2(32.0f, 32.0f));
        system->update(1.05f);
        drawAlone(system);
        EXPECT_TRUE(regionIs(Rect(31, 31, 2, 2), c.expected, 40));
    }
}

// Each test of a changing value looks at the same particle twice, once just after birth and once
// just before death. Keys not listed keep their base value: red starts at 1 and blue finishes at
// 1.
TEST_F(ParticleDrawing, ColourSizeAndSpinChangeOverLife)
{
    // Born red and 4 units, dying blue and 20 units over 2 s; spun by 45 degrees.
    ParticleSystemQuad* system =
        load("grow.plist", {{"maxParticles", "2"},
                            {"particleLifespan", "2"},
                            {"startParticleSize", "4"},
                            {"finishParticleSize", "20"},
                            {"startColorGreen", "0"},
                            {"startColorBlue", "0"},
                            {"finishColorRed", "0"},
                            {"finishColorGreen", "0"},
                            {"rotationStart", "45"},
                            {"rotationEnd", "45"},
                            {"textureFileName", "white.png"},
                            {"textureImageData", base64(pngOf(m_folder, Color4B::WHITE))}});
    ASSERT_NE(system, nullptr);
    system->setPosition(Vec2(32.0f, 32.0f));
    system->update(1.01f);
    // At 2 / 2 = 1 a second another particle would be due at 2 s and would be drawn over the old
    // one, so emission ends here.
    system->stopSystem();
    drawAlone(system);
    const Ink young = readInk();
    EXPECT_TRUE(regionIs(Rect(31, 31, 2, 2), Color4B(255, 0, 0, 255), 40));

    // The particle is now about 1.96 s old, 98% of its life, and must stay under 2 s or nothing
    // would be drawn. Its size is about 4 + 16 * 0.98 = 19.7, and its diagonal about 27.8. The
    // young square of 4 has a diagonal near 5.7, hence the limit of 9.
    system->update(1.95f); // near the end of its life
    drawAlone(system);
    const Ink old = readInk();
    EXPECT_TRUE(regionIs(Rect(31, 31, 2, 2), Color4B(0, 0, 255, 255), 40));
    // A square of about 20 turned by 45 degrees spans about 28 units.
    EXPECT_NEAR(old.width(), 28, 2);
    EXPECT_LT(young.width(), 9);
}

TEST_F(ParticleDrawing, NodeOpacityFadesTheParticles)
{
    ParticleSystemQuad* system =
        load("fade.plist", {{"maxParticles", "10"},
                            {"textureFileName", "white2.png"},
                            {"textureImageData", base64(pngOf(m_folder, Color4B::WHITE))}});
    ASSERT_NE(system, nullptr);
    system->setPosition(Vec2(32.0f, 32.0f));
    system->update(1.05f);
    // Set after the last update, so the fade has to reach the drawing without another step. White
    // at 128 of 255 over black gives 128 in each colour channel.
    system->setOpacity(128);
    drawAlone(system);
    EXPECT_TRUE(regionIs(Rect(31, 31, 2, 2), Color4B(128, 128, 128, 255), 3));
}

} // namespace
