/*
 * Fades between two scenes by acting as the running scene itself: it draws the outgoing scene,
 * then from half time the incoming one, under a colour overlay whose opacity rises to full and
 * falls again. onEnter starts the fade and update counts its time. It ends either in finish, which
 * hands the incoming scene to the director, or, when the transition leaves the stage early, in
 * onExit and cleanup, which take both scenes down. m_state keeps the two endings apart, and touch
 * dispatch stays off while the fade runs.
 */
#include "engine/director/TransitionFade.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/LayerColor.h"

namespace engine {

TransitionFade* TransitionFade::create(float durationSec, Scene* incoming, const Color3B& color)
{
    auto* transition = new (std::nothrow) TransitionFade();
    if (transition && transition->initWithDuration(durationSec, incoming, color)) {
        transition->autorelease();
        return transition;
    }
    if (transition) transition->release();
    return nullptr;
}

bool TransitionFade::initWithDuration(float durationSec, Scene* incoming, const Color3B& color)
{
    if (!Scene::init()) return false;
    if (!incoming) {
        logDebug("TransitionFade::initWithDuration", "no incoming scene");
        return false;
    }
    // Written as a negation so that NaN fails it too; isfinite then rejects infinity.
    if (!(durationSec >= 0.0f) || !std::isfinite(durationSec)) {
        logDebug("TransitionFade::initWithDuration", "bad duration");
        return false;
    }
    m_durationSec = durationSec;
    m_color = color;
    assignRetained(m_inScene, incoming);
    LayerColor* overlay = LayerColor::create(Color4B(color, 0));
    if (!overlay) return false;
    assignRetained(m_overlay, overlay);
    return true;
}

TransitionFade::~TransitionFade()
{
    if (m_overlay) m_overlay->release();
    if (m_outScene) m_outScene->release();
    if (m_inScene) m_inScene->release();
}

void TransitionFade::setOutScene(Scene* outgoing)
{
    // One scene in both roles would be exited and cleaned up by finish and then handed over as the
    // running one.
    if (outgoing && outgoing == m_inScene) {
        logDebug("TransitionFade::setOutScene", "the outgoing scene is the incoming one");
        return;
    }
    assignRetained(m_outScene, outgoing);
}

// ---------------------------------------------------------------------------------------
uint8_t TransitionFade::getFadeOpacity() const
{
    if (m_state == State::Finished) return 0;
    // Comes ahead of the division by `half`, which would be 0. Such a fade covers the screen fully
    // until its first update finishes it.
    if (m_durationSec <= 0.0f) return 255;
    const float half = m_durationSec * 0.5f;
    const float shown = isShowingIncoming() ? 1.0f - (m_elapsedSec - half) / half : m_elapsedSec / half;
    // For a 1 s fade, 0.25 s gives opacity 128, 0.5 s gives 255 and 0.75 s gives 128 again. The
    // clamp is needed because the tolerance switches scenes slightly early: at 0.49995 s `shown`
    // is 1.0001.
    return static_cast<uint8_t>(std::lround(std::clamp(shown, 0.0f, 1.0f) * 255.0f));
}

bool TransitionFade::isShowingIncoming() const
{
    if (m_state == State::Finished) return true;
    return m_elapsedSec + Scheduler::kTimeEpsilonSec >= m_durationSec * 0.5f;
}

// ---------------------------------------------------------------------------------------
void TransitionFade::onEnter()
{
    Scene::onEnter();
    if (m_state != State::Created) return;
    m_state = State::Fading;
    m_elapsedSec = 0.0f;
    getEventDispatcher()->setTouchDispatchEnabled(false);
    if (m_outScene && m_outScene->isRunning()) m_outScene->onExitTransitionDidStart();
    // The incoming scene's actions and schedules run during the fade.
    if (!m_inScene->isRunning()) m_inScene->onEnter();
    scheduleUpdate();
}

void TransitionFade::update(float dt)
{
    if (m_state != State::Fading) return;
    m_elapsedSec += dt;
    if (m_elapsedSec + Scheduler::kTimeEpsilonSec >= m_durationSec) finish();
}

void TransitionFade::finish()
{
    // Held: the hand-over drops the director's reference while this runs.
    retain();
    // Set before the hand-over, so that an onExit on this transition no longer counts as
    // abandoning it.
    m_state = State::Finished;
    m_elapsedSec = m_durationSec;
    unscheduleUpdate();

    Scene* outgoing = m_outScene;
    m_outScene = nullptr;
    if (outgoing) {
        if (outgoing->isRunning()) outgoing->onExit();
        outgoing->cleanup();
        outgoing->release();
    }

    getEventDispatcher()->setTouchDispatchEnabled(true);
    Scene* incoming = m_inScene;
    incoming->retain();
    Director::getInstance()->handOverFromTransition(this, incoming);
    if (incoming->isRunning()) incoming->onEnterTransitionDidFinish();
    incoming->release();
    release();
}

void TransitionFade::onExit()
{
    if (m_state == State::Fading) abandon();
    Scene::onExit();
}

void TransitionFade::abandon()
{
    m_state = State::Abandoned;
    getEventDispatcher()->setTouchDispatchEnabled(true);
    // The outgoing scene had its exit-starting call in onEnter, so only onExit is left for it; the
    // incoming one has entered and needs both calls.
    if (m_outScene && m_outScene->isRunning()) m_outScene->onExit();
    if (m_inScene->isRunning()) {
        m_inScene->onExitTransitionDidStart();
        m_inScene->onExit();
    }
}

void TransitionFade::cleanup()
{
    Scene::cleanup();
    // After a finished fade the outgoing scene is already cleaned up and the incoming one lives
    // on, so neither may be touched here.
    if (m_state != State::Abandoned) return;
    if (m_outScene) m_outScene->cleanup();
    m_inScene->cleanup();
}

void TransitionFade::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!isVisible()) return;
    Scene* showing = isShowingIncoming() ? m_inScene : m_outScene;
    if (showing) {
        showing->retain();
        if (renderer) renderer->pushGroup(getGlobalZOrder());
        showing->visit(renderer, parentTransform, parentFlags);
        if (renderer) renderer->popGroup();
        showing->release();
    }
    // The transition's own content goes over the shown scene but under the overlay, which is
    // visited by hand afterwards.
    Scene::visit(renderer, parentTransform, parentFlags);
    const uint8_t opacity = getFadeOpacity();
    if (opacity == 0) return;
    m_overlay->setGlobalZOrder(getGlobalZOrder());
    m_overlay->setOpacity(opacity);
    m_overlay->visit(renderer, parentTransform, parentFlags);
}

} // namespace engine
