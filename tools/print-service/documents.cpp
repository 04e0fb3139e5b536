#include "documents.h"

#include <algorithm>
#include <stdexcept>

namespace vx::service {

namespace fs = std::filesystem;

namespace {

// A document holds a bill when any row under master_data has one of the ids in the child named by
// the document's keyfield: with keyfield billid and a row <billid>7</billid>, the ids {"7"} match.
bool holdsBill(pugi::xml_node doc, const std::vector<std::string>& billIds) {
    const std::string key = doc.child_value("keyfield");
    for (pugi::xml_node row : doc.child("master_data").children())
        if (std::find(billIds.begin(), billIds.end(), row.child_value(key.c_str())) != billIds.end())
            return true;
    return false;
}

} // namespace

Documents::Documents(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".xml") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        auto doc = std::make_unique<pugi::xml_document>();
        pugi::xml_parse_result parsed = doc->load_file(file.c_str());
        if (!parsed) throw std::runtime_error(file.string() + ": " + parsed.description());
        pugi::xml_node root = doc->child("document");
        if (!root) continue; // another kind of file
        print::ExpandSampleDocument(root);
        docs_.push_back(std::move(doc));
    }
}

std::vector<pugi::xml_node> Documents::find(const std::string& modeid,
                                            const std::vector<std::string>& billIds) const {
    std::vector<pugi::xml_node> found;
    for (const auto& doc : docs_) {
        pugi::xml_node root = doc->child("document");
        if (modeid == root.attribute("modeid").value() && holdsBill(root, billIds)) found.push_back(root);
    }
    return found;
}

pugi::xml_node Documents::first(const std::string& modeid) const {
    for (const auto& doc : docs_) {
        pugi::xml_node root = doc->child("document");
        if (modeid == root.attribute("modeid").value()) return root;
    }
    return {};
}

} // namespace vx::service
