#pragma once

#include "game/show/ShowBase.h"

namespace engine {
class Scene;
} // namespace engine

// The mermaid show page (page 9): the princess in mermaid form poses before the
// chosen background. Everything but the form is in ShowBase. Main thread only.
class P009 : public ShowBase {
public:
    static constexpr const char* kModelLayout = "json/dressup_mermaid_model.json";
    static constexpr const char* kFaceTarget = "girl_01";

    static engine::Scene* createScene(void* data);
    // Queues the character layout and the first background on the preloader.
    static void asyncLoadSceneResource();

    [[nodiscard]] GameNumber getGameNumber() const override { return GameNumber::ShowMermaid; }
    [[nodiscard]] const char* getShowGirl() const override { return "mermaid"; }
    void initDressUpToGirl() override;

protected:
    friend class PBase;
    P009() = default;

    [[nodiscard]] const char* getModelFile() const override { return kModelLayout; }
    [[nodiscard]] const char* getFaceTarget() const override { return kFaceTarget; }
    [[nodiscard]] engine::Vec2 getFaceOffset() const override { return engine::Vec2(5.0f, 7.0f); }
    [[nodiscard]] engine::Vec2 getModelOffset() const override
    {
        return engine::Vec2(-20.0f, 60.0f);
    }
    [[nodiscard]] float getTouchLayerScale() const override { return 1.0f; }
};
