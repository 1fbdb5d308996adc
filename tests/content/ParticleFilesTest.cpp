// The particle files of the content root load with their own textures and the durations the
// pages rely on: finite where an effect removes itself, endless where code stops it.

#include <gtest/gtest.h>

#include <string>

#include "engine/scene/ParticleSystem.h"
#include "engine/scene/ParticleSystemQuad.h"
#include "tests/support/TestStage.h"

namespace {

// Creates a particle system from each listed file and compares its duration with the class given
// in the table: Finite means above 0 and at most 1 second, Endless means exactly the engine's
// infinity constant. One stage serves the whole loop, and its log is searched once after the last
// file, so that a texture fallback in an earlier file is still found.
enum class Length { Finite, Endless };

struct ParticleCase {
    const char* file;
    Length length;
};

// The length in a row is an expectation, not a setting: nothing here changes the loaded system.
// Switching a file between finite and endless therefore needs its row changed together with the
// code that removes or stops the effect.
const ParticleCase kParticleFiles[] = {
    {"particles/bubble001.plist", Length::Endless},
    {"particles/bubble002.plist", Length::Endless},
    {"particles/bubble003.plist", Length::Endless},
    {"particles/story_cloud_01.plist", Length::Endless},
    {"particles/spa_shower.plist", Length::Endless},
    {"particles/spa_star_001.plist", Length::Endless},
    {"particles/spa_star_002.plist", Length::Endless},
    {"particles/spa_water_001.plist", Length::Endless},
    {"particles/spa_water_002.plist", Length::Endless},
    {"particles/eyebrow.plist", Length::Finite}, // removed when it ends
    {"particles/show_star2.plist", Length::Endless},
    {"particles/makeup_star_01.plist", Length::Endless},
    {"particles/makeup_11.plist", Length::Endless},
    {"particles/magic.plist", Length::Endless},         // embedded texture
    {"particles/dressup_star_01.plist", Length::Endless},
    {"particles/dressup_star_02.plist", Length::Finite}, // its own duration is kept
    {"particles/mgR001.plist", Length::Endless},
    {"particles/mgR002.plist", Length::Endless},
    {"particles/mgR003.plist", Length::Endless},
    {"particles/mgR004.plist", Length::Endless},
    {"particles/mgR005.plist", Length::Endless},
    {"particles/mgR006.plist", Length::Endless},
    {"particles/dressup_m004.plist", Length::Endless},
    {"particles/dress_star05.plist", Length::Endless},
    {"particles/mgStar.plist", Length::Endless}, // embedded texture
    {"particles/fire.plist", Length::Endless},
    {"particles/mermaid001.plist", Length::Endless},
};

} // namespace

TEST(ParticleFiles, LoadWithTheirTexturesAndDurations)
{
    test::TestStage stage(96, 170);
    for (const ParticleCase& c : kParticleFiles) {
        engine::ParticleSystemQuad* particles = engine::ParticleSystemQuad::create(c.file);
        ASSERT_NE(particles, nullptr) << c.file;
        EXPECT_NE(particles->getTexture(), nullptr) << c.file;
        const float duration = particles->getDuration();
        if (c.length == Length::Finite) {
            // Both bounds matter: 0.5 passes, while 0 or 1.5 fails.
            EXPECT_GT(duration, 0.0f) << c.file;
            EXPECT_LE(duration, 1.0f) << c.file;
        } else {
            // Compared exactly, since the constant marks "no end" and is not a measured time that
            // could be rounded.
            EXPECT_EQ(duration, engine::ParticleSystem::kDurationInfinity) << c.file;
        }
    }
    // The null check in the loop cannot tell a file's own texture from the default dot, because
    // both are textures; only the log shows the difference. The message names no file, so look in
    // the log for it.
    EXPECT_FALSE(stage.logContains("no texture for")) << "a file fell back to the default dot";
}
