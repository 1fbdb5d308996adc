// monkey [events] [seed]: launches the game headless as the desktop runner does (a small
// phone-shaped frame, frames undrawn, the clock moving 1/60 s a frame, a fresh user store)
// and plays random events over every registered page (Monkey.h). Exit status 0 when no page
// held the player; a crash or a sanitizer report ends the process with its own status.
// KT_MONKEY_TRACE=1 prints every event as a round-script line, KT_MONKEY_LOG=1 the game's log.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/GameApplication.h"
#include "desktop/FirstScene.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/platform/UserDefault.h"
#include "game/GameFlags.h"
#include "tests/monkey/Monkey.h"

namespace {

constexpr int kFrameWidth = 96; // the phone's shape, cheap to visit
constexpr int kFrameHeight = 170;

bool readNumber(const char* text, unsigned long& out)
{
    char* end = nullptr;
    out = std::strtoul(text, &end, 10);
    return end != text && *end == '\0';
}

bool readOptions(int argc, char** argv, Monkey::Options& options)
{
    unsigned long value = 0;
    if (argc > 1) {
        if (!readNumber(argv[1], value) || value == 0) return false;
        options.events = static_cast<long>(value);
    }
    if (argc > 2) {
        if (!readNumber(argv[2], value)) return false;
        options.seed = static_cast<uint32_t>(value);
    }
    return argc <= 3;
}

// The store and the album in a folder of the run's own, removed at the end.
std::filesystem::path makeScratch(JavaSideStandIn& javaSide)
{
    std::error_code ec;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path(ec) / ("kt-monkey-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch / "album", ec);
    engine::UserDefault::getInstance()->setFilePath((scratch / "UserDefault.xml").string());
    javaSide.setAlbumFolder((scratch / "album").string());
    return scratch;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Monkey::Options options;
    if (!readOptions(argc, argv, options)) {
        std::printf("usage: monkey [events (default %ld)] [seed (default %u)]\n", options.events,
                    options.seed);
        return 2;
    }
    engine::setLogToStandardError(std::getenv("KT_MONKEY_LOG") != nullptr);
    GameApplication app;
    GameApplication::setFirstSceneFactory(firstSceneFactory());
    JavaSideStandIn javaSide;
    javaSide.install();
    const std::filesystem::path scratch = makeScratch(javaSide);

    engine::Clock::useManualTime(true);
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(kFrameWidth, kFrameHeight);
    director->setDesignResolutionSize(GameApplication::kDesignWidth, GameApplication::kDesignHeight,
                                      engine::ResolutionPolicy::NoBorder);
    director->setAnimationInterval(RoundPlayer::kFrameSec);
    int result = 1;
    if (!director->getOpenGLView()) {
        std::printf("monkey: no OpenGL ES 2 on this machine\n");
    } else if (app.applicationDidFinishLaunching()) {
        director->setDrawingEnabled(false);
        result = Monkey(javaSide, options).run();
    }

    director->reset();
    // The painted makeup layers are the game's for the whole run; handed back here.
    std::vector<engine::Ref*> painted;
    painted.swap(g_makeUpVector);
    for (engine::Ref* layer : painted) {
        if (layer) layer->release();
    }
    engine::AudioEngine::end();
    engine::AutoreleasePool::getInstance()->clear();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return result;
}
