#pragma once
#include <string>
#include <vector>

namespace vx {

// The log's size in lines after a run. Entries are appended as they come and the log is cut to its
// newest kLogLineCap lines once at the start of a run and once at its end (TrimLog): cutting on
// every entry would rewrite megabytes several times per print job.
constexpr size_t kLogLineCap = 30000;
// Appends one entry to the log file ("yyyy-mm-dd hh:nn:ss[TITLE] MESSAGE", or a blank instead of
// the bracketed title when it is empty). The entry is one line: control characters and the invisible
// characters that could hide or reorder text are escaped here, and the scramble key is replaced, whoever the
// caller is, so text from outside can never forge a line or show the key. A log that cannot be written is
// reported once on standard error and never stops the program.
void WriteLog(const std::string& message, const std::string& title = "");

// An entry of several lines: MESSAGE, then each of `lines` on a line of its own after four blanks
// (each line escaped as WriteLog escapes its message).
void WriteLogBlock(const std::string& title, const std::string& message,
                   const std::vector<std::string>& lines);
// Cuts the log to its newest kLogLineCap lines when it holds more; at the start and end of a run.
void TrimLog();
// The log file in use (the data folder's "vxprint.log").
std::string LogFilePath();

// For tests: format an entry at a given local time.
std::string FormatLogEntry(const std::string& message, const std::string& title,
                           const std::string& timestamp);

} // namespace vx
