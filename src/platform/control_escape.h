#pragma once
// Text from outside the program (the print service, the LaunchUrl, an HTTP status line) as the log,
// standard error and message boxes show it: a CR LF in it would forge a log line and an ESC sequence
// would reach the terminal, so control characters are shown escaped. The program's own messages keep
// their line breaks; only the outside parts go through here.
#include <string>
#include <string_view>

namespace vx::platform {

// CR, LF and tab become "\r", "\n" and "\t"; every other byte below 0x20 and DEL become "\xHH"
// (two lower-case hex digits, "\x1b"). The invisible characters that can hide or reorder what a
// reader sees become "\uHHHH": C1 controls (U+0080..U+009F), the line and paragraph separators
// (U+2028, U+2029) and the bidi controls (U+202A..U+202E, U+2066..U+2069). Everything else,
// backslashes and other UTF-8 included, is kept.
std::string escapeControls(std::string_view text);

// The text as an error message quotes it: control characters escaped, long texts cut so that a
// message box stays readable.
std::string quotedForMessage(std::string_view text);

} // namespace vx::platform
