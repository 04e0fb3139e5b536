/*
 * Keeps an INI file as a list of lines, each holding its raw text, the section it falls in and,
 * for key=value lines, the trimmed key and value, so that writing it back reproduces every line
 * nobody changed. parse splits the text into lines while tracking the current section; value and
 * setValue search those lines with case-insensitive matches; text joins the raw lines with CRLF
 * and save writes that text through a temporary file. load turns a missing file into an empty
 * IniFile and returns nullopt only when an existing file cannot be read.
 */
#include "platform/ini_file.h"

#include "platform/text_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vx::platform {

namespace {
// The cast to unsigned char keeps isspace defined for bytes above 127. For example, "  a b \t"
// gives "a b", and an all-space string gives "".
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}
} // namespace

IniFile IniFile::parse(const std::string& text) {
    IniFile ini;
    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(pos, end - pos);
        // Drops the CR of a CRLF line so keys and values do not end in it; text() writes CRLF
        // back.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // For text ending in "\n", pos passes the end, so no empty last line is recorded; text()
        // adds the final line break back.
        pos = end + 1;

        Line line{raw, section, {}, {}};
        std::string t = trim(raw);
        // "[ Main ]" opens section "Main", and "[]" opens section "". The header line itself
        // belongs to the new section.
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            section = trim(t.substr(1, t.size() - 2));
            line.section = section;
        } else if (!t.empty() && t[0] != ';' && t[0] != '#') {
            size_t eq = t.find('=');
            // A line with no '=' or starting with '=' keeps an empty key, so lookups skip it and
            // it survives only as raw text.
            if (eq != std::string::npos && eq > 0) {
                line.key = trim(t.substr(0, eq));
                line.value = trim(t.substr(eq + 1));
            }
        }
        ini.lines_.push_back(std::move(line));
    }
    return ini;
}

std::optional<IniFile> IniFile::load(const std::string& path) {
    std::error_code ec;
    // The error_code form does not throw. A path whose existence cannot be checked also yields an
    // empty file.
    if (!std::filesystem::exists(path, ec)) return IniFile{};
    auto text = readWholeFile(path);
    if (!text) return std::nullopt;
    return parse(*text);
}

std::optional<std::string> IniFile::value(const std::string& section, const std::string& key) const {
    // Returns the first match, so a duplicate key later in the same section is never seen.
    for (const auto& line : lines_)
        if (!line.key.empty() && equalsIgnoreCase(line.section, section) && equalsIgnoreCase(line.key, key))
            return line.value;
    return std::nullopt;
}

void IniFile::setValue(const std::string& section, const std::string& key, const std::string& value) {
    for (auto& line : lines_) {
        if (!line.key.empty() && equalsIgnoreCase(line.section, section) && equalsIgnoreCase(line.key, key)) {
            line.value = value;
            // The line is rebuilt in the stored key's spelling, so spaces around '=' on that one
            // line are lost.
            line.raw = line.key + "=" + value;
            return;
        }
    }
    // Append after the last line of the section, or add the section at the end.
    Line entry{key + "=" + value, section, key, value};
    auto last = lines_.end();
    // Finds the section's final line, which may be its header, a comment or a trailing blank line.
    for (auto it = lines_.begin(); it != lines_.end(); ++it)
        if (equalsIgnoreCase(it->section, section)) last = it;
    if (last != lines_.end()) {
        // Keep trailing blank lines of the section after the new key.
        while (last != lines_.begin() && trim(last->raw).empty() && !equalsIgnoreCase(last->section, ""))
            --last;
        lines_.insert(last + 1, std::move(entry));
        return;
    }
    // Separates the new section from existing text with a blank line unless the file is empty or
    // already ends in one.
    if (!lines_.empty() && !trim(lines_.back().raw).empty())
        lines_.push_back({"", lines_.back().section, {}, {}});
    lines_.push_back({"[" + section + "]", section, {}, {}});
    lines_.push_back(std::move(entry));
}

std::string IniFile::text() const {
    std::string out;
    for (const auto& line : lines_) {
        out += line.raw;
        // Every line, the last included, ends in CRLF.
        out += "\r\n";
    }
    return out;
}

bool IniFile::save(const std::string& path) const {
    return writeWholeFileAtomically(path, text());
}

} // namespace vx::platform
