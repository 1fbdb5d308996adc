// The desktop Java side: what it records, answers and delivers, and when.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bridge/JavaTransport.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "desktop/JavaSideStandIn.h"
#include "engine/director/Director.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventDispatcher.h"
#include "tests/support/TestStage.h"

namespace {

namespace fs = std::filesystem;
using Kind = JavaSideStandIn::RequestKind;

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_stage = std::make_unique<test::TestStage>(1080, 1920);
        KTUtils::resetBridge();
        m_java = std::make_unique<JavaSideStandIn>();
        m_java->install();
    }
    void TearDown() override
    {
        KTUtils::resetBridge();
        m_java.reset();
        m_stage.reset();
    }
    // A pending callback that records the answers.
    void expectAnswers(int code, int tag)
    {
        // The number handed to the callback is the request's tag, not its action code, so tag 3105
        // answered with "Y" is recorded as "3105:Y".
        KTUtils::callaction_void_callback(code, tag, "?", [this](int answerCode, const char* text) {
            m_answers.push_back(std::to_string(answerCode) + ":" + text);
        });
    }
    std::unique_ptr<test::TestStage> m_stage;
    std::unique_ptr<JavaSideStandIn> m_java;
    std::vector<std::string> m_answers;
};

TEST_F(StandInTest, RecordsEveryRequestInOrder)
{
    // One call for each kind of request: void, callback and query. The query's result is dropped
    // because only its record matters here.
    KTUtils::openURL("u");
    KTUtils::showMessageYesNo("t", "m", 106, nullptr);
    (void)KTUtils::getTemporaryFolderPath();
    const auto& requests = m_java->getRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, Kind::Void);
    EXPECT_EQ(requests[0].text, "u");
    EXPECT_EQ(requests[1].kind, Kind::Callback);
    EXPECT_EQ(requests[1].tag, 106);
    EXPECT_EQ(requests[2].kind, Kind::Query);
    EXPECT_EQ(requests[2].code, 40);
    EXPECT_EQ(m_java->countRequests(1), 1u);
    EXPECT_EQ(m_java->getRequests(3).size(), 1u);
    // A search without a match gives null, so a caller must check before using the result.
    EXPECT_EQ(m_java->findLastRequest(99), nullptr);
}

TEST_F(StandInTest, AnswersQueriesFromItsStateUnlessTold)
{
    EXPECT_EQ(KTUtils::getTemporaryFolderPath(), m_java->getTemporaryFolder());
    EXPECT_TRUE(fs::is_directory(m_java->getTemporaryFolder()));
    EXPECT_TRUE(fs::is_directory(m_java->getAlbumFolder()));
    EXPECT_EQ(m_java->getTemporaryFolder().back(), '/');
    EXPECT_EQ(KTUtils::callaction_retstr(JavaAction::kAlbumFolder, "Mermaid"), m_java->getAlbumFolder());
    EXPECT_EQ(KTUtils::callaction_retstr(JavaAction::kAdsSize, "5"), "{1080,168}");
    EXPECT_EQ(KTUtils::getPlatformStoreName(), "GooglePlay");
    EXPECT_TRUE(KTUtils::isLowPerformanceDevice()) << "an Android device";
    EXPECT_TRUE(KTUtils::isMoreGameEnabled());
    EXPECT_FALSE(KTUtils::backPressed());
    EXPECT_EQ(KTUtils::callaction_retstr(JavaAction::kVersion, ""), "1.0.0");
    EXPECT_EQ(KTUtils::callaction_retstr(12345, ""), "");

    // An answer set by hand overrides the built-in one until it is removed; then the built-in
    // "1.0.0" comes back.
    m_java->setAnswer(JavaAction::kVersion, "2.5");
    EXPECT_EQ(KTUtils::callaction_retstr(JavaAction::kVersion, ""), "2.5");
    m_java->removeAnswer(JavaAction::kVersion);
    EXPECT_EQ(KTUtils::callaction_retstr(JavaAction::kVersion, ""), "1.0.0");
}

TEST_F(StandInTest, BannerVisibilityFollowsTheBannerRequests)
{
    KTUtils::start();
    // Checked before showing, after showing and after hiding, so that a fixed answer could not
    // pass.
    EXPECT_FALSE(KTUtils::isAdsReallyVisible());
    KTUtils::showAds("unit", '5', -2, -1, 0, 0, 0, engine::Vec2());
    EXPECT_TRUE(KTUtils::isAdsReallyVisible());
    EXPECT_TRUE(KTUtils::isAdsVisible());
    KTUtils::hideAds();
    EXPECT_FALSE(KTUtils::isAdsReallyVisible());
}

TEST_F(StandInTest, DialogsAreAnsweredByPolicyOnALaterFrame)
{
    struct Case {
        JavaSideStandIn::DialogPolicy policy;
        int code;
        std::vector<std::string> answers;
    };
    using Policy = JavaSideStandIn::DialogPolicy;
    // The last two rows expect nothing: Silent leaves a question open, and the Yes policy does not
    // reach a camera request, which is not a yes/no dialog.
    const Case cases[] = {
        {Policy::Yes, JavaAction::kMessageYesNo, {"3105:Y"}},
        {Policy::No, JavaAction::kMessage3Button, {"3105:N"}},
        {Policy::Silent, JavaAction::kMessageYesNo, {}},
        {Policy::Yes, JavaAction::kCamera, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The cases share one recording, so an answer left from the row before would be counted in
        // this one.
        m_answers.clear();
        m_java->setDialogPolicy(c.policy);
        expectAnswers(c.code, 3105);
        // The stand-in delivers on the next frame; the bridge hands it on a frame later.
        m_stage->stepFrame();
        // An answer that came already in the first frame would fail here, which pins the delay as
        // well as the text.
        EXPECT_TRUE(m_answers.empty());
        m_stage->stepFrame();
        EXPECT_EQ(m_answers, c.answers);
    }
}

TEST_F(StandInTest, InjectedAnswersArriveOnTheNextFrameThroughTheNativeEntry)
{
    std::vector<std::string> events;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "coins", [&events](engine::EventCustom* e) { events.push_back(e->getStringValue()); });
    // For a named event, the text before the comma is the event's name and the rest its value, so
    // the "coins" listener gets "5".
    m_java->injectAnswer(0, "coins,5", JavaAnswer::kNamedEvent);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(m_java->getPendingAnswerCount(), 1u);
    m_stage->stepFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"5"}));
    EXPECT_EQ(m_java->getPendingAnswerCount(), 0u);
}

TEST_F(StandInTest, RunnerDeliversWhileTheFrameLoopIsStopped)
{
    engine::Director* director = engine::Director::getInstance();
    // The first answer stops the director, and from then on stepping frames delivers nothing. The
    // closing answer would wait for ever in the frame loop it is meant to restart, so the runner
    // has to deliver it by calling deliverPendingAnswers() itself; it returns the number
    // delivered, here 1.
    m_java->injectAnswer(0, "", JavaAnswer::kInterstitialStarted);
    m_stage->stepFrame();
    EXPECT_FALSE(director->isAnimating());
    m_java->injectAnswer(0, "", JavaAnswer::kInterstitialClosed);
    m_stage->stepFrames(3);
    EXPECT_FALSE(director->isAnimating()) << "no tick runs while stopped";
    EXPECT_EQ(m_java->deliverPendingAnswers(), 1u);
    EXPECT_TRUE(director->isAnimating());
}

TEST_F(StandInTest, PermissionRequestsAreAnsweredByPolicy)
{
    std::vector<std::string> values;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "qnAndroidPermissionNotif", [&values](engine::EventCustom* e) { values.push_back(e->getStringValue()); });
    KTUtils::requestAndroidPermission({4, 5});
    // The answer arrives as an event within the stepped time, before the policy is switched.
    // Granted permissions come back joined, "4,5"; a refusal comes back as an empty value, not as
    // a missing event.
    m_stage->stepSeconds(0.3f);
    m_java->setPermissionsGranted(false);
    EXPECT_FALSE(KTUtils::hasAndroidPermission({4}));
    KTUtils::requestAndroidPermission({6});
    m_stage->stepSeconds(0.3f);
    EXPECT_EQ(values, (std::vector<std::string>{"4,5", ""}));
}

TEST_F(StandInTest, ListsFoldersForTheNativeSide)
{
    const std::string folder = m_java->getTemporaryFolder() + "list";
    fs::create_directories(folder);
    for (const char* name : {"b.png", "a.png", "c.txt"}) std::ofstream(folder + "/" + name) << "x";
    // The argument is the folder, a bar and a suffix. The answer is sorted by name, with a bar
    // after each entry: b.png was written first but comes second, and c.txt is filtered out. A
    // folder that does not exist gives an empty string.
    EXPECT_EQ(KTUtils::callaction_retstr(JavaAction::kFolderFiles, (folder + "|.png").c_str()), "a.png|b.png|");
    EXPECT_EQ(KTUtils::callaction_retstr(JavaAction::kFolderFiles, (folder + "/none|").c_str()), "");
}

TEST_F(StandInTest, AlbumPicturesAreRecordedAndFoldersRemovedAtTheEnd)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const std::string kept = (fs::temp_directory_path() / ("kt-album-kept-" + std::to_string(::getpid()))).string();
    KTUtils::callaction_void(JavaAction::kAlbumPicture, "/x/Mermaid1.jpg");
    EXPECT_EQ(m_java->getAlbumPictures(), (std::vector<std::string>{"/x/Mermaid1.jpg"}));

    const std::string temporary = m_java->getTemporaryFolder();
    m_java->setAlbumFolder(kept);
    EXPECT_EQ(m_java->getAlbumFolder(), kept + "/");
    m_java.reset();
    EXPECT_EQ(JavaTransport::getCurrent(), nullptr);
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::is_directory(kept));
    fs::remove_all(kept);
}

} // namespace
