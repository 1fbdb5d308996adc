// Feeds arbitrary bytes to the skeleton JSON reader (with an atlas of a few regions the
// inputs may name: those of the corpus files), then poses what it read: every skin, every animation
// applied and mixed at a few times through the animation state, constraints run, and the draw list
// built (meshes, deform and clipping included). The runtime needs no engine singleton for this.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/Ref.h"
#include "skeleton/AnimationState.h"
#include "skeleton/AnimationStateData.h"
#include "skeleton/Atlas.h"
#include "skeleton/AtlasAttachmentLoader.h"
#include "skeleton/Skeleton.h"
#include "skeleton/SkeletonData.h"
#include "skeleton/SkeletonDrawList.h"
#include "skeleton/SkeletonJson.h"

#include "fuzz/SkeletonFuzzAtlas.h"

namespace {

class StandInTexture : public engine::Ref {};

struct Shared {
    std::shared_ptr<skeleton::Atlas> atlas;
    StandInTexture* texture = nullptr;
};

Shared& shared()
{
    static Shared s_shared = [] {
        Shared made;
        made.atlas = skeleton::Atlas::createFromText(skeleton_fuzz::kAtlas, "", nullptr);
        if (!made.atlas) __builtin_trap(); // the target's own atlas must read
        made.texture = new StandInTexture();
        StandInTexture* texture = made.texture;
        made.atlas->setTextureResolver([texture](const skeleton::AtlasPage&) {
            return skeleton::TextureInfo{texture, 64, 64};
        });
        return made;
    }();
    return s_shared;
}

void pose(const skeleton::SkeletonData& data)
{
    skeleton::Skeleton skeleton(data);
    skeleton::SkeletonDrawList list;
    for (const auto& skin : data.getSkins()) {
        skeleton.setSkin(skin.get());
        skeleton.setSlotsToSetupPose();
        skeleton.updateWorldTransform();
        list.build(skeleton);
    }
    skeleton::AnimationStateData mixes(data);
    mixes.setDefaultMix(0.1f);
    skeleton::AnimationState state(mixes);
    for (const auto& animation : data.getAnimations()) {
        state.setAnimation(0, animation.get(), true);
        state.addAnimation(1, animation.get(), false, 0.0f);
        for (float dt : {0.0f, 0.05f, 0.3f, 1.0f}) {
            state.update(dt);
            state.apply(skeleton);
            skeleton.updateWorldTransform();
            list.build(skeleton);
        }
    }
    engine::Rect bounds;
    skeleton.getBounds(bounds);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Shared& s = shared();
    skeleton::AtlasAttachmentLoader loader(s.atlas);
    skeleton::SkeletonJson reader(loader);
    // Odd sizes read at another scale, so scaled reading is covered too.
    reader.setScale(size % 2 == 0 ? 1.0f : 0.5f);
    std::unique_ptr<skeleton::SkeletonData> read =
        reader.readSkeletonData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read) pose(*read);
    return 0;
}
