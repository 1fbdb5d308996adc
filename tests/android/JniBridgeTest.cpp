// The bridge across a real JNI boundary: a desktop JVM runs our Java class
// (android/java/kt/utils/KTUtils.java), which loads the native library as the phone's
// activity does; requests, queries and answers then travel through JNI both ways.
#include <gtest/gtest.h>

#if KT_HAVE_JVM

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <jni.h>
#include <unistd.h>

#include "android/JniStrings.h"
#include "android/JniTransport.h"
#include "bridge/JavaTransport.h"
#include "bridge/KTUtils.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventCustom.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBridgeClass = "kt/utils/KTUtils";
constexpr float kFrameSec = 1.0f / 60.0f;

// The one VM of the test program (a process can make only one).
JavaVM* s_vm = nullptr;
// Filled when creating the VM, finding the class or loading the library fails; SetUp prints it as
// the reason of the failure.
std::string s_vmError;

// GetEnv answers for the calling thread, so null means that there is no VM or that this thread is
// not attached to it. The result belongs to this thread and must not be handed to another.
JNIEnv* vmEnv()
{
    void* env = nullptr;
    if (!s_vm || s_vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
    return static_cast<JNIEnv*>(env);
}

// Creates the VM and has our Java class load the native library.
bool startVm()
{
    if (s_vm) return true;
    if (!s_vmError.empty()) return false;
    // The options below point into this string, so it has to live until JNI_CreateJavaVM has
    // returned.
    std::string classPath = std::string("-Djava.class.path=") + KT_JAVA_CLASS_PATH;
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr}, // the VM checks every JNI call we make
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-Xmx64m"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof(options) / sizeof(options[0]);
    args.options = options;
    // The VM refuses to start on an option it does not know, so the JNI checks cannot be dropped
    // unnoticed; the local reference test depends on their warnings.
    args.ignoreUnrecognized = JNI_FALSE;
    JNIEnv* env = nullptr;
    if (JNI_CreateJavaVM(&s_vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        s_vm = nullptr;
        s_vmError = "JNI_CreateJavaVM failed";
        return false;
    }
    jclass bridge = env->FindClass(kBridgeClass);
    // FindClass and GetStaticMethodID both return null with an exception pending when they fail.
    // The method lookup is skipped without a class, so one test of `load` covers both cases, and
    // the exception is cleared there.
    jmethodID load = bridge ? env->GetStaticMethodID(bridge, "loadNative", "(Ljava/lang/String;)V") : nullptr;
    if (!load) {
        env->ExceptionClear();
        s_vmError = "no class kt.utils.KTUtils on " + std::string(KT_JAVA_CLASS_PATH);
        return false;
    }
    jstring path = env->NewStringUTF(KT_ANDROID_LIBRARY);
    env->CallStaticVoidMethod(bridge, load, path);
    // The Java method returns nothing, so a failed load shows only as a pending exception. It is
    // printed first, because clearing it loses the details.
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
        s_vmError = std::string("System.load failed for ") + KT_ANDROID_LIBRARY;
    }
    env->DeleteLocalRef(path);
    env->DeleteLocalRef(bridge);
    return s_vmError.empty();
}

// A Java string from UTF-16 units, built without our own conversion.
jstring javaString(JNIEnv* env, const std::u16string& text)
{
    // NewString takes units and a length, so surrogate pairs and embedded zero units pass
    // unchanged. NewStringUTF expects modified UTF-8, which encodes characters beyond the basic
    // plane differently from standard UTF-8. The caller gets a local reference to delete.
    return env->NewString(reinterpret_cast<const jchar*>(text.data()), static_cast<jsize>(text.size()));
}

// Copies the raw units without converting them, so what Java received is compared independently of
// the conversion functions under test. GetStringRegion needs no matching release call; `text` must
// not be null.
std::u16string unitsOf(JNIEnv* env, jstring text)
{
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&units[0]));
    return units;
}

// Gives each test a reset Java side, a manual clock, a reset director and a temporary folder for
// its files, and undoes the native settings afterwards. The VM and the loaded library are shared
// by all the tests. The helpers reach the Java class through m_env and m_class, so they belong on
// the thread that ran SetUp.
class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, which is
        // why m_env and m_class are tested for null there.
        if (!startVm()) FAIL() << s_vmError;
        m_env = vmEnv();
        ASSERT_NE(m_env, nullptr);
        m_class = m_env->FindClass(kBridgeClass);
        ASSERT_NE(m_class, nullptr);
        callStatic("reset", "()V");

        engine::setLogToStandardError(false);
        // Time now moves by what stepFrames adds, so a test can tell exactly how many frames a
        // delay takes.
        engine::Clock::useManualTime(true);
        std::error_code ec;
        // The process id keeps test programs running at the same time out of each other's folder.
        m_folder = fs::temp_directory_path(ec) / ("kt-jni-" + std::to_string(::getpid()));
        fs::create_directories(m_folder, ec);
        engine::FileUtils::getInstance()->setWritablePath(m_folder.string() + "/");
        engine::UserDefault::getInstance()->setFilePath((m_folder / "UserDefault.xml").string());
        engine::Director* director = engine::Director::getInstance();
        director->reset();
        director->setFrameSize(1536.0f, 2726.0f); // 2 pixels a design unit, no border
        director->setDesignResolutionSize(768.0f, 1363.0f, engine::ResolutionPolicy::NoBorder);
        KTUtils::resetBridge();
    }
    void TearDown() override
    {
        KTUtils::resetBridge();
        engine::Director::getInstance()->reset();
        engine::AutoreleasePool::getInstance()->clear();
        engine::UserDefault::getInstance()->reset();
        engine::FileUtils::getInstance()->setWritablePath("");
        engine::setLogToStandardError(true);
        // No Java caller returns here to free local references, so without this one more would
        // stay behind after each test.
        if (m_env && m_class) m_env->DeleteLocalRef(m_class);
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    // The clock moves before the loop runs, so each frame already sees its new time. Six frames
    // make 0.1 s.
    void stepFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            engine::Clock::advanceSeconds(kFrameSec);
            engine::Director::getInstance()->mainLoop(kFrameSec);
        }
    }

    // The arguments travel as C varargs and are not converted to the types in the signature, which
    // is why callers cast to jint. A failed ASSERT leaves this helper, not the test that called
    // it.
    template <typename... Args>
    void callStatic(const char* name, const char* signature, Args... args)
    {
        jmethodID method = m_env->GetStaticMethodID(m_class, name, signature);
        ASSERT_NE(method, nullptr) << name;
        m_env->CallStaticVoidMethod(m_class, method, args...);
        ASSERT_FALSE(m_env->ExceptionCheck()) << name;
    }
    // Has Java hand its queued answers to the native side during this call. A missing method or an
    // exception gives -1, which no real count can equal, so comparing the count also detects these
    // failures.
    int deliverAnswers()
    {
        jmethodID method = m_env->GetStaticMethodID(m_class, "deliverAnswers", "()I");
        const jint count = method ? m_env->CallStaticIntMethod(m_class, method) : -1;
        return m_env->ExceptionCheck() ? -1 : count;
    }
    // Sets the text Java returns to queries with this code. It goes through javaString because the
    // tests use characters that NewStringUTF would not take as plain UTF-8.
    void setAnswer(int code, const std::u16string& text)
    {
        jstring value = javaString(m_env, text);
        callStatic("setAnswer", "(ILjava/lang/String;)V", static_cast<jint>(code), value);
        m_env->DeleteLocalRef(value);
    }
    // A null `text` is passed on as a Java null, which is a case of its own. NewStringUTF is
    // enough for the texts used here, "€" included; a character beyond the basic plane would need
    // javaString.
    void queueAnswer(int code, const char* text, int type)
    {
        jstring value = text ? m_env->NewStringUTF(text) : nullptr;
        callStatic("queueAnswer", "(ILjava/lang/String;I)V", static_cast<jint>(code), value,
                   static_cast<jint>(type));
        if (value) m_env->DeleteLocalRef(value);
    }
    // What the Java side recorded, each "kind code tag text".
    std::vector<std::u16string> takeCalls()
    {
        std::vector<std::u16string> calls;
        jmethodID method = m_env->GetStaticMethodID(m_class, "takeCalls", "()[Ljava/lang/String;");
        auto array = static_cast<jobjectArray>(m_env->CallStaticObjectMethod(m_class, method));
        if (m_env->ExceptionCheck() || !array) return calls;
        // Each GetObjectArrayElement makes a new local reference, so it is deleted within the
        // loop; a long list would otherwise overflow the small frame of the local reference test.
        for (jsize i = 0; i < m_env->GetArrayLength(array); ++i) {
            auto element = static_cast<jstring>(m_env->GetObjectArrayElement(array, i));
            calls.push_back(unitsOf(m_env, element));
            m_env->DeleteLocalRef(element);
        }
        m_env->DeleteLocalRef(array);
        return calls;
    }
    // Records name and text in one string, so a single comparison checks both along with the order
    // of events. The lambda holds the fixture, so it must not be called once the test object is
    // gone.
    void listen(const std::string& name)
    {
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            name, [this](engine::EventCustom* event) {
                m_events.push_back(event->getEventName() + "=" + event->getStringValue());
            });
    }

    JNIEnv* m_env = nullptr;
    jclass m_class = nullptr;
    fs::path m_folder;
    std::vector<std::string> m_events;
};

TEST_F(JniBridgeTest, LoadingTheLibraryInstallsTheJniTransport)
{
    // The cast gives null for no transport as well as for one of another type, so this one check
    // covers both.
    EXPECT_NE(dynamic_cast<JniTransport*>(JavaTransport::getCurrent()), nullptr);
}

TEST_F(JniBridgeTest, RequestsArriveWithTheirCodesTagsAndTexts)
{
    KTUtils::openURL(u8"https://example.org/é中😀");
    KTUtils::showMessageYesNo("Reset?", "Sure?", 106, [](int, const char*) {});
    KTUtils::start();
    KTUtils::showAds("unit", '5', 100, -1, 0, 0, 0, engine::Vec2());
    KTUtils::requestAndroidPermission({3, 4});
    KTUtils::callaction_void(14, nullptr);
    (void)KTUtils::getTemporaryFolderPath();
    // The 100 given to showAds arrives as 200, since the fixture has 1536 / 768 = 2 pixels a
    // design unit, while -1 stays as it is. Title and message are joined by "|", permissions by a
    // comma, and a null text arrives empty. The tag is 0 for requests without a callback.
    const std::vector<std::u16string> expected = {
        u"void 1 0 https://example.org/é中😀",
        u"callback 3 106 Reset?|Sure?",
        u"void 12 0 5,200,-1,0,0,unit,0,0",
        u"void 6001 0 3,4",
        u"void 14 0 ",
        u"query 40 0 ",
    };
    EXPECT_EQ(takeCalls(), expected);
}

TEST_F(JniBridgeTest, QueriesAreAnsweredByJavaAndNullOrAnExceptionReadsEmpty)
{
    setAnswer(40, u"/tmp/é😀/");
    EXPECT_EQ(KTUtils::getTemporaryFolderPath(), u8"/tmp/é😀/");
    setAnswer(102, u"{1080,168}");
    // The width is the 1080 of the text itself, not divided by the fixture's 2 pixels a design
    // unit.
    EXPECT_EQ(KTUtils::getAdsSize('5').width, 1080.0f);

    // No answer: the Java method returns null.
    EXPECT_EQ(KTUtils::callaction_retstr(77, "x"), "");
    // The Java method throws; the exception is cleared, the query reads "".
    EXPECT_EQ(KTUtils::callaction_retstr(999, ""), "");
    // An exception left pending would make most later JNI calls invalid, so the bridge has to
    // clear it before it returns.
    EXPECT_FALSE(m_env->ExceptionCheck());
    EXPECT_EQ(KTUtils::getTemporaryFolderPath(), u8"/tmp/é😀/") << "the bridge still works";
}

TEST_F(JniBridgeTest, DialogAnswerReachesTheCallbackOnALaterFrame)
{
    std::vector<std::string> answers;
    // The callback writes to a local vector by reference, so the answer has to be delivered and
    // run before this test ends.
    KTUtils::showMessageYesNo(nullptr, "Start over?", 3105, [&answers](int code, const char* text) {
        answers.push_back(std::to_string(code) + ":" + text);
    });
    // The Java side posts its answer to the rendering thread between frames.
    EXPECT_EQ(deliverAnswers(), 1);
    EXPECT_TRUE(answers.empty()) << "no game code inside the Java call";
    stepFrames(1);
    // The callback ran once, with the tag of the request, 3105, as its code.
    EXPECT_EQ(answers, (std::vector<std::string>{"3105:Y"}));
}

TEST_F(JniBridgeTest, AnswersBecomeEventsAndCallbacksAcrossTheBoundary)
{
    listen("shopDone");
    listen("qnAdsClick");
    listen("qnMoreGameEvent");
    std::vector<std::string> answers;
    KTUtils::callaction_void_callback(30, 112, "", [&answers](int code, const char* text) {
        answers.push_back(std::to_string(code) + ":" + text);
    });
    // The four answers take different routes. Type 56 is split at its comma into an event name and
    // a value; types 122 and 70 become events with fixed names; type 0 goes to the callback
    // registered under code 112.
    queueAnswer(0, u8"shopDone,7 €", 56);
    queueAnswer(0, "ad", 122);
    queueAnswer(0, "", 70);
    queueAnswer(112, nullptr, 0);
    EXPECT_EQ(deliverAnswers(), 4);
    EXPECT_EQ(m_events, (std::vector<std::string>{u8"shopDone=7 €"})) << "type 56 at once";
    stepFrames(1);
    EXPECT_EQ(answers, (std::vector<std::string>{"112:"})) << "a null text reads as empty";
    // Three frames have now passed since the delivery, 0.05 s in all, which is still short of the
    // wait. The six below bring it to nine frames, or 0.15 s.
    stepFrames(2);
    EXPECT_EQ(m_events.size(), 1u) << "handled types wait 0.1 s";
    stepFrames(6);
    // The last answer had an empty text, so "selected" is supplied by the native side.
    EXPECT_EQ(m_events, (std::vector<std::string>{u8"shopDone=7 €", "qnAdsClick=ad",
                                                  "qnMoreGameEvent=selected"}));
}

TEST_F(JniBridgeTest, VideoAdvertAnswersStopAndRestartTheFrameLoop)
{
    engine::Director* director = engine::Director::getInstance();
    // No frame is stepped in this test: both answers must act during the delivery itself. One that
    // waited for a frame could not restart a loop that has stopped.
    queueAnswer(0, "", 54);
    deliverAnswers();
    EXPECT_FALSE(director->isAnimating());
    queueAnswer(0, "", 55);
    deliverAnswers();
    EXPECT_TRUE(director->isAnimating());
}

TEST_F(JniBridgeTest, JavaAsksTheNativeSideAndGetsAnEmptyString)
{
    jmethodID ask = m_env->GetStaticMethodID(m_class, "askNative", "(I)Ljava/lang/String;");
    ASSERT_NE(ask, nullptr);
    auto answer = static_cast<jstring>(m_env->CallStaticObjectMethod(m_class, ask, static_cast<jint>(18)));
    ASSERT_FALSE(m_env->ExceptionCheck());
    // An empty Java string and a null are different results. The null check also has to come
    // first, because GetStringLength needs a real string.
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(m_env->GetStringLength(answer), 0);
    m_env->DeleteLocalRef(answer);
}

TEST_F(JniBridgeTest, MissingClassOrMethodsMakeRequestsDoNothing)
{
    struct Case {
        const char* className;
        bool found;
    };
    // The first class is found, so init succeeds and each request has to cope with a missing
    // method. With the second, init itself fails and the requests have no class to call.
    const Case cases[] = {{"kt/utils/KTUtilsWithoutMethods", true}, {"kt/utils/NoSuchClass", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        // This transport is called directly and is not installed as the current one, so the bridge
        // that the other tests use is left alone.
        JniTransport transport(s_vm, c.className);
        EXPECT_EQ(transport.init(m_env), c.found);
        transport.actionVoid(1, "x");
        transport.actionVoidCallback(3, 1, "x");
        EXPECT_EQ(transport.actionRetString(40, "x"), "");
        // Failed lookups of a class or method leave an exception pending, so this shows that they
        // were cleared too.
        EXPECT_FALSE(m_env->ExceptionCheck());
    }
    EXPECT_TRUE(takeCalls().empty());
}

// Output written to standard output (where the VM prints its JNI warnings) while `body` runs.
template <typename Body>
std::string standardOutputOf(Body body)
{
    // Text still buffered from before has to go to the real output first, or it would end up in
    // the file. The second flush, after `body`, does the reverse: it gets the body's text into the
    // file before descriptor 1 is restored.
    std::fflush(stdout);
    // mkstemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/kt-jni-out-XXXXXX";
    const int file = ::mkstemp(name);
    // Switching the descriptor, not a C++ stream buffer, also catches what the VM writes to
    // standard output by itself.
    const int saved = ::dup(1);
    ::dup2(file, 1);
    // A failed ASSERT in `body` returns from the lambda alone, so the output is still restored
    // below.
    body();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(file);
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    ::unlink(name);
    return text.str();
}

TEST_F(JniBridgeTest, EveryLocalReferenceIsReleased)
{
    // Kept small so that a leak shows soon: one reference lost in each of the 200 rounds below
    // would pass 16 many times over.
    constexpr jint kCapacity = 16;
    constexpr const char* kWarning = "JNI local refs";
    // The VM warns once a frame holds more local references than it asked for: check that
    // it does so for a leak of our own...
    const std::string leaked = standardOutputOf([this] {
        ASSERT_EQ(m_env->PushLocalFrame(kCapacity), 0);
        // 64 references in a frame that asked for 16; PopLocalFrame then frees them all.
        for (int i = 0; i < 4 * kCapacity; ++i) (void)m_env->NewStringUTF("leak");
        m_env->PopLocalFrame(nullptr);
    });
    // Without this check, a VM that words its warning differently would let the second half pass
    // without testing anything.
    ASSERT_NE(leaked.find(kWarning), std::string::npos) << "the VM does not report leaks here";

    // ... and stays silent while the bridge works hard in the same kind of frame.
    setAnswer(40, u"/tmp/x/");
    const std::string bridge = standardOutputOf([this] {
        ASSERT_EQ(m_env->PushLocalFrame(kCapacity), 0);
        KTUtils::callaction_void_callback(30, 1, "", [](int, const char*) {});
        for (int i = 0; i < 200; ++i) {
            KTUtils::openURL("u");
            KTUtils::selectPhotoFromDeviceAlbum(1, [](int, const char*) {}, true);
            (void)KTUtils::getTemporaryFolderPath();
            (void)KTUtils::callaction_retstr(77, "");
            (void)KTUtils::callaction_retstr(999, "");
            // Uses the code 1 given to the requests above, so answers travel back from Java in
            // each round as well.
            queueAnswer(1, "Y", 0);
            deliverAnswers();
            (void)takeCalls();
        }
        m_env->PopLocalFrame(nullptr);
    });
    // The output can be very long when something leaks, so the failure message shows its first
    // 2000 characters.
    EXPECT_EQ(bridge.find(kWarning), std::string::npos) << bridge.substr(0, 2000);
    // Nor does it find a JNI call made while an exception was pending, or any other misuse.
    EXPECT_EQ(bridge.find("WARNING"), std::string::npos) << bridge.substr(0, 2000);
}

TEST(JniStrings, ConversionKeepsEveryCharacterAndReplacesMalformedBytes)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // Each row is converted both ways. The row with the embedded NUL gives its length explicitly,
    // because a string built from a plain literal would end at the zero.
    const Case cases[] = {
        {"ascii", "abc", u"abc"},
        {"accents and Chinese", u8"é中", u"é中"},
        {"beyond the basic plane", u8"😀", u"\U0001F600"},
        {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(utf16ToUtf8(c.utf16.data(), c.utf16.size()), c.utf8);
    }
    struct Malformed {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    // Each byte of a malformed sequence gives one U+FFFD, not each sequence: E4 B8 lacks its third
    // byte and gives two. ED A0 80 would decode to the surrogate D800 and gives three, though its
    // bit pattern is well formed.
    const Malformed malformed[] = {
        {"stray byte", "a\xffz", u"a\uFFFDz"},
        {"cut short", "\xe4\xb8", u"\uFFFD\uFFFD"},
        {"overlong", "\xc0\xaf", u"\uFFFD\uFFFD"},
        {"surrogate", "\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past the last plane", "\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Malformed& c : malformed) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.utf16);
    }
    // A high surrogate without its partner has no UTF-8 form, so it is replaced while its
    // neighbours are kept. The array has no terminator, hence the explicit length.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    EXPECT_EQ(utf16ToUtf8(lone, 3), u8"a\uFFFDb");
}

} // namespace

#else

// Stands in for the whole suite when there is no JVM, so the gap is reported as a skipped test
// instead of going unnoticed.
TEST(JniBridgeTest, NeedsAJdk)
{
    GTEST_SKIP() << "no JDK found when the build was configured (install default-jdk-headless "
                    "and configure again): the JNI bridge is not tested";
}

#endif
