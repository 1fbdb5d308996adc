// The desktop runner. It starts the game as the phone does: the application's launch with
// the desktop stand-in of the Java side answering the bridge. With a display it opens a
// phone-shaped window (WindowRunner); without one it plays a scripted round headless and
// writes its shots and a contact sheet to out/ (HeadlessRunner). RunOptions.h lists the
// environment variables that change how it plays.
//
// It stops at once (exit status 2) when the content root holds nothing. A display that cannot
// be opened is said in one line; play then goes on headless, unless the window itself was
// asked for (KT_RECORD, KT_PLAY_SECONDS), which ends the program with status 1.
#include <cstdio>
#include <string>
#include <filesystem>
#include <system_error>

#include "app/GameApplication.h"
#include "desktop/ContentRootCheck.h"
#include "desktop/DemoScene.h"
#include "desktop/FirstScene.h"
#include "desktop/HeadlessRunner.h"
#include "desktop/JavaSideStandIn.h"
#include "desktop/PlayLog.h"
#include "desktop/RunOptions.h"
#include "desktop/WindowRunner.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/GLViewWindow.h"

namespace {

constexpr int kNoContentStatus = 2;

// The window the options ask for, or null: then one line says why, and `stop` tells whether
// the program must end rather than play headless.
engine::GLViewWindow* openWindowOrSay(const RunOptions& options, bool& stop)
{
    stop = false;
    if (!options.hasDisplay) return nullptr;
    std::string why;
    engine::GLViewWindow* window = WindowRunner::openWindow(why);
    if (window) return window;
    std::printf("play: the display %s cannot be opened (%s)\n", WindowRunner::displayName().c_str(), why.c_str());
    stop = options.needsWindow();
    std::printf(stop ? "play: KT_RECORD or KT_PLAY_SECONDS need the window; stopping\n"
                     : "play: playing headless instead\n");
    return nullptr;
}

} // namespace

int main()
{
    // Line by line, so the runner's lines and the engine's log (standard error) interleave.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    PlayLog::install();
    const RunOptions options = RunOptions::fromEnvironment();
    const std::string contentRoot = engine::FileUtils::getInstance()->getContentRoot();
    std::string problem;
    if (!ContentRootCheck::check(contentRoot, problem)) {
        std::fputs(ContentRootCheck::advice(contentRoot, problem).c_str(), stdout);
        return kNoContentStatus;
    }
    GameApplication app;
    GameApplication::setFirstSceneFactory(options.demoScene ? createDemoScene : firstSceneFactory());
    JavaSideStandIn javaSide;
    javaSide.install();
    javaSide.setAlbumFolder(RunOptions::kAlbumFolder);
    std::error_code ec;
    std::printf("play: photos go to %s\n", std::filesystem::absolute(RunOptions::kAlbumFolder, ec).c_str());

    int result = 0;
    bool stop = false;
    engine::GLViewWindow* window = openWindowOrSay(options, stop);
    if (stop) {
        result = 1;
    } else if (window) {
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
