/*
 * Keeps the template index in memory, loaded from templates.ini when the store is built, and
 * writes it back with save after every change to entries_. The parser reads an INI-like text in
 * which each bracketed line opens a new entry and key=value lines fill the latest one; the
 * formatter writes the same layout back. Each entry's file sits in templates/ under a name built
 * from printid, menukind and modid. Because of that naming, append copies the base's file under
 * the new entry's name, and remove deletes the entry's file along with the entry.
 */
#include "template_store.h"

#include "platform/convert.h"
#include "platform/text_file.h"

#include <algorithm>
#include <stdexcept>

namespace vx::service {

namespace fs = std::filesystem;

namespace {

// Strips spaces, tabs and carriage returns from both ends, so CRLF lines parse like LF ones.
std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return std::string(s.substr(b, e - b));
}

// Unknown keys are ignored. A printid that does not parse becomes 0, which the parser later drops.
// Only the exact value "1" makes an entry a system one.
void setKey(TemplateEntry& entry, const std::string& key, const std::string& value) {
    if (key == "printid")
        entry.printid = platform::tryStrToInt(value).value_or(0);
    else if (key == "modid")
        entry.modid = value;
    else if (key == "menukind")
        entry.menukind = value;
    else if (key == "printname")
        entry.printname = value;
    else if (key == "file")
        entry.file = value;
    else if (key == "system")
        entry.system = value == "1";
}

} // namespace

std::string TemplateEntry::storeName() const {
    // Example: printid 7, empty menukind and modid "sale" give "7-1-sale.grf".
    return std::to_string(printid) + "-" + (menukind.empty() ? "1" : menukind) + "-" + modid + ".grf";
}

std::vector<TemplateEntry> ParseTemplateIndex(const std::string& text) {
    std::vector<TemplateEntry> entries;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = trim(
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
        // When the last line has no newline, end is npos: the substring takes the rest of the text
        // and start jumps to its size, which ends the loop.
        start = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        // The section name is never read; any bracketed line starts a fresh entry.
        if (line.front() == '[') {
            entries.emplace_back();
            continue;
        }
        size_t eq = line.find('=');
        // Key=value lines before the first section have no entry to fill and are skipped.
        if (eq == std::string::npos || entries.empty()) continue;
        setKey(entries.back(), trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    // Drops entries without a positive printid or a modid, such as a section that never sets
    // printid.
    std::erase_if(entries, [](const TemplateEntry& e) { return e.printid <= 0 || e.modid.empty(); });
    return entries;
}

std::string FormatTemplateIndex(const std::vector<TemplateEntry>& entries) {
    std::string out = "; Print templates of the sample print service (rewritten by the service).\n";
    for (const auto& e : entries) {
        // The section name is rebuilt from printid, so names in the source file are not kept.
        // menukind is written only when set, so reading the file back yields empty again.
        out += "\n[template." + std::to_string(e.printid) + "]\n";
        out += "printid=" + std::to_string(e.printid) + "\n";
        out += "modid=" + e.modid + "\n";
        if (!e.menukind.empty()) out += "menukind=" + e.menukind + "\n";
        out += "printname=" + e.printname + "\n";
        out += "file=" + e.file + "\n";
        out += std::string("system=") + (e.system ? "1" : "0") + "\n";
    }
    return out;
}

TemplateStore::TemplateStore(fs::path dataDir)
    : dataDir_(std::move(dataDir)), folder_(dataDir_ / "templates") {
    auto text = platform::readWholeFile((dataDir_ / "templates.ini").string());
    if (!text) throw std::runtime_error("Cannot read " + (dataDir_ / "templates.ini").string());
    entries_ = ParseTemplateIndex(*text);
    fs::create_directories(folder_);
}

std::vector<TemplateEntry> TemplateStore::list(const std::string& modid, const std::string& menukind,
                                               bool system) const {
    std::vector<TemplateEntry> out;
    for (const auto& e : entries_) {
        // An empty menukind counts as "1", as in storeName, so a filter of "1" also matches
        // entries without one.
        const std::string kind = e.menukind.empty() ? "1" : e.menukind;
        if (e.system == system && e.modid == modid && (menukind.empty() || menukind == kind))
            out.push_back(e);
    }
    return out;
}

const TemplateEntry* TemplateStore::find(int printid) const {
    for (const auto& e : entries_)
        if (e.printid == printid) return &e;
    return nullptr;
}

const TemplateEntry* TemplateStore::defaultFor(const std::string& modid) const {
    for (const auto& e : entries_)
        if (!e.system && e.modid == modid) return &e;
    return nullptr;
}

TemplateEntry TemplateStore::append(const TemplateEntry& base, const std::string& modid,
                                    const std::string& menukind, const std::string& printname) {
    // The new id is one past the largest in the index, or 1 when the index is empty; ids 3 and 8
    // give 9.
    TemplateEntry entry;
    for (const auto& e : entries_)
        entry.printid = std::max(entry.printid, e.printid);
    entry.printid += 1;
    entry.modid = modid;
    entry.menukind = menukind;
    entry.printname = printname;
    entry.file = base.file;
    entry.system = false;
    // The file is copied before the entry is added, so a missing base file throws and leaves the
    // index unchanged.
    copyFile(base, entry);
    entries_.push_back(entry);
    save();
    return entry;
}

void TemplateStore::remove(int printid) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const TemplateEntry& e) { return e.printid == printid; });
    if (it == entries_.end()) return;
    std::error_code ec;
    // The error_code overload means a missing or undeletable file does not stop the entry from
    // being removed.
    fs::remove(filePath(*it), ec);
    entries_.erase(it);
    save();
}

void TemplateStore::storeFile(const TemplateEntry& target, const std::string& bytes) {
    if (!platform::writeWholeFileAtomically(filePath(target).string(), bytes))
        throw std::runtime_error("Cannot write " + filePath(target).string());
}

void TemplateStore::copyFile(const TemplateEntry& from, const TemplateEntry& to) {
    auto bytes = platform::readWholeFile(filePath(from).string());
    if (!bytes)
        throw std::runtime_error("The template file of template " + std::to_string(from.printid) +
                                 " is missing");
    storeFile(to, *bytes);
}

fs::path TemplateStore::filePath(const TemplateEntry& entry) const {
    return folder_ / entry.storeName();
}

bool TemplateStore::hasFile(const TemplateEntry& entry) const {
    std::error_code ec;
    // Also false when the check itself fails, since the error is swallowed.
    return fs::is_regular_file(filePath(entry), ec);
}

void TemplateStore::save() const {
    if (!platform::writeWholeFileAtomically((dataDir_ / "templates.ini").string(),
                                            FormatTemplateIndex(entries_)))
        throw std::runtime_error("Cannot write " + (dataDir_ / "templates.ini").string());
}

} // namespace vx::service
