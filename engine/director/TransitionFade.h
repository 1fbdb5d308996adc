#pragma once

#include <cstdint>

#include "engine/base/Color.h"
#include "engine/scene/Scene.h"

namespace engine {

class LayerColor;

// A scene that replaces the running scene through a colour (black by default):
//   first half    the outgoing scene shows, covered by the colour going from clear to opaque
//   second half   the incoming scene shows, the colour going from opaque to clear
// Stage callbacks (the director hands the outgoing scene over when the fade starts):
//   start   outgoing: exit-starting        incoming: enter (its actions and schedules run
//                                          during the fade)
//   end     outgoing: exit, clean-up, released; then the incoming scene becomes the
//           running scene and gets enter-finished
// Touches are not dispatched while it runs. The fade advances with the scheduler, so it
// starts counting in the frame after it became the running scene.
//
// Use: director->replaceScene(TransitionFade::create(0.8f, nextScene));
class TransitionFade : public Scene {
public:
    // Null when `incoming` is null or `durationSec` is negative.
    static TransitionFade* create(float durationSec, Scene* incoming, const Color3B& color = Color3B::BLACK);

    [[nodiscard]] Scene* getInScene() const { return m_inScene; }
    // Null before the director started the fade and after it finished.
    [[nodiscard]] Scene* getOutScene() const { return m_outScene; }
    [[nodiscard]] float getDuration() const { return m_durationSec; }
    [[nodiscard]] float getElapsed() const { return m_elapsedSec; }
    [[nodiscard]] const Color3B& getColor() const { return m_color; }
    // Opacity of the colour over the scene that shows, 0 (clear) to 255 (opaque).
    [[nodiscard]] uint8_t getFadeOpacity() const;
    // False during the first half (the outgoing scene shows), true after.
    [[nodiscard]] bool isShowingIncoming() const;
    [[nodiscard]] bool isFinished() const { return m_state == State::Finished; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    // Draws the scene that shows, then the colour over the whole design area at the fade's
    // opacity (the scene's commands run as one group, so their global z cannot lift them
    // over the colour).
    using Node::visit;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    // The director gives the scene that was running when the fade starts (may be null).
    void setOutScene(Scene* outgoing);

protected:
    TransitionFade() = default;
    ~TransitionFade() override;

    [[nodiscard]] bool initWithDuration(float durationSec, Scene* incoming, const Color3B& color);

private:
    enum class State {
        Created,    // not on stage yet
        Fading,     // on stage, counting
        Finished,   // the incoming scene has taken over
        Abandoned,  // left the stage before the end (director reset)
    };

    void finish();
    // Takes both scenes off the stage when the fade is cut short (director reset).
    void abandon();

    Scene* m_inScene = nullptr;                // retained
    Scene* m_outScene = nullptr;               // retained while it fades out
    float m_durationSec = 0.0f;
    float m_elapsedSec = 0.0f;
    Color3B m_color = Color3B::BLACK;
    State m_state = State::Created;
    LayerColor* m_overlay = nullptr;           // retained; the colour drawn over the scene
};

} // namespace engine
