#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bridge/JavaTransport.h"

// The Java side of the platform bridge on the desktop and in tests, in process.
//
// It records every request with its code, tag and text; answers queries from a table that
// tests and the runner can change (a few answers follow its own state: the banner's
// visibility, the banner size from the screen, the folders, the directory listing);
// answers yes/no and three-button dialogs and permission requests by a policy; answers the
// AR camera with a copy of the picture it is handed; and makes
// its own temporary and album folders, into which the game writes screenshots and album
// pictures.
//
// Answers reach the native side through JavaTransport::cppCallback, never inside the
// request: they are queued and delivered at the next frame's tick, as the Java side posts
// them to the rendering thread. While the frame loop is stopped (a full-screen advert)
// nothing ticks; the runner then calls deliverPendingAnswers() itself, as the phone's
// rendering thread keeps running its queue.
//
//   JavaSideStandIn java;                  // after the engine is up
//   java.install();
//   java.setDialogPolicy(JavaSideStandIn::DialogPolicy::Yes);
//   java.injectAnswer(0, "", 54);          // a video advert starts, on the next frame
//
// Main thread only.
class JavaSideStandIn : public JavaTransport {
public:
    enum class RequestKind { Void, Callback, Query };
    struct Request {
        RequestKind kind = RequestKind::Void;
        int code = 0;
        int tag = 0;
        std::string text;
    };
    struct Answer {
        int code = 0;
        std::string text;
        int type = 0;
    };
    // How dialogs (actions 3 and 27) are answered: with "Y", with "N", or not at all.
    enum class DialogPolicy { Yes, No, Silent };
    // Decides a dialog's answer in place of the policy: "Y", "N", or "" for no answer.
    // `code` is the dialog's action, `text` the request's text. It may block (a message box).
    using DialogAnswerer = std::function<std::string(int code, const std::string& text)>;

    // The type of dialog answers: one the bridge does not handle, so the answer reaches the
    // pending callback. The answer's code is the request's tag.
    static constexpr int kDialogAnswerType = 0;
    // The scheduler key of the answer delivery (the stand-in is the target).
    static constexpr const char* kDeliveryKey = "_javaSideAnswers";

    // Makes its folders. Not current until install().
    JavaSideStandIn();
    // Uninstalls itself and removes the folders it made (a folder set by setAlbumFolder
    // is kept).
    ~JavaSideStandIn() override;
    JavaSideStandIn(const JavaSideStandIn&) = delete;
    JavaSideStandIn& operator=(const JavaSideStandIn&) = delete;

    void install();
    void uninstall();

    // ---- the transport ----
    void actionVoid(int code, const std::string& text) override;
    void actionVoidCallback(int code, int tag, const std::string& text) override;
    std::string actionRetString(int code, const std::string& text) override;

    // ---- requests seen ----
    [[nodiscard]] const std::vector<Request>& getRequests() const { return m_requests; }
    [[nodiscard]] std::vector<Request> getRequests(int code) const;
    // The last request with the code, or null.
    [[nodiscard]] const Request* findLastRequest(int code) const;
    [[nodiscard]] size_t countRequests(int code) const;
    void clearRequests() { m_requests.clear(); }

    // ---- query answers ----
    // From now on the query `code` is answered with `answer`, whatever the stand-in's state.
    void setAnswer(int code, const std::string& answer);
    // Back to the stand-in's own answer ("" for codes it does not know).
    void removeAnswer(int code);
    void setDialogPolicy(DialogPolicy policy) { m_dialogPolicy = policy; }
    // While set, it answers every dialog and the policy is not used; empty removes it.
    void setDialogAnswerer(DialogAnswerer answerer) { m_dialogAnswerer = std::move(answerer); }
    void setPermissionsGranted(bool granted) { m_permissionsGranted = granted; }

    // ---- folders ----
    // Both end with "/".
    [[nodiscard]] const std::string& getTemporaryFolder() const { return m_temporaryFolder; }
    [[nodiscard]] const std::string& getAlbumFolder() const { return m_albumFolder; }
    // Where album pictures go from now on (created when missing; kept at the end).
    void setAlbumFolder(const std::string& folder);
    // The pictures announced as saved to the album (action 17), in order.
    [[nodiscard]] const std::vector<std::string>& getAlbumPictures() const { return m_albumPictures; }
    [[nodiscard]] bool isBannerShown() const { return m_bannerShown; }
    // The banner's height as reported to the game (pixels of the frame, which the page base
    // takes as design units); 0 before the frame has a size.
    [[nodiscard]] float getBannerHeight() const;

    // ---- answers ----
    // Queued; delivered at the next frame's tick (or by deliverPendingAnswers).
    void injectAnswer(int code, const std::string& text, int type);
    // Delivers what is queued now, in order; answers queued meanwhile wait. Returns the
    // number delivered.
    size_t deliverPendingAnswers();
    [[nodiscard]] size_t getPendingAnswerCount() const { return m_pendingAnswers.size(); }

private:
    void record(RequestKind kind, int code, int tag, const std::string& text);
    void answerDialog(int code, int tag, const std::string& text);
    void answerCamera(int tag, const std::string& text);
    [[nodiscard]] std::string ownAnswer(int code, const std::string& text) const;
    [[nodiscard]] std::string listFolder(const std::string& query) const;
    [[nodiscard]] std::string bannerSizeText() const;
    void scheduleDelivery();

    std::vector<Request> m_requests;
    std::map<int, std::string> m_answers;   // set by tests and the runner
    std::vector<Answer> m_pendingAnswers;   // injected, not yet delivered
    DialogPolicy m_dialogPolicy = DialogPolicy::Yes;
    DialogAnswerer m_dialogAnswerer;        // the runner's; wins over the policy
    bool m_permissionsGranted = true;
    bool m_bannerShown = false;             // between actions 12 and 13
    std::string m_rootFolder;               // made here, removed at the end
    std::string m_temporaryFolder;
    std::string m_albumFolder;
    std::vector<std::string> m_albumPictures;
    int m_cameraPictures = 0;               // AR camera pictures taken
};
