#pragma once

#include <string>

#include <jni.h>

#include "bridge/JavaTransport.h"

// The phone's transport: the three static methods of the Java bridge class, called through
// JNI. The class is looked up once when the library is loaded (the only time the
// application's class loader is at hand) and kept as a global reference; each method is
// looked up at its call, so a missing one makes the request do nothing (the query answers
// "") and leaves no exception pending. Texts go as UTF-16 Java strings made from our UTF-8;
// every local reference is deleted before returning. A null answer or a Java exception reads
// as "". Main thread (the VM attaches it when it is not yet).
class JniTransport : public JavaTransport {
public:
    static constexpr const char* kBridgeClass = "kt/utils/KTUtils";

    // `className` in JNI form; tests point it at other classes.
    explicit JniTransport(JavaVM* vm, const char* className = kBridgeClass);
    ~JniTransport() override;
    JniTransport(const JniTransport&) = delete;
    JniTransport& operator=(const JniTransport&) = delete;

    // Finds the class with `env`'s class loader; false (one log line) when it is missing,
    // in which case each call tries again.
    bool init(JNIEnv* env);

    void actionVoid(int code, const std::string& text) override;
    void actionVoidCallback(int code, int tag, const std::string& text) override;
    std::string actionRetString(int code, const std::string& text) override;

private:
    [[nodiscard]] JNIEnv* currentEnv() const;
    // The class as a reference the caller must release with releaseClass; null when missing.
    jclass acquireClass(JNIEnv* env) const;
    void releaseClass(JNIEnv* env, jclass cls) const;
    // The static method, or null (the lookup's exception cleared).
    static jmethodID findMethod(JNIEnv* env, jclass cls, const char* name, const char* signature);
    // Clears a pending Java exception; true when there was one.
    static bool clearException(JNIEnv* env, const char* operation);

    JavaVM* m_vm = nullptr;
    std::string m_className;
    jclass m_class = nullptr; // global reference; null until found
};
