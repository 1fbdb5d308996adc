#pragma once

#include <cstdint>
#include <string>

#include "game/PBase.h"

namespace engine {
class Node;
} // namespace engine

class KTButton;
class KTLayerJson;
class KTSprite;
class KTTouchEvent;
class QNModalDialog;
class QNPopupMenu;

// The show pages' common part (mermaid page 9, human page 10): the finished princess, dressed
// from the outfit record with her made-up face, poses before one of three background scenes,
// optionally beside a friend. The player drags both figures (they stay inside the screen),
// makes them talk by touching them (each line may be answered once by the other), takes a
// framed photo or an AR-camera picture of the two figures, changes the background and picks
// a friend in two dialogs. A scene or friend the present form cannot use asks the player to
// change form first and keeps the choice for the show page of the other form.
//
// The page data is the background index (1 to 3, 0 or less gives 1). The choice button (the
// page base's next button in another picture) leads to the select page.
//
// A form page gives its form name, its character layout and how its character is dressed.
// Main thread only.
class ShowBase : public PBase {
public:
    // ---- forms ----
    static constexpr int kGirlMermaid = 2;
    static constexpr int kGirlHuman = 3;

    // One friend of the friend table.
    struct Friend {
        const char* number; // "01" to "04"
        const char* picture;
        float shiftX;       // from the friend picture's saved x
        const char* button; // the friend menu's picture
        float greetingSec;
        const char* lines[3];
        float lineSec[3];
    };
    // The friend of `number`, null for any other text.
    [[nodiscard]] static const Friend* findFriend(const std::string& number);
    static constexpr const char* kGirlLines[3] = {"Show:show_girl_01", "Show:show_girl_02",
                                                  "Show:show_girl_03"};
    static constexpr float kGirlLineSec[3] = {10.0f, 6.0f, 4.0f};

    // ---- files and names ----
    static constexpr const char* kSoundSection = "Show";
    static constexpr const char* kChoiceButtonFile = "button/choice.png";
    static constexpr const char* kCameraFile = "button/camera.png";
    static constexpr const char* kArCameraFile = "button/arcamera.png";
    static constexpr const char* kMoreGameFile = "button/moregame.png";
    static constexpr const char* kSceneButtonFile = "08_ui/06_show/switch.png";
    static constexpr const char* kFriendButtonFile = "08_ui/06_show/cancel_01.png";
    static constexpr const char* kCancelButtonFile = "08_ui/06_show/cancel_02.png";
    static constexpr const char* kNoneFile = "base/none.png";
    static constexpr const char* kFriendDialogFile = "json/friend_dialog.json";
    static constexpr const char* kSceneDialogFile = "json/scene_dialog.json";
    static constexpr const char* kGirlClickName = "girl_click";
    static constexpr const char* kFriendClickName = "friend_click";
    static constexpr const char* kButtonsMenuName = "buttons";

    // ---- tags ----
    static constexpr int kTagSceneButton = 1;
    static constexpr int kTagFriendButton = 2;
    static constexpr int kTagChooseEntry = 3;
    static constexpr int kTagCancelEntry = 4;
    static constexpr int kTagArCamera = 112; // the AR camera request and its answer

    // ---- z orders ----
    static constexpr int kZFriend = 2;
    static constexpr int kZGirl = 3;
    static constexpr int kZButtons = 4;
    static constexpr int kZDialog = 1000;

    // ---- sizes and times ----
    static constexpr float kFigureWidth = 200.0f;
    static constexpr float kFigureHeight = 800.0f;
    static constexpr float kColumnMargin = 10.0f;
    static constexpr float kButtonInset = 60.0f;
    static constexpr long kCameraGuardMs = 2000;
    static constexpr float kSeagullSec = 8.0f;
    static constexpr float kMenuSwapSec = 0.2f;
    static constexpr float kFirstDialogWaitSec = 0.5f;
    static constexpr float kFirstDialogSlideSec = 1.0f;

    // The friend dialog's first opening in the run is still to come.
    static bool s_isFriendDialogFirstRun;
    static void resetRunFlags() { s_isFriendDialogFirstRun = true; }

    // ---- engine hooks ----
    bool init() override;
    void onExit() override;
    void onSnapshotBefore() override;
    void onSnapshotAfter() override;

    // ---- what a form gives ----
    // "mermaid" or "human".
    [[nodiscard]] virtual const char* getShowGirl() const = 0;
    // The hair and the accessories; a form adds its clothes.
    virtual void initDressUpToGirl();

    // ---- the page's operations ----
    void initSceneLayout();
    void initMyPopupMenu();
    void initButtonLayer();
    void initGirlAndFriendLayer();
    void initMakeupToGirl();
    void doButtonClick(engine::Node* node);
    // The two figures and the friend dialog's mark follow the friend `number`.
    void changeFriend(const std::string& number);
    void changeFriendBtn(KTButton* button, const std::string& number);
    void refreshModelPos();
    // The touch filter of both figures' touch layers: talk and mirror.
    bool doPeopleLayerClick(engine::Node* node, KTTouchEvent* event);
    // The move callback of both touch layers: kept inside the visible rectangle.
    void doPeopleLayerMoving(engine::Node* node, KTTouchEvent* event);
    // The AR camera: the two figures alone are captured, saved and handed to the Java side.
    // False (nothing asked) when the capture or its saving fails.
    bool showARCamera();
    // The Java side's answer to the AR camera: the framed photo of its picture for tag 112.
    void onARCameraAnswer(int code, const std::string& picture);

    // ---- the dialogs ----
    void initFriendDialog();
    void showFriendDialog();
    void doFriendHeadPortraitClick(engine::Node* node);
    void doFriendConfirmClick(engine::Node* node);
    void closeFriendDialog();
    void showChooseDialog();
    void doSceneDialogClick(engine::Node* node);
    // A question picture asking to change form; "Y" records the choice and leaves.
    void showChangeFormPrompt(const char* picture, int scene);

    // ---- state ----
    [[nodiscard]] int getSceneIndex() const { return m_sceneIndex; }
    [[nodiscard]] int getGirlType() const { return m_girlType; }
    [[nodiscard]] KTLayerJson* getModelLayout() const { return m_modelLayout; }
    [[nodiscard]] KTLayer* getGirlLayer() const { return m_girlLayer; }
    [[nodiscard]] KTLayer* getFriendLayer() const { return m_friendLayer; }
    [[nodiscard]] KTLayer* getGirlClick() const { return m_girlClick; }
    [[nodiscard]] KTLayer* getFriendClick() const { return m_friendClick; }
    [[nodiscard]] KTSprite* getFriendSprite() const { return m_friendSprite; }
    [[nodiscard]] KTLayer* getPopupLayer() const { return m_popupLayer; }
    [[nodiscard]] KTLayer* getButtonLayer() const { return m_buttonLayer; }
    [[nodiscard]] KTButton* getFriendButton() const { return m_friendButton; }
    [[nodiscard]] QNPopupMenu* getFriendMenu() const { return m_friendMenu; }
    [[nodiscard]] KTLayerJson* getFriendDialogLayout() const { return m_friendDialogLayout; }
    [[nodiscard]] QNModalDialog* getFriendDialog() const { return m_friendDialog; }
    [[nodiscard]] QNModalDialog* getSceneDialog() const { return m_sceneDialog; }
    [[nodiscard]] KTLayerJson* getSceneDialogLayout() const { return m_sceneDialogLayout; }
    [[nodiscard]] int getSelectedFriend() const { return m_selectedFriend; }
    [[nodiscard]] const std::string& getPortraitVoice() const { return m_portraitVoice; }
    [[nodiscard]] const std::string& getPendingFriend() const { return m_pendingFriend; }
    [[nodiscard]] const std::string& getLastSpeaker() const { return m_lastSpeaker; }
    [[nodiscard]] const std::string& getFriendVoice() const { return m_friendVoice; }
    [[nodiscard]] float getVoiceLength() const { return m_voiceLength; }
    [[nodiscard]] bool isReplyPending() const { return m_replyPending; }
    // The friends the form allows: "01"/"02" for the mermaid, "03"/"04" for the human.
    [[nodiscard]] bool isFriendAllowed(const std::string& number) const;
    // The background the form cannot use: 2 for the mermaid, 3 for the human.
    [[nodiscard]] int getForbiddenScene() const { return m_girlType; }

protected:
    ShowBase() = default;
    ~ShowBase() override = default;

    // The character layout of the form, its face target and offsets.
    [[nodiscard]] virtual const char* getModelFile() const = 0;
    [[nodiscard]] virtual const char* getFaceTarget() const = 0;
    [[nodiscard]] virtual engine::Vec2 getFaceOffset() const = 0;
    [[nodiscard]] virtual engine::Vec2 getModelOffset() const = 0;
    [[nodiscard]] virtual float getTouchLayerScale() const = 0;
    // The audit build: no more-games button, no figure speaks.
    [[nodiscard]] virtual bool isAudit() const;

    [[nodiscard]] KTSprite* getModelSprite(const std::string& name) const;

private:
    KTButton* addColumnButton(const char* file, const char* name, KTButton* above);
    void onColumnClick(engine::Node* node);
    KTLayer* addTouchLayer(const char* name, const engine::Vec2& savedPosition, int z);
    KTLayer* addFigureLayer(int z);
    void scheduleSceneSounds();
    void initSceneBoxes();
    void keepSceneBoxesClear();
    [[nodiscard]] float getBottomButtonsTop() const;
    // Talking: `girl` is the touched figure.
    void talk(bool girl);
    void playLine(bool girl, const std::string& line);
    void stopFriendTalk();
    // The friend menu in place of the friend button, or the reverse; animated when the menu
    // is open.
    void swapFriendButtons(bool showMenu);
    [[nodiscard]] bool hasFriendOnPage() const;
    void setFriendMarks(int number, bool markVisible, bool confirmVisible);
    [[nodiscard]] static int numberOfKey(const std::string& key, const std::string& prefix);
    void leaveToChangeForm();

    int m_sceneIndex = 1;
    int m_girlType = kGirlMermaid;
    KTLayerJson* m_modelLayout = nullptr; // child of the girl layer
    KTLayer* m_girlLayer = nullptr;       // child at z 3
    KTLayer* m_friendLayer = nullptr;     // child at z 2
    KTLayer* m_girlClick = nullptr;       // "girl_click", child at z 3
    KTLayer* m_friendClick = nullptr;     // "friend_click", child at z 2
    KTSprite* m_friendSprite = nullptr;   // child of the friend layer
    KTLayer* m_popupLayer = nullptr;      // the camera column, in the control layer
    KTLayer* m_buttonLayer = nullptr;     // child at z 4
    KTButton* m_sceneButton = nullptr;    // in the button layer
    KTButton* m_friendButton = nullptr;   // in the button layer
    QNPopupMenu* m_friendMenu = nullptr;  // "buttons", in the button layer
    KTLayerJson* m_friendDialogLayout = nullptr;
    QNModalDialog* m_friendDialog = nullptr; // child at z 1000 while open
    KTLayerJson* m_sceneDialogLayout = nullptr;
    QNModalDialog* m_sceneDialog = nullptr; // child at z 1000 while open
    int m_selectedFriend = -1;
    std::string m_portraitVoice;
    int64_t m_portraitVoiceTime = 0;
    float m_portraitVoiceLength = 0.0f;
    std::string m_pendingFriend;
    int64_t m_lastVoiceTime = 0;
    float m_voiceLength = 0.0f;
    std::string m_friendVoice;
    std::string m_lastSpeaker;
    bool m_replyPending = false;
};
