/*
 * Converts text by decoding it to whole code points and encoding each one again, so both
 * directions use the same rules for pairs and replacements. newJavaString runs utf8ToUtf16 before
 * it hands the units to the VM; readJavaString runs utf16ToUtf8 on the VM's units before it
 * releases them. No state is kept between calls, and when the VM cannot supply a string the
 * exception is cleared, so callers see null or "".
 */
#include "android/JniStrings.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length follows from the size of c: U+20AC lies below 0x10000 and becomes the three bytes E2
// 82 AC. Callers pass no surrogates and nothing above 0x10FFFF.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    // The 20 bits left are split into two tens: U+1F600 leaves 0xF600, which gives the pair D83D
    // DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

// The code point starting at text[i] (i moves past it); U+FFFD for a malformed sequence,
// which then consumes one byte.
char32_t decodeUtf8(const std::string& text, size_t& i)
{
    // Plain char may be signed, and a byte such as 0xE2 would then be negative and pass the ASCII
    // test.
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    char32_t c = 0;
    // The smallest code point that needs this many bytes; C0 80 decodes to 0, below 0x80, and is
    // rejected.
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + extra >= text.size()) { // cut short at the end
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is given up, so the byte that broke the sequence is decoded
            // afresh: E2 41 42 gives U+FFFD, "A", "B".
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past the last plane are not characters.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return c;
}

} // namespace

std::u16string utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes (four bytes make
    // two units).
    out.reserve(text.size());
    // The loop has no step of its own: decodeUtf8 moves i by at least one byte.
    for (size_t i = 0; i < text.size();) appendUtf16(out, decodeUtf8(text, i));
    return out;
}

std::string utf16ToUtf8(const char16_t* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        // The bound is tested before text[i + 1] is read, so a high surrogate at the very end
        // falls through to the replacement.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUtf8(out, kReplacement); // a lone surrogate
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

jstring newJavaString(JNIEnv* env, const std::string& text)
{
    const std::u16string units = utf8ToUtf16(text);
    static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is a UTF-16 unit");
    jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                    static_cast<jsize>(units.size()));
    if (!result && env->ExceptionCheck()) env->ExceptionClear();
    return result;
}

std::string readJavaString(JNIEnv* env, jstring text)
{
    if (!text) return "";
    // The count is in UTF-16 units and is passed on because the characters need not end with a
    // NUL.
    const jsize length = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (!units) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        return "";
    }
    std::string result = utf16ToUtf8(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(length));
    // The result is already a separate copy; units must not be used after this call.
    env->ReleaseStringChars(text, units);
    return result;
}
