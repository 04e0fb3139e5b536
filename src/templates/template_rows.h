#pragma once
// The rows of a template list (the user templates of a document type, or its system templates):
// their fields, how a reply's list becomes rows, what a row means to the commands, and the
// listing that --batch writes.
#include "platform/dataset.h"

#include <pugixml.hpp>
#include <string>

namespace vx::templates {

// printid, menukind, modid (strings of 32) and printname (255), in this order.
void DefineTemplateFields(platform::DataSet& dataSet);
// printname's place among them.
inline constexpr int kPrintNameField = 3;

// Appends one row per child element of the list inside `data` (xml_data; null or without a list:
// no rows), each value decoded; a row without menukind gets "1". Throws ReplyError at the first
// row with a missing or undecodable value: the rows before it stay.
void AppendTemplateRows(platform::DataSet& dataSet, pugi::xml_node data);

// The identifiers of the current row as the commands send them.
struct TemplateRow {
    int printId = 0;
    int menukind = 1; // 1 when the field is null (also when there is no row)
    int modId = 0;
    std::string modIdText;
    std::string printName;
};
// Throws platform::ConversionError for a value that is not an integer.
TemplateRow CurrentTemplateRow(const platform::DataSet& dataSet);
// The printname of the row with this printid (the first, should two share it); empty when none.
std::string TemplateNameOf(const platform::DataSet& dataSet, int printId);
// Only the menu kind: 1 when the list is empty or the field is null.
int CurrentMenukind(const platform::DataSet& dataSet);

// One line per row, in row order: printid, menukind, modid, printname, tab-separated, with control
// characters inside a value escaped (\t, \n, ...) so that a line is always one row.
std::string TemplateListing(const platform::DataSet& dataSet);

} // namespace vx::templates
