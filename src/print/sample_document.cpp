#include "print/sample_document.h"

#include "core/escaped_text.h"
#include "print/print_data_load.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>

namespace vx::print {

namespace {

// Payload elements of the print data, in the order the service sends them.
constexpr std::array kHeaderTexts = {"keyfield",  "companyname", "printor",
                                     "printdate", "reportname",  "accsetname"};
constexpr std::array kFieldLists = {"master_field", "detail1_field", "detail2_field", "detail3_field",
                                    "approved_field"};
constexpr std::array kRowLists = {"master_data", "detail1_data", "detail2_data", "detail3_data",
                                  "approved_data"};

void addText(pugi::xml_node parent, const char* name, std::string_view value) {
    pugi::xml_node node = parent.append_child(name);
    if (!value.empty()) node.text().set(EscapeText(value).c_str());
}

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

void ExpandSampleDocument(pugi::xml_node document) {
    for (pugi::xml_node list : document.children())
        if (list.attribute("repeat")) ExpandRepeatedRows(list);
}

void AppendPrintPayload(pugi::xml_node data, const std::vector<pugi::xml_node>& documents,
                        const std::vector<std::string>& billIds) {
    if (documents.empty()) return;
    const pugi::xml_node first = documents.front();
    for (const char* name : kFieldLists) {
        pugi::xml_node list = first.child(name);
        if (!list) continue;
        pugi::xml_node out = data.append_child(name);
        for (pugi::xml_node field : list.children())
            addText(out, field.name(), field.child_value());
    }
    for (const char* name : kHeaderTexts)
        if (first.child(name)) addText(data, name, first.child_value(name));

    const std::string key = first.child_value("keyfield");
    for (const char* name : kRowLists) {
        pugi::xml_node out;
        for (pugi::xml_node doc : documents) {
            for (pugi::xml_node row : doc.child(name).children()) {
                if (std::find(billIds.begin(), billIds.end(), row.child_value(key.c_str())) == billIds.end())
                    continue;
                if (!out) out = data.append_child(name);
                pugi::xml_node copy = out.append_child(row.name());
                for (pugi::xml_node column : row.children())
                    addText(copy, column.name(), column.child_value());
            }
        }
    }
}

void ReadSampleDocument(std::string_view xml, PrintData& printData, const Session& session) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    pugi::xml_node document = parsed ? doc.document_element() : pugi::xml_node();
    if (!document || std::string_view(document.name()) != "document") {
        // Not the sample form: a payload as the service sends it (its reader names any fault).
        ReadPrintPayload(xml, printData, session);
        return;
    }
    ExpandSampleDocument(document);
    // Every bill of the file, as if all were asked for together.
    std::vector<std::string> billIds;
    const std::string key = document.child_value("keyfield");
    for (pugi::xml_node row : document.child("master_data").children())
        billIds.push_back(row.child_value(key.c_str()));
    pugi::xml_document payload;
    AppendPrintPayload(payload.append_child("xml_data"), {document}, billIds);
    std::ostringstream text;
    payload.save(text, "", pugi::format_raw | pugi::format_no_declaration);
    ReadPrintPayload(text.str(), printData, session);
}

} // namespace vx::print
