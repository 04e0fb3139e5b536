#pragma once
// The sample documents' file form (samples/documents/): the print data of one or more bills of a
// document type as the sample print service keeps it, texts plain and row lists that may repeat
// a pattern. The service sends from it the payload a print job reads; --sample reads it the same
// way, so a sample previews in the designer as it prints.
#include "core/session.h"
#include "print/print_data.h"

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace vx::print {

// Replaces a row list marked repeat="N" by N rows, cycling through its pattern rows; in every text
// "{n}" becomes the row number and "{n:0W}" the row number padded with zeros to W digits.
void ExpandRepeatedRows(pugi::xml_node list);
// Expands every repeated row list of a <document> element.
void ExpandSampleDocument(pugi::xml_node document);

// Splits "11,12" into its bill ids (blanks trimmed, empty items dropped).
std::vector<std::string> SplitBillIds(const std::string& text);

// Appends to `data` (the reply's xml_data) the payload of bills `billIds` from `documents` (the
// <document> elements of one document type, the first giving the field lists and header texts),
// every text escaped as the service sends it.
void AppendPrintPayload(pugi::xml_node data, const std::vector<pugi::xml_node>& documents,
                        const std::vector<std::string>& billIds);

// Reads print data for --sample: a sample document file (root <document>) as the service would
// send all of its bills, anything else as a payload of escaped texts (ReadPrintPayload). Throws
// as ReadPrintPayload does (which also names the fault of a text that is not well-formed XML).
void ReadSampleDocument(std::string_view xml, PrintData& printData, const Session& session);

} // namespace vx::print
