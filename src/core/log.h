#pragma once
#include <string>
#include <vector>

namespace vx {

constexpr size_t kLogLineCap = 30000;
// An entry that would take the log past the cap rewrites it with only this many newest lines, so
// that the entries after it are appended again: rewriting the whole file for every entry made each
// print job of a long-used installation several times slower.
constexpr size_t kLogLinesKeptAtCap = kLogLineCap - kLogLineCap / 10;

// Appends one entry to the log file ("yyyy-mm-dd hh:nn:ss[TITLE] MESSAGE", or a blank instead of
// the bracketed title when it is empty); the file never holds more than the newest kLogLineCap
// lines. The entry is one line: control characters and the invisible characters that could hide
// or reorder text are escaped here, and the scramble key is replaced, whoever the caller is, so
// text from outside can never forge a line or show the key. A log that cannot be written is
// reported once on standard error and never stops the program.
void WriteLog(const std::string& message, const std::string& title = "");

// An entry of several lines: MESSAGE, then each of `lines` on a line of its own after four blanks
// (each line escaped as WriteLog escapes its message).
void WriteLogBlock(const std::string& title, const std::string& message,
                   const std::vector<std::string>& lines);
// The log file in use (the data folder's "vxprint.log").
std::string LogFilePath();

// For tests: format an entry at a given local time.
std::string FormatLogEntry(const std::string& message, const std::string& title,
                           const std::string& timestamp);

} // namespace vx
