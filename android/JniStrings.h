#pragma once

#include <string>

#include <jni.h>

// Texts between the native side (UTF-8) and Java (UTF-16). JNI's own "UTF" calls use
// modified UTF-8, which differs for characters beyond the basic plane (emoji) and for NUL,
// so the conversion is done here, both ways. Malformed input becomes U+FFFD.

// A new local reference to a Java string holding `text`; null when the VM is out of memory
// (its exception is cleared).
jstring newJavaString(JNIEnv* env, const std::string& text);
// The string's characters as UTF-8; "" for a null string.
std::string readJavaString(JNIEnv* env, jstring text);

// The conversions themselves.
std::u16string utf8ToUtf16(const std::string& text);
std::string utf16ToUtf8(const char16_t* text, size_t length);
