/*
 * Brings the game's process-wide state up for one test and takes it down again, with the held
 * stage marking the environment as started. Both start and the destructor go through stop, so
 * there is a single teardown path.
 */
#include "tests/support/GameTestEnvironment.h"

#include "app/CommonSound.h"
#include "app/GameNumber.h"
#include "app/Loading.h"
#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/audio/AudioEngine.h"
#include "engine/director/Director.h"
#include "tests/support/TestStage.h"
#include "widgets/QNToolbar.h"

namespace test {

// Defined here, where both held types are complete, because the header only declares them and
// unique_ptr needs the full type to delete them.
GameTestEnvironment::GameTestEnvironment() = default;

GameTestEnvironment::~GameTestEnvironment()
{
    stop();
}

TestStage* GameTestEnvironment::start(int frameWidth, int frameHeight)
{
    stop();
    m_stage = std::make_unique<TestStage>(frameWidth, frameHeight);
    engine::AudioEngine::reset();
    KTUtils::resetSoundState();
    KTUtils::resetBridge();
    QNToolbar::resetKeyTimes();
    m_java = std::make_unique<JavaSideStandIn>();
    m_java->install();
    return m_stage.get();
}

void GameTestEnvironment::stop(const std::function<void()>& afterScenes)
{
    // Without a stage this returns before afterScenes is called, so a caller can't rely on that
    // callback running.
    if (!m_stage) return;
    // What the teardown logs is of no test's concern.
    m_stage->clearLog();
    engine::Director::getInstance()->reset();
    if (afterScenes) afterScenes();
    resetLoading(Loading::kTypeScene);
    CommonSound::sound().releaseAll();
    CommonSound::sound().stopTick();
    KTUtils::releaseLastScreenShot();
    KTUtils::resetSoundState();
    KTUtils::resetBridge();
    engine::AudioEngine::reset();
    m_java.reset();
    TestStage::closeWithTextures(m_stage);
}

void GameTestEnvironment::resetLoading(int loadingType)
{
    Loading::s_loadingType = loadingType;
    Loading::resetRunState();
}

} // namespace test
