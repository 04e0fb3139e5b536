#include "platform/control_escape.h"

#include <gtest/gtest.h>

using namespace vx::platform;

TEST(ControlEscape, ControlsBecomeVisibleAndTheRestIsKept) {
    const struct {
        const char* label;
        std::string in, out;
    } cases[] = {
        {"plain", "plain text", "plain text"},
        {"CR LF", "a\r\nb", "a\\r\\nb"},
        {"tab", "a\tb", "a\\tb"},
        {"ESC sequence", "\x1b[31mred", "\\x1b[31mred"},
        {"NUL and DEL", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        {"last control", "\x1f", "\\x1f"},
        {"UTF-8 and backslashes kept", "中文 C:\\tpl\\x.grf", "中文 C:\\tpl\\x.grf"},
        {"blank and tilde kept", " ~", " ~"},
        {"empty", "", ""},
        {"C1: NEL and CSI", "a\u0085b\u009b31m", "a\\u0085b\\u009b31m"},
        {"C1 bounds", "\u0080\u009f\u00a0", "\\u0080\\u009f\u00a0"},
        {"line and paragraph separators", "a\u2028b\u2029", "a\\u2028b\\u2029"},
        {"bidi embeddings and overrides", "\u202a\u202b\u202c\u202d\u202e",
         "\\u202a\\u202b\\u202c\\u202d\\u202e"},
        {"bidi isolates", "x\u2066\u2067\u2068\u2069y", "x\\u2066\\u2067\\u2068\\u2069y"},
        {"neighbours kept", "\u2027\u202f\u2065\u206a\u2014\u2026“”",
         "\u2027\u202f\u2065\u206a\u2014\u2026“”"},
        {"cut sequences kept", "a\xc2", "a\xc2"},
        {"cut three-byte sequence", "a\xe2\x80", "a\xe2\x80"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeControls(c.in), c.out) << c.label;
}

TEST(ControlEscape, QuotedValuesInMessagesAreEscapedAndCut) {
    EXPECT_EQ(quotedForMessage("x\r\n\x1b"), "'x\\r\\n\\x1b'");
    // The value is 63 + 1 + 100 = 164 bytes. The quoted part keeps the first 64 bytes, showing the
    // newline as \n, then adds ... and the whole byte count.
    const std::string longValue = std::string(63, 'a') + "\n" + std::string(100, 'b');
    EXPECT_EQ(quotedForMessage(longValue), "'" + std::string(63, 'a') + "\\n...' (164 bytes)");
}
