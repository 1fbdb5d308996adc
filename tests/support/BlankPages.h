#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "app/GameNumber.h"
#include "app/PLoader.h"
#include "engine/scene/Scene.h"

namespace test {

// Stand-ins for the pages a page under test leads to: each of `numbers` opens an empty
// scene (with nothing to preload) while its override stays in `overrides`.
inline void addBlankPages(std::vector<std::unique_ptr<PLoader::ScopedOverride>>& overrides,
                          std::initializer_list<GameNumber> numbers)
{
    for (GameNumber number : numbers) {
        overrides.push_back(std::make_unique<PLoader::ScopedOverride>(
            number, [](void*) { return engine::Scene::create(); }, PLoader::AsyncLoadFunction()));
    }
}

} // namespace test
