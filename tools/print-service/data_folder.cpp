/*
 * Fills an empty data folder from the samples. It creates documents/ and templates/, copies every
 * sample *.xml document, then reads the sample templates.ini and copies each listed template's
 * file, under its store name, from the first template folder that holds it. templates.ini is
 * written last. A folder that already has templates.ini is left untouched, so the index marks a
 * completed fill; a run that throws midway leaves no index and is redone at the next start.
 */
#include "data_folder.h"

#include "platform/text_file.h"
#include "template_store.h"

#include <stdexcept>

namespace vx::service {

namespace fs = std::filesystem;

namespace {

// Overwrites an existing target, so a rerun after an interrupted fill replaces partial copies; any
// copy error throws and names both paths.
void copyInto(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw std::runtime_error("Cannot copy " + from.string() + " to " + to.string() + ": " + ec.message());
}

} // namespace

std::vector<std::string> PrepareDataFolder(const fs::path& dataDir, const SampleSources& sources) {
    std::vector<std::string> warnings;
    std::error_code ec;
    fs::create_directories(dataDir / "documents", ec);
    fs::create_directories(dataDir / "templates", ec);
    if (ec) throw std::runtime_error("Cannot create " + dataDir.string() + ": " + ec.message());
    if (fs::exists(dataDir / "templates.ini")) return warnings;

    if (!fs::is_directory(sources.documents))
        throw std::runtime_error("No sample documents in " + sources.documents.string());
    for (const auto& entry : fs::directory_iterator(sources.documents)) {
        if (!entry.is_regular_file()) continue;
        if (entry.path().extension() == ".xml")
            copyInto(entry.path(), dataDir / "documents" / entry.path().filename());
    }

    auto index = platform::readWholeFile((sources.documents / "templates.ini").string());
    if (!index)
        throw std::runtime_error("No template index " + (sources.documents / "templates.ini").string());
    for (const TemplateEntry& entry : ParseTemplateIndex(*index)) {
        bool found = false;
        for (const fs::path& folder : sources.templateFolders) {
            // Uses the error-code form so that an unreadable folder does not throw; it counts as
            // not holding the file, and the next folder is tried.
            if (fs::is_regular_file(folder / entry.file, ec)) {
                copyInto(folder / entry.file, dataDir / "templates" / entry.storeName());
                found = true;
                break;
            }
        }
        if (!found)
            warnings.push_back("template " + std::to_string(entry.printid) + ": file " + entry.file +
                               " not found; the template is listed but has no file");
    }
    // Written last: its presence marks a complete folder.
    if (!platform::writeWholeFileAtomically((dataDir / "templates.ini").string(), *index))
        throw std::runtime_error("Cannot write " + (dataDir / "templates.ini").string());
    return warnings;
}

} // namespace vx::service
