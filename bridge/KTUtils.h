#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {
class FiniteTimeAction;
class Image;
class Node;
class ParticleSystem;
class RenderTexture;
class Scene;
class Texture2D;
} // namespace engine

// The static utility class: the program's clock, the bridge to the Java side, sound
// effects and music, screen capture and the small tools the pages share.
class KTUtils {
public:
    // ---- clock and platform bridge ----
    // Requests go to the Java side as an action code and one text (JavaTransportCodes.h).
    // The Java side answers through cppCallback: an answer for a caller's callback and the
    // events made from answers are delivered on a later frame, never inside the Java call.
    // Texts are UTF-8; a null text argument is sent as "". Main thread only.

    // Receives (answer code, answer text); the text lives for the call only.
    using ActionCallback = std::function<void(int code, const char* text)>;

    // The program's clock in milliseconds (engine::Clock: wall time in play, test time in tests).
    [[nodiscard]] static int64_t millisecond();

    // Once per run, at launch: creates the bridge timer and moves the first-run flags on.
    static void start();
    [[nodiscard]] static bool isStarted();
    // True during the whole first run after installation.
    [[nodiscard]] static bool isFirstRunAfterInstall();
    // True in the first run after installation until start().
    [[nodiscard]] static bool isInstallRun();
    static void onAppResume(bool fromBackground);

    // The click throttle: the first call with a key is accepted; a later one only when
    // strictly more than `ms` milliseconds passed since the last accepted one (a clock set
    // back counts as long enough). An accepted call records the time; a refused one nothing.
    [[nodiscard]] static bool canClick(const char* key, long ms);
    // Calls `f` once after `seconds`, scheduled on the bridge timer under "_utilsTimer<n>";
    // returns that key ("" when `f` is empty).
    static std::string delayExecute(float seconds, const std::function<void(float)>& f);

    // -- transport --
    static void callaction_void(int code, const char* text);
    // Makes `callback` the pending callback (dropping the previous one, also for an empty
    // callback) and sends the request. Returns the callback's id for withdrawPendingCallback.
    static int callaction_void_callback(int code, int tag, const char* text,
                                        const ActionCallback& callback);
    // The Java side's answer; "" when it has none.
    [[nodiscard]] static std::string callaction_retstr(int code, const char* text);
    // Drops the pending callback when it is still the one with this id; an answer already
    // on its way then reaches nobody. A page withdraws its own callback when it leaves.
    static void withdrawPendingCallback(int callbackId);
    [[nodiscard]] static int getPendingCallbackId(); // 0 when no callback is pending
    [[nodiscard]] static int getLastActionCallbackType();
    [[nodiscard]] static int getLastActionCallbackCode();

    // -- answers from the Java side (JavaTransport forwards them here) --
    // Code 15 drops unused textures; type 56 ("name,value") dispatches the named event at
    // once; the types the bridge handles act now and dispatch their events 0.1 s later;
    // any other answer reaches the pending callback on the next frame.
    static void cppCallback(int code, const char* text, int type);
    // Queries from the Java side; every one is answered with "".
    [[nodiscard]] static std::string javaActionRetString(int type);

    // -- requests --
    static void openURL(const char* url);
    // Missing parts are sent empty.
    static void sendEMail(const char* to, const char* subject, const char* body,
                          const char* attachment);
    // The answer text begins with "Y" for yes.
    static void showMessageYesNo(const char* title, const char* message, int tag,
                                 const ActionCallback& callback);
    // Also drops the pending callback (it sends an empty one).
    static void showMessage(const char* title, const char* message);
    static void showMessage3Button(const char* title, const char* message, const char* button1,
                                   const char* button2, const char* button3, int tag,
                                   const ActionCallback& callback);
    static void showAwardDialog(const char* a, const char* b);
    static void showForParentDialog(const char* a, const char* b);
    static void showVerificationDialog(int n);
    static void facebookUploadPhoto(const char* path, const char* title, const char* text);
    static void sharePhoto(const char* path, const char* title, const char* text);
    static void richSharePhoto(const char* path, const char* title, const char* text);
    // Saves the last screenshot into the album folder the Java side names, as
    // <name without "/"><local time %Y%m%d%H%M%S>.jpg or .png, and announces it (actions 17
    // and 34). Nothing is announced when nothing was written.
    static void saveLastScreenShotToSystemAlbum(const char* name, bool jpg, bool unblendAlpha);

    static void showMoreGameButton(int x, int y, int w, int h, const char* image,
                                   const char* pressedImage, int alignment, char type);
    static void hideMoreGameButton();
    // Before start() this logs "please call ::start" and ends the program.
    static void updateMoreGameData(const char* folder, bool flag, const char* appId);
    static void setMoreGameFolder(const char* folder);
    static void showMoreGameDialog(const char* a, const char* b);
    [[nodiscard]] static bool isMoreGameEnabled();
    static void setMoreGameDialogClickCallbackEnabled(bool enabled);
    static void setMoreGameEventCallbackEnabled();

    static void checkRatingOnStartup(const char* title, const char* message, const char* url,
                                     bool flag);
    static void firstTimeRating(const char* title, const char* message, const char* url);
    static void promptForRating(const char* title, const char* message, const char* url,
                                bool flag);
    static void setRateClickCallbackEnabled(bool enabled);

    // Analytics: the name, then each value; the list ends at a null.
    static void umengEvent(const char* name, ...) __attribute__((sentinel));
    static void umengEvent0(const char* name);
    static void umengEvent1(const char* name, const char* value);

    // AR camera and the device's photo pickers; the callback receives the picture.
    static void showARCamera(int tag, const char* text, bool f1, bool f2, bool f3, bool f4,
                             const ActionCallback& callback, bool f5, const char* data);
    static void selectPhotoFromDeviceAlbum(int tag, const ActionCallback& callback, bool flag);
    static void selectPhotoFromDeviceCamera(int tag, const ActionCallback& callback, bool flag);
    static void playVideo(const char* path, const ActionCallback& callback, const char* text,
                          const engine::Rect& rect1, const engine::Rect& rect2);

    static void talkingStartRecord(float a, float b, float c, bool flag, float d, int tag,
                                   const ActionCallback& callback);
    static void talkingStopRecord();
    static void talkingStartPlayLast(float x, int tag, const ActionCallback& callback);
    static void talkingStopPlaying(bool flag);

    static void clearAllLocalNotifications();
    static void addLocalNotification(const char* text, float seconds, bool flag,
                                     const char* data);
    static void playVibrateEffect();
    static void playUIImpactFeedback(int n);

    // Adverts. While s_adsDisabled is set, banner, full-screen and interstitial requests
    // are dropped here.
    static void setAdsDisabled(bool disabled);
    [[nodiscard]] static bool isAdsDisabled();
    // The banner at (x, y) of size (w, h) in design units, converted to pixels; negative x
    // or y are special places the Java side picks and go unchanged. Before start() this
    // logs "please call ::start" and ends the program.
    static void showAds(const char* unitId, char type, int x, int y, int w, int h,
                        int alignment, const engine::Vec2& offset);
    static void hideAds();
    [[nodiscard]] static bool isAdsVisible();
    [[nodiscard]] static bool isAdsReallyVisible();
    // Banner size in screen pixels; (0, 0) when the answer holds no "{w,h}".
    [[nodiscard]] static engine::Size getAdsSize(char type);
    static void prepareAdsFullScreen(const char* unitId);
    static void showAdsFullScreen();
    [[nodiscard]] static bool isInterstitialReady(int location);
    static void showQuarnCrossInterstitial();
    // Counts calls and shows every `everyN`-th (at once when forced), at `location`
    // (1 start-up, 2 resume).
    static void showChartboost(int everyN, bool force, bool ignore, int location);
    static void showChartboostOnAppResume(bool force, bool ignore, int everyN);
    static void showChartboostOnAppStartup(bool skip, bool force, bool ignore, int everyN);
    static void showChartboostOnPlayButton(bool flag, bool force, bool ignore, int everyN);
    static void setChartboostParentControlEnabled();
    // At most once per 2000 ms; remembers the key (getGetFreeKey) and asks for the video.
    static void playGetFreeRewardVideo(const char* key);
    [[nodiscard]] static const std::string& getGetFreeKey();
    static void showOfferwall();
    [[nodiscard]] static bool isOfferwallReady();
    static void checkOfferwallRewardOnStartup();

    // True when the Java side consumed the back key.
    [[nodiscard]] static bool backPressed();
    [[nodiscard]] static bool isNetworkAvailable();
    [[nodiscard]] static bool isWifiNetworkAvailable();
    [[nodiscard]] static std::string getTemporaryFolderPath();
    [[nodiscard]] static std::string getDeviceOSFullname();
    [[nodiscard]] static std::string getLocalizedString(const char* key);
    // Asked once, then cached for the run.
    [[nodiscard]] static std::string getPlatformStoreName();
    // Milliseconds or seconds as the Java side counts; 0 for an empty or unreadable answer.
    [[nodiscard]] static int64_t getSystemUptime();

    // Permissions: numbers joined by ",". The answer comes as type 6002.
    [[nodiscard]] static bool hasAndroidPermission(const std::vector<int>& permissions);
    static void requestAndroidPermission(const std::vector<int>& permissions);
    // "1,2,3" back to the numbers.
    [[nodiscard]] static std::vector<int> str2Permission(const std::string& text);

    // -- device facts (each computed once) --
    [[nodiscard]] static std::string getDeviceType();
    [[nodiscard]] static bool isSmallScreen();            // type begins with "iPhone"
    [[nodiscard]] static bool isIPhone5();                // "iPhone5"
    [[nodiscard]] static bool isLowPerformanceDevice();   // "iPhone" or begins with "Android"
    [[nodiscard]] static bool isIosLowPerformanceDevice();              // "iPad1", "iPhone"
    [[nodiscard]] static bool isIosLowPerformanceDeviceIPad2();         // also "iPad2"
    [[nodiscard]] static bool isIosLowPerformanceDeviceIPad2Mini1();    // also "iPadMini1"
    [[nodiscard]] static int getDeviceOSVersion();            // 0
    [[nodiscard]] static std::string getDeviceOrientation();  // "0"
    [[nodiscard]] static std::string getStatusBarOrientation(); // "0"
    [[nodiscard]] static std::string getSystemLanguage();     // "EN"

    // -- design units and screen pixels --
    // Viewport origin + coordinate x view scale; alignment 1 leaves the origin out, 2 adds
    // it twice, 0 (any other) once.
    [[nodiscard]] static int design2RuntimeX(int x, int alignment);
    [[nodiscard]] static int design2RuntimeY(int y, int alignment);
    [[nodiscard]] static int design2RuntimeW(int w);
    [[nodiscard]] static int design2RuntimeH(int h);
    [[nodiscard]] static int runtime2DesignW(int w);
    [[nodiscard]] static int runtime2DesignH(int h);

    // -- answer texts --
    // "{x,y}": x between the first character and the first comma, y between that comma
    // and the last character. Both are 0 when there is no comma; unreadable numbers are 0.
    static void parsePositionCString(const char* text, float& x, float& y);
    static void parsePositionString(const std::string& text, float& x, float& y);
    // "r|g|b" in decimal; black without two "|".
    [[nodiscard]] static engine::Color3B parseColorString(const std::string& text);

    // Tests: forgets the bridge's state as at a restart (started flag, pending callback,
    // caches, throttle times, counters) and drops the bridge timer.
    static void resetBridge();

    static bool s_adsDisabled;                 // every advert request is dropped
    static int s_adsLastPosY;                  // y of the last banner request
    static std::string s_deviceType;           // cached answer of the device-type query
    static std::map<std::string, int64_t> s_canClickLastTimeMap; // last accepted click, ms
    static std::vector<int> permissionListCache; // the last permission request


    // ---- sound effects and music ----
    // Effects are registered under a short key, the file name without folder and extension
    // ("sound/spa_glitter.mp3" is "spa_glitter"), and played by it. The music is one looping
    // sound tracked apart: the "all effects" operations leave it alone. The two mute switches
    // are kept in the user-defaults store (1 = muted) and written to disk at each change.
    // Main thread only.

    static constexpr const char* kBGMusicMuteKey = "isBGMusicMute";
    static constexpr const char* kEffectMuteKey = "isEffectMute";
    // A volume fade is scheduled under this prefix followed by its number.
    static constexpr const char* kEffectFadeKeyPrefix = "_effectTimer";

    using FadeCallback = std::function<void()>;

    // Registers `path` under `key` and preloads it. A missing file registers nothing and
    // logs one line. A key may be registered more than once; lookups use the first.
    static void addEffect(const char* key, const char* path);
    // The key is the path's file name without extension.
    static void addEffect(const char* path);
    // As addEffect(path), unless the path's key is registered already.
    static void addEffectOnce(const char* path);
    // The text after the last "/" up to the last "." ("a/b.c.mp3" gives "b.c").
    [[nodiscard]] static std::string getEffectKeyByFileName(const std::string& fileName);
    // First registry index of the key, or -1.
    [[nodiscard]] static int getEffectIndexByKey(const char* key);
    // Path registered under the key, or "".
    [[nodiscard]] static std::string getEffectFileNameByKey(const char* key);

    // An audio id, or -1 for an unknown key or index. Under the effect mute the sound
    // starts silent; the Force forms leave the engine's volume factor as it is.
    static int playEffect(const char* key, bool loop = false, float volume = 1.0f);
    static int playEffectForce(const char* key, bool loop = false, float volume = 1.0f);
    static int playEffectByIndex(int index, bool loop = false, float volume = 1.0f);
    static int playEffectForceByIndex(int index, bool loop = false, float volume = 1.0f);

    // The audio engine drops its cached copy; the registry keeps the entry.
    static void releaseEffect(const char* path);
    static void releaseEffectByKey(const char* key);
    // Uncaches and unregisters every registered path that is not listed.
    static void clearAllEffectExcept(const std::vector<std::string>& keptPaths);
    // The same with the paths as arguments; a null argument ends the list.
    template <typename... MorePaths>
    static void clearAllEffectExcept(const char* keptPath, MorePaths... morePaths)
    {
        std::vector<std::string> kept;
        bool ended = false;
        for (const char* path : {keptPath, static_cast<const char*>(morePaths)...}) {
            ended = ended || path == nullptr;
            if (!ended) kept.emplace_back(path);
        }
        clearAllEffectExcept(kept);
    }
    // Everything is unregistered.
    static void clearEffect();
    static void clearAllEffect();

    static void stopEffect(int id);
    static void pauseEffect(int id);
    static void resumeEffect(int id);
    // Every sound but the music.
    static void stopAllEffect();
    static void pauseAllEffect();
    static void resumeAllEffect();
    // Every sound but the listed ids and the music.
    static void stopAllEffectExcept(const std::vector<int>& keptIds);
    template <typename... MoreIds> static void stopAllEffectExcept(int keptId, MoreIds... moreIds)
    {
        stopAllEffectExcept(std::vector<int>{keptId, static_cast<int>(moreIds)...});
    }
    // Initialising or playing.
    [[nodiscard]] static bool isEffectPlaying(int id);
    [[nodiscard]] static bool isEffectPaused(int id);
    // The engine knows the id: it has neither ended nor been stopped.
    [[nodiscard]] static bool isEffectPlayingOrPaused(int id);

    // Plays `path` looping as the music and returns its id. The same path while its music
    // still plays (or is paused) is not restarted: its id comes back. Under the music mute
    // the music starts at volume 0.
    static int playBackgroundMusic(const char* path, float volume = 1.0f);
    static void stopBackgroundMusic();
    static void pauseBackgroundMusic();
    static void resumeBackgroundMusic();
    // Kept for later music; heard at once unless the music is muted.
    static void setBackgroundMusicVolume(float volume);
    [[nodiscard]] static float getBackgroundMusicVolume();
    [[nodiscard]] static int getBackgroundMusicId(); // -1 when no music

    // Read from the store the first time, from memory later.
    [[nodiscard]] static bool getIsBGMusicMute();
    [[nodiscard]] static bool getIsEffectMute();
    // A change is stored and flushed at once and heard at once.
    static void setIsBGMusicMute(bool mute);
    static void setIsEffectMute(bool mute);

    // Silences every sound, the music too; the sounds run on.
    static void pauseGameSound();
    // Undoes pauseGameSound, honouring the two mute switches.
    static void resumeGameSound();
    // The engine's pause-all and resume-all (background and foreground).
    static void pauseSound3x();
    static void resumeSound();

    // Moves the id's volume from where it is to `targetVolume` in `durationSec`, each frame,
    // starting after `delaySec`. At the end the target is set (for the music it also becomes
    // the music volume), the sound is stopped when `stopAtEnd`, and `callback` runs.
    // Returns the fade's key for breakEffectVolumeFade. A muted sound stays silent.
    static std::string setEffectVolumeFadeTo(int id, float durationSec, float targetVolume,
                                             float delaySec = 0.0f, bool stopAtEnd = false,
                                             const FadeCallback& callback = nullptr);
    // A fade to 0 that stops the sound.
    static std::string stopEffectFadeOut(int id, float durationSec, float delaySec = 0.0f,
                                         const FadeCallback& callback = nullptr);
    // Ends the fade; the volume stays where it is.
    static void breakEffectVolumeFade(const std::string& fadeKey);

    // Tests: forgets the registry, the music, the mute switches read and the fades (as at a
    // restart). The audio engine is left as it is.
    static void resetSoundState();

private:
    static std::vector<std::string> s_effectKeyVector; // keys of registered effects
    static std::vector<std::string> s_effectVector;    // their paths, same index
    static std::string s_currentBGMusic;               // path of the music; "" when none
    static int s_bgMusicEffectId;                      // audio id of the music, -1 when none
    static bool s_bgMusicIsPlaying;                    // started and not stopped
    static bool s_bgMusicChanged;                      // set whenever a new music starts
    static float s_bgMusicVolume;                      // 0..1
    static int s_bgMusicMute;                          // -1 not read yet, 0 off, 1 on
    static int s_effectMute;                           // -1 not read yet, 0 off, 1 on
    static int s_effectFadeCount;                      // fades numbered so far

public:
    // ---- screen capture and tools ----
    // Main thread only.

    // -- capture --
    // The texture-cache key of the last screenshot.
    static constexpr const char* kLastScreenShotKey = "_K_KT_SC";

    // Draws `node` over `area` (design units; width 0: the visible screen) into the last
    // screenshot, at screen resolution with `frameSize`, and returns its texture. Null when
    // the area is empty or nothing could be drawn: the node is restored and the last
    // screenshot is left as it was.
    static engine::Texture2D* captureScreen(engine::Node* node, const engine::Rect& area,
                                            bool frameSize);
    static engine::Texture2D* captureScreen(engine::Node* node, bool frameSize);
    // The render texture's picture (upright) becomes the last screenshot.
    static engine::Texture2D* captureScreenFromRender(engine::RenderTexture* renderTexture);
    // The file becomes the last screenshot; its texture is loaded into the cache.
    static engine::Texture2D* captureScreenFromFile(const char* path);
    [[nodiscard]] static engine::Texture2D* getLastScreenShotTexture();
    [[nodiscard]] static engine::Image* getLastScreenShotImage();
    static void releaseLastScreenShot();
    // Writes the last screenshot to `path` (PNG or JPEG by its extension; `jpg` drops the
    // alpha channel, `unblendAlpha` undoes premultiplied alpha first). False when there is
    // no screenshot or nothing was written.
    static bool saveLastScreenShot(const char* path, bool jpg, bool unblendAlpha);
    // Writes it as "screenshot.jpg" or ".png" in the temporary folder; the path, or "" when
    // nothing was written.
    [[nodiscard]] static std::string saveLastScreenShot(bool jpg, bool unblendAlpha);

    static bool s_isCaptureScreen;             // a capture is being drawn
    static bool s_isCaptureScreenFrameSize;    // ... at screen resolution
    static engine::Vec2 s_isCaptureScreenOffset; // the captured node's position meanwhile

    // -- file names and files --
    // prefix + n zero-padded to `width` digits ("%0*d").
    [[nodiscard]] static std::string stringAddInt(const char* prefix, int n, int width);
    [[nodiscard]] static std::string stringAddInt(const std::string& prefix, int n, int width);
    // prefix + n zero-padded + suffix (".png" when null).
    [[nodiscard]] static std::string createFileName(const char* prefix, int n, int width,
                                                    const char* suffix = nullptr);
    // prefix + a + "-" + b + ".png", both zero-padded.
    [[nodiscard]] static std::string createFileNameSuffix(const char* prefix, int a, int b,
                                                          int width);
    // `count` names prefix + (first + i) zero-padded + ".png", each cut at 99 characters.
    [[nodiscard]] static std::vector<std::string> createFileList(const char* prefix, int count,
                                                                 int first, int width);
    static void deleteFileList(std::vector<std::string>& list, int count);
    // The folder part with its "/", "" without "/".
    [[nodiscard]] static std::string getFilePath(const std::string& path);
    // The part after the last "/".
    [[nodiscard]] static std::string getFileName(const std::string& path);
    // The file name without extension read as a decimal number ("a/12.png" gives 12, a
    // name beginning with letters 0); -1 without "/" or without extension.
    [[nodiscard]] static int getFileNameNo(const std::string& path);
    // Cuts from the last `suffix` in the file name up to the extension ("b_sel.png", "_"
    // gives "b.png"); unchanged when the name has no extension or no such suffix.
    [[nodiscard]] static std::string removeFileSuffix(const std::string& path,
                                                      const std::string& suffix);
    // removeFileSuffix, then separator + name before the extension (at the end when there
    // is none): "button/menu.png", "_", "opened" gives "button/menu_opened.png".
    [[nodiscard]] static std::string addFileSuffix(const std::string& path,
                                                   const std::string& separator,
                                                   const std::string& name);
    [[nodiscard]] static std::string addFileSuffix(const std::string& path,
                                                   const std::string& separator, int n);
    // Found by the engine's file utilities (search paths included).
    [[nodiscard]] static bool fileExists(const std::string& path);
    // The writable folder; with a name, the trimmed name below it with a trailing "/",
    // created (0755) when missing.
    [[nodiscard]] static std::string getWritableFolderPath(const char* name = nullptr);
    [[nodiscard]] static std::string getCachesFolderPath(const char* name = nullptr);
    static bool deleteFile(const std::string& path);
    static bool copyFile(const std::string& from, const std::string& to);
    // Appends folder + "/" + name for each file of the folder ending with `suffix`. Folders
    // outside the program's private storage are listed by the Java side. Order 1 sorts the
    // new names ascending, 2 reverses them, others keep the found order.
    static void getFolderFiles(const std::string& folder, std::vector<std::string>& out,
                               const char* suffix, int order);
    // Local time as "%Y%m%d%H%M%S" or "%Y%m%d" (the program's clock).
    [[nodiscard]] static std::string getSystemYMDHMS();
    [[nodiscard]] static std::string getSystemYMD();
    // A curve-path file as one movement list per curve: a placing action, then one Bézier
    // movement of `time` seconds per further index; with `closed` the last one returns to
    // the first point. Movements whose points are not in the file are left out (logged).
    // The actions are autoreleased: run them this frame or retain them.
    [[nodiscard]] static std::vector<std::vector<engine::FiniteTimeAction*>>
    readBezierActionPlist(const char* file, float time, bool closed);

    // -- strings and numbers --
    // printf into a string of any length.
    [[nodiscard]] static std::string formatString(const char* format, ...)
        __attribute__((format(printf, 1, 2)));
    // The first occurrence; false when there is none (or `from` is empty).
    static bool replace(std::string& text, const std::string& from, const std::string& to);
    // Every occurrence, repeating from the start until none is left. An empty `from`
    // changes nothing; a `to` holding `from` is replaced in one pass, left to right.
    // Returns the number of replacements.
    static int replaceAll(std::string& text, const std::string& from, const std::string& to);
    [[nodiscard]] static std::string replaceAll(const char* text, const std::string& from,
                                                const std::string& to);
    [[nodiscard]] static bool startWith(const std::string& text, const std::string& prefix);
    [[nodiscard]] static bool endWith(const std::string& text, const std::string& suffix);
    [[nodiscard]] static bool equals(const std::string& a, const std::string& b);
    // Appends the pieces between any of the delimiter characters; runs of delimiters count
    // as one, a leading one gives an empty first piece, none is empty at the end.
    static void split(const std::string& text, const std::string& delimiters,
                      std::vector<std::string>& out);
    // Appends the decimal numbers between ",".
    static void parseIntString(const std::string& text, std::vector<int>& out);
    // Seeds the generator with the program's clock.
    static void randomize();
    // 0 .. n-1; 0 for n <= 0.
    [[nodiscard]] static int randomInt(int n);

    // -- angles and rectangles --
    [[nodiscard]] static float radianToDegree(float radians);  // x 57.29578
    [[nodiscard]] static float degreeToRadian(float degrees);  // x 0.017453292
    // atan(dy / dx) of a - b; 0 when dy is 0, pi/2 when only dx is 0.
    [[nodiscard]] static float twoPointRadian(const engine::Vec2& a, const engine::Vec2& b);
    // Direction from b to a in [0, 2 pi); pi for equal points.
    [[nodiscard]] static float twoPointRadianNormal(const engine::Vec2& a, const engine::Vec2& b);
    [[nodiscard]] static float twoPointDegreeNormal(const engine::Vec2& a, const engine::Vec2& b);
    // d = a - b folded: d + 360 below -180, -d in [-180, 0), 360 - d above 180.
    [[nodiscard]] static float subDegree(float a, float b);
    // Scaled by f about its centre.
    [[nodiscard]] static engine::Rect zoomRect(const engine::Rect& rect, float f);

    // -- nodes --
    // The bounding box in world space (its own box without a parent); zero for null.
    [[nodiscard]] static engine::Rect calculateAABBInWorld(engine::Node* node);
    [[nodiscard]] static engine::Rect combineAABBInWorld(const engine::Rect& rect,
                                                         engine::Node* node);
    // The nodes' world boxes combined; the list ends at a null.
    [[nodiscard]] static engine::Rect combineAABBInWorld(engine::Node* first, ...)
        __attribute__((sentinel));
    // Products of the scales over the node and its ancestors.
    [[nodiscard]] static engine::Vec2 getNodeToWorldScale(engine::Node* node);
    // Sums of the rotations (skew x; and skew y) over the node and its ancestors.
    [[nodiscard]] static float getNodeToWorldRotation(engine::Node* node);
    [[nodiscard]] static engine::Vec2 getNodeToWorldRotationXY(engine::Node* node);
    // A new anchor without moving the node on screen (scale counted, rotation not).
    static void setNodeAnchorPoint(engine::Node* node, const engine::Vec2& anchor);
    // The same through world space, also for nodes whose anchor does not count for their
    // position and for rotated ones.
    static void setNodeAnchorPoint2(engine::Node* node, const engine::Vec2& anchor);
    // The node and all its ancestors are visible.
    [[nodiscard]] static bool isVisibleInParent(engine::Node* node);
    // Depth first: a direct child with the tag, else the first match inside each child.
    [[nodiscard]] static engine::Node* findChildByTag(engine::Node* node, int tag);
    [[nodiscard]] static engine::Node* findChildByNameStartWith(engine::Node* node,
                                                                const std::string& prefix);
    // Owned point lists.
    using PointArray = std::vector<std::unique_ptr<engine::Vec2>>;
    [[nodiscard]] static PointArray cloneCcpArray(const PointArray& points);
    static void clearCcpArray(PointArray& points);
    static void releaseCcpArray(std::unique_ptr<PointArray>& points);
    // A particle effect from the file, added to `parent` at `z` under the file's name, at
    // `position`, or with `atCentre` at the centre of the parent's touch rectangle
    // (framework nodes) or content size; it removes itself when finished if `autoRemove`.
    // Null (nothing added) for a null parent or an unreadable file.
    static engine::ParticleSystem* playParticle(const char* file, engine::Node* parent, int z,
                                                bool autoRemove, bool atCentre,
                                                const engine::Vec2& position, float scale,
                                                float rotation);
    // Replaces the running scene, through a fade of `seconds` when not 0.
    static void showScene(engine::Scene* scene, float seconds);

private:
    // Bridge state.
    static bool s_started;
    static ActionCallback s_pendingCallback;    // may be empty
    static int s_pendingCallbackId;             // 0 when none
    static int s_lastCallbackId;                // ids handed out so far
    static int s_lastCallbackCode;
    static int s_lastCallbackType;
    static bool s_hasPendingAnswer;             // an answer waits for its delivery
    static int s_pendingAnswerCode;
    static std::string s_pendingAnswerText;     // owned until the delivery has run
    static bool s_storeNameAsked;
    static std::string s_storeName;
    static bool s_deviceTypeAsked;
    static int s_advertCounter;                 // showChartboost calls since the last advert
    static std::string s_getFreeKey;

    // Screenshot state.
    static engine::Image* s_lastScreenShotImage;  // retained; null when none
    static std::string s_lastScreenShotFile;      // "" when none

    // Makes `image` (one reference handed over) the last screenshot, registered in the
    // texture cache; returns its texture.
    static engine::Texture2D* adoptLastScreenShot(engine::Image* image);
    static void deliverPendingAnswer();
    static void handleAnswerType(int code, const std::string& text, int type);
    static void dispatchLater(const std::string& eventName, const std::string& value);
    static void dispatchLaterWithoutValue(const std::string& eventName);
    static void endForMissingStart(const char* operation);
    static std::string joinPermissions(const std::vector<int>& permissions);
};
