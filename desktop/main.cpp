// The desktop runner. It starts the game as the phone does: the application's launch with
// the desktop stand-in of the Java side answering the bridge. With a display it opens a
// phone-shaped window and plays until the window is closed (the mouse is the finger, Escape
// the back key). Without one it plays a few simulated seconds headless and writes a picture
// of each stage to out/. Until the game's first page exists the launch shows the engine demo.
//
// For scripted checks of the window: KT_PLAY_SECONDS=<s> closes the window after that many
// seconds, writing the window's last frame to out/window.png first.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <SDL2/SDL.h>

#include "app/GameApplication.h"
#include "desktop/DemoScene.h"
#include "desktop/JavaSideStandIn.h"
#include "desktop/WindowInput.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/director/Director.h"
#include "engine/platform/Clock.h"
#include "engine/render/GLViewWindow.h"
#include "engine/render/Image.h"

using namespace engine;

namespace {

constexpr int kHeadlessWidth = 540;   // half a 1080 x 1920 phone: the same shape, a quarter of the fill
constexpr int kHeadlessHeight = 960;
constexpr int kWindowWidth = 432;     // a phone-like window that fits a laptop screen
constexpr int kWindowHeight = 768;
constexpr float kFrameSec = 1.0f / 60.0f;

void setUpDirector(int width, int height)
{
    Director* director = Director::getInstance();
    director->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    director->setDesignResolutionSize(768.0f, 1363.0f, ResolutionPolicy::NoBorder);
    director->setAnimationInterval(kFrameSec);
}

bool hasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Seconds after which the window closes by itself; 0 when it stays open.
double autoCloseSeconds()
{
    const char* text = std::getenv("KT_PLAY_SECONDS");
    return text ? std::strtod(text, nullptr) : 0.0;
}

void saveWindowFrame(GLView* view)
{
    std::error_code ec;
    std::filesystem::create_directories("out", ec);
    Image* frame = view->readFramePixels();
    if (frame && frame->saveToFile("out/window.png")) {
        std::printf("play: wrote out/window.png (%dx%d)\n", frame->getWidth(), frame->getHeight());
    } else {
        std::printf("play: could not read the window's frame\n");
    }
}

int playInWindow(GLViewWindow* view, GameApplication& app, JavaSideStandIn& javaSide)
{
    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    AudioEngine::setBackend(AudioBackendKind::Device);
    if (!app.applicationDidFinishLaunching()) return 1;
    std::printf("play: window %dx%d open; close it to quit\n", kWindowWidth, kWindowHeight);

    WindowInput input;
    const double closeAfter = autoCloseSeconds();
    const int64_t start = Clock::nowMilliseconds();
    int64_t last = start;
    while (input.pump() && !director->isEnded()) {
        javaSide.deliverPendingAnswers();   // answers arrive even while the frame loop is stopped
        const int64_t now = Clock::nowMilliseconds();
        director->mainLoop(static_cast<float>(now - last) / 1000.0f);
        last = now;
        if (closeAfter > 0.0 && now - start >= static_cast<int64_t>(closeAfter * 1000.0)) {
            saveWindowFrame(view);
            break;
        }
        view->swapBuffers();
        const int64_t spent = Clock::nowMilliseconds() - now;
        if (spent < 16) SDL_Delay(static_cast<Uint32>(16 - spent));
    }
    return 0;
}

bool saveFrame(const std::string& path)
{
    Image* frame = Director::getInstance()->getOpenGLView()->readFramePixels();
    if (!frame || !frame->saveToFile(path)) {
        std::printf("play: could not write %s\n", path.c_str());
        return false;
    }
    std::printf("play: wrote %s (%dx%d)\n", path.c_str(), frame->getWidth(), frame->getHeight());
    return true;
}

int playHeadless(GameApplication& app)
{
    std::error_code ec;
    std::filesystem::create_directories("out", ec);
    Clock::useManualTime(true);
    setUpDirector(kHeadlessWidth, kHeadlessHeight);
    Director* director = Director::getInstance();
    director->setDrawingEnabled(true);
    if (!director->getOpenGLView()) {
        std::printf("play: no OpenGL ES 2 on this machine\n");
        return 1;
    }
    if (!app.applicationDidFinishLaunching()) return 1;
    std::printf("play: no display; playing the demo headless at %dx%d\n", kHeadlessWidth, kHeadlessHeight);

    bool ok = true;
    const float shots[] = {0.5f, 1.5f};
    float elapsed = 0.0f;
    int index = 1;
    for (float at : shots) {
        while (elapsed < at) {
            Clock::advanceSeconds(kFrameSec);
            director->mainLoop(kFrameSec);
            elapsed += kFrameSec;
        }
        ok = saveFrame("out/demo-" + std::to_string(index++) + ".png") && ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main()
{
    int result = 0;
    GameApplication app;
    GameApplication::setFirstSceneFactory(createDemoScene);
    JavaSideStandIn javaSide;
    javaSide.install();
    javaSide.setAlbumFolder("out/album");
    GLViewWindow* window = nullptr;
    if (hasDisplay()) {
        setUpDirector(kWindowWidth, kWindowHeight);
        window = GLViewWindow::create("Quarn Game", kWindowWidth, kWindowHeight);
    }
    result = window ? playInWindow(window, app, javaSide) : playHeadless(app);

    Director::getInstance()->reset();
    AudioEngine::end();
    AutoreleasePool::getInstance()->clear();
    std::printf("play: done\n");
    return result;
}
