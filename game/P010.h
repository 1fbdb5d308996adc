#pragma once

#include "game/show/ShowBase.h"

namespace engine {
class Scene;
} // namespace engine

// The human show page (page 10): the princess in human form poses before the
// chosen background. Everything but the form is in ShowBase. Main thread only.
class P010 : public ShowBase {
public:
    static constexpr const char* kModelLayout = "json/dressup_modle.json";
    static constexpr const char* kFaceTarget = "girl01";

    static engine::Scene* createScene(void* data);
    // Queues the character layout and the first background on the preloader.
    static void asyncLoadSceneResource();

    [[nodiscard]] GameNumber getGameNumber() const override { return GameNumber::ShowHuman; }
    [[nodiscard]] const char* getShowGirl() const override { return "human"; }
    void initDressUpToGirl() override;

protected:
    friend class PBase;
    P010() = default;

    [[nodiscard]] const char* getModelFile() const override { return kModelLayout; }
    [[nodiscard]] const char* getFaceTarget() const override { return kFaceTarget; }
    [[nodiscard]] engine::Vec2 getFaceOffset() const override
    {
        return engine::Vec2(-43.0f, -59.0f);
    }
    [[nodiscard]] engine::Vec2 getModelOffset() const override
    {
        return engine::Vec2(10.0f, 20.0f);
    }
    [[nodiscard]] float getTouchLayerScale() const override { return 0.96f; }
};
