// Model descriptions turned into glTF files by the content pipeline.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/generator/ContentGenerator.h"
#include "content/generator/ModelBuilder.h"
#include "engine/3d/ModelData.h"
#include "engine/3d/ModelReader.h"

namespace fs = std::filesystem;

namespace {

// Two joints, a box on each (the colour beside a comment), a turn of the arm.
constexpr const char* kArm = R"(# an arm
joint shoulder - 0 0 0
joint elbow shoulder 10 0 0   # the forearm's joint
box shoulder 5 0 0 10 2 2 #ff0000
box elbow 5 0 0 10 2 2 #00ff00 # green
animation bend 1.5
key elbow 0 rotate 0 0 1 0
key elbow 1.5 rotate 0 0 1 90
)";

// Parses the text straight from memory with "gltf" as the format hint. There is no folder to look
// in for side files, so this works only because the model carries its own buffer.
std::shared_ptr<const engine::ModelData> readBack(const std::string& gltf)
{
    return engine::ModelReader::readFromMemory(reinterpret_cast<const unsigned char*>(gltf.data()),
                                               gltf.size(), "gltf");
}

TEST(ModelBuilder, ADescriptionBecomesASkinnedAnimatedModel)
{
    std::vector<std::string> errors;
    // The description's name is passed apart from its text, as build reads no file here; it serves
    // as the place named in the errors.
    const std::string gltf = ModelBuilder::build(kArm, "arm.model.txt", errors);
    // errors.front() is evaluated only when the assertion fails, so an empty list is never asked
    // for its first entry.
    ASSERT_TRUE(errors.empty()) << errors.front();
    // The geometry has to sit in the text as a base64 data URI, or readBack would have no buffer
    // to read.
    EXPECT_NE(gltf.find("data:application/octet-stream;base64,"), std::string::npos);
    const std::shared_ptr<const engine::ModelData> model = readBack(gltf);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->meshes.size(), 1u);
    const engine::ModelMesh& mesh = model->meshes.front();
    EXPECT_EQ(mesh.vertices.size(), 48u); // two boxes of six faces of four corners
    // Each face is two triangles of three indices: 2 boxes x 6 faces x 6 indices = 72.
    EXPECT_EQ(mesh.indices.size(), 72u);
    EXPECT_EQ(mesh.bones.size(), 2u);
    // The colours survive, and each corner hangs on its box's joint alone.
    int red = 0;
    int green = 0;
    for (const engine::ModelVertex& v : mesh.vertices) {
        if (v.color == engine::Color4B(255, 0, 0, 255)) ++red;
        if (v.color == engine::Color4B(0, 255, 0, 255)) ++green;
        // The weights are floats, so their sum is compared with a small tolerance instead of
        // exactly.
        EXPECT_NEAR(v.weights[0] + v.weights[1] + v.weights[2] + v.weights[3], 1.0f, 1e-5f);
    }
    // One box gives 6 x 4 = 24 corners. The green count also shows that "#00ff00 # green" is read
    // as a colour followed by a comment, although both start with the same sign.
    EXPECT_EQ(red, 24);
    EXPECT_EQ(green, 24);
    const engine::ModelAnimation* bend = model->findAnimation("bend");
    ASSERT_NE(bend, nullptr);
    EXPECT_NEAR(bend->duration, 1.5f, 1e-4f);
    // Channels are keyed by the joint's name. The count is asserted first because at() throws for
    // a missing key.
    ASSERT_EQ(bend->channels.count("elbow"), 1u);
    EXPECT_EQ(bend->channels.at("elbow").rotations.size(), 2u);
}

TEST(ModelBuilder, BadLinesAreReportedWithTheirPlace)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"joint a - 0 0 0\nbox b 0 0 0 1 1 1 #ffffff\n", "m.model.txt:2: unknown joint b"},
        {"joint a - 0 0 0\njoint b - 0 0 0\n", "m.model.txt:2: a second root joint"},
        {"joint a - 0 0 0\nbox a 0 0 0 1 1 1 red\n", "bad colour red"},
        {"joint a - 0 0 0\nbox a 0 0 0 1 0 1 #ffffff\n", "empty box"},
        {"joint a - 0 0 0\nbox a 0 0 0 1 1 1 #ffffff\nkey a 0 rotate 0 0 1 0\n",
         "key before any animation"},
        {"joint a - 0 0 0\nbox a 0 0 0 1 1 1 #ffffff\nanimation x 1\nkey a 0.5 rotate 0 0 1 0\n"
         "key a 0.2 rotate 0 0 1 0\n",
         "m.model.txt:5: keys out of order"},
        {"joint a - 0 0 0\nbox a 0 0 0 1 1 1 #ffffff\nanimation x 1\nkey a 2 rotate 0 0 1 0\n",
         "key outside the animation"},
        {"joint a - 0 0 0\n", "no boxes"},
        {"sphere a 1\n", "unknown statement sphere"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        // A faulty description must give an empty string, not a partial model, besides its errors.
        EXPECT_EQ(ModelBuilder::build(c.text, "m.model.txt", errors), "") << c.expected;
        // The expected text may stand in any of the errors, not just the first, since one fault
        // may bring on others.
        bool found = false;
        for (const std::string& error : errors)
            found = found || error.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.expected << (errors.empty() ? "" : " got: " + errors.front());
    }
}

// The generator writes the model beside where its description was, and not the description.
TEST(ModelBuilder, TheGeneratorWritesTheGltfInsteadOfTheDescription)
{
    // The process id keeps test programs running at the same time out of each other's folders.
    const fs::path folder =
        fs::temp_directory_path() / ("kt-model-builder-" + std::to_string(::getpid()));
    std::error_code ec;
    // Clears what an earlier process with the same id may have left. The error code overload is
    // used so that a failure here does not throw.
    fs::remove_all(folder, ec);
    fs::create_directories(folder / "source/3d", ec);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the generator reads it.
    std::ofstream(folder / "source/3d/arm.model.txt", std::ios::binary) << kArm;
    ContentGenerator::Options options;
    options.sourceRoot = (folder / "source").string();
    options.outputRoot = (folder / "out").string();
    ContentGenerator::Summary summary;
    std::vector<std::string> errors;
    EXPECT_TRUE(ContentGenerator::run(options, summary, errors))
        << (errors.empty() ? "" : errors.front());
    // The path below the source root is kept below the output root, with only the ending changed:
    // 3d/arm.model.txt becomes 3d/arm.gltf.
    EXPECT_TRUE(fs::is_regular_file(folder / "out/3d/arm.gltf"));
    EXPECT_FALSE(fs::exists(folder / "out/3d/arm.model.txt"));
    // A broken description fails the run.
    std::ofstream(folder / "source/3d/arm.model.txt", std::ios::binary) << "joint\n";
    // The list is emptied so it holds only the second run's errors. That run meets an output
    // folder already filled by the first, and must still fail on the changed description.
    errors.clear();
    EXPECT_FALSE(ContentGenerator::run(options, summary, errors));
    fs::remove_all(folder, ec);
}

} // namespace
