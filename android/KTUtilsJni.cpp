// The native library's JNI entry points: the load hook, which installs the JNI transport,
// and the two functions the Java bridge class declares native.
#include <memory>
#include <string>

#include <jni.h>

#include "android/JniStrings.h"
#include "android/JniTransport.h"
#include "bridge/JavaTransport.h"

namespace {

std::unique_ptr<JniTransport> s_transport; // made when the VM loads the library

} // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*)
{
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
    s_transport = std::make_unique<JniTransport>(vm);
    s_transport->init(env);
    JavaTransport::setCurrent(s_transport.get());
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*)
{
    if (JavaTransport::getCurrent() == s_transport.get()) JavaTransport::setCurrent(nullptr);
    s_transport.reset();
}

// An answer or notification of the Java side (main thread).
extern "C" JNIEXPORT void JNICALL Java_kt_utils_KTUtils_cppcallback(JNIEnv* env, jclass, jint code,
                                                                   jstring text, jint type)
{
    const std::string answer = readJavaString(env, text);
    JavaTransport::cppCallback(static_cast<int>(code), answer.c_str(), static_cast<int>(type));
}

// A query of the Java side (main thread).
extern "C" JNIEXPORT jstring JNICALL Java_kt_utils_KTUtils_javaActionRetString(JNIEnv* env, jclass,
                                                                              jint type)
{
    return newJavaString(env, JavaTransport::javaActionRetString(static_cast<int>(type)));
}
