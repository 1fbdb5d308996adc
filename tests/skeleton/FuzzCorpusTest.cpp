#include <gtest/gtest.h>

#include "skeleton/Skeleton.h"

#include "tests/skeleton/SkeletonTestSupport.h"

#include <filesystem>

namespace {

// The fuzz targets' corpora start from valid files: each must read (with the regions the
// skeleton target's atlas holds) so the fuzzer begins inside the format.
constexpr const char* kFuzzAtlas = R"(
page.png
size: 64, 64
format: RGBA8888
filter: Linear,Linear
repeat: none
dot
  rotate: false
  xy: 0, 0
  size: 8, 8
  orig: 8, 8
  offset: 0, 0
  index: -1
turned
  rotate: true
  xy: 8, 0
  size: 16, 8
  orig: 16, 8
  offset: 0, 0
  index: -1
)";

std::vector<std::filesystem::path> corpus(const char* name)
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder =
        std::filesystem::path(KT_SOURCE_DIR) / "fuzz/corpus" / name;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

TEST(FuzzCorpus, SkeletonFilesAreValid)
{
    const std::vector<std::filesystem::path> files = corpus("skeleton_json");
    ASSERT_GE(files.size(), 3u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::string text;
        ASSERT_TRUE(skeleton::readTextFile(file.string(), text));
        // The fuzz target's atlas holds these regions and the arm's.
        skeleton_test::Loaded loaded =
            skeleton_test::load(kFuzzAtlas + skeleton_test::readData("arm.atlas"), text);
        ASSERT_TRUE(loaded.data) << loaded.error;
        skeleton::Skeleton pose(*loaded.data);
        pose.updateWorldTransform();
    }
}

TEST(FuzzCorpus, AtlasFilesAreValid)
{
    const std::vector<std::filesystem::path> files = corpus("atlas");
    ASSERT_GE(files.size(), 2u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::string error;
        EXPECT_TRUE(skeleton::Atlas::createFromFile(file.string(), &error)) << error;
    }
}

} // namespace
