/*
 * Turns a skeleton file and an atlas file into one reference-counted pair. Both factories end in
 * the private constructor: createUnshared goes through parseFiles first, while create takes
 * objects that are already parsed. The atlas has to be read before the skeleton, because the
 * skeleton reader gets its attachments through a loader built on that atlas.
 */
#include "framework/effects/KTSkeletonData.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "skeleton/Atlas.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"

namespace {
constexpr const char* kOperation = "KTSkeletonData";
}

KTSkeletonData::KTSkeletonData(std::shared_ptr<const skeleton::SkeletonData> data,
                               std::shared_ptr<const skeleton::Atlas> atlas)
    : m_data(std::move(data)), m_atlas(std::move(atlas))
{
}

bool KTSkeletonData::parseFiles(const std::string& jsonFile, const std::string& atlasFile,
                                std::shared_ptr<const skeleton::SkeletonData>& data,
                                std::shared_ptr<const skeleton::Atlas>& atlas)
{
    // Cleared first, so that a failure return leaves both outputs null even when the caller passes
    // in pointers that were already set.
    data.reset();
    atlas.reset();
    const std::string names = jsonFile + ", " + atlasFile;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string fullAtlas = files->fullPathForFilename(atlasFile);
    std::string error;
    std::shared_ptr<const skeleton::Atlas> readAtlas =
        fullAtlas.empty() ? nullptr : skeleton::Atlas::createFromFile(fullAtlas, &error);
    if (!readAtlas) {
        engine::logDebug(kOperation, "create spine atlas failed: " + names);
        return false;
    }
    const std::string fullJson = files->fullPathForFilename(jsonFile);
    skeleton::AtlasAttachmentLoader loader(readAtlas);
    skeleton::SkeletonJson reader(loader);
    std::shared_ptr<const skeleton::SkeletonData> readData;
    if (!fullJson.empty()) readData = reader.readSkeletonDataFile(fullJson);
    // An error text alone does not fail the call: the result depends on readData below.
    if (!reader.getError().empty()) {
        engine::logDebug(kOperation,
                         "create spine read skeleton data file error: " + reader.getError() +
                             ", " + names);
    }
    if (!readData) {
        engine::logDebug(kOperation, "create spine data failed: " + names);
        return false;
    }
    // Handed out together once both files are read, so a caller never gets an atlas without its
    // skeleton data.
    data = std::move(readData);
    atlas = std::move(readAtlas);
    return true;
}

KTSkeletonData* KTSkeletonData::createUnshared(const std::string& jsonFile,
                                               const std::string& atlasFile)
{
    std::shared_ptr<const skeleton::SkeletonData> data;
    std::shared_ptr<const skeleton::Atlas> atlas;
    if (!parseFiles(jsonFile, atlasFile, data, atlas)) return nullptr;
    return new (std::nothrow) KTSkeletonData(std::move(data), std::move(atlas));
}

KTSkeletonData* KTSkeletonData::create(std::shared_ptr<const skeleton::SkeletonData> data,
                                       std::shared_ptr<const skeleton::Atlas> atlas)
{
    // Just the data is required: a null atlas is stored as it is, and getAtlas then returns null.
    if (!data) return nullptr;
    auto* object = new (std::nothrow) KTSkeletonData(std::move(data), std::move(atlas));
    if (object) object->autorelease();
    return object;
}
