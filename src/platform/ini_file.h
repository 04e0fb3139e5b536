#pragma once
// A private-profile INI file: sections and keys compared without regard to case, as Windows does.
// Lines we do not understand (comments, blank lines) are kept through a save.
#include "platform/ascii.h"

#include <optional>
#include <string>
#include <vector>

namespace vx::platform {

class IniFile {
  public:
    // Parses INI text; never fails (unparsable lines are kept as they are).
    static IniFile parse(const std::string& text);
    // Loads a file; nullopt when it cannot be read. A missing file is an empty IniFile.
    static std::optional<IniFile> load(const std::string& path);

    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    void setValue(const std::string& section, const std::string& key, const std::string& value);

    std::string text() const;
    // Writes through a temporary file and a rename; false when it cannot be written.
    bool save(const std::string& path) const;

  private:
    struct Line {
        std::string raw;     // the line as read or written
        std::string section; // section this line belongs to
        std::string key;     // empty when the line is not a key=value line
        std::string value;
    };
    std::vector<Line> lines_;
};

} // namespace vx::platform
