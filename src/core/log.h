#pragma once
#include <string>

namespace vx {

constexpr size_t kLogLineCap = 30000;

// Appends one entry to the log file ("yyyy-mm-dd hh:nn:ss[TITLE] MESSAGE", or a blank instead of
// the bracketed title when it is empty); the file keeps the newest kLogLineCap lines. A log that
// cannot be written is reported once on standard error and never stops the program.
void WriteLog(const std::string& message, const std::string& title = "");

// The log file in use (the data folder's "vxprint.log").
std::string LogFilePath();

// For tests: format an entry at a given local time.
std::string FormatLogEntry(const std::string& message, const std::string& title, const std::string& timestamp);

} // namespace vx
