#pragma once

#include <string>

namespace engine {

// The engine's language ids.
enum class LanguageType {
    ENGLISH = 0,
    CHINESE = 1,
    FRENCH = 2,
    ITALIAN = 3,
    GERMAN = 4,
    SPANISH = 5,
    DUTCH = 6,
    RUSSIAN = 7,
    KOREAN = 8,
    JAPANESE = 9,
    HUNGARIAN = 10,
    PORTUGUESE = 11,
    ARABIC = 12,
};

// Bits of the drawing surface the program asks for before it is created.
struct GLContextAttrs {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
};

// The program's application object: the engine calls its hooks before the drawing surface
// is made, once launching has finished, and on each trip to the background and back.
// Exactly one exists at a time: constructing it registers it, destroying it unregisters it.
// Main thread.
class Application {
public:
    Application();
    virtual ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The registered application, or null when none exists.
    [[nodiscard]] static Application* getInstance();

    // Before the drawing surface is created: set the attributes wanted (setGLContextAttrs).
    virtual void initGLContextAttrs() {}
    // Launch finished; false stops the program.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // The system language: on the desktop from $LC_ALL, $LC_MESSAGES or $LANG (the first
    // set), "zh_CN.UTF-8" giving CHINESE; English for "C", "POSIX" and unknown languages.
    [[nodiscard]] static LanguageType getCurrentLanguage();
    // Its two-letter code ("zh", "en", ...), "en" when unknown.
    [[nodiscard]] static std::string getCurrentLanguageCode();
    // Tests: answers getCurrentLanguage with this language until clearCurrentLanguage.
    static void setCurrentLanguage(LanguageType language);
    static void clearCurrentLanguage();
    // The language named by a locale string such as "fr_FR.UTF-8" or "pt-BR".
    [[nodiscard]] static LanguageType languageFromLocale(const std::string& locale);

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    [[nodiscard]] static GLContextAttrs getGLContextAttrs();
};

} // namespace engine
