// What the bridge sends to the Java side: codes, tags and texts of the requests, the
// advert rules, and what it makes of the answers to its queries.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bridge/JavaTransport.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "bridge/KTUtilsTimer.h"
#include "engine/director/Director.h"
#include "engine/director/Scheduler.h"
#include "engine/platform/Clock.h"
#include "engine/platform/UserDefault.h"
#include "tests/bridge/BridgeTestFixture.h"

namespace {

using bridgetest::BridgeTest;
using Kind = JavaSideStandIn::RequestKind;

// Takes an answer and does nothing with it, for tests that look only at the request going out.
const KTUtils::ActionCallback kIgnore = [](int, const char*) {};

// The bridge is already started in these tests, as it is in a running game. Calls made before that
// point are covered by BeforeStartTest.
class RequestTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // Banner and cross-promotion calls end the program if the bridge isn't started. The
        // requests are cleared afterwards, so that the tests count only their own.
        KTUtils::start();
        m_java->clearRequests();
    }
};

TEST_F(RequestTest, EachRequestSendsItsCodeTagAndText)
{
    // The codes are written as plain numbers, not as JavaAction constants. They are a contract
    // with the Java side, and a changed constant would otherwise change the expectation along with
    // it.
    struct Case {
        const char* name;
        std::function<void()> send;
        Kind kind;
        int code;
        // In this table void requests and queries carry 0. Callback requests carry the caller's
        // number, by which the answer finds its way back; the plain message uses -1 and the video
        // 0.
        int tag;
        // Absent parts are not treated alike. A null mail body keeps its empty place between two
        // bars, while a null title or a null second button is dropped and the text gets shorter.
        // Flags travel as 0 or 1 and floats with six decimals. The more-games button doubles even
        // negative positions, -1 to -2, which the banner does not.
        const char* text;
    };
    // The stage's screen is 2 pixels a design unit with no border.
    const Case cases[] = {
        {"open url", [] { KTUtils::openURL("https://example.org/a?b=1"); }, Kind::Void, 1, 0,
         "https://example.org/a?b=1"},
        {"mail, missing body", [] { KTUtils::sendEMail("a@b.c", "Hi", nullptr, "/tmp/s.jpg"); },
         Kind::Void, 2, 0, "a@b.c|Hi||/tmp/s.jpg"},
        {"yes/no with title", [] { KTUtils::showMessageYesNo("Reset?", "Sure?", 106, kIgnore); },
         Kind::Callback, 3, 106, "Reset?|Sure?"},
        {"yes/no without title", [] { KTUtils::showMessageYesNo(nullptr, "Start over?", 3105, kIgnore); },
         Kind::Callback, 3, 3105, "Start over?"},
        {"message", [] { KTUtils::showMessage("ERROR", "please set APPID"); }, Kind::Callback, 7, -1,
         "ERROR|please set APPID"},
        {"upload photo", [] { KTUtils::facebookUploadPhoto("/p.png", "title", "look"); }, Kind::Void,
         8, 0, "look|/p.png|title"},
        {"share photo", [] { KTUtils::sharePhoto("/p.jpg", "", "app"); }, Kind::Void, 8, 0,
         "app|/p.jpg|"},
        {"hide banner", [] { KTUtils::hideAds(); }, Kind::Void, 13, 0, ""},
        {"more-games button", [] { KTUtils::showMoreGameButton(-1, -1, 74, 74, "id", "link", 0, '1'); },
         Kind::Void, 19, 0, "-2,-2,148,148,1,id,link"},
        {"hide more-games button", [] { KTUtils::hideMoreGameButton(); }, Kind::Void, 20, 0, ""},
        {"rating on start-up", [] { KTUtils::checkRatingOnStartup(nullptr, "Rate!", "url", false); },
         Kind::Void, 22, 0, ",Rate!,url,0"},
        {"more-games folder", [] { KTUtils::setMoreGameFolder("mg"); }, Kind::Void, 24, 0, "mg"},
        {"more-games dialog", [] { KTUtils::showMoreGameDialog("id", "link"); }, Kind::Void, 25, 0,
         "id,link"},
        {"three buttons, second missing",
         [] { KTUtils::showMessage3Button("T", "M", "one", nullptr, "three", 9, kIgnore); },
         Kind::Callback, 27, 9, "T|M|one|three"},
        {"award dialog", [] { KTUtils::showAwardDialog("a", "b"); }, Kind::Void, 29, 0, "a|b"},
        {"AR camera",
         [] { KTUtils::showARCamera(112, "/s.png", true, true, false, true, kIgnore, false, nullptr); },
         Kind::Callback, 30, 112, "/s.png|1|1|0|1|0|"},
        {"photo from album", [] { KTUtils::selectPhotoFromDeviceAlbum(5, kIgnore, true); },
         Kind::Callback, 30, 5, "|0|0|0|0|0|OPEN_ALBUM,1"},
        {"photo from camera", [] { KTUtils::selectPhotoFromDeviceCamera(6, kIgnore, false); },
         Kind::Callback, 30, 6, "|0|0|0|0|0|OPEN_CAMERA,0"},
        {"forced interstitial", [] { KTUtils::showChartboost(5, true, false, 2); }, Kind::Void, 31,
         0, "2"},
        {"analytics list", [] { KTUtils::umengEvent("ev", "a", "b", static_cast<const char*>(nullptr)); },
         Kind::Void, 43, 0, "ev,a,b"},
        {"analytics one value", [] { KTUtils::umengEvent1("recSpa", "12"); }, Kind::Void, 43, 0,
         "recSpa,12"},
        {"analytics name only", [] { KTUtils::umengEvent0("initiativeRate"); }, Kind::Void, 43, 0,
         "initiativeRate"},
        {"start recording", [] { KTUtils::talkingStartRecord(1.5f, 2.0f, 0.25f, true, 3.0f, 4, kIgnore); },
         Kind::Callback, 45, 4, "1.500000,2.000000,0.250000,1,3.000000"},
        {"stop recording", [] { KTUtils::talkingStopRecord(); }, Kind::Void, 46, 0, ""},
        {"play recording", [] { KTUtils::talkingStartPlayLast(0.5f, 6, kIgnore); }, Kind::Callback, 47,
         6, "0.500000"},
        {"stop playing", [] { KTUtils::talkingStopPlaying(true); }, Kind::Void, 48, 0, "1"},
        {"notification", [] { KTUtils::addLocalNotification("hi", 60.0f, false, "d"); }, Kind::Void,
         50, 0, "hi|60.000000|0|d"},
        {"parents dialog", [] { KTUtils::showForParentDialog("id", "link"); }, Kind::Void, 63, 0,
         "id|link"},
        {"more-games click callback", [] { KTUtils::setMoreGameDialogClickCallbackEnabled(true); },
         Kind::Void, 83, 0, "1"},
        {"rate click callback", [] { KTUtils::setRateClickCallbackEnabled(false); }, Kind::Void, 86,
         0, "0"},
        {"video",
         [] { KTUtils::playVideo("v.mp4", kIgnore, "t", engine::Rect(10, 20, 30, 40), engine::Rect(0, 0, 1, 1)); },
         Kind::Callback, 90, 0, "v.mp4|t|20,40,60,80|0,0,2,2"},
        {"verification", [] { KTUtils::showVerificationDialog(7); }, Kind::Void, 108, 0, "7"},
        {"impact", [] { KTUtils::playUIImpactFeedback(2); }, Kind::Void, 133, 0, "2"},
        {"permission query", [] { (void)KTUtils::hasAndroidPermission({1, 2}); }, Kind::Query, 6000,
         0, "1,2"},
        {"banner size query", [] { (void)KTUtils::getAdsSize('5'); }, Kind::Query, 102, 0, "5"},
        {"localized text", [] { (void)KTUtils::getLocalizedString("hello"); }, Kind::Query, 114, 0,
         "hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list, so the single request checked below is sure to be
        // its own.
        m_java->clearRequests();
        c.send();
        // The assertion has to come before the index: with no request sent, reading element 0
        // would be undefined.
        ASSERT_EQ(m_java->getRequests().size(), 1u);
        const JavaSideStandIn::Request& request = m_java->getRequests()[0];
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.code, c.code);
        EXPECT_EQ(request.tag, c.tag);
        EXPECT_EQ(request.text, c.text);
    }
}

TEST_F(RequestTest, PromptForRatingAlsoSendsTheAnalyticsEvent)
{
    KTUtils::promptForRating("T", "M", "url", true);
    ASSERT_EQ(m_java->getRequests().size(), 2u);
    // The order matters as well as the number: the rating request goes first and the analytics
    // event follows it.
    EXPECT_EQ(m_java->getRequests()[0].code, 23);
    EXPECT_EQ(m_java->getRequests()[0].text, "T,M,url,1");
    EXPECT_EQ(m_java->getRequests()[1].code, 43);
    EXPECT_EQ(m_java->getRequests()[1].text, "initiativeRate");
}

TEST_F(RequestTest, BannerPlacesNegativePositionsUnchangedAndConvertsOthers)
{
    struct Case {
        const char* name;
        int x, y, w, h;
        // The offset is converted whatever its sign, unlike the position: (3, -4) arrives as 6,-8.
        engine::Vec2 offset;
        const char* text;
    };
    // Negative positions are markers for special places, so scaling them would change their
    // meaning: -2,-1 arrives as -2,-1. Ordinary values double on this stage, as in 100,50 to
    // 200,100, and so do the width and height.
    const Case cases[] = {
        {"special places", -2, -1, 0, 0, {0, 0}, "5,-2,-1,0,0,unit-1,0,0"},
        {"at 100 design units", 100, 50, 320, 50, {0, 0}, "5,200,100,640,100,unit-1,0,0"},
        {"with an offset", 0, -1, 0, 0, {3, -4}, "5,0,-1,0,0,unit-1,6,-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTUtils::showAds("unit-1", '5', c.x, c.y, c.w, c.h, 0, c.offset);
        EXPECT_EQ(lastText(JavaAction::kShowBanner), c.text);
        // The remembered position is the caller's design value, before any conversion: 50 in the
        // second case, not 100.
        EXPECT_EQ(KTUtils::s_adsLastPosY, c.y);
    }
}

// The banner text was printed into a fixed buffer; a long unit id ran past it.
TEST_F(RequestTest, BannerTextOfAnyLengthArrivesWhole)
{
    const std::string unit(1000, 'u');
    KTUtils::showAds(unit.c_str(), '5', -2, -1, 0, 0, 0, engine::Vec2());
    EXPECT_EQ(lastText(JavaAction::kShowBanner), "5,-2,-1,0,0," + unit + ",0,0");
    // This text carries the long id twice, so it runs past two thousand characters.
    KTUtils::showMoreGameButton(1, 1, 1, 1, unit.c_str(), unit.c_str(), 1, '1');
    EXPECT_EQ(lastText(JavaAction::kShowMoreGameButton), "2,2,2,2,1," + unit + "," + unit);
}

TEST_F(RequestTest, LargeNumbersInFloatTextsArriveWhole)
{
    // The value is close to the largest float. Printed with six decimals it has 39 digits before
    // the point, far more than an ordinary duration needs.
    KTUtils::talkingStartPlayLast(3.0e38f, 1, kIgnore);
    const std::string text = lastText(JavaAction::kPlayLastRecord);
    EXPECT_GT(text.size(), 38u);
    // The last seven characters are the point and the six decimals. Finding them shows that the
    // end of the text was not cut off.
    EXPECT_EQ(text.substr(text.size() - 7), ".000000");
}

TEST_F(RequestTest, CrossPromotionWithoutAppIdShowsTheErrorAndStillRefreshes)
{
    // An empty id and the placeholder "debug_appid" both count as not set.
    for (const char* appId : {"", "debug_appid"}) {
        SCOPED_TRACE(appId);
        m_java->clearRequests();
        KTUtils::updateMoreGameData("", true, appId);
        // The error message doesn't replace the refresh: both requests go out, the message first,
        // and the refresh still carries the id as it was given.
        ASSERT_EQ(m_java->getRequests().size(), 2u);
        EXPECT_EQ(m_java->getRequests()[0].code, 7);
        EXPECT_EQ(m_java->getRequests()[0].text, "ERROR|please set APPID");
        EXPECT_EQ(m_java->getRequests()[1].code, 21);
        EXPECT_EQ(m_java->getRequests()[1].text, std::string(",1,") + appId);
    }
    m_java->clearRequests();
    KTUtils::updateMoreGameData("mg", false, "app.id");
    ASSERT_EQ(m_java->getRequests().size(), 1u);
    EXPECT_EQ(m_java->getRequests()[0].text, "mg,0,app.id");
}

TEST_F(RequestTest, InterstitialShowsOnEveryThirdCall)
{
    std::vector<size_t> shownAfter;
    for (size_t call = 1; call <= 7; ++call) {
        KTUtils::showChartboost(3, false, false, 1);
        // The request count rises above the list's size only on a call that showed an advert. Call
        // 3 makes it 1 against 0 and is noted; call 4 leaves it at 1 against 1.
        if (m_java->countRequests(JavaAction::kChartboost) > shownAfter.size()) shownAfter.push_back(call);
    }
    EXPECT_EQ(shownAfter, (std::vector<size_t>{3, 6}));
    EXPECT_EQ(lastText(JavaAction::kChartboost), "1");
}

TEST_F(RequestTest, DisabledAdvertsAreDroppedButStillCountAsShown)
{
    KTUtils::setAdsDisabled(true);
    KTUtils::showAds("unit", '5', 1, 2, 0, 0, 0, engine::Vec2());
    KTUtils::prepareAdsFullScreen("unit");
    KTUtils::showAdsFullScreen();
    for (int i = 0; i < 3; ++i) KTUtils::showChartboost(3, false, false, 1);
    // While adverts are disabled the answer is false without asking the Java side, as the empty
    // request list on the next line confirms.
    EXPECT_FALSE(KTUtils::isInterstitialReady(1));
    EXPECT_TRUE(m_java->getRequests().empty());
    // The position is remembered before the advert is dropped, so it reads 2 even though no banner
    // was requested.
    EXPECT_EQ(KTUtils::s_adsLastPosY, 2);

    // The third call above reset the count although nothing was shown.
    KTUtils::setAdsDisabled(false);
    // Had the count been left at three, this call would already show an advert. It takes two
    // silent calls and a third, just as after a fresh start.
    KTUtils::showChartboost(3, false, false, 1);
    KTUtils::showChartboost(3, false, false, 1);
    EXPECT_EQ(m_java->countRequests(JavaAction::kChartboost), 0u);
    KTUtils::showChartboost(3, false, false, 1);
    EXPECT_EQ(m_java->countRequests(JavaAction::kChartboost), 1u);
    EXPECT_TRUE(KTUtils::isInterstitialReady(1));
}

TEST_F(RequestTest, PlayButtonAdvertSkipsTheFirstPressAndIsThrottled)
{
    KTUtils::showChartboostOnPlayButton(true, true, true, 1);
    EXPECT_EQ(m_java->countRequests(JavaAction::kChartboost), 0u) << "the very first press";
    // The default passed here is true, so reading false proves that the first press stored the
    // flag.
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("isFirstPlay", true));
    // The first press shows nothing but does start the interval. Exactly 3000 ms later is still
    // refused, and the refused press doesn't start the wait again, since one more millisecond is
    // enough.
    engine::Clock::advanceMilliseconds(3000);
    KTUtils::showChartboostOnPlayButton(true, true, true, 1);
    EXPECT_EQ(m_java->countRequests(JavaAction::kChartboost), 0u) << "within 3000 ms";
    engine::Clock::advanceMilliseconds(1);
    KTUtils::showChartboostOnPlayButton(true, true, true, 1);
    EXPECT_EQ(m_java->countRequests(JavaAction::kChartboost), 1u);
    EXPECT_EQ(lastText(JavaAction::kChartboost), "1");
}

TEST_F(RequestTest, StartupAdvertWaitsForTheSecondRun)
{
    KTUtils::showChartboostOnAppStartup(false, true, true, 1);
    EXPECT_EQ(m_java->countRequests(JavaAction::kChartboost), 0u);
    // Stands for a later run of the app, because the start-up advert is held back for the whole
    // first run after installing.
    engine::UserDefault::getInstance()->setBoolForKey("isFirstRunAfterInstall", false);
    // The first argument skips the advert even when the run would allow it.
    KTUtils::showChartboostOnAppStartup(true, true, true, 1);
    EXPECT_EQ(m_java->countRequests(JavaAction::kChartboost), 0u) << "skipped";
    KTUtils::showChartboostOnAppStartup(false, true, true, 1);
    EXPECT_EQ(lastText(JavaAction::kChartboost), "1");
    KTUtils::showChartboostOnAppResume(true, false, 1);
    EXPECT_EQ(lastText(JavaAction::kChartboost), "2");
}

TEST_F(RequestTest, RewardVideoIsThrottledAndRemembersItsKey)
{
    KTUtils::playGetFreeRewardVideo("coins");
    // The refused call must not replace the key. It tells which reward the video already under way
    // is for, and "gems" here would pay out the wrong one.
    KTUtils::playGetFreeRewardVideo("gems");
    EXPECT_EQ(m_java->countRequests(JavaAction::kRewardVideo), 1u);
    EXPECT_EQ(KTUtils::getGetFreeKey(), "coins");
    engine::Clock::advanceMilliseconds(2001);
    KTUtils::playGetFreeRewardVideo("gems");
    EXPECT_EQ(m_java->countRequests(JavaAction::kRewardVideo), 2u);
    EXPECT_EQ(KTUtils::getGetFreeKey(), "gems");
}

TEST_F(RequestTest, QueryAnswersAreReadByTheirRules)
{
    struct Case {
        const char* name;
        int code;
        const char* answer;
        // Turns the result into text, so that flags, numbers and sizes fit into one table.
        std::function<std::string()> read;
        const char* expected;
    };
    const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    // The mark for yes differs from query to query: 1 for some, a capital Y for others, and a
    // small y is not accepted. More games is the other way round: it counts as on unless the
    // answer is 0, so an empty answer means on. The uptime needs 64 bits, since 123456789012
    // doesn't fit into 32, and unreadable text gives 0.
    const Case cases[] = {
        {"back consumed, trimmed", 32, " 1\n", [&] { return flag(KTUtils::backPressed()); }, "true"},
        {"back not consumed", 32, "0", [&] { return flag(KTUtils::backPressed()); }, "false"},
        {"more games off", 79, "0", [&] { return flag(KTUtils::isMoreGameEnabled()); }, "false"},
        {"more games, empty answer", 79, "", [&] { return flag(KTUtils::isMoreGameEnabled()); }, "true"},
        {"network", 64, "Y", [&] { return flag(KTUtils::isNetworkAvailable()); }, "true"},
        {"wifi off", 104, "N", [&] { return flag(KTUtils::isWifiNetworkAvailable()); }, "false"},
        {"banner visible", 36, "Y", [&] { return flag(KTUtils::isAdsVisible()); }, "true"},
        {"banner really visible", 57, "y", [&] { return flag(KTUtils::isAdsReallyVisible()); }, "false"},
        {"offer wall ready", 93, "1", [&] { return flag(KTUtils::isOfferwallReady()); }, "true"},
        {"uptime", 80, "123456789012", [] { return std::to_string(KTUtils::getSystemUptime()); },
         "123456789012"},
        {"uptime empty", 80, "", [] { return std::to_string(KTUtils::getSystemUptime()); }, "0"},
        {"uptime unreadable", 80, "soon", [] { return std::to_string(KTUtils::getSystemUptime()); }, "0"},
        {"banner size", 102, "{1080,168}",
         [] {
             // The size comes back with the numbers of the answer, without conversion to design
             // units.
             const engine::Size size = KTUtils::getAdsSize('5');
             return std::to_string(static_cast<int>(size.width)) + "x" +
                    std::to_string(static_cast<int>(size.height));
         },
         "1080x168"},
        {"banner size without comma", 102, "{1080}",
         [] {
             // Without a comma neither number is used: the 1080 is dropped too, rather than paired
             // with a height of 0.
             const engine::Size size = KTUtils::getAdsSize('5');
             return std::to_string(static_cast<int>(size.width)) + "x" +
                    std::to_string(static_cast<int>(size.height));
         },
         "0x0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer has to be in place before the read, because the query returns its result at
        // once.
        m_java->setAnswer(c.code, c.answer);
        EXPECT_EQ(c.read(), c.expected);
    }
}

TEST_F(RequestTest, StoreNameAndDeviceTypeAreAskedOnce)
{
    m_java->setAnswer(JavaAction::kStoreName, "YunOS");
    m_java->setAnswer(JavaAction::kDeviceType, "iPhone5");
    EXPECT_EQ(KTUtils::getPlatformStoreName(), "YunOS");
    EXPECT_TRUE(KTUtils::isIPhone5());
    // These answers arrive too late: the first ones are kept until the bridge is reset, so the
    // store name and the device facts below still follow "YunOS" and "iPhone5".
    m_java->setAnswer(JavaAction::kStoreName, "Other");
    m_java->setAnswer(JavaAction::kDeviceType, "Android");
    EXPECT_EQ(KTUtils::getPlatformStoreName(), "YunOS");
    EXPECT_EQ(KTUtils::getDeviceType(), "iPhone5");
    EXPECT_FALSE(KTUtils::isLowPerformanceDevice());
    EXPECT_EQ(m_java->countRequests(JavaAction::kStoreName), 1u);
    // Three functions above depend on the device type, yet only one request was sent.
    EXPECT_EQ(m_java->countRequests(JavaAction::kDeviceType), 1u);
}

TEST_F(RequestTest, DeviceFactsFollowTheDeviceType)
{
    struct Case {
        const char* type;
        // The last three widen step by step: ios holds for iPhone and iPad1, iPad2 adds that
        // model, and mini1 adds iPadMini1. The general low flag is not their sum, since it is
        // false for iPad1 and true for the Android type.
        bool small, iPhone5, low, ios, iPad2, mini1;
    };
    const Case cases[] = {
        {"iPhone", true, false, true, true, true, true},
        {"iPhone5", true, true, false, false, false, false},
        {"iPad1", false, false, false, true, true, true},
        {"iPad2", false, false, false, false, true, true},
        {"iPadMini1", false, false, false, false, false, true},
        {"Android_SM-G991", false, false, true, false, false, false},
        {"", false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The device type is asked for once and then kept. Without this reset every row after the
        // first would be judged as "iPhone".
        KTUtils::resetBridge();
        m_java->setAnswer(JavaAction::kDeviceType, c.type);
        EXPECT_EQ(KTUtils::isSmallScreen(), c.small);
        EXPECT_EQ(KTUtils::isIPhone5(), c.iPhone5);
        EXPECT_EQ(KTUtils::isLowPerformanceDevice(), c.low);
        EXPECT_EQ(KTUtils::isIosLowPerformanceDevice(), c.ios);
        EXPECT_EQ(KTUtils::isIosLowPerformanceDeviceIPad2(), c.iPad2);
        EXPECT_EQ(KTUtils::isIosLowPerformanceDeviceIPad2Mini1(), c.mini1);
    }
    EXPECT_EQ(KTUtils::getSystemLanguage(), "EN");
    EXPECT_EQ(KTUtils::getDeviceOrientation(), "0");
    EXPECT_EQ(KTUtils::getDeviceOSVersion(), 0);
}

TEST_F(RequestTest, WithoutJavaSideRequestsDoNothingAndQueriesAnswerEmpty)
{
    JavaTransport::setCurrent(nullptr);
    KTUtils::openURL("x");
    std::vector<std::string> answers;
    // The callback holds a reference to the list, which therefore has to outlive the pending
    // answer.
    KTUtils::showMessageYesNo(nullptr, "?", 1, [&answers](int, const char* t) { answers.push_back(t); });
    EXPECT_EQ(KTUtils::getTemporaryFolderPath(), "");
    // A missing answer reads as empty text, and for this query empty means on.
    EXPECT_TRUE(KTUtils::isMoreGameEnabled());
    EXPECT_TRUE(m_java->getRequests().empty());
    // The callback is pending nonetheless, and an answer still reaches it.
    JavaTransport::cppCallback(1, "Y", 0);
    m_stage->stepFrame();
    EXPECT_EQ(answers, (std::vector<std::string>{"Y"}));
}

// ---------------------------------------------------------------------------------------
class BeforeStartTest : public BridgeTest {};

TEST_F(BeforeStartTest, BannerAndCrossPromotionEndTheProgram)
{
    KTUtils::showAds("unit", '5', -2, -1, 0, 0, 0, engine::Vec2());
    // Without a start the call logs a message, ends the director and returns with no request sent,
    // so the mistake shows up at once during development.
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    EXPECT_TRUE(m_stage->logContains("please call ::start"));
    EXPECT_EQ(m_java->countRequests(JavaAction::kShowBanner), 0u);

    // Clears the ended state. Otherwise the check after the next call would pass because of the
    // banner call above.
    engine::Director::getInstance()->reset();
    KTUtils::updateMoreGameData("", true, "app.id");
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
    EXPECT_EQ(m_java->countRequests(JavaAction::kUpdateMoreGameData), 0u);
}

TEST_F(BeforeStartTest, FirstRunFlagsMoveOnAtEachStart)
{
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // The path is noted now because the store is reset further down and has to be pointed at the
    // same file again.
    const std::string storeFile = store->getFilePath();
    EXPECT_TRUE(KTUtils::isInstallRun());
    EXPECT_TRUE(KTUtils::isFirstRunAfterInstall());
    KTUtils::start();
    EXPECT_TRUE(KTUtils::isStarted());
    // The two flags differ in how long they last. The install flag drops as soon as the bridge
    // starts, while the first-run flag holds until the start of the next run.
    EXPECT_FALSE(KTUtils::isInstallRun());
    EXPECT_TRUE(KTUtils::isFirstRunAfterInstall()) << "the whole first run";
    // If a second start moved the flags on again, the first-run flag would be lost in the middle
    // of the first run.
    KTUtils::start(); // once per run
    EXPECT_TRUE(KTUtils::isFirstRunAfterInstall());

    // The next run reads the flags back from the file.
    store->reset();
    store->setFilePath(storeFile);
    KTUtils::resetBridge();
    // Until start is called the flag still shows the state of the run before. Code that depends on
    // it has to ask after the start.
    EXPECT_TRUE(KTUtils::isFirstRunAfterInstall());
    KTUtils::start();
    EXPECT_FALSE(KTUtils::isFirstRunAfterInstall());
    EXPECT_FALSE(KTUtils::isInstallRun());
}

// ---------------------------------------------------------------------------------------
class ClickThrottleTest : public BridgeTest {};

TEST_F(ClickThrottleTest, NeedsStrictlyMoreThanTheInterval)
{
    struct Step {
        const char* key;
        int64_t atMs; // from the first call
        bool accepted;
    };
    // Each key keeps its own time. "a" is accepted at 0, refused at 1000 because the gap must be
    // more than 1000, and accepted at 1001. The refusal doesn't move its time forward. The next
    // limit counts from 1001, so 2001 fails and 2002 passes. "b" runs the same way from its own
    // first click at 1000.
    const Step steps[] = {
        {"a", 0, true},     {"a", 1000, false}, {"b", 1000, true}, {"a", 1001, true},
        {"a", 2001, false}, {"a", 2002, true},  {"b", 2000, false}, {"b", 2001, true},
    };
    const int64_t start = engine::Clock::nowMilliseconds();
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.key) + " at " + std::to_string(s.atMs));
        engine::Clock::setMilliseconds(start + s.atMs);
        EXPECT_EQ(KTUtils::canClick(s.key, 1000), s.accepted);
    }
}

TEST_F(ClickThrottleTest, ClockSetBackAcceptsTheNextClick)
{
    const int64_t start = engine::Clock::nowMilliseconds() + 10 * 3600 * 1000;
    engine::Clock::setMilliseconds(start);
    EXPECT_TRUE(KTUtils::canClick("camera", 2000));
    // The clock now stands an hour before the stored click. Comparing only the gap would give a
    // negative number and block the button for more than an hour, so a time in the future counts
    // as out of date.
    engine::Clock::setMilliseconds(start - 3600 * 1000);
    EXPECT_TRUE(KTUtils::canClick("camera", 2000));
    // The accepted click stored the earlier time, so the usual interval applies again from there.
    EXPECT_FALSE(KTUtils::canClick("camera", 2000)) << "the new time counts from now";
    EXPECT_EQ(KTUtils::millisecond(), start - 3600 * 1000);
}

TEST_F(ClickThrottleTest, ZeroIntervalStillNeedsTimeToPass)
{
    EXPECT_TRUE(KTUtils::canClick("z", 0));
    // The gap of 0 is not more than 0, so two clicks in the same millisecond count as one even
    // with no interval.
    EXPECT_FALSE(KTUtils::canClick("z", 0));
    engine::Clock::advanceMilliseconds(1);
    EXPECT_TRUE(KTUtils::canClick("z", 0));
    // A null key is accepted like any key not seen before.
    EXPECT_TRUE(KTUtils::canClick(nullptr, 0));
}

// ---------------------------------------------------------------------------------------
class DelayTest : public BridgeTest {};

TEST_F(DelayTest, RunsOnceAfterItsTimeUnderANumberedKey)
{
    std::vector<float> runs;
    // The return value is the key under which the call is scheduled, and the callback receives the
    // time that has passed.
    const std::string first = KTUtils::delayExecute(0.5f, [&runs](float dt) { runs.push_back(dt); });
    const std::string second = KTUtils::delayExecute(0.25f, [](float) {});
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(first.rfind("_utilsTimer", 0), 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(second.size(), first.size()) << "numbers are not padded";
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    EXPECT_TRUE(scheduler->isScheduled(first, KTUtilsTimer::getInstance()));

    // The frames stop just short of 0.5 s and then go past it to 0.55 s, so the callback has to
    // fall into the second stretch.
    m_stage->stepSeconds(0.45f);
    EXPECT_TRUE(runs.empty());
    m_stage->stepSeconds(0.1f);
    ASSERT_EQ(runs.size(), 1u);
    // The delay ends on a frame and not at an exact time, hence the tolerance.
    EXPECT_NEAR(runs[0], 0.5f, 0.02f);
    m_stage->stepSeconds(1.0f);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_FALSE(scheduler->isScheduled(first, KTUtilsTimer::getInstance()));
    // With no function to call there is no key to return, and the text is empty.
    EXPECT_EQ(KTUtils::delayExecute(1.0f, nullptr), "");
}

// ---------------------------------------------------------------------------------------
class ScreenUnitsTest : public BridgeTest {};

TEST_F(ScreenUnitsTest, DesignToScreenCountsTheOriginByAlignment)
{
    // A tablet: 2 pixels a unit, the design area cut by 339 pixels at the bottom and top.
    engine::Director::getInstance()->setFrameSize(1536.0f, 2048.0f);
    struct Case {
        const char* name;
        int value;
        int alignment;
        int x, y;
    };
    // The vertical origin is -339 pixels, and the alignment says how often it is added to 100 * 2
    // = 200: once gives -139, not at all 200, twice -478. The horizontal origin is 0, so x is 200
    // throughout.
    const Case cases[] = {
        {"origin once", 100, 0, 200, -139},
        {"origin left out", 100, 1, 200, 200},
        {"origin twice", 100, 2, 200, -478},
        {"other alignments count once", 100, 7, 200, -139},
        {"negative", -1, 1, -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KTUtils::design2RuntimeX(c.value, c.alignment), c.x);
        EXPECT_EQ(KTUtils::design2RuntimeY(c.value, c.alignment), c.y);
    }
    EXPECT_EQ(KTUtils::design2RuntimeW(74), 148);
    // Sizes are only scaled. The origin plays no part in them, and negative values double like the
    // others.
    EXPECT_EQ(KTUtils::design2RuntimeH(-5), -10);
    EXPECT_EQ(KTUtils::runtime2DesignW(1080), 540);
    // Going back to design units drops the fraction: 169 / 2 = 84.5 becomes 84.
    EXPECT_EQ(KTUtils::runtime2DesignH(169), 84);
}

// These tests use no fixture, because the parsers work on the text alone and need neither the
// stage nor the Java side.
TEST(AnswerTextParsing, PositionsAreReadInsideTheBraces)
{
    struct Case {
        const char* text;
        float x, y;
    };
    // A number that can't be read becomes 0 without spoiling the other one, as in "{abc,7}" and
    // "{5,}". A missing comma makes both 0. Round brackets are accepted as well as braces.
    const Case cases[] = {
        {"{1080,168}", 1080, 168}, {"{1.5,-2}", 1.5f, -2}, {"(3,4)", 3, 4}, {"{abc,7}", 0, 7},
        {"{12}", 0, 0},           {"{,", 0, 0},          {",", 0, 0},      {"", 0, 0},
        {"{5,}", 5, 0},           {"{,6}", 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting at 99 shows that both results are written in every case, and not left alone
        // when the text is unusable.
        float x = 99.0f;
        float y = 99.0f;
        KTUtils::parsePositionString(c.text, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    float x = 1.0f;
    float y = 1.0f;
    // Null text is treated like empty text and writes 0 over the old value.
    KTUtils::parsePositionCString(nullptr, x, y);
    EXPECT_EQ(x, 0.0f);
}

TEST(AnswerTextParsing, ColoursNeedTwoBars)
{
    struct Case {
        const char* text;
        engine::Color3B color;
    };
    // With fewer than two bars the whole colour is black, even if the numbers present are
    // readable, as in "1|2". With enough bars an empty part is 0, and anything after a third bar
    // is ignored.
    const Case cases[] = {
        {"255|128|0", {255, 128, 0}}, {"10|20|30|40", {10, 20, 30}}, {"1|2", {0, 0, 0}},
        {"", {0, 0, 0}},             {"||", {0, 0, 0}},             {"7||9", {7, 0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KTUtils::parseColorString(c.text), c.color);
    }
}

TEST(AnswerTextParsing, PermissionListsReadBack)
{
    // This is the same comma form in which the permission query sends its list.
    EXPECT_EQ(KTUtils::str2Permission("3,14,15"), (std::vector<int>{3, 14, 15}));
    EXPECT_EQ(KTUtils::str2Permission("7"), (std::vector<int>{7}));
    // Empty text must give an empty list, not a list holding a single 0, which would look like a
    // permission number.
    EXPECT_TRUE(KTUtils::str2Permission("").empty());
}

} // namespace
