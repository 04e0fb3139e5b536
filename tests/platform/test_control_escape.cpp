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
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeControls(c.in), c.out) << c.label;
}

TEST(ControlEscape, QuotedValuesInMessagesAreEscapedAndCut) {
    EXPECT_EQ(quotedForMessage("x\r\n\x1b"), "'x\\r\\n\\x1b'");
    const std::string longValue = std::string(63, 'a') + "\n" + std::string(100, 'b');
    EXPECT_EQ(quotedForMessage(longValue), "'" + std::string(63, 'a') + "\\n...' (164 bytes)");
}
