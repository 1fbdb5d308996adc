/*
 * Carries requests to static Java methods, each along the same path: get the thread's JNIEnv, a
 * class reference, the method id and a Java string, make the call, clear any exception, then give
 * the references back. The shared state is m_class: once init has set it, acquireClass hands it
 * out and releaseClass leaves it alone. While it is null, each request finds the class itself and
 * works with a local reference.
 */
#include "android/JniTransport.h"

#include "android/JniStrings.h"
#include "engine/base/Log.h"

namespace {

// Names and signatures must match the Java declarations exactly or the lookup fails;
// "(IILjava/lang/String;)V" takes two ints and a String and returns nothing.
constexpr const char* kActionVoid = "cpp_actionvoid";
constexpr const char* kActionVoidSignature = "(ILjava/lang/String;)V";
constexpr const char* kActionVoidCallback = "cpp_actionvoid_callback";
constexpr const char* kActionVoidCallbackSignature = "(IILjava/lang/String;)V";
constexpr const char* kActionRetString = "cpp_action_retstring";
constexpr const char* kActionRetStringSignature = "(ILjava/lang/String;)Ljava/lang/String;";

} // namespace

// Only stores its arguments; the class is looked up by init or by a later request. A null name
// becomes "", because a std::string cannot be built from a null pointer.
JniTransport::JniTransport(JavaVM* vm, const char* className)
    : m_vm(vm), m_className(className ? className : "")
{
}

JniTransport::~JniTransport()
{
    // Leaves before currentEnv, which could attach this thread to the VM for nothing.
    if (!m_class) return;
    if (JNIEnv* env = currentEnv()) env->DeleteGlobalRef(m_class);
}

bool JniTransport::init(JNIEnv* env)
{
    // A repeated call keeps the reference it has; making another would leak the first.
    if (m_class) return true;
    jclass local = env->FindClass(m_className.c_str());
    if (!local) {
        clearException(env, "JniTransport::init");
        engine::logDebug("JniTransport::init", "no Java class " + m_className);
        return false;
    }
    // FindClass returns a local reference, valid only on this thread and until the native call
    // returns, so a global one is needed to keep the class for later requests.
    m_class = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return m_class != nullptr;
}

// ---------------------------------------------------------------------------------------
void JniTransport::actionVoid(int code, const std::string& text)
{
    JNIEnv* env = currentEnv();
    if (!env) return;
    jclass cls = acquireClass(env);
    if (!cls) return;
    if (jmethodID method = findMethod(env, cls, kActionVoid, kActionVoidSignature)) {
        // May be null when the VM is out of memory; the Java method is then still called, with a
        // null text.
        jstring javaText = newJavaString(env, text);
        env->CallStaticVoidMethod(cls, method, static_cast<jint>(code), javaText);
        // Must come before the next lookup or Java call, since JNI forbids most calls while an
        // exception is pending.
        clearException(env, kActionVoid);
        // Deleted by hand because on a thread attached from native code no return to Java frees
        // local references, and they would pile up with each request.
        if (javaText) env->DeleteLocalRef(javaText);
    }
    releaseClass(env, cls);
}

void JniTransport::actionVoidCallback(int code, int tag, const std::string& text)
{
    JNIEnv* env = currentEnv();
    if (!env) return;
    jclass cls = acquireClass(env);
    if (!cls) return;
    if (jmethodID method = findMethod(env, cls, kActionVoidCallback, kActionVoidCallbackSignature)) {
        jstring javaText = newJavaString(env, text);
        env->CallStaticVoidMethod(cls, method, static_cast<jint>(code), static_cast<jint>(tag), javaText);
        clearException(env, kActionVoidCallback);
        if (javaText) env->DeleteLocalRef(javaText);
    }
    releaseClass(env, cls);
}

std::string JniTransport::actionRetString(int code, const std::string& text)
{
    JNIEnv* env = currentEnv();
    if (!env) return "";
    jclass cls = acquireClass(env);
    if (!cls) return "";
    std::string answer;
    if (jmethodID method = findMethod(env, cls, kActionRetString, kActionRetStringSignature)) {
        jstring javaText = newJavaString(env, text);
        auto result = static_cast<jstring>(
            env->CallStaticObjectMethod(cls, method, static_cast<jint>(code), javaText));
        // After an exception the result means nothing; a null result is "" too.
        if (!clearException(env, kActionRetString)) answer = readJavaString(env, result);
        // Deleted only after readJavaString has copied the characters out.
        if (result) env->DeleteLocalRef(result);
        if (javaText) env->DeleteLocalRef(javaText);
    }
    releaseClass(env, cls);
    return answer;
}

// ---------------------------------------------------------------------------------------
JNIEnv* JniTransport::currentEnv() const
{
    if (!m_vm) return nullptr;
    void* env = nullptr;
    // Three outcomes: the thread is attached and its JNIEnv is used, it is detached and gets
    // attached below, or the version is unsupported and the request is dropped.
    const jint state = m_vm->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK) return static_cast<JNIEnv*>(env);
    if (state != JNI_EDETACHED) return nullptr;
    // The rendering thread lives for the run: attached once, never detached.
    if (m_vm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
        engine::logDebug("JniTransport", "cannot attach the thread to the Java VM");
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

jclass JniTransport::acquireClass(JNIEnv* env) const
{
    if (m_class) return m_class;
    jclass local = env->FindClass(m_className.c_str());
    if (!local) clearException(env, "JniTransport::acquireClass");
    return local;
}

void JniTransport::releaseClass(JNIEnv* env, jclass cls) const
{
    // Comparing the handles is enough, because acquireClass returns m_class itself and not a new
    // reference to it.
    if (cls && cls != m_class) env->DeleteLocalRef(cls);
}

jmethodID JniTransport::findMethod(JNIEnv* env, jclass cls, const char* name, const char* signature)
{
    jmethodID method = env->GetStaticMethodID(cls, name, signature);
    // A failed lookup throws in Java as well as returning null; left pending, it would break the
    // caller's next JNI call.
    if (!method) clearException(env, name);
    return method;
}

bool JniTransport::clearException(JNIEnv* env, const char* operation)
{
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    engine::logDebug(operation, "Java exception cleared");
    return true;
}
