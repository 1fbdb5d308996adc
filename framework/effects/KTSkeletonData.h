#pragma once

#include <memory>
#include <string>

#include "engine/base/Ref.h"

namespace skeleton {
class Atlas;
class SkeletonData;
} // namespace skeleton

// Parsed skeleton data together with the atlas it was read with. Reference counted so that
// the data cache can tell which entries nodes still use; the parsed objects themselves are
// shared pointers, so a node made from this keeps them alive on its own.
//
// Holds no engine objects when it is made: the atlas pages bind their textures on the main
// thread the first time they are drawn. That is why a loading thread may parse one
// (createUnshared), while retain, release and autorelease stay on the main thread.
class KTSkeletonData : public engine::Ref {
public:
    // Reads the atlas and the skeleton file (relative names resolve through FileUtils). Null,
    // with one diagnostic line, on failure. Worker-safe; returns an object carrying one
    // reference that the caller owns (it is NOT autoreleased).
    static KTSkeletonData* createUnshared(const std::string& jsonFile, const std::string& atlasFile);
    // Wraps already parsed data; null without data. Autoreleased (main thread).
    static KTSkeletonData* create(std::shared_ptr<const skeleton::SkeletonData> data,
                                  std::shared_ptr<const skeleton::Atlas> atlas);

    // Parses the pair; both null on failure after one diagnostic line naming the failure.
    static bool parseFiles(const std::string& jsonFile, const std::string& atlasFile,
                           std::shared_ptr<const skeleton::SkeletonData>& data,
                           std::shared_ptr<const skeleton::Atlas>& atlas);

    [[nodiscard]] const std::shared_ptr<const skeleton::SkeletonData>& getData() const
    {
        return m_data;
    }
    [[nodiscard]] const std::shared_ptr<const skeleton::Atlas>& getAtlas() const { return m_atlas; }

private:
    KTSkeletonData(std::shared_ptr<const skeleton::SkeletonData> data,
                   std::shared_ptr<const skeleton::Atlas> atlas);

    std::shared_ptr<const skeleton::SkeletonData> m_data;
    std::shared_ptr<const skeleton::Atlas> m_atlas;
};
