#pragma once
// The print job's first step: fetch the document's print data (GetPrintData) and build the
// PrintDataSets and the print header values from it.
#include "print/print_data.h"

#include <pugixml.hpp>
#include <stdexcept>

namespace vx::print {

// A payload the print job cannot use (an element it needs is missing).
class PrintDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Reads a print-data payload (the reply's xml_data) into the datasets and the session's key field
// and header values, then merges the rows for the report. Failures inside defining, filling and
// merging are shown there and ask the application to terminate (reading goes on); anything else
// that goes wrong throws (PrintDataError, platform::DataSetError, EscapedTextError, ...).
void ReadPrintPayload(pugi::xml_node data, PrintData& printData);

// Posts GetPrintData for the session's document, loads the reply into `reply` and reads it. True
// when the print job may go on; every failure has been shown to the user.
bool LoadPrintData(PrintData& printData, pugi::xml_document& reply);

} // namespace vx::print
