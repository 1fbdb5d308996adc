#include <gtest/gtest.h>

#include <memory>

#include "app/GameNumber.h"
#include "app/PLoader.h"
#include "engine/scene/Scene.h"

namespace {

// Numbers no page uses, so the game's own registrations stay out of the way.
constexpr GameNumber kFirst = static_cast<GameNumber>(90);
constexpr GameNumber kSecond = static_cast<GameNumber>(91);

engine::Scene* noScene(void*)
{
    return nullptr;
}

void noPreload() {}

// A second registration of a number leaves the first in place, and its end does not take
// the first's entry with it.
TEST(PLoader, FirstRegistrationOfANumberStays)
{
    auto first = std::make_unique<PLoader>(kFirst, noScene, noPreload);
    EXPECT_EQ(PLoader::getLoader(kFirst), first.get());
    {
        PLoader second(kFirst, noScene, nullptr);
        EXPECT_EQ(PLoader::getLoader(kFirst), first.get());
    }
    EXPECT_EQ(PLoader::getLoader(kFirst), first.get());
    EXPECT_TRUE(first->getAsyncLoadSceneSelector());
    first.reset();
    EXPECT_EQ(PLoader::getLoader(kFirst), nullptr);
    EXPECT_EQ(PLoader::getLoader(kSecond), nullptr);
}

// An override stands in for the registered loader, or for none, and puts it back.
TEST(PLoader, OverrideRestoresWhatWasRegistered)
{
    PLoader page(kFirst, noScene, noPreload);
    {
        PLoader::ScopedOverride stand(kFirst, noScene, nullptr);
        EXPECT_EQ(PLoader::getLoader(kFirst), &stand.getLoader());
        PLoader::ScopedOverride fresh(kSecond, noScene, nullptr);
        EXPECT_EQ(PLoader::getLoader(kSecond), &fresh.getLoader());
        EXPECT_FALSE(PLoader::getLoader(kSecond)->getAsyncLoadSceneSelector());
    }
    EXPECT_EQ(PLoader::getLoader(kFirst), &page);
    EXPECT_EQ(PLoader::getLoader(kSecond), nullptr);
}

} // namespace
