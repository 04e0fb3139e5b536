#include "documents.h"

#include <algorithm>
#include <stdexcept>

namespace vx::service {

namespace fs = std::filesystem;

namespace {

std::string substituteRowNumber(std::string text, int n) {
    size_t pos = 0;
    while ((pos = text.find("{n", pos)) != std::string::npos) {
        size_t close = text.find('}', pos);
        if (close == std::string::npos) break;
        std::string format = text.substr(pos + 2, close - pos - 2); // "" or ":0W"
        std::string number = std::to_string(n);
        if (format.size() > 2 && format[0] == ':' && format[1] == '0') {
            size_t width = static_cast<size_t>(std::max(0, std::atoi(format.c_str() + 2)));
            if (number.size() < width) number.insert(0, width - number.size(), '0');
        } else if (!format.empty()) {
            pos = close + 1;
            continue;
        }
        text.replace(pos, close - pos + 1, number);
        pos += number.size();
    }
    return text;
}

void substituteInRow(pugi::xml_node row, int n) {
    for (pugi::xml_node column : row.children()) {
        std::string value = column.child_value();
        if (value.find("{n") != std::string::npos) column.text().set(substituteRowNumber(value, n).c_str());
    }
}

bool holdsBill(pugi::xml_node doc, const std::vector<std::string>& billIds) {
    const std::string key = doc.child_value("keyfield");
    for (pugi::xml_node row : doc.child("master_data").children())
        if (std::find(billIds.begin(), billIds.end(), row.child_value(key.c_str())) != billIds.end())
            return true;
    return false;
}

} // namespace

void ExpandRepeatedRows(pugi::xml_node list) {
    pugi::xml_attribute repeat = list.attribute("repeat");
    if (!repeat) return;
    const int count = repeat.as_int();
    list.remove_attribute(repeat);
    std::vector<pugi::xml_node> patterns;
    for (pugi::xml_node row : list.children())
        patterns.push_back(row);
    if (patterns.empty()) return;
    for (int n = 1; n <= count; ++n) {
        pugi::xml_node row = list.append_copy(patterns[static_cast<size_t>(n - 1) % patterns.size()]);
        substituteInRow(row, n);
    }
    for (pugi::xml_node pattern : patterns)
        list.remove_child(pattern);
}

std::vector<std::string> SplitBillIds(const std::string& text) {
    std::vector<std::string> ids;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string id = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        id.erase(0, id.find_first_not_of(' '));
        id.erase(id.find_last_not_of(' ') + 1);
        if (!id.empty()) ids.push_back(id);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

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
        for (pugi::xml_node list : root.children())
            if (list.attribute("repeat")) ExpandRepeatedRows(list);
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
