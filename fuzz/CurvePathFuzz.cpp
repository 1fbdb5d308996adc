// Feeds arbitrary bytes to the curve-path reader as a curve file, open and closed, and runs
// the first movements it made on a node for a few frames.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge/KTCurvePath.h"
#include "engine/action/Action.h"
#include "engine/action/Sequence.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzStage.h"

namespace {

constexpr const char* kInputFile = "bezier/fuzz.plist";
constexpr int kFramesPerInput = 4;
// Movements longer than this are not run: a hostile file may hold thousands.
constexpr size_t kMostRun = 64;

void runFirst(const std::vector<KTCurvePath::MovementList>& curves)
{
    if (curves.empty() || curves.front().empty()) return;
    const KTCurvePath::MovementList& first = curves.front();
    const std::vector<engine::FiniteTimeAction*> steps(
        first.begin(), first.begin() + static_cast<std::ptrdiff_t>(std::min(first.size(), kMostRun)));
    engine::Node* node = engine::Node::create();
    fuzzstage::scene()->addChild(node);
    if (engine::Sequence* sequence = engine::Sequence::create(steps)) node->runAction(sequence);
    for (int i = 0; i < kFramesPerInput; ++i)
        fuzzstage::stepFrame();
    node->removeFromParentAndCleanup(true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)fuzzstage::scene();
    fuzzfiles::makeRoot("curve");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfiles::writeFile(kInputFile, data, size);
    const auto seconds = [](int count) { return 0.1f * static_cast<float>(count); };
    for (bool closed : {false, true})
        runFirst(KTCurvePath::readActions(kInputFile, closed, seconds, "fuzz"));
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
