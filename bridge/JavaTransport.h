#pragma once

#include <string>

// The narrow channel between the native side and the Java side of the platform bridge.
//
// Native to Java: three calls, one per static method of the Java class "kt/utils/KTUtils".
// Java to native: two entry points, which the exported JNI functions (or an in-process
// stand-in of the Java side) call on the main thread.
//
// One transport is current at a time. On the phone it is the JNI one, installed when the
// library is loaded; on the desktop and in tests it is the in-process stand-in. Without a
// current transport every request behaves as though the Java method were missing: void
// calls do nothing and queries answer "".
class JavaTransport {
public:
    virtual ~JavaTransport() = default;

    // ---- native to Java ----
    // Fire-and-forget request ("cpp_actionvoid").
    virtual void actionVoid(int code, const std::string& text) = 0;
    // Request whose answer arrives later through cppCallback ("cpp_actionvoid_callback").
    virtual void actionVoidCallback(int code, int tag, const std::string& text) = 0;
    // Synchronous query ("cpp_action_retstring"); "" when the Java side has no answer.
    virtual std::string actionRetString(int code, const std::string& text) = 0;

    // The transport requests go through; null when none. Not owned: whoever installs a
    // transport removes it (setCurrent(nullptr)) before destroying it.
    static void setCurrent(JavaTransport* transport);
    [[nodiscard]] static JavaTransport* getCurrent();

    // ---- Java to native (main thread) ----
    // An asynchronous answer or notification. A null text reads as "".
    static void cppCallback(int code, const char* text, int type);
    // A query from the Java side.
    [[nodiscard]] static std::string javaActionRetString(int type);
};
