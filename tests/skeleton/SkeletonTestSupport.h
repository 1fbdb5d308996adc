#pragma once

#include "skeleton/Atlas.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonJson.h"
#include "skeleton/TextFile.h"

#include "engine/base/Ref.h"

#include <memory>
#include <string>
#include <string_view>

namespace skeleton_test {

inline std::string dataPath(const std::string& name)
{
    return std::string(KT_SOURCE_DIR) + "/tests/skeleton/data/" + name;
}

inline std::string readData(const std::string& name)
{
    std::string text;
    if (!skeleton::readTextFile(dataPath(name), text)) return std::string();
    return text;
}

// A one-page atlas of 64 x 64 with a single 8 x 8 region "dot" at its corner.
constexpr const char* kDotAtlas = R"(
small.png
size: 64,64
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
)";

// An atlas and the skeleton data read with it; both null (and `error` set) on failure.
struct Loaded {
    std::shared_ptr<skeleton::Atlas> atlas;
    std::unique_ptr<skeleton::SkeletonData> data;
    std::string error;
};

inline Loaded load(std::string_view atlasText, std::string_view json)
{
    Loaded loaded;
    loaded.atlas = skeleton::Atlas::createFromText(atlasText, "", &loaded.error);
    if (!loaded.atlas) return loaded;
    skeleton::AtlasAttachmentLoader loader(loaded.atlas);
    skeleton::SkeletonJson reader(loader);
    loaded.data = reader.readSkeletonData(json);
    loaded.error = reader.getError();
    return loaded;
}

inline Loaded loadArm()
{
    return load(readData("arm.atlas"), readData("arm.json"));
}

// Stands in for an engine texture: any reference-counted object will do for the runtime.
class FakeTexture : public engine::Ref {
public:
    explicit FakeTexture(int* deaths = nullptr) : m_deaths(deaths) {}
    ~FakeTexture() override
    {
        if (m_deaths) ++*m_deaths;
    }

private:
    int* m_deaths;
};

} // namespace skeleton_test
