#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/event/EventKeyboard.h"
#include "framework/touch/KTLayer.h"

namespace engine {
class Event;
class EventListenerKeyboard;
class Node;
} // namespace engine

class KTButton;

// A layer of buttons that reports every click to one handler, owns the music switch and
// maps the hardware keys:
//   back key   presses the close button (3103), else home (3105), else the snapshot close
//              (3104); then the back-key callback. At most one back key per 800 ms among
//              all toolbars on screen.
//   menu key   sends the bridge's leave action, at most once per 800 ms.
// Keys count only while the toolbar and all its parents are visible.
//
// Created without buttons (createBackKey) it is a pure back-key catcher.
class QNToolbar : public KTLayer {
public:
    // Button tags with a fixed meaning throughout the program.
    static constexpr int kTagMenuMain = 3101;
    static constexpr int kTagMusic = 3102;
    static constexpr int kTagClose = 3103;
    static constexpr int kTagSnapshotClose = 3104;
    static constexpr int kTagHome = 3105;

    // Keys closer together than this (ms) are dropped.
    static constexpr int64_t kKeyRepeatMs = 800;
    // Music pictures used while no files are set.
    static constexpr const char* kDefaultMusicOnFile = "button/music_def_on.png";
    static constexpr const char* kDefaultMusicOffFile = "button/music_def_off.png";

    using BackKeyCallback = std::function<void()>;

    // `handler` (may be empty) receives every button click.
    static QNToolbar* create(const KTTouchCallback& handler);
    // A toolbar without buttons whose back key calls `callback`.
    static QNToolbar* createBackKey(const BackKeyCallback& callback);

    [[nodiscard]] bool initWithHandler(const KTTouchCallback& handler);

    // A button of `file` at (x, y) with scale and tag, the pressed picture by `suffix` and
    // `selectedName` (both may be null), swallowing touches at `priority`; its click goes
    // to onMenuButtonClick. Null when the picture does not load.
    KTButton* addButton(const std::string& file, float x, float y, int tag, float scale = 1.0f,
                        const char* suffix = nullptr, const char* selectedName = nullptr, int z = 0,
                        int priority = 0);
    // The child with that tag when it is a KTButton, else null.
    [[nodiscard]] KTButton* getButtonByTag(int tag) const;

    // ---- music switch (tag 3102) ----
    void setMusicButtonFile(const std::string& onFile, const std::string& offFile);
    // Gives button 3102 the picture of the current music state (stored mute flag).
    void musicButtonStatus();
    void resetMusicButtonStatus();

    // Music switch: flips the music mute and sets the effect mute to the same value; then,
    // for every tag, the click handler.
    virtual void onMenuButtonClick(engine::Node* node, KTTouchEvent* event);
    void setOnButtonClick(const KTTouchCallback& handler) { m_clickHandler = handler; }

    // ---- keys ----
    // The back key may press a button that is hidden.
    void setInvisibleBackKey(bool invisible) { m_invisibleBackKey = invisible; }
    [[nodiscard]] bool isInvisibleBackKey() const { return m_invisibleBackKey; }
    // Class-wide: off, no toolbar answers the back key.
    static void setBackKeyEnabled(bool enabled) { s_backKeyEnabled = enabled; }
    [[nodiscard]] static bool isBackKeyEnabled() { return s_backKeyEnabled; }
    void setOnBackKey(const BackKeyCallback& callback) { m_backKeyHandler = callback; }
    virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);
    // Forgets the times of the last accepted keys (a new run of the program).
    static void resetKeyTimes();

    void onEnter() override;

protected:
    QNToolbar();
    ~QNToolbar() override;

private:
    void onBackKey();
    void onMenuKey();

    std::string m_musicOnFile;
    std::string m_musicOffFile;
    KTTouchCallback m_clickHandler;
    BackKeyCallback m_backKeyHandler;
    bool m_invisibleBackKey = false;
    engine::EventListenerKeyboard* m_keyListener = nullptr; // retained; bound to this layer

    static bool s_backKeyEnabled;
    static int64_t s_keyBackClickedTime; // ms of the last accepted back key, or none yet
    static int64_t s_keyMenuClickedTime; // ms of the last accepted menu key, or none yet
};
