// The desktop runner. It starts the game as the phone does: the application's launch with
// the desktop stand-in of the Java side answering the bridge. With a display it opens a
// phone-shaped window (WindowRunner); without one it plays a scripted round headless and
// writes its shots and a contact sheet to out/ (HeadlessRunner). RunOptions.h lists the
// environment variables that change how it plays.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/GameApplication.h"
#include "desktop/DemoScene.h"
#include "desktop/FirstScene.h"
#include "desktop/HeadlessRunner.h"
#include "desktop/JavaSideStandIn.h"
#include "desktop/RunOptions.h"
#include "desktop/WindowRunner.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/render/GLViewWindow.h"

int main()
{
    // Line by line, so the runner's lines and the engine's log (standard error) interleave.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const RunOptions options = RunOptions::fromEnvironment();
    GameApplication app;
    GameApplication::setFirstSceneFactory(options.demoScene ? createDemoScene : firstSceneFactory());
    JavaSideStandIn javaSide;
    javaSide.install();
    javaSide.setAlbumFolder(RunOptions::kAlbumFolder);
    std::error_code ec;
    std::printf("play: photos go to %s\n", std::filesystem::absolute(RunOptions::kAlbumFolder, ec).c_str());

    int result = 0;
    engine::GLViewWindow* window = options.hasDisplay ? WindowRunner::openWindow() : nullptr;
    if (window) {
        result = WindowRunner(app, javaSide, options, window).run();
    } else {
        result = HeadlessRunner(app, javaSide, options).run();
    }

    engine::Director::getInstance()->reset();
    engine::AudioEngine::end();
    engine::AutoreleasePool::getInstance()->clear();
    std::printf("play: done\n");
    return result;
}
