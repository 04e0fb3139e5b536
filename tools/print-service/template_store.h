#pragma once
// The service's templates: an index (templates.ini in the data folder) and the template files
// (templates/ in the data folder). Not thread-safe: the service serialises access.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vx::service {

struct TemplateEntry {
    int printid = 0;
    std::string modid;
    std::string menukind; // empty: the list sends no menukind (the program reads "1")
    std::string printname;
    std::string file;    // source file name in the sample template folders
    bool system = false; // a system template (restore, base of a new template)

    // Name of the template's file in the store: "<printid>-<menukind or 1>-<modid>.grf".
    std::string storeName() const;
};

// Reads and writes the index format (see samples/documents/templates.ini).
std::vector<TemplateEntry> ParseTemplateIndex(const std::string& text);
std::string FormatTemplateIndex(const std::vector<TemplateEntry>& entries);

class TemplateStore {
  public:
    // Loads dataDir/templates.ini; throws std::runtime_error when it cannot be read.
    explicit TemplateStore(std::filesystem::path dataDir);

    // Templates of a document type, user or system ones; `menukind` empty matches every menu kind.
    std::vector<TemplateEntry> list(const std::string& modid, const std::string& menukind, bool system) const;
    const TemplateEntry* find(int printid) const;
    // The first user template of a document type (a print job without a template id).
    const TemplateEntry* defaultFor(const std::string& modid) const;

    // Adds a user template whose file is a copy of `base`'s; returns the new entry.
    TemplateEntry append(const TemplateEntry& base, const std::string& modid, const std::string& menukind,
                         const std::string& printname);
    void remove(int printid);
    // Replaces the file of `target` with the bytes given.
    void storeFile(const TemplateEntry& target, const std::string& bytes);
    void copyFile(const TemplateEntry& from, const TemplateEntry& to);

    std::filesystem::path filePath(const TemplateEntry& entry) const;
    bool hasFile(const TemplateEntry& entry) const;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    void save() const;

    std::filesystem::path dataDir_;
    std::filesystem::path folder_;
    std::vector<TemplateEntry> entries_;
};

} // namespace vx::service
