// How the bridge treats the Java side's answers: the low-memory code, named events, the
// types it handles itself, and answers for the pending callback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/JavaTransport.h"
#include "bridge/JavaTransportCodes.h"
#include "bridge/KTUtils.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "tests/bridge/BridgeTestFixture.h"

namespace {

using bridgetest::BridgeTest;

struct Delivered {
    int code;
    std::string text;
};

// Each test sends answers through JavaTransport::cppCallback(code, text, type), runs frames on the
// stage, then reads what arrived. Named events and the events of handled types end up in m_events;
// whatever the pending callback receives ends up in m_delivered. A test that expects nothing must
// still run frames first, because the callback is called from a frame and not from the Java call.
class AnswerTest : public BridgeTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since it creates the m_java used below. With the
        // silent policy the request made by expectAnswers() gets no reply of its own that would
        // add entries to m_delivered.
        BridgeTest::SetUp();
        // The answers come from the tests themselves.
        m_java->setDialogPolicy(JavaSideStandIn::DialogPolicy::Silent);
    }
    // Makes a pending callback that records what reaches it.
    int expectAnswers()
    {
        // The returned id is what withdrawPendingCallback() takes. The 7 does not filter answers:
        // tests below send codes 1, 2 and 4 and the callback still gets them.
        return KTUtils::callaction_void_callback(JavaAction::kMessageYesNo, 7, "sure?",
                                                 [this](int code, const char* text) {
                                                     // The text is copied, so the record doesn't depend
                                                     // on how long the pointer stays valid. "<null>"
                                                     // keeps a null pointer distinct from an empty text.
                                                     m_delivered.push_back({code, text ? text : "<null>"});
                                                 });
    }
    std::vector<Delivered> m_delivered;
};

TEST_F(AnswerTest, LowMemoryCodeOnlyDropsUnusedTextures)
{
    const uint8_t red[] = {255, 0, 0, 255};
    engine::Image* image = engine::Image::createWithRawData(1, 1, red);
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    ASSERT_NE(cache->addImage(image, "lowMemoryProbe"), nullptr);
    // Emptying the pool drops the references that were waiting for autorelease. If one were left,
    // the texture would count as used and survive the clean-up.
    engine::AutoreleasePool::getInstance()->clear(); // only the cache holds it now
    // A callback and a listener are both in place, so an answer that took either path would leave
    // a trace.
    expectAnswers();
    listen("probe");

    // Code 15 wins over any type: neither the named event nor the callback happens.
    JavaTransport::cppCallback(JavaAnswer::kLowMemoryCode, "probe,1", JavaAnswer::kNamedEvent);
    JavaTransport::cppCallback(JavaAnswer::kLowMemoryCode, "Y", 0);
    // Callback deliveries come a frame late, so checking straight after the calls would prove
    // nothing.
    m_stage->stepFrames(3);

    EXPECT_EQ(cache->getTextureForKey("lowMemoryProbe"), nullptr);
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(m_delivered.empty());
}

// The text is split at its first comma: "shopDone,a,b" gives the name "shopDone" and the value
// "a,b", and "shopDone," gives an empty value. Without a comma, or with nothing before it, no
// event is raised.
TEST_F(AnswerTest, NamedEventIsDispatchedAtOnceWhenTheNameIsNotEmpty)
{
    struct Case {
        const char* name;
        const char* text;
        bool dispatched;
        const char* eventName;
        const char* value;
    };
    const Case cases[] = {
        {"name and number", "shopDone,7", true, "shopDone", "7"},
        {"value with commas", "shopDone,a,b", true, "shopDone", "a,b"},
        {"empty value", "shopDone,", true, "shopDone", ""},
        {"leading comma", ",7", false, "", ""},
        {"no comma", "shopDone", false, "", ""},
        {"empty text", "", false, "", ""},
    };
    listen("shopDone");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The one listener writes to the same vector for every row, so the events of the row
        // before must go first.
        m_events.clear();
        JavaTransport::cppCallback(0, c.text, JavaAnswer::kNamedEvent);
        // No frame has run: the event was dispatched inside the Java call.
        ASSERT_EQ(m_events.size(), c.dispatched ? 1u : 0u);
        // With no event there is no m_events[0] to read.
        if (!c.dispatched) continue;
        EXPECT_EQ(m_events[0].name, c.eventName);
        // The value stays text even when it looks like a number: "7" arrives as a string.
        EXPECT_EQ(m_events[0].kind, engine::EventCustom::ValueKind::String);
        EXPECT_EQ(m_events[0].text, c.value);
    }
}

TEST_F(AnswerTest, UnhandledAnswerReachesThePendingCallbackOnTheNextFrame)
{
    expectAnswers();
    // Type 0 is not one the bridge handles itself, so the answer is kept for the pending callback.
    JavaTransport::cppCallback(7, "Y", 0);
    EXPECT_TRUE(m_delivered.empty()) << "no game code runs inside the Java call";
    m_stage->stepFrame();
    ASSERT_EQ(m_delivered.size(), 1u);
    EXPECT_EQ(m_delivered[0].code, 7);
    EXPECT_EQ(m_delivered[0].text, "Y");
    // The type and code of the latest answer can still be read after delivery; the second answer
    // below changes the type to 3.
    EXPECT_EQ(KTUtils::getLastActionCallbackType(), 0);
    EXPECT_EQ(KTUtils::getLastActionCallbackCode(), 7);

    // The callback stays pending: a later answer reaches it too.
    JavaTransport::cppCallback(7, "N", 3);
    // The extra frame shows that an answer is delivered once and not again on each frame.
    m_stage->stepFrames(2);
    ASSERT_EQ(m_delivered.size(), 2u);
    EXPECT_EQ(m_delivered[1].text, "N");
    EXPECT_EQ(KTUtils::getLastActionCallbackType(), 3);
}

TEST_F(AnswerTest, AnswerWithoutPendingCallbackIsDropped)
{
    // With nobody waiting, the answer is discarded on arrival. It is not queued, so a callback
    // registered in the same frame doesn't inherit it.
    JavaTransport::cppCallback(7, "Y", 0);
    expectAnswers(); // too late for the earlier answer
    m_stage->stepFrames(3);
    EXPECT_TRUE(m_delivered.empty());
}

// One slot used to hold the answer text; a handled answer in the same frame freed it while
// the delivery of the first one was still pending.
TEST_F(AnswerTest, HandledAnswerInTheSameFrameLeavesThePendingTextIntact)
{
    expectAnswers();
    std::string text = "Y-the-first-answer";
    JavaTransport::cppCallback(7, text.c_str(), 0);
    // The new content has the same 18 characters' length, so it overwrites the buffer in place. A
    // bridge that had kept the pointer would deliver a row of '#'.
    text.assign(text.size(), '#'); // the Java side's buffer is gone after the call
    // Both answers are of handled types and bring texts of their own, and they arrive before the
    // frame that delivers the first one.
    JavaTransport::cppCallback(0, "an advert", JavaAnswer::kPauseSound);
    JavaTransport::cppCallback(0, "another", JavaAnswer::kAdsClicked);
    m_stage->stepFrames(3);
    ASSERT_EQ(m_delivered.size(), 1u);
    EXPECT_EQ(m_delivered[0].text, "Y-the-first-answer");
    // The last type follows every answer, handled or not, so it no longer belongs to the text just
    // delivered.
    EXPECT_EQ(KTUtils::getLastActionCallbackType(), JavaAnswer::kAdsClicked);
}

// There is room for one undelivered answer: "second" replaces "first" before the frame runs. Two
// more frames show that no second delivery was left scheduled.
TEST_F(AnswerTest, TwoUnhandledAnswersInOneFrameDeliverTheLastOnce)
{
    expectAnswers();
    JavaTransport::cppCallback(1, "first", 0);
    JavaTransport::cppCallback(2, "second", 0);
    m_stage->stepFrames(3);
    ASSERT_EQ(m_delivered.size(), 1u);
    EXPECT_EQ(m_delivered[0].code, 2);
    EXPECT_EQ(m_delivered[0].text, "second");
}

TEST_F(AnswerTest, NullTextFromJavaReadsAsEmpty)
{
    expectAnswers();
    listen("x");
    // A null text has no comma, so as a named event it raises nothing; as a plain answer it
    // reaches the callback as "", not as "<null>".
    JavaTransport::cppCallback(0, nullptr, JavaAnswer::kNamedEvent);
    JavaTransport::cppCallback(4, nullptr, 0);
    m_stage->stepFrame();
    EXPECT_TRUE(m_events.empty());
    ASSERT_EQ(m_delivered.size(), 1u);
    EXPECT_EQ(m_delivered[0].text, "");
}

TEST_F(AnswerTest, NewerRequestTakesOverTheAnswer)
{
    std::vector<std::string> older;
    // Only one callback can be pending. The answer below carries this request's code 1 and still
    // goes to the newer callback, because the bridge doesn't match codes.
    KTUtils::showMessageYesNo("t", "first?", 1, [&older](int, const char* text) { older.push_back(text); });
    expectAnswers();
    JavaTransport::cppCallback(1, "Y", 0);
    m_stage->stepFrame();
    EXPECT_TRUE(older.empty());
    EXPECT_EQ(m_delivered.size(), 1u);
}

TEST_F(AnswerTest, WithdrawnCallbackReceivesNothingEvenWhenTheAnswerIsOnItsWay)
{
    const int id = expectAnswers();
    JavaTransport::cppCallback(7, "Y", 0);
    // The withdrawal falls between the Java call and the frame that would deliver, so an answer
    // already accepted is stopped as well.
    KTUtils::withdrawPendingCallback(id);
    m_stage->stepFrames(2);
    EXPECT_TRUE(m_delivered.empty());
    // An id of 0 means that no callback is pending.
    EXPECT_EQ(KTUtils::getPendingCallbackId(), 0);
}

TEST_F(AnswerTest, WithdrawingAnOlderIdLeavesTheNewerCallback)
{
    const int older = KTUtils::callaction_void_callback(3, 1, "", [](int, const char*) {});
    const int newer = expectAnswers();
    // The newer request has already replaced this callback. Withdrawing compares ids, so a late
    // clean-up by the older owner can't remove the newer one.
    KTUtils::withdrawPendingCallback(older);
    EXPECT_EQ(KTUtils::getPendingCallbackId(), newer);
    JavaTransport::cppCallback(7, "Y", 0);
    m_stage->stepFrame();
    EXPECT_EQ(m_delivered.size(), 1u);
}

TEST_F(AnswerTest, CallbackMayAskAgainAndGetTheNextAnswer)
{
    std::vector<std::string> seen;
    m_java->setDialogPolicy(JavaSideStandIn::DialogPolicy::Yes);
    // A std::function is needed because the body passes itself on by name. It captures locals by
    // reference, so every delivery has to happen before the test returns.
    std::function<void(int, const char*)> ask = [&](int, const char* text) {
        seen.push_back(text);
        // Asks again only after the first answer. The first "Y" makes the size 1 and opens
        // "again?"; the second makes it 2 and ends the chain, which would otherwise go on with
        // each "Y".
        if (seen.size() == 1) KTUtils::showMessageYesNo(nullptr, "again?", 2, ask);
    };
    KTUtils::showMessageYesNo(nullptr, "first?", 1, ask);
    m_stage->stepFrames(6); // the stand-in answers "Y" each time
    EXPECT_EQ(seen, (std::vector<std::string>{"Y", "Y"}));
}

TEST_F(AnswerTest, HandledTypesRaiseTheirEventsATenthOfASecondLater)
{
    struct Case {
        const char* name;
        int type;
        const char* eventName;
        engine::EventCustom::ValueKind kind;
        const char* text;
        int number;
    };
    using Kind = engine::EventCustom::ValueKind;
    // Every row is sent the same code 42 and text "answer", so the expected values show what each
    // type passes on: 68 to 70 a fixed word, 91 the code as a number, 121 and 122 the text.
    const Case cases[] = {
        {"more games shown", 68, "qnMoreGameEvent", Kind::String, "show", 0},
        {"more games closed", 69, "qnMoreGameEvent", Kind::String, "close", 0},
        {"more games selected", 70, "qnMoreGameEvent", Kind::String, "selected", 0},
        {"offer wall", 91, "qnOfferwallNotifi", Kind::Int, "", 42},
        {"interstitial failed", 121, "qnInterstitialFailNotif", Kind::String, "answer", 0},
        {"advert clicked", 122, "qnAdsClick", Kind::String, "answer", 0},
    };
    // Each name is registered once, outside the loop over the rows. Three rows share
    // "qnMoreGameEvent", and listening per row would record that event several times.
    for (const char* name : {"qnMoreGameEvent", "qnOfferwallNotifi", "qnInterstitialFailNotif",
                             "qnAdsClick"}) {
        listen(name);
    }
    expectAnswers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_events.clear();
        JavaTransport::cppCallback(42, "answer", c.type);
        // The two steps lie on either side of the delay: nothing after 0.05 s, the event after
        // 0.15 s in all.
        m_stage->stepSeconds(0.05f);
        EXPECT_TRUE(m_events.empty());
        m_stage->stepSeconds(0.1f);
        ASSERT_EQ(m_events.size(), 1u);
        EXPECT_EQ(m_events[0].name, c.eventName);
        EXPECT_EQ(m_events[0].kind, c.kind);
        EXPECT_EQ(m_events[0].text, c.text);
        EXPECT_EQ(m_events[0].number, c.number);
        EXPECT_EQ(KTUtils::getLastActionCallbackType(), c.type);
    }
    EXPECT_TRUE(m_delivered.empty()) << "handled types never reach the callback";
}

TEST_F(AnswerTest, VideoAdvertStopsTheFrameLoopUntilItCloses)
{
    listen("_qnGetFreeStartedKTBase");
    listen("qnGetFreeStartedNotif");
    listen("qnGetFreeClosedNotif");
    engine::Director* director = engine::Director::getInstance();

    JavaTransport::cppCallback(0, "video", JavaAnswer::kRewardVideoStarted);
    // The loop and the sound stop inside the Java call itself, without waiting for a frame.
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(engine::AudioEngine::getGlobalVolumeFactor(), 0.0f);
    m_stage->stepSeconds(1.0f);
    EXPECT_TRUE(m_events.empty()) << "a stopped loop runs no timer";

    JavaTransport::cppCallback(0, "done", JavaAnswer::kRewardVideoClosed);
    EXPECT_TRUE(director->isAnimating());
    EXPECT_EQ(engine::AudioEngine::getGlobalVolumeFactor(), 1.0f);
    // The events of the start were held back with the stopped loop. Once it runs again they come
    // out ahead of the closing event, and 0.2 s covers the tenth of a second they wait.
    m_stage->stepSeconds(0.2f);
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"_qnGetFreeStartedKTBase",
                                                      "qnGetFreeStartedNotif",
                                                      "qnGetFreeClosedNotif"}));
    // The first event carries no value; the texts of the two answers go to the events that follow
    // it.
    EXPECT_EQ(m_events[0].kind, engine::EventCustom::ValueKind::None);
    EXPECT_EQ(m_events[1].text, "video");
    EXPECT_EQ(m_events[2].text, "done");
}

TEST_F(AnswerTest, InterstitialStopsTheFrameLoopUntilItCloses)
{
    listen("_qnGetFreeStartedKTBase");
    listen("qnInterstitialStartedNotif");
    listen("qnInterstitialClosedNotif");
    engine::Director* director = engine::Director::getInstance();
    JavaTransport::cppCallback(0, "", JavaAnswer::kInterstitialStarted);
    EXPECT_FALSE(director->isAnimating());
    // No time passes between the two answers, yet the starting events still precede the closing
    // one.
    JavaTransport::cppCallback(0, "", JavaAnswer::kInterstitialClosed);
    EXPECT_TRUE(director->isAnimating());
    m_stage->stepSeconds(0.2f);
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"_qnGetFreeStartedKTBase",
                                                      "qnInterstitialStartedNotif",
                                                      "qnInterstitialClosedNotif"}));
}

TEST_F(AnswerTest, SoundAnswersPauseAndResumeTheGameSound)
{
    struct Case {
        int type;
        float factor;
    };
    // 94 mutes, while 76 and 95 both restore the sound. A mute comes before each of them, so both
    // have to change the factor from 0 to 1.
    const Case cases[] = {{94, 0.0f}, {76, 1.0f}, {94, 0.0f}, {95, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        JavaTransport::cppCallback(0, "", c.type);
        // Read without running a frame: the volume changes during the call.
        EXPECT_EQ(engine::AudioEngine::getGlobalVolumeFactor(), c.factor);
    }
}

TEST_F(AnswerTest, EndAnswerEndsTheProgram)
{
    // The director counts as ended as soon as the call returns.
    JavaTransport::cppCallback(0, "", JavaAnswer::kEndProgram);
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

TEST_F(AnswerTest, PermissionAnswerCarriesTheRequestedListOnlyWhenGranted)
{
    listen("qnAndroidPermissionNotif");
    KTUtils::requestAndroidPermission({3, 14, 15});
    EXPECT_EQ(lastText(JavaAction::kRequestPermission), "3,14,15");
    EXPECT_TRUE(m_stage->logContains("KTUtils Request Android Permission : 3,14,15."));

    JavaTransport::cppCallback(6001, "Y", JavaAnswer::kPermissionResult);
    JavaTransport::cppCallback(6001, "N", JavaAnswer::kPermissionResult);
    m_stage->stepSeconds(0.3f);
    // The stand-in's own "Y" to the request comes through the next frame, after ours.
    ASSERT_EQ(m_events.size(), 3u);
    EXPECT_EQ(m_events[0].text, "3,14,15");
    EXPECT_EQ(m_events[1].text, "");
    EXPECT_EQ(m_events[2].text, "3,14,15");
}

TEST_F(AnswerTest, JavaQueriesAreAnsweredEmpty)
{
    // Questions from the Java side get an empty string, whichever of these types they name.
    for (int type : {0, 1, 18, 56, 6000}) EXPECT_EQ(JavaTransport::javaActionRetString(type), "");
}

} // namespace
