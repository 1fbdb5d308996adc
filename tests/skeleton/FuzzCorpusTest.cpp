/*
 * Reads the files in two fuzz corpus folders with the normal loaders and expects them to succeed.
 * Skeleton files are also posed once, while atlas files are just loaded.
 */
#include <gtest/gtest.h>

#include "skeleton/Skeleton.h"

#include "fuzz/SkeletonFuzzAtlas.h"
#include "tests/skeleton/SkeletonTestSupport.h"

#include <filesystem>

namespace {

// Lists the direct entries of one corpus folder, in no fixed order. A missing folder throws from
// directory_iterator.
std::vector<std::filesystem::path> corpus(const char* name)
{
    std::vector<std::filesystem::path> files;
    const std::filesystem::path folder =
        std::filesystem::path(KT_SOURCE_DIR) / "fuzz/corpus" / name;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

// The fuzz targets' corpora start from valid files, so the fuzzer begins inside the format:
// each skeleton file must read with the skeleton target's own atlas.
TEST(FuzzCorpus, SkeletonFilesAreValid)
{
    const std::vector<std::filesystem::path> files = corpus("skeleton_json");
    // A minimum count keeps an emptied folder from passing, as the loop below would then check
    // nothing.
    ASSERT_GE(files.size(), 3u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        std::string text;
        ASSERT_TRUE(skeleton::readTextFile(file.string(), text));
        skeleton_test::Loaded loaded = skeleton_test::load(skeleton_fuzz::kAtlas, text);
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
