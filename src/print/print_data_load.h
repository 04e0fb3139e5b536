#pragma once
// The print job's first step: fetch the document's print data (GetPrintData) and build the
// PrintDataSets and the print header values from it.
//
// The reply is read straight from its text in one pass (platform/xml_reader.h), without a document
// tree: a long document's tree would take three times the memory of its text and most of the time.
// The elements may come in any order; when the header texts and field lists come before the row
// lists, as the print service writes them, each row list is stored as it is read, otherwise the row
// lists are read once more after the rest. Either way the steps take effect, and their messages
// are shown, in the fixed order of the retrieval.
#include "core/session.h"
#include "print/print_data.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx::print {

// A payload the print job cannot use (an element it needs is missing).
class PrintDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads a decoded GetPrintData reply (envelope and payload) into the datasets and the print data's
// key field and header values (those the session's service line has), then merges the rows for the
// report (for document type "2057" with the amounts of the session's bills). Returns the decoded
// errmsg when the service refused (errno -1: nothing is read). Failures inside defining, filling and
// merging are shown there and ask the application to terminate (reading goes on); anything else that
// goes wrong throws (ReplyError, PrintDataError, platform::DataSetError, EscapedTextError, ...).
std::optional<std::string> ReadPrintReply(std::string_view xml, PrintData& printData, const Session& session);
// The same, taking the text: it is freed once the rows are read, before they are merged.
std::optional<std::string> ReadPrintReply(std::string&& xml, PrintData& printData, const Session& session);

// The same for a text whose document element is the payload (xml_data) itself.
void ReadPrintPayload(std::string_view xml, PrintData& printData, const Session& session);

// The bound on the print data from system.ini, section VXPRINT: max_print_cells (values, one per
// field of each row, over all lists) and max_print_text_mb (MiB of text); a missing, non-numeric
// or non-positive value gives the default.
PrintDataLimits ConfiguredPrintDataLimits();

// Posts GetPrintData for the session's document and reads the reply within the configured limits. True when
// the print job may go on; every failure has been shown to the user.
bool LoadPrintData(const Session& session, PrintData& printData);

} // namespace vx::print
